// The reads that decide a quick reservation's save, by the best raw plan (bench_reser_quick's
// floor reads them before it writes the save's rows again): on one connection (hqvar, with
// hqshared and hqfix attached) in one read transaction, the house row, the counters the save
// raises, the room and its bookings with their paths' dates (the room's beds on the nights),
// the per-night totals of the nights, the guest, and the reservation's code; each row's columns
// looked at.
//
// The house row and the reservation's code are kept between calls, as the product keeps them
// between quick reservations (the form's house row stays in its cursor; the code's lookup
// stays with the form's configuration object while the configuration's file stands): each is
// read again only when its file's data version moved and its table's change count with it.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::quick_save {

struct request {
    QByteArray org, firm, room, guest, regcode;   // padded as stored
    long long first = 0, nights = 0;               // julian days
};

class raw_reads {
public:
    // `counters`: the counters' keys (pool, form, field, padded as stored) the save raises.
    raw_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
              std::vector<std::vector<QByteArray>> counters);

    // The rows read (a kept row counts as read), in one read transaction; ends the program
    // when the house, the room, the guest or the code is not found (the reads would decide
    // nothing).
    long long read(const request& r);
    // The same reads inside a read transaction the caller opened on connection().
    long long read_in_transaction(const request& r);

    // The connection the reads run on: hqvar, "hqshared" and "hqfix" attached.
    raw_db& connection() { return db_; }

private:
    // A row kept while its file's data version stands, or, once it moved, while its table's
    // change count does.
    struct kept_row {
        sqlite3_stmt *version = nullptr, *count = nullptr;
        long long version_seen = -2, count_seen = -2;
        QByteArray key;                   // the values it was read for
        std::vector<QByteArray> cells;    // the row as read
        bool stands(const QByteArray& for_key);
    };
    long long kept(kept_row& k, sqlite3_stmt* st, const QByteArray& key, const char* what);

    raw_db db_;
    std::vector<std::vector<QByteArray>> counters_;
    sqlite3_stmt *house_, *counter_, *room_, *bookings_, *path_, *nights_, *guest_, *code_;
    kept_row house_row_, code_row_;
};

}  // namespace bench::quick_save
