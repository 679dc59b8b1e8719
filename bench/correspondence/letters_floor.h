// The raw floors of the letters (bench_letters):
//   newspool  the rows one letter's merge row is made of, read by prepared statements in one
//             read transaction: the reservation's arrival, the weekday names and the codes of
//             its paths' board (hqfix attached), its paths, its price agreement rows with
//             their articles and, where the agreement does not hold, the dated price of the
//             row's day, its open bill's head and lines; every list the letter writes (the
//             paths', the prices', the bill's: the zero "999" lines left out; summed, one line
//             of equal article, description, price, discount and quantity), as it writes them.
//   queue     the print queue's list, grouped or in detail.
//   inquiry   an inquiry's save: the guest, the reservations of the houses that share the guest
//             file, the counter raised and committed on hqvar alone, then the rows the save
//             stored (the inquiry, its letter, the guest's history row), learnt once, inserted
//             again under the new number in one transaction over hqvar and hqshared.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::letters {

class newspool_floor {
public:
    newspool_floor(const QString& hqvar, const QString& hqfix);
    ~newspool_floor();
    // One letter of reservation `ident` of house org+firm in `language` (as stored);
    // `summed` as the letter's rule.
    void run(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& language, bool summed);
    // The list columns of the last run by name, as the letter writes them.
    std::map<QByteArray, QByteArray> lists() const;
    long long rows() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// The print queue's list: one scan of the queue's rows, grouped in memory by letter, language,
// house (and reservation in detail), as a reader groups what it steps (a GROUP BY with its
// ORDER BY sorts the table in a temporary tree first).
class queue_floor {
public:
    explicit queue_floor(const QString& hqvar);
    ~queue_floor();
    // The entries of the list.
    std::size_t run(bool grouped);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

class inquiry_floor {
public:
    inquiry_floor(const QString& hqvar, const QString& hqshared);
    ~inquiry_floor();
    // The rows the save of inquiry `reg` of house org+firm stored, learnt; `guest` its guest.
    void learn(const QByteArray& org, const QByteArray& firm, const QByteArray& reg, const QByteArray& guest);
    // One save: the reads, the number drawn in its own commit, the rows under that number.
    // The number drawn, as stored.
    QByteArray save();
    // The rows of inquiry `reg` (its letter and history rows), every column but the record
    // number and the number drawn, with the counter's row: the two sides' answer.
    answer rows(const QByteArray& reg);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::letters
