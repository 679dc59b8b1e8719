// The names the reservation stay's benchmark takes the timing helpers by (bench_timing.h).
#pragma once

#include <functional>

#include "../bench_timing.h"

namespace bench_db {

inline double ms_of(const std::function<void()>& f) { return bench::ms(f); }
using bench::median;

inline void compare(const char* name, const std::function<void()>& layer, const std::function<void()>& raw, int rounds = 9)
{
    bench::compare(name, layer, raw, rounds);
}

}  // namespace bench_db
