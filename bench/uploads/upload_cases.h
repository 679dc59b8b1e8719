// The cases of bench_uploads: each file defines its case and registers it with
// `static const bool registered = bench_uploads::add("mr", run);`; bench_uploads runs them in
// name order, or those named on its command line. Each build is timed against a floor of
// sqlite3 and Qt alone that gives the same answer, compared before the timing.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace bench_uploads {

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

}  // namespace bench_uploads
