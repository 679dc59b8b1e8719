// bench_admin: the data administration's cases in interleaved rounds against their floors,
// median of the per-round ratios; `bench_admin [case...]` runs the named ones only.

#include <QCoreApplication>

#include "admin_cases.h"
#include "bench_syncs.h"

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    bench::run_cases(argc, argv);
    return 0;
}
