// bench_admin: the data administration's cases in interleaved rounds against their floors,
// median of the per-round ratios; `bench_admin [case...]` runs the named ones only.
#include <cstdio>
#include <set>
#include <string>

#include <QCoreApplication>

#include "admin_cases.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i)
        only.insert(argv[i]);
    for (const auto& [name, run] : bench_admin::cases()) {
        if (!only.empty() && !only.count(name))
            continue;
        std::printf("-- %s\n", name.c_str());
        run();
    }
    return 0;
}
