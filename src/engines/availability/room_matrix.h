// The room occupancy matrix of a house: one row per room, and for each day of a period of
// at most 31 days a cell saying whether a booking, an allotment, a closing period or the
// room's own validity takes the room that day. The house availability server counts free
// rooms per type and bed count from it; `write` puts it into the work cursor
// w_roombedres (template w_roombed) for the windows that show it.
//
// The matrix stays at room level: a room booking takes the whole room's cell on each of
// its nights, whatever beds it books. It reads the stored tables of the session (s_closed,
// s_room, s_reser_d, s_reser_hq, s_reser_p), takes no lock and writes nothing shared.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "engines/availability/bed_identity.h"
#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class room_matrix {
public:
    static constexpr int max_days = 31;
    // Cell colours (R + 256 G + 65536 B).
    static constexpr long long white = 16777215, red = 255, navy = 8388608, grey = 8421504;
    static constexpr long long green = 65280, yellow = 65535;

    // The text and the colour first (what a pass over many cells reads), the two ints side
    // by side: no padding between the fields.
    struct cell {
        QString day;                // booking or holder text
        long long bgcolor = white;
        QString ident;              // reservation of the booking that owns the cell
        QString status;             // "1X" when booked
        int position = 0;
        int sex = 4;                // 4 none, 1 male, 2 female, 3 mixed
        long long fgcolor = 0;
    };
    struct row : bed_identity {
        QString building, floor, corridor, supply, sanitary, descript, des_rtype, des_supply;
        long long bgcolorr = 0;
        QString free = QStringLiteral(" ");
        bool bare = false;          // a booked room without a valid room row
        std::array<cell, max_days> days;
        // Written by the bed plan's build (build_plan), as is the bed key; the room-level
        // build leaves them (the bed key "++").
        QString des_bed = QStringLiteral("    ");
        QString bednames, articler, croom;
        int band = 0;               // 1 / -1 alternating per room (the plan's colouring)
        long long housekeep = white;
        bool spare() const { return des_bed.size() >= 3 && des_bed[2] == u'*'; }
        bool room_row() const { return bedkey == u"++"; }
    };

    // What the bed plan's build needs of its window and house.
    struct plan_options {
        QString split = QStringLiteral("A");  // "R" rooms, "F"/"A" rooms split where needed, "B" beds
        int nights = 0;             // entered nights
        int minnights = 7;          // fewest days shown
        QString own_holder;         // the window's allotment holder (guest number)
        bool quotaedit = false;     // allotment days drawn as bookings
        bool aloc = false;          // allotment cells in the allotment's own colours
        int rtcolor_milli = 0;      // factor x 1000 for rooms used as another type; 0 = off
        bool hidebed = false;       // bed labels without their numbers
        bool checkinext = false;    // check-in per room
        bool rtex = false;          // 15 room types
        bool croom = true;          // meeting-room rows
        int cols = 24;              // hour slots of a meeting-room day (1..24)
        // First and last slot of a meeting-room booking's first and last day (0 and 25:
        // the whole day); without them every day counts whole.
        std::function<int(const QString&)> slot_start, slot_end;
        // What the bed plan adds to the plain fill (the Gantt plan turns each off):
        bool stay_on_beds = true;   // a stay keeps the beds it had the night before, placed first
        bool bed_details = true;    // bed names in labels, guest names in bed cells, the mix flag
        bool skip_reduced = true;   // reduced nights ("U") not checked in are not drawn
        bool overbooked_complete = true;  // an overbooked path without persons is not incomplete
        bool unlisted_grey = true;  // a booked room not shown: its room row in grey; off: a
                                    // white row of the room code alone, without beds
        // A day row whose head is missing is listed among the incomplete reservations by its
        // identity (the bed plan passes it over).
        bool headless_incomplete = false;
    };
    // The four warning lists of a plan build (rooms not shown, rooms short of beds,
    // incomplete reservations, allotments not placed), each "heading entry, entry".
    struct plan_warnings {
        std::array<QString, 4> lists;
        QString joined() const;     // the non-empty lists, CR LF between
    };

    // The bed plan: rooms, beds and spare beds of the house over max(nights, minnights)
    // days (at most 31) from `arrival`, with every booking, allotment and internet
    // allotment drawn as the front desk's plan shows it. Reads the period's day rows once
    // in day order, and the heads, paths, room bookings and allotments they name with one
    // statement each. Pending changes of the session's open cursors s_reser, s_reser_p and
    // s_reser_hq (a decision not yet written) are read over the stored rows.
    void build_plan(const framework::house_key& house, const xbase::date& arrival, const plan_options& o);
    const plan_warnings& warnings() const { return warnings_; }
    // Statements the last build ran.
    int statements() const { return statements_; }
    // Closed days of the last plan build, for the rooms.
    const std::array<bool, max_days>& closed_days() const { return closed_; }

    // `nelv1` gives the descriptions of room types and supplies (blank without it).
    explicit room_matrix(db::session& s, nelv* nelv1 = nullptr);

    // The reservation type whose allotment cells are definitive.
    QString defquota = QStringLiteral("33");
    // Off: `build` leaves the booking and holder texts and the genders out of the cells
    // (a count of free rooms asks only which cells are taken); a definitive allotment's
    // cell keeps its "#*" mark. The day rows are then read from their index alone.
    bool cell_texts = true;

    // Builds the matrix of `days` (0..31) days from `arrival` for the house; the previous
    // matrix is gone. "Today" and the hour of the allotment release come from the clock.
    void build(const framework::house_key& house, const xbase::date& arrival, int days);

    int days() const { return days_; }
    const xbase::date& arrival() const { return arrival_; }
    // Rows in ascending room order (bare rows included).
    const std::vector<row>& rows() const { return rows_; }

    // The rows as a window changed them after the build (its colours), for write.
    void set_rows(std::vector<row> rows) { rows_ = std::move(rows); }
    // The rows handed over (the matrix is left without rows).
    std::vector<row> take_rows() { return std::move(rows_); }
    // The session's work cursor w_roombedres of the bed plans (template w_roombed, with every
    // order tag the pages sort by), made on first use (`made` then true), shared by the pages
    // of one host.
    static db::cursor& plan_cursor(db::session& s, bool& made);
    // Fills `w` (a work cursor with the fields of w_roombed) with the matrix, replacing
    // what it held.
    void write(db::cursor& w) const;

    // The gender of a room night after a booking of gender `sex` ("1".."6") joined it.
    static int merge_sex(int before, int sex);

