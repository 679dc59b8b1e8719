// The floors of bench_db's cases on the files, on the raw kit (bench_raw.h): the day rows of
// s_day read and written by the sqlite3 C API on a connection set up as the layer sets up its
// files, statements prepared once.
//   scan     a range read of the tag's covering index from a key, tallied, with the cursor's
//            unsaved rows (moved to another night) left out where stored and merged back
//            at their new places
//   seeks    the first row from each key, its beds summed when it is of that night, all
//            under one read transaction
//   page     a grid's page from a row's full key, its cells copied as a grid shows them,
//            unsaved rows merged in (one statement: its own read transaction, as each of a
//            grid's pages is read on its own); the count of the visible rows, its two counts
//            under one read transaction
//   change   each row's version read, then the beds set by updates checked by it, in one
//            write transaction
// Each gives its answer (the tally, the sums, the rows written read back) for the code's to be
// compared with before the rounds.
#pragma once

#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::files {

// What both sides add up per row of a scan: the night, the guest, allotment or booking, the
// segment and its beds (as the count of free beds reads them).
struct tally {
    long long beds = 0;   // tenths
    long long allot = 0, days = 0, guests = 0, segments = 0;
    answer as_answer() const { return answer().row(beds, allot, days, guests, segments); }
};

// A row's place in the tag's order (and its beds, in tenths).
struct day_key {
    QByteArray org, firm;
    long long jdn = 0;
    QByteArray guest, quota, ident;
    long long position = 0, recno = 0, beds = 0;
    auto tie() const { return std::tie(org, firm, jdn, guest, quota, ident, position, recno); }
};

class day_rows {
public:
    explicit day_rows(raw_writer& db);

    // `rows` rows of the order from house `firm`'s night `jdn` on, tallied; the rows of
    // `shadow` left out where stored, `pending` (sorted, all after the key) merged in.
    tally scan(const QByteArray& org, const QByteArray& firm, long long jdn, int rows, const std::vector<day_key>& pending = {},
               const std::unordered_set<long long>& shadow = {});
    // Of each (firm, night) key of org "001" the first row from it: the beds of those of that
    // night, summed; one read transaction for all the seeks.
    long long seeks(const std::vector<std::pair<QByteArray, long long>>& keys);

    // The row at record `recno` as a place of the order.
    day_key key_at(long long recno);
    // `rows` rows from key `from` (the unsaved rows as in scan): the rows with beds.
    long long page(const day_key& from, int rows, const std::vector<day_key>& pending = {},
                   const std::unordered_set<long long>& shadow = {});
    // The live rows of the table: its rows less the deleted ones, both counts under one read
    // transaction.
    long long count();

    // Each row's version read, then its beds set (10 + (recno + round) % 50 tenths) by an
    // update checked by it, in one write transaction.
    void change(const std::vector<long long>& recnos, int round);
    // Of each row its beds.
    answer beds_of(const std::vector<long long>& recnos);

private:
    raw_writer& db_;
    sqlite3_stmt *range_, *one_, *from_, *key_, *counter_, *deleted_, *version_, *update_, *beds_;
};

}  // namespace bench::files
