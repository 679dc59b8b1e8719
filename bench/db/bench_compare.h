// The comparison of the db benchmarks: layer and floor in turn within each round, the one
// first that went second before; the medians of their times and of the per-round ratios.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_timing.h"

namespace bench_db {

inline double ms_of(const std::function<void()>& f) { return bench::ms(f); }
using bench::median;

// `rounds` rounds of the layer and the floor in turn; prints the medians of their times and
// of the per-round ratios.
inline void compare(const char* name, const std::function<void()>& layer, const std::function<void()>& raw, int rounds = 9)
{
    std::vector<double> l, r, q;
    for (int i = 0; i < rounds; ++i) {
        double a, b;
        if (i % 2) {
            b = ms_of(raw);
            a = ms_of(layer);
        } else {
            a = ms_of(layer);
            b = ms_of(raw);
        }
        l.push_back(a);
        r.push_back(b);
        q.push_back(a / b);
    }
    std::printf("%s: layer %.2f ms, raw %.2f ms, ratio %.2f\n", name, median(l), median(r), median(q));
    std::fflush(stdout);
}

}  // namespace bench_db
