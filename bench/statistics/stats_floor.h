// The floors of the statistics cases: the raw sqlite3 statements of the same sums on the house's
// day, journal and pick-up file with the guest file attached, prepared once, a call's reads under
// one read transaction, every column read, and the figures the code shows taken from them (for
// the answers compared first). Nothing of the project.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench_stats {

class stats_floor {
public:
    // `root`: the installation's folder (DATA_VAR/hqvar.db, DATA_SHARED/hqshared.db).
    stats_floor(const QString& root, const QByteArray& org, const QByteArray& firm);

    // The occupancy of the days from..to (day numbers): "rows|persons|beds|numberbook|guests"
    // (beds in thousandths, as stored).
    QByteArray occupancy(long long from, long long to);
    // The new bookings' pick-up over the booking days a1..a2 and the year before's p1..p1+30,
    // the three classes grouped in one read of each year, as the code reads them (by month
    // also by the service day): "amount|previous amount" of the new bookings, in cents.
    QByteArray pickup(long long a1, long long a2, long long p1, bool by_month);
    // The join into a temporary table: "SELECT DISTINCT <columns> <from>" (parameters ?1, ?2
    // the arrival's range in seconds, ?3, ?4 the house); the rows it holds.
    void prepare_join(const QByteArray& columns, const QByteArray& from);
    void join(long long a1, long long a2);
    long long join_rows();
    long long join_columns();  // the temporary table's columns
    void print_plan(const QByteArray& sql) { db_.print_plan(sql.constData()); }
    // The price data of the days first..last (day numbers), "22" and "24" stays of the guest
    // codes' customers: "overnights|revenue of account <account> in cents".
    QByteArray price_data(long long first, long long last, const QByteArray& account);

private:
    sqlite3_stmt* bound(sqlite3_stmt* st, long long from, long long to);

    bench::raw_db db_;
    QByteArray org_, firm_;
    sqlite3_stmt* occ_ = nullptr;
    sqlite3_stmt* pick_ = nullptr;      // by day
    sqlite3_stmt* pick_month_ = nullptr;
    sqlite3_stmt* drop_ = nullptr;
    sqlite3_stmt* fill_ = nullptr;
    sqlite3_stmt* nights_ = nullptr;
    sqlite3_stmt* lines_ = nullptr;
};

}  // namespace bench_stats
