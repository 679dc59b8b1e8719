// The raw floor of the automatic invoice's run over a reservation whose result is stored
// (bench_invoice unchanged run): under one read transaction the reads the run makes (the
// reservation, the guest, its room bookings, events, extras, meeting rooms, paths, board rows,
// price records, the house's articles with each one's balancing flag, the journal's heads and
// lines), the positions the run makes kept by day, article, room and path, every line of the
// run's own builder subtracted from its position, an open line of a price record compared with
// the record's price, and every position found at zero.
#pragma once

#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::invoice {

// A position of the run: its day, article and room as stored, its path (0: of the house).
struct position_key {
    long long day;
    QByteArray article, room;
    long long position;
    bool operator==(const position_key&) const = default;
};

class unchanged_floor {
public:
    // `wanted`: the positions the run makes and their quantities; `record_price`, `record_currency`:
    // the price record's price (cents) and currency.
    unchanged_floor(const QString& hqvar, const QString& hqshared, const QByteArray& org, const QByteArray& firm, const QByteArray& ident,
                    const QByteArray& guest, std::vector<std::pair<position_key, long long>> wanted, long long record_price,
                    const QByteArray& record_currency);

    // The positions that differ from their stored lines (0: the run has nothing to write).
    long long run();
    long long read() const { return read_; }

private:
    struct key_hash {
        size_t operator()(const position_key& k) const { return size_t(k.day * 1000003 + k.position) ^ qHash(k.article) ^ (qHash(k.room) << 1); }
    };

    raw_db db_;
    QByteArray org_, firm_, ident_, guest_, record_currency_;
    std::vector<std::pair<position_key, long long>> positions_;
    long long record_price_;
    sqlite3_stmt *head_, *guest_row_, *articles_, *lines_;
    std::vector<sqlite3_stmt*> reads_;
    int balance_column_ = -1;
    long long read_ = 0;
};

}  // namespace bench::invoice
