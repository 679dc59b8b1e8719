// bench_import: the booking import's cases in interleaved rounds against their floors, median
// of the per-round ratios; `bench_import [case...]` runs the named ones only.
#include <cstdio>
#include <set>
#include <string>

#include <QCoreApplication>

#include "bench_syncs.h"
#include "import_cases.h"

int main(int argc, char** argv)
{
    // the syncs of the code's sessions and of the floor's connections are counted
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i)
        only.insert(argv[i]);
    for (const auto& [name, run] : bench_import::cases()) {
        if (!only.empty() && !only.count(name))
            continue;
        std::printf("-- %s\n", name.c_str());
        std::fflush(stdout);
        run();
    }
    return 0;
}
