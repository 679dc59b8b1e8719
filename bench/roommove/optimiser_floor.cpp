/*
 * A pass of read_window() reads the rooms, then the day rows from first_ to last_, both included,
 * and gathers the idents it meets. These idents drive the second stage, which fetches head, paths
 * and bookings for each reservation. run() repeats the whole pass and then replays the written
 * rows a single time, however many passes there were.
 */
#include "optimiser_floor.h"

#include <algorithm>
#include <set>
#include <string>

namespace bench::roommove {

optimiser_floor::optimiser_floor(const QString& file, long long first, long long last) : raw_(file), first_(first), last_(last)
{
    window_days_ =
        raw_.prepare("SELECT * FROM s_reser_d WHERE _del = 0 AND org = '001' AND firm = '001' AND regdate BETWEEN ?1 AND ?2");
    head_row_ = raw_.prepare("SELECT * FROM s_reser WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ?1");
    path_rows_ = raw_.prepare("SELECT * FROM s_reser_p WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ?1");
    booking_rows_ = raw_.prepare("SELECT * FROM s_reser_hq WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = ?1");
    room_rows_ = raw_.prepare("SELECT * FROM s_room WHERE _del = 0 AND org = '001' AND firm = '001'");
}

void optimiser_floor::read_window()
{
    raw_.in_read_transaction([&] {
        long long rows = 0;
        sqlite3_reset(room_rows_);
        seen_ += raw_db::read_all(room_rows_, rows);
        sqlite3_reset(window_days_);
        sqlite3_bind_int64(window_days_, 1, first_);
        sqlite3_bind_int64(window_days_, 2, last_);
        // The set keeps one entry per reservation: 14 day rows of one ident lead to three lookups,
        // not 42.
        std::set<std::string> idents;
        // The statement selects every column, so the position of ident is found by name, once
        // before the rows are stepped.
        const int ident_col = [&] {
            for (int c = 0; c < sqlite3_column_count(window_days_); ++c)
                if (std::string(sqlite3_column_name(window_days_, c)) == "ident")
                    return c;
            return -1;
        }();
        const int cols = sqlite3_column_count(window_days_);
        while (sqlite3_step(window_days_) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < cols; ++c)
                seen_ += sqlite3_column_bytes(window_days_, c);
            // The pointer is valid only until the next step, so the set stores a copy of the text.
            idents.insert(reinterpret_cast<const char*>(sqlite3_column_text(window_days_, ident_col)));
        }
        for (const std::string& id : idents)
            for (sqlite3_stmt* st : {head_row_, path_rows_, booking_rows_}) {
                sqlite3_reset(st);
                // The string lives in idents, which stays unchanged through the loop, so it can be
                // bound without a copy.
                sqlite3_bind_text(st, 1, id.c_str(), int(id.size()), SQLITE_STATIC);
                seen_ += raw_db::read_all(st, rows);
            }
        seen_ += rows;
    });
}

void optimiser_floor::run(int fills, written_rows& written, bool commit)
{
    // A count of zero or less still gives one pass; 3 gives three.
    for (int i = 0; i < std::max(1, fills); ++i)
        read_window();
    written.replay(commit);
}

}  // namespace bench::roommove
