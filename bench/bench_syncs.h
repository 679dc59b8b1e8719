// What a case bound by commits costs beside its wall time: the syncs it asks of the disk and
// the processor time it spends. A thin VFS over the default one counts every file's xSync
// (made the default before any connection opens, so the code's sessions and the floor's raw
// connections both go through it); the processor time is the process's own.
//
// sync_counter::install() first thing in main; then interleave_measured() runs a case and its
// floor in turn as interleave() does, and compare_measured() prints
//   <case>: run W ms (cpu C ms, S syncs), floor W ms (cpu C ms, S syncs), ratio R, cpu ratio Q
// with the medians of the rounds (R and Q are the medians of the per-round ratios).
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <QtGlobal>

#include "bench_timing.h"

namespace bench {

class sync_counter {
public:
    // Makes the counting VFS the default; idempotent.
    static void install()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        base() = sqlite3_vfs_find(nullptr);
        if (!base())
            qFatal("no default VFS");
        static sqlite3_vfs v = *base();
        v.zName = "bench_counting";
        v.szOsFile = int(sizeof(file)) + base()->szOsFile;
        v.pAppData = nullptr;
        v.xOpen = &open;
        v.xDelete = [](sqlite3_vfs*, const char* n, int d) { return base()->xDelete(base(), n, d); };
        v.xAccess = [](sqlite3_vfs*, const char* n, int f, int* r) { return base()->xAccess(base(), n, f, r); };
        v.xFullPathname = [](sqlite3_vfs*, const char* n, int k, char* o) { return base()->xFullPathname(base(), n, k, o); };
        v.xDlOpen = [](sqlite3_vfs*, const char* n) { return base()->xDlOpen(base(), n); };
        v.xDlError = [](sqlite3_vfs*, int k, char* m) { base()->xDlError(base(), k, m); };
        v.xDlSym = [](sqlite3_vfs*, void* h, const char* n) { return base()->xDlSym(base(), h, n); };
        v.xDlClose = [](sqlite3_vfs*, void* h) { base()->xDlClose(base(), h); };
        v.xRandomness = [](sqlite3_vfs*, int k, char* o) { return base()->xRandomness(base(), k, o); };
        v.xSleep = [](sqlite3_vfs*, int us) { return base()->xSleep(base(), us); };
        v.xCurrentTime = [](sqlite3_vfs*, double* t) { return base()->xCurrentTime(base(), t); };
        v.xGetLastError = [](sqlite3_vfs*, int k, char* m) { return base()->xGetLastError(base(), k, m); };
        if (base()->iVersion >= 2)
            v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return base()->xCurrentTimeInt64(base(), t); };
        if (base()->iVersion >= 3) {
            v.xSetSystemCall = [](sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) { return base()->xSetSystemCall(base(), n, p); };
            v.xGetSystemCall = [](sqlite3_vfs*, const char* n) { return base()->xGetSystemCall(base(), n); };
            v.xNextSystemCall = [](sqlite3_vfs*, const char* n) { return base()->xNextSystemCall(base(), n); };
        }
        if (sqlite3_vfs_register(&v, 1) != SQLITE_OK)
            qFatal("cannot register the counting VFS");
    }
    // Every xSync since the start.
    static long long count() { return syncs().load(); }

private:
    struct file {
        sqlite3_file base;           // our methods
        sqlite3_file* real;          // the default VFS's file, right behind this header
    };
    static sqlite3_vfs*& base()
    {
        static sqlite3_vfs* b = nullptr;
        return b;
    }
    static std::atomic<long long>& syncs()
    {
        static std::atomic<long long> n{0};
        return n;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<file*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags)
    {
        file* p = reinterpret_cast<file*>(f);
        p->real = reinterpret_cast<sqlite3_file*>(p + 1);
        p->base.pMethods = nullptr;
        const int rc = base()->xOpen(base(), name, p->real, flags, out_flags);
        if (p->real->pMethods)
            p->base.pMethods = &methods(p->real->pMethods->iVersion);
        return rc;
    }

    static const sqlite3_io_methods& methods(int version)
    {
        static sqlite3_io_methods m[4];
        sqlite3_io_methods& io = m[version < 0 ? 0 : version > 3 ? 3 : version];
        if (io.xClose)
            return io;
        io.iVersion = version;
        io.xClose = [](sqlite3_file* f) {
            sqlite3_file* r = real(f);
            const int rc = r->pMethods->xClose(r);
            f->pMethods = nullptr;
            return rc;
        };
        io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
        io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xWrite(real(f), b, n, o); };
        io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
        io.xSync = [](sqlite3_file* f, int flags) {
            ++syncs();
            return real(f)->pMethods->xSync(real(f), flags);
        };
        io.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
        io.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        io.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        io.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        io.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        io.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        if (version >= 2) {
            io.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), r, s, e, p);
            };
            io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
            io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        }
        if (version >= 3) {
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        }
        return io;
    }
};

// The process's processor time in milliseconds.
inline double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// One side's medians over the rounds: wall and processor time, syncs.
struct measured_side {
    double wall = 0, cpu = 0, syncs = 0;
};
struct measured_comparison {
    measured_side code, floor;
    double ratio = 0, cpu_ratio = 0;
};

// As interleave(): `rounds` rounds of the code and its floor in turn, the one first that went
// second in the round before, `between` (untimed) after each side.
inline measured_comparison interleave_measured(int rounds, const std::function<void()>& code, const std::function<void()>& floor,
                                               const std::function<void()>& between = {})
{
    std::vector<double> cw, cc, cs, fw, fc, fs, r, rc;
    const auto side = [&](const std::function<void()>& g, std::vector<double>& w, std::vector<double>& c, std::vector<double>& s) {
        const long long s0 = sync_counter::count();
        const double c0 = cpu_ms();
        w.push_back(ms(g));
        c.push_back(cpu_ms() - c0);
        s.push_back(double(sync_counter::count() - s0));
        if (between)
            between();
    };
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) {
            side(floor, fw, fc, fs);
            side(code, cw, cc, cs);
        } else {
            side(code, cw, cc, cs);
            side(floor, fw, fc, fs);
        }
        r.push_back(fw.back() > 0 ? cw.back() / fw.back() : 0);
        rc.push_back(fc.back() > 0 ? cc.back() / fc.back() : 0);
    }
    return {{median(cw), median(cc), median(cs)}, {median(fw), median(fc), median(fs)}, median(r), median(rc)};
}

inline void print_measured(const char* name, const measured_comparison& m, const compare_labels& l = {})
{
    std::printf("%s: %s %.*f ms (cpu %.*f ms, %.0f syncs), %s %.*f ms (cpu %.*f ms, %.0f syncs), ratio %.2f, cpu ratio %.2f\n", name,
                l.code, l.decimals, m.code.wall, l.decimals, m.code.cpu, m.code.syncs, l.floor, l.decimals, m.floor.wall,
                l.decimals, m.floor.cpu, m.floor.syncs, m.ratio, m.cpu_ratio);
    std::fflush(stdout);
}

inline measured_comparison compare_measured(const char* name, const std::function<void()>& code, const std::function<void()>& floor,
                                            int rounds = 9, const compare_labels& l = {}, const std::function<void()>& between = {})
{
    const measured_comparison m = interleave_measured(rounds, code, floor, between);
    print_measured(name, m, l);
    return m;
}

}  // namespace bench
