// The raw reads of what one fill of the bed plan reads (bench_roomplan's open, mode, week step,
// sweep and refill), in one read transaction a call, statements prepared once: the rooms and
// the window's day rows in day order at every call, and the heads, paths and room bookings of
// the reservations those rows name, kept between calls as the plan keeps them: while the
// reservations' file stands (its PRAGMA data_version, which another desk's commit moves), a
// call reads only the reservations it has not read yet, by ident; when every reservation of
// the window is new (the first call, one after a commit), each table once, joined with the
// window's idents (which SQLite gathers once). Dates are bound as the day numbers they are
// stored as. The rows kept are plain structs over texts held in blocks of their own, found by
// their keys' bytes (a reservation's ident; a path's ident and position).
//
// Made with `cells`, it also keeps what the bed plan's grid draws from (the rooms' shown
// fields, each day row's texts), and `shown` makes from those rows the cells the grid shows
// in its viewport (the fair floor of a step: the reads, then the frame painted).
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "frame_floor.h"

namespace bench::plan {

// The bed plan's grid as its view lays it out (taken once from the view, as a frame's size):
// the viewport, its base and grid lines, the columns shown left to right (the model's column,
// the cell's left and width), the first row's top, a row's height and a cell's.
struct grid_layout {
    QSize size;
    QColor base, lines;
    bool grid = false;
    struct column {
        int model = 0, x = 0, width = 0;
    };
    std::vector<column> columns;
    std::vector<int> rights;   // of the columns the view draws lines for
    int right_end = -1;        // the last of them
    int top = 0, pitch = 16, height = 16;
};

class roomplan_floor {
public:
    // `cells`: the rows the grid's cells are made from kept too (shown).
    roomplan_floor(const QString& file, const QByteArray& org, const QByteArray& firm, bool cells = false);

    // One fill's reads of `days` days from day number `first`, each day row taken to its
    // path; a sum of what was read.
    long long read(long long first, int days);
    // The reservations kept dropped, as a new plan holds none.
    void forget();

    // The rows and statements the last read read.
    long long rows = 0;
    int statements = 0;

    // What the plan shows after the same read, counted: "rooms|n", then a line a room,
    // "room|r1|r2|...": the reservations placed in the room each day of the window.
    answer placed(long long first, int days);

    // The frame the bed plan's grid shows of the last read (made with `cells`) over `nights`
    // nights, laid out as `l`: the rooms from the top in the order shown (building, floor,
    // corridor, room) until the rows fill the viewport, a room split into its beds where a
    // booking does not take it whole (`split` "A", "F", "R"; "B": always), each booking placed
    // in its room's beds night by night as the plan places it (a stay on the beds it had the
    // night before first, spare beds for what the beds do not hold), the rooms in alternating
    // bands, and each cell's text, fill, colour and font as the plan's model gives them. Left
    // out: what these reads do not hold (closings, meeting rooms, internet allotments, a house's
    // bed positions), an allotment's own colours and release (its days are drawn as bookings'),
    // and what settings add (gender, housekeeping and price colours, a highlight).
    frame shown(const grid_layout& l, char split, int nights);

private:
    // Bytes that stay where they are until cleared: the kept rows' texts and their keys.
    class texts {
    public:
        std::string_view keep(std::string_view s);
        void clear();

    private:
        static constexpr size_t block = 64 * 1024;
        std::vector<std::unique_ptr<char[]>> blocks_;   // kept for reuse when cleared
        size_t next_ = 0;                               // the block to take when this one is full
        std::vector<std::unique_ptr<char[]>> large_;    // a text longer than a block, each
        char* at_ = nullptr;
        size_t left_ = 0;
    };
    struct reservation {
        std::string_view ident, reg, match1;
        char billed = ' ', st_hqbed = ' ', st_hqrtype = ' ', overbook = ' ';
        long long bgcolor = 0, fgcolor = 0;
        int read_in = 0;   // the call that read it
    };
    struct path {
        int reservation;
        int first_booking = -1;
        char checkio = ' ';
        long long number = 0;
        long long position = 0;
    };
    struct booking {
        std::string_view room, info, match1r;   // the room without its padding
        long long beds, bfill, fix, mix;
        char sex, rtypeused, checkio;
        int next;   // the path's booking before, -1 for none
    };
    struct day_row {
        int day, path;
    };
    // What the grid shows of a room and of a day row.
    struct room_row {
        std::string_view room, building, floor, corridor, bednames;   // the room as stored, bednames trimmed at the right
        long long bed, sparebed, bgcolor, dfrom, dto;
    };
    struct cell_row {
        std::string_view match1, reg;
        bool reduced;
    };
    struct path_text {
        int call = 0;
        std::string_view match1, reg;
    };

    void bind(sqlite3_stmt* st, long long first, int days);
    int reservation_of(std::string_view ident);
    int path_of(std::string_view ident, long long position);
    void take_head(sqlite3_stmt* st);
    void take_path(sqlite3_stmt* st);
    void take_booking(sqlite3_stmt* st);

    raw_db db_;
    QByteArray org_, firm_;
    const bool cells_;
    sqlite3_stmt *version_ = nullptr, *rooms_ = nullptr, *days_ = nullptr;
    // joined with the window's idents; of one ident
    sqlite3_stmt *hq_ = nullptr, *heads_ = nullptr, *paths_ = nullptr;
    sqlite3_stmt *hq_of_ = nullptr, *head_of_ = nullptr, *paths_of_ = nullptr;

    // kept while the file's data version stands
    long long version_seen_ = -1;
    int call_ = 0;
    texts texts_;
    std::unordered_map<std::string_view, int> reservation_no_, path_no_;   // by ident; by ident and position
    std::vector<reservation> reservations_;
    std::vector<path> paths_kept_;
    std::vector<booking> bookings_kept_;

    // of the last read
    std::vector<QByteArray> room_names_;
    std::vector<day_row> day_rows_;
    std::vector<int> fresh_;
    long long first_ = 0;
    // with `cells`, of the last read: the texts in a block of their own
    texts call_texts_;
    std::vector<room_row> room_rows_;
    std::vector<cell_row> cell_rows_;
    std::vector<path_text> path_texts_;   // by path: the texts it had last
};

}  // namespace bench::plan