private:
    struct plan_run;
    friend struct plan_run;
    struct plan_period;
    struct room_run;
    // The rows indexed by room, put in room order first when `sort`.
    void index_rows_by_room(bool sort);
    // The steps of build_plan around the period's reservations.
    void start_plan(plan_run& run, const xbase::date& arrival, const plan_options& o);
    void read_house(plan_run& run, const framework::house_key& house);
    void keep_rows_in_room_order(plan_run& run);
    // The stamp the kept reservations (plan_cache) are checked against.
    unsigned long long reservations_stamp();

    db::session& s_;
    nelv* nelv1_;
    xbase::date arrival_;
    int days_ = 0;
    std::vector<row> rows_;
    std::map<QString, size_t> by_room_;
    plan_warnings warnings_;
    // The heads, paths and room bookings read by earlier plan builds, kept while their
    // file's data stamp stands (reservations_stamp): a step of the period reads only the
    // reservations new to it.
    struct plan_cache;
    std::shared_ptr<plan_cache> cache_;
    // The house's rooms and their descriptions as `build` read them, kept while the
    // session's data stamp stands: a period's chunks read them once.
    struct rooms_cache;
    std::shared_ptr<rooms_cache> rooms_;
    std::array<bool, max_days> closed_{};
    int statements_ = 0;
};

}  // namespace engines::availability
