// bench_uploads: the block's uploads' builds in interleaved rounds against their floors,
// median of the per-round ratios; `bench_uploads [case...]` runs the named ones only.
#include <cstdio>
#include <set>
#include <string>

#include <QCoreApplication>

#include "upload_cases.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i)
        only.insert(argv[i]);
    for (const auto& [name, run] : bench_uploads::cases()) {
        if (!only.empty() && !only.count(name))
            continue;
        std::printf("-- %s\n", name.c_str());
        run();
    }
    return 0;
}
