// The cases of a benchmark program made of several files: each file defines its case and
// registers it with `static const bool registered = bench::add_case("name", run);`; the
// program's main calls bench::run_cases(argc, argv), which runs them in name order, or only
// those named on its command line, each with the time it took (a program bound by a runner's
// limit shows where its time went).
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace bench {

using case_fn = std::function<void()>;

inline std::map<std::string, case_fn>& cases()
{
    static std::map<std::string, case_fn> all;
    return all;
}

inline bool add_case(const std::string& name, case_fn run)
{
    cases()[name] = std::move(run);
    return true;
}

inline void run_cases(int argc, char** argv)
{
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i)
        only.insert(argv[i]);
    for (const auto& [name, run] : cases()) {
        if (!only.empty() && !only.count(name))
            continue;
        std::printf("-- %s\n", name.c_str());
        std::fflush(stdout);
        const auto t0 = std::chrono::steady_clock::now();
        run();
        std::printf("-- %s took %.0f s\n", name.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        std::fflush(stdout);
    }
}

}  // namespace bench
