// The timing helpers of the benchmarks: the milliseconds a call takes, or since a moment, the
// median of a round's figures, and a case timed against its floor in turn.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The monotonic clock in milliseconds, the same in every process of the machine (a moment a
// child process reports against its parent's).
inline double clock_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double ms(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return ms_since(t0);
}

// The middle figure; of an even count, the mean of the two middle ones.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of a case against its floor: both times and the per-round ratios.
struct comparison {
    double code = 0, floor = 0, ratio = 0;
};

// `rounds` rounds of the code and its floor in turn, the one first that went second in the
// round before; `between` (untimed) follows each side.
inline comparison interleave(int rounds, const std::function<void()>& code, const std::function<void()>& floor,
                             const std::function<void()>& between = {})
{
    std::vector<double> c, f, q;
    const auto side = [&](const std::function<void()>& g) {
        const double t = ms(g);
        if (between)
            between();
        return t;
    };
    for (int i = 0; i < rounds; ++i) {
        double a, b;
        if (i % 2) {
            b = side(floor);
            a = side(code);
        } else {
            a = side(code);
            b = side(floor);
        }
        c.push_back(a);
        f.push_back(b);
        q.push_back(b > 0 ? a / b : 0);
    }
    return {median(c), median(f), median(q)};
}

// A case whose code keeps an answer between calls, in interleave()'s rounds twice: cold,
// `commit` (another desk's commit to the file the answer is stamped by) before the first round
// and after each side, so before every call of either; then warm, on unchanged data. `done`
// gets each run's figures, cold first.
inline void interleave_cold_warm(int rounds, const std::function<void()>& code, const std::function<void()>& floor,
                                 const std::function<void()>& commit, const std::function<void(bool cold, const comparison&)>& done)
{
    commit();
    done(true, interleave(rounds, code, floor, commit));
    done(false, interleave(rounds, code, floor));
}

// The names and figures of a printed comparison.
struct compare_labels {
    const char* code = "layer";
    const char* floor = "raw";
    int decimals = 2;   // of the times
};

// interleave, printed as "name: layer 1.23 ms, raw 0.98 ms, ratio 1.26".
inline comparison compare(const char* name, const std::function<void()>& code, const std::function<void()>& floor,
                          int rounds = 9, const compare_labels& l = {}, const std::function<void()>& between = {})
{
    const comparison r = interleave(rounds, code, floor, between);
    std::printf("%s: %s %.*f ms, %s %.*f ms, ratio %.2f\n", name, l.code, l.decimals, r.code, l.floor, l.decimals, r.floor,
                r.ratio);
    std::fflush(stdout);
    return r;
}

}  // namespace bench
