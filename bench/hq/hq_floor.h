// The floors of bench_hq's cases on the raw kit: a connection per file of the installation
// (hqvar, hqfix, hqshared), prepared statements, the reads of a case under one read
// transaction on each file it reads.
//   a group's pass     the head, the paths and their day rows read (resdcreate), or the paths
//                      and their board rows, with the attraction bound to the dinners and each
//                      path's events (boardrecords, attrboard); then the rows the pass leaves
//                      in its buffers made in memory, by record number with the values of the
//                      columns it sets (a later save writes them): the head's guests, each
//                      path's booked guests and its day rows' guests worked out from the paths'
//                      guests as the desk changed them (resdcreate), the board rows' and the
//                      events' values taken from the rows the engine's runs left (boardrecords,
//                      attrboard), each found by the record number read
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

    // Rows of one table as a pass leaves them in its buffers: the record numbers and, a row
    // after another in one plain vector, the values of `columns` (stored as integers).
    struct buffered_rows {
        QByteArray table;
        std::vector<QByteArray> columns;
        std::vector<long long> recnos, values;
        void clear()
        {
            recnos.clear();
            values.clear();
        }
    };
    // Values of rows learnt from the engine's runs: those of record number r from
    // values[at[r] * columns.size()] (at[r] < 0, or r past it: none).
    struct learnt_rows {
        QByteArray table;
        std::vector<QByteArray> columns;
        std::vector<long long> values;
        std::vector<int> at;
    };
    // The rows made, "table recno column=value|..." a row, sorted.
    static answer rows_text(const std::vector<buffered_rows>& rows);

    // The head of reservation `ident`, its paths and each path's day rows read; the rows the
    // pass leaves in its buffers into `made` (the head's, the paths', the day rows'), worked out
    // from the paths' guests `guests` (by position, as the desk changed them; -1, or a position
    // past it: the path's as read). `read`, where
    // given: the rows read ("s_reser_d 17").
    void reservation_pass(const QByteArray& ident, const std::vector<long long>& guests, std::vector<buffered_rows>& made,
                          std::vector<QByteArray>* read = nullptr);
    // The paths of `ident` and each path's board rows read; with `events`, also the attraction
    // bound to the dinners, each path's dinners summed a day and its events of that
    // attraction. The rows of `learnt`'s table read that it holds values of into `made`.
    void board_pass(const QByteArray& ident, bool events, const learnt_rows& learnt, buffered_rows& made,
                    std::vector<QByteArray>* read = nullptr);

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
