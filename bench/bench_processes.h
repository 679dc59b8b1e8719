// Cases of several processes at once: children of the benchmark's own program, each started
// as "child <how> <args...> <root> <count> <go-file>", say "ready" once they stand, and start
// their work together when the go file appears. A case of bookings ("book") is timed against
// its floor ("bare") in rounds, the one first that went second in the round before.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "bench_timing.h"

namespace bench {

// In the child: waits for the go file.
inline void wait_for_go(const QString& go)
{
    while (!QFile::exists(go))
        QThread::msleep(1);
}

// `processes` children doing `how` with `args`, each `each` times, from the moment they are
// let go until the last is done (ms).
inline double processes_at_once(const QString& root, const QString& how, const QStringList& args, int each, int processes = 4)
{
    const QString go = root + QStringLiteral("/go-") + how;
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 0; k < processes; ++k) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("child"), how} + args + QStringList{root, QString::number(each), go});
        p->waitForReadyRead(120000);
        procs.push_back(std::move(p));
    }
    const auto t0 = std::chrono::steady_clock::now();
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& p : procs)
        p->waitForFinished(600000);
    const double t = ms_since(t0);
    QFile::remove(go);
    return t;
}

// The booking processes against the floor's, in `rounds`: the medians of both and of the
// per-round ratios.
inline comparison processes_against_floor(const QString& root, const QStringList& args, int each, int rounds = 3)
{
    std::vector<double> booked, bare, ratio;
    for (int round = 0; round < rounds; ++round) {
        const bool floor_first = round % 2;
        double b = 0, f = 0;
        if (floor_first)
            f = processes_at_once(root, QStringLiteral("bare"), args, each);
        b = processes_at_once(root, QStringLiteral("book"), args, each);
        if (!floor_first)
            f = processes_at_once(root, QStringLiteral("bare"), args, each);
        booked.push_back(b);
        bare.push_back(f);
        ratio.push_back(b / f);
    }
    return {median(booked), median(bare), median(ratio)};
}

}  // namespace bench
