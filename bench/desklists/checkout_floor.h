// The raw floor of the departures list's batch check-out (bench_desklists_checkout): per stay,
// in a write transaction of its own, the rows that decide its check-out read by the stay's key
// (its head, paths, room bookings and day rows, every column looked at), then the columns the
// check-out changes written by record id with the values it wrote.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::checkout {

// One row's writes of a stay: its changed columns and their new values.
struct row_write {
    QByteArray table;
    long long rowid = 0;
    QStringList columns;
    std::vector<written_rows::cell> values;
};

class raw_checkout {
public:
    // `hqvar` the file of the stays; `tables` those read for each stay.
    raw_checkout(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const std::vector<QByteArray>& tables);

    // The stays (by ident) checked out, one transaction each; the rows the reads stepped.
    long long run(const std::map<QByteArray, std::vector<row_write>>& stays);

private:
    sqlite3_stmt* update_of(const row_write& w);
    raw_writer w_;
    QByteArray org_, firm_;
    std::vector<sqlite3_stmt*> reads_;
    std::map<QByteArray, sqlite3_stmt*> updates_;   // by table and columns
};

}  // namespace bench::checkout
