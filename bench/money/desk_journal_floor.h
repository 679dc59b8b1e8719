// The raw floor of a booking of desk 001 (bench_cash_booking, bench_money_count,
// bench_accounting): per booking one write transaction on hqvar that raises the desk's receipt
// and the journal's posting number, appends the head and lines the code's own last booking
// stored (its ident and posting number drawn anew) and, for a settlement, clears the settled
// lines' open amounts and marks their heads, through prepared statements; no record locks, no
// rows read afresh.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "bench_raw.h"

namespace bench::desk_journal {

class raw_booking {
public:
    // `root` the installation's folder.
    explicit raw_booking(const QString& root);
    ~raw_booking();

    // The moment the changes are stamped with (the clock the code was set to); else now.
    void set_moment(const QDateTime& at) { moment_ = at; }
    // Takes the rows of desk 001's last booking as the ones each booking writes.
    void learn();
    // `count` bookings, each settling `settle` (record numbers of journal lines) first.
    void book(int count, const std::vector<long long>& settle = {});

    // Desk 001's last booking as stored: each row of its head and lines but the record number,
    // the ident and the posting number.
    answer last_booking();
    // The journal lines `lines` and their heads as stored (but the record number; the numbers
    // of a head's settlement lines masked), for the settlement's answer.
    answer rows_of(const std::vector<long long>& lines);

private:
    struct impl;
    std::unique_ptr<impl> d_;
    QDateTime moment_;
};

}  // namespace bench::desk_journal
