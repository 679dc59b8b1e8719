// bench_import: the booking import's cases in interleaved rounds against their floors, median
// of the per-round ratios; `bench_import [case...]` runs the named ones only.

#include <QCoreApplication>

#include "bench_syncs.h"
#include "bench_cases.h"

int main(int argc, char** argv)
{
    // the syncs of the code's sessions and of the floor's connections are counted
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    bench::run_cases(argc, argv);
    return 0;
}
