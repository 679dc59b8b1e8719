// The floors of bench_hq's cases on the raw kit: a connection per file of the installation
// (hqvar, hqfix, hqshared), prepared statements, the reads of a case under one read
// transaction on each file it reads.
//   reads of a group   the head, the paths and their day rows (resdcreate), or the paths and
//                      their board rows, with the attraction bound to the dinners and each
//                      path's events (boardrecords, attrboard): the rows read, by table and
//                      record number, for the rows the engine writes to be sought among them
//   invoice totals     the VAT codes, the head and its lines read and summed; the fair one
//                      also compares each line's converted price and currencies with the
//                      head's (whether a line is to be written) and, for the grid, each row's
//                      head key and chosen quantity
//   terms              the head, house, guest, first bill, paths, reminder rows and the
//                      reservation type's code; the head's stored terms as the answer
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::hq {

class hq_floor {
public:
    // The files of the installation; `org`, `firm` the house.
    hq_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org, const QByteArray& firm);
    ~hq_floor();

    // The head of reservation `ident`, its paths and each path's day rows; the rows read
    // ("s_reser_d 17").
    std::vector<QByteArray> reservation_rows(const QByteArray& ident);
    // The paths of `ident` and each path's board rows; with `events`, also the attraction
    // bound to the dinners, each path's dinners summed a day and its events of that
    // attraction. The rows read.
    std::vector<QByteArray> board_rows(const QByteArray& ident, bool events);

    // The totals of bill 1 of `ident`: "total|<amount>" (the chosen quantities' on the grid)
    // and a line a VAT rate's tax. `fair`: with the reads whether a line is to be written
    // (then "lines to write|<n>") and, with `grid`, each row's head key and chosen quantity.
    answer invoice_total(const QByteArray& ident, bool fair, bool grid);

    // How the term reads run: those of hqvar in one read transaction; in one for each of the
    // two calls that make them (the prepayment pass: the type's code, first bill, paths and
    // house; the term dates: the guest, the reminder rows and the head), each call seeing what
    // other desks committed before it; or each statement on its own.
    enum class term_reads { one_transaction, per_call, one_by_one };
    // The term reads of `ident` (its guest `guest`, its type `regcode`); the head's stored terms.
    answer terms(const QByteArray& ident, const QByteArray& guest, const QByteArray& regcode, term_reads how);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::hq
