// The raw floor of the merge of a guest with his reservations into another (bench_guest2_checks
// merge 1000): the set updates of the same rows, the contact fields filled where blank, in one
// write transaction on hqvar, each reservation's record locked by a byte lock of the file
// from before its update to the commit (neighbouring records' bytes side by side, as the
// layer's record locks); then the guest file's rows as the merge leaves them (the target's
// stays and last stay, the merged guest's contacts and stays moved, the merged guest a
// contact of the target) in one write transaction on hqshared.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::guest2 {

class merge_floor {
public:
    // `stamp`: the user the merge stamps the guests' rows with.
    merge_floor(const QString& hqvar, const QString& hqshared, const QByteArray& org, const QByteArray& firm, const QByteArray& stamp);
    ~merge_floor();

    // Guest `mc` merged into `tc`; the reservations locked.
    long long merge(const QByteArray& mc, const QByteArray& tc);
    // What a merge of `mc` into `tc` leaves: the target's reservations (how many, in the
    // guest's role too, with contacts named) and the merged guest's contact and stamp.
    answer merged(const QByteArray& mc, const QByteArray& tc);

private:
    void byte_lock(short type, long long from, long long len);
    void run_with(sqlite3_stmt* st, const QByteArray& mc, const QByteArray& tc);

    raw_writer var_, shared_;
    QByteArray org_, firm_, stamp_;
    int lock_fd_ = -1;
    std::vector<sqlite3_stmt*> roles_, guests_, holders_;
    sqlite3_stmt *held_, *contact_;
    std::vector<long long> locked_;
};

}  // namespace bench::guest2
