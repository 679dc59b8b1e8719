// The raw floor of calcrtypeex and calcdetailex (bench_freebeds): one range read of the
// window's day rows in the key's order, every field the count reads looked at, on the raw
// kit's connection in one read transaction.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class day_rows_floor {
public:
    explicit day_rows_floor(const QString& file);

    // The columns read per row from now on ("regdate, guest_r, ..."), prepared here; the
    // planner's plan of the first printed.
    void select(const QByteArray& fields);
    // One read of the window of `nights` from julian day `first`; its rows in `rows`.
    void read(const QByteArray& org, const QByteArray& firm, long long first, int nights, long long& rows);
    // A sum of what the reads saw, so that none is left out.
    long long sink() const { return sink_; }

private:
    raw_db db_;
    QByteArray sql_;
    sqlite3_stmt* st_ = nullptr;   // prepared once a case, kept by its text
    long long sink_ = 0;
    bool planned_ = false;
};

}  // namespace bench
