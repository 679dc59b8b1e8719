// The cases of bench_import: each file defines its case and registers it with
// `static const bool registered = bench_import::add("new bookings", run);`; bench_import runs
// them in name order, or those named on its command line.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace bench_import {

using case_fn = std::function<void()>;

inline std::map<std::string, case_fn>& cases()
{
    static std::map<std::string, case_fn> all;
    return all;
}

inline bool add(const std::string& name, case_fn run)
{
    cases()[name] = std::move(run);
    return true;
}

}  // namespace bench_import
