// The floors of bench_db's server cases, on the raw kit's libpq connection (bench_raw_pg.h)
// set up as the store sets up its own (each prepared statement planned once, whatever its
// values): the same statements prepared once by name, the same rows, the same transactions
// (a write transaction takes the writer's turn, as the store's does).
//   day_rows   the day rows of hqvar.s_day: a range read in tag order, seeks, a grid's pages
//              from a row's key, the visible count, a query of some nights, a work table of
//              the day shape filled, a change of rows checked by their versions
//   totals     the reservation days of hqvar.s_reser_d: a batch inserted into twins without
//              triggers, or into the table itself with its insert trigger stood aside as the
//              store's save stands it; either way each night's change written once (one
//              upsert of all the batch's nights) and the bookings' shares of their guests'
//              holder nights moved where the holders' read finds any
// Each gives its answer (rows, sums, the written rows read back) for the code's to be
// compared with before the rounds.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_raw_pg.h"

namespace bench::server {

// The session of a floor's connection set as the store sets its own: its lock wait, and each
// prepared statement planned once (the planner would otherwise plan a range with LIMIT $n
// afresh at every run, which costs about as much as the run).
void set_up_as_the_store(raw_pg& pg);

// What both sides add up per row of a scan: the night, the guest, allotment or booking, the
// segment and its beds (as the count of free beds reads them).
struct tally {
    long long rows = 0, beds = 0, allot = 0, days = 0, guests = 0, segments = 0;
    answer as_answer() const;
};

// A new reservation day of a batch (its night a day number).
struct day {
    long long night, beds, number, type, units;
    std::string ident, guest;
    bool extra;
};

class day_rows {
public:
    // `table` the day rows ("hqvar.s_day").
    day_rows(raw_pg& pg, const std::string& table);

    // Rows of the tag's order from house `firm`'s night `jdn` on, `limit` of them, tallied.
    tally scan(const std::string& firm, const std::string& jdn, int limit);
    // The beds of the first row from the key on when it is of that night, else -1000000.
    long long seek(const std::string& firm, const std::string& jdn);

    // The key of the row at record `recno` in the grid's order (its fields and the record
    // number), as a grid holds it for its place.
    std::vector<std::string> key_at(long long recno);
    // The page of `rows` rows from each key, its cells taken as a grid shows them; the rows
    // with beds. With `rows_read`, each page's rows (record number and beds) added to it.
    long long pages(const std::vector<std::vector<std::string>>& keys, int rows, answer* rows_read = nullptr);
    long long count();
    // The nights [from, to) of house `firm` by night and guest: the rows and a sum of the
    // beds and the guests' second characters.
    std::pair<long long, long long> query(const std::string& firm, const std::string& from, const std::string& to);

    // The temporary work table of the day shape; `columns` the insert's column list
    // ("(a, b, c)"), `values` their count.
    void make_work(const std::string& columns, int values);
    // The work table made to hold `rows` (each row's stored cells as texts, in the insert's
    // columns): where they are the last fill's, nothing (the table is the connection's own and
    // nothing else writes it); else its rows read once and compared with them, and where any
    // differs, its rows replaced by them in one transaction. Then its first 8 rows read, of
    // the cells the cursor's reader asks for (the record number and the beds).
    void fill_work(const std::vector<std::vector<std::string>>& rows);
    // The work table's rows and the sum of their beds.
    answer work_rows();

    // The record numbers of the first `n` rows of house `firm`.
    std::vector<long long> recnos(const std::string& firm, int n);
    // Each row's version read, then the rows' beds set (10 + (recno + round) % 50) by updates
    // checked by those versions, in one write transaction.
    void change(const std::vector<long long>& recnos, int round);
    // Of each row its beds and its version.
    answer beds_and_versions(const std::vector<long long>& recnos);

private:
    raw_pg& pg_;
    std::vector<std::vector<std::string>> work_last_;   // the last fill's rows
    bool work_kept_ = false;
};

class totals {
public:
    // `types` the room types rt1 .. of a day row; the stored form of a row's values: its
    // ident padded to `ident_width`, its beds (a day's in tenths) times `beds_scale`.
    totals(raw_pg& pg, int types, int ident_width, long long beds_scale);

    // Rows [from, from + n) of `batch` saved in one write transaction: the last record number
    // read, the rows inserted after it into the twins or (`kept`) into hqvar.s_reser_d with its
    // insert trigger stood aside; their sums added up per night and written in one upsert of
    // every night; the holders of the batch's nights read and the bookings' shares added to
    // those of their guests.
    void save(const std::vector<day>& batch, size_t from, size_t n, bool kept = false);

    // The per-night totals of the store (`twins` false) or of the twins, one line a night,
    // then the holders' nights.
    answer nights(bool twins);
    // The day rows whose ident begins with `prefix` (the prefix left out of it), of the store
    // or of the twins, in the order of ident and night, every column but the record number.
    answer days(bool twins, const std::string& prefix);

private:
    raw_pg& pg_;
    int types_, ident_width_;
    long long beds_scale_;
};

}  // namespace bench::server
