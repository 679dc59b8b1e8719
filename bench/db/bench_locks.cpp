// Record locks against the system call they are built on: 10,000 records locked and
// released one by one through record_locks (gate, record, the process's table of held
// bytes) and through a bare F_OFD_SETLK lock and unlock of one byte each. The two sides
// run interleaved, 15 rounds; the median of the per-round ratios counts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/internal/record_locks.h"
#include "bench_timing.h"

namespace {

using bench::ms_since;

constexpr int records = 10'000;
constexpr int rounds = 15;

bool set_lock(int fd, short type, long long off)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::record_locks locks(dir.filePath(QStringLiteral("layer.db")));
    const QByteArray floor_file = QFile::encodeName(dir.filePath(QStringLiteral("floor.db")));
    const int fd = ::open(floor_file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    if (fd < 0)
        return 1;
    const QString table = QStringLiteral("s_reser");
    std::vector<double> ratios;
    double layer_best = 1e18, floor_best = 1e18;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= records; ++i) {
            if (!locks.lock(table, i, 1000))
                return 2;
            locks.unlock(table, i);
        }
        const double layer = ms_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= records; ++i) {
            const long long off = db::record_locks::offset(table, i);
            if (!set_lock(fd, F_WRLCK, off))
                return 2;
            set_lock(fd, F_UNLCK, off);
        }
        const double floor = ms_since(t0);
        ratios.push_back(layer / floor);
        layer_best = std::min(layer_best, layer);
        floor_best = std::min(floor_best, floor);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("lock+unlock %d records: layer %.2f ms (%.2f us each), floor %.2f ms, median ratio %.2f\n", records,
                layer_best, layer_best * 1000 / records, floor_best, ratios[ratios.size() / 2]);
    ::close(fd);
    return 0;
}
