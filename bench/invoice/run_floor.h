// The raw floor of the automatic invoice's first run over a reservation (bench_invoice save's
// run): under one read transaction the reads the run needs (the reservation, its paths, board
// rows, price records, the house's articles, the journal's heads and lines, each article's
// dated list prices and the guest's own prices once), then the rows the run stores, learnt
// from the engine's own save, written again by bare inserts and updates in one transaction on
// each file written (bench_row_diff.h) and rolled back, as the engine's buffers are reverted.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::invoice {

class run_floor {
public:
    // `articles`: the stay's articles as stored; `last_night`: the day number the prices are read to.
    run_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& guest,
              const std::vector<QByteArray>& articles, long long last_night, written_rows& rows);

    void run();
    long long read() const { return read_; }   // the values the reads looked at, summed

private:
    raw_db db_;
    written_rows& rows_;
    QByteArray org_, firm_, ident_, guest_;
    std::vector<QByteArray> articles_;
    long long last_night_;
    std::vector<sqlite3_stmt*> reads_;
    sqlite3_stmt *articles_read_, *list_prices_, *guest_prices_;
    long long read_ = 0;
};

}  // namespace bench::invoice
