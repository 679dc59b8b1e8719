// bench_uploads: the block's uploads' builds in interleaved rounds against their floors,
// median of the per-round ratios; `bench_uploads [case...]` runs the named ones only.

#include <QCoreApplication>

#include "bench_cases.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::run_cases(argc, argv);
    return 0;
}
