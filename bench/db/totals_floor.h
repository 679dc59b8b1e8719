// The floor of bench_db's save of reservation days with the per-night totals, on the files
// (raw kit, bench_raw.h): twins of s_reser_d and of the totals made from their own statements
// under other names (the same columns and indexes, no triggers); a batch of days inserted into
// the twin, its sums added up here and upserted once a night into the twin of the totals, in
// one write transaction on the file. Its answer: the totals of the store or of the twin, and
// the day rows of either, for the code's to be compared with before the rounds.
#pragma once

#include <vector>

#include "bench_raw.h"
#include "server_floor.h"

namespace bench::files {

class totals {
public:
    // `types` the room types rt1 .. of a day row; the stored form of a row's values: its
    // ident padded to `ident_width`, its beds (a day's in tenths) times `beds_scale`, as the
    // table layer keeps them.
    totals(raw_writer& db, int types, int ident_width, long long beds_scale);

    // The days of `batch` saved into the twins of house 001/002.
    void save(const std::vector<server::day>& batch);

    // The per-night totals of the store (`twins` false) or of the twin, one line a night.
    answer nights(bool twins);
    // The day rows of the store or of the twin, the record number and version left out.
    answer days(bool twins);

private:
    raw_writer& db_;
    int types_, ident_width_;
    long long beds_scale_;
    sqlite3_stmt *insert_ = nullptr, *night_ = nullptr;
};

}  // namespace bench::files
