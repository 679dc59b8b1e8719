// The raw floor of the Gantt plan's fill (bench_gantt): in one read transaction, the house's
// rooms, the window's day rows joined to their room bookings, and the paths and heads of the
// reservations met there (the fields the plan shows: dates, colours, texts), each row's
// columns looked at. HQ_GANTT_PLAN=1 prints the statements' plans.
#pragma once

#include <set>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::gantt {

class raw_fill {
public:
    raw_fill(const QString& hqvar, const QByteArray& org, const QByteArray& firm);

    long long rows = 0;   // the rows the last read stepped
    // The window of `days` from the julian day `first`; the reservations (ident and path) met.
    std::set<QByteArray> read(long long first, int days);

private:
    raw_db db_;
    QByteArray org_, firm_;
    sqlite3_stmt *rooms_ = nullptr, *days_ = nullptr, *path_ = nullptr, *head_ = nullptr;
};

}  // namespace bench::gantt
