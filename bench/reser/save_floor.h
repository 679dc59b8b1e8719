// The raw floor of the reservation's save (bench_reser_save): the rows the save wrote, by
// table and record number, updated with the columns the change of guests moves (the persons,
// the change stamp), in one write transaction over the files written (hqvar, and hqshared for
// the stay history), prepared once on the raw kit's connections.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class save_floor {
public:
    save_floor(const QString& hqvar, const QString& hqshared);
    ~save_floor();
    // Rows `recs` of `table` ("hqshared.s_guest_st" for the shared file's), `set` the columns
    // written ("number = ?1, cdate = ?2": ?1 the persons, ?2 the stamp, ?4 the line the
    // change adds to the head's history).
    void add(const QByteArray& table, const QByteArray& set, std::vector<long long> recs);
    // The rows written with `number` persons at `stamp` (seconds), `note` added to the history.
    void write(long long number, long long stamp, const QByteArray& note);
    // Each row added, as stored, table by table; its version, change stamp (each side's own
    // moment) and history (its own past saves, see text_of) left out.
    answer rows();
    // Column `column` of row `rec` of `table`.
    QByteArray text_of(const QByteArray& table, long long rec, const QByteArray& column);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
