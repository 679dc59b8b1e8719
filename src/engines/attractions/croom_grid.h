// croom_grid: the conference-room booking grid of a reservation for one period (at most 31
// days): one row per room of the house (and per additional item offered under a room or
// booked), one cell per time slot. A cell shows this reservation's own booking of the period
// ("B", "+", "-"), another booking of the slot (another reservation's, or this one's under
// another period), or a block through the master/sub-room links: this reservation's own
// bookings of the period block the related rooms hard (they cannot be painted), others soft
// (grey, but paintable: the result shows as a double booking "**").
//
// Rows of s_reser_cr are read and written through the form's buffered cursor, so that what
// the grid writes is saved with the reservation and discarded by its revert. Other bookings
// are read through the period index, from 30 days before the period on.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::attractions {

constexpr int croom_slots = 24;
// The longest period the grid shows: its last day at most 30 days after its first.
constexpr int croom_period_days = 30;
// The width of a conference room's code (s_croom.croom and every field naming a room).
constexpr int croom_code_width = 20;

struct croom_rgb {
    int r = 255, g = 255, b = 255;
    friend bool operator==(const croom_rgb&, const croom_rgb&) = default;
};

struct croom_cell {
    croom_rgb back;
    QString text;
};

// A meeting room as the room master describes it.
struct croom_master {
    QString croom, croomorder, hierarchy, descript, pr_ty_cr;
    bool item() const { return hierarchy == u"9"; }   // an additional item, not a room

    croom_master& master() { return *this; }
    const croom_master& master() const { return *this; }
};

struct croom_row : croom_master {
    QString attcroom, attorder;
    int seatn = 0;
    xbase::decimal crpersons;
    QString seatplan, slotstart, slotend, info;
    std::array<QChar, croom_slots> own{}, other{};
    std::array<QString, croom_slots> match;
    std::array<int, croom_slots> sub{};
    std::array<bool, croom_slots> subo{};
    bool booked() const;  // any own slot set
    // The grid's order: the related room's place and code, then the room's own, texts as
    // their stored widths pad them.
    bool ordered_before(const croom_row& o) const;
};

// The reservation the grid books for.
struct croom_reservation {
    QString org, firm, ident;
    QString match1, reg;   // the text of its bookings: match1 trimmed + "/" + reg without blanks
    xbase::decimal persons;
    QString seatplan;
    // Of the current row of an s_reser cursor.
    static croom_reservation of(const db::cursor& reser);
};

// The period: dates and the times of its first and last day ("HH:MM", "00:00" whole day).
struct croom_period {
    xbase::date from, to;
    QString start_time, end_time;
    // Empty, reversed or longer than 31 days: nothing is shown.
    bool valid() const;
};

// A painting gesture on one row: set or clear a range of slots (1-based, inclusive).
struct croom_gesture {
    enum kind { none, set, clear } action = none;
    int low = 0, high = 0;
    // From the slot where the drag began to the slot of the release; on the same slot the
    // release's position to the right (dx > 0) sets, to the left clears, at the press point
    // does nothing; the right button always clears.
    static croom_gesture of(int start_slot, int end_slot, int dx, bool right_button);
};

class croom_grid {
public:
    // The slot indexes of a booking's first-day start and last-day end time (f_hq's
    // getslotstart / getslotend: 0 and 25 for the whole day).
    struct slot_bounds {
        std::function<int(const QString&)> start, end;
    };
    croom_grid(db::session& s, slot_bounds bounds);

    // Rebuilds the rows for `p`: the valid rooms (none in a closed period), this reservation's
    // bookings of the period from `bookings` (the form's s_reser_cr), with `offer_room` also
    // the additional items allowed for that room, then the other bookings. `cols` slot
    // columns (1..24) take part.
    void fill(db::cursor& bookings, const croom_reservation& r, const croom_period& p, int cols,
              const QString& offer_room = {}, const QString& offer_order = {});

    const std::vector<croom_row>& rows() const { return rows_; }
    croom_row& row(int i) { return rows_[size_t(i)]; }
    int find(const QString& croom) const;
    int cols() const { return cols_; }
    // The message of the last fill when it showed nothing for an invalid period (empty otherwise).
    const QString& refusal() const { return refusal_; }
    bool closed() const { return closed_; }

    // The cell of slot (1-based) of row i; `editing`: the edit-mode colours, else a white
    // cell shows light grey and a grey one dark grey.
    croom_cell cell(int i, int slot, bool editing) const;

    // Applies a gesture to row i with the slot kind "B", "+" or "-"; returns whether a slot changed.
    bool paint(int i, const croom_gesture& g, QChar kind);

    // Writes row i into the buffer: a row without set slots drops (never saved) or deletes
    // its booking; otherwise the booking is added or changed with the period's times.
    void write(int i, db::cursor& bookings, const croom_reservation& r, const croom_period& p, const QString& user,
               const xbase::datetime& now);

    // The periods this reservation has booked, as the page's list shows them: one entry per
    // change of period1, period2, slotstart or slotend in key order.
    struct period_entry {
        xbase::date from, to;
        QString start, end;  // "00:00" when empty
    };
    static std::vector<period_entry> periods(db::cursor& bookings, const croom_reservation& r);

    // The codes of the house's conference rooms as saved (every hierarchy; deleted rooms
    // left out), in code order, each followed by a blank and its description: what a
    // sub-room link may name.
    static QStringList house_rooms(db::session& s, const framework::house_key& house);

    // Whether an additional item with these lists may be attached to `room`.
    static bool allowed(const QString& allow, const QString& deny, const QString& room);

    // The text of a booking: match code trimmed, "/", number without blanks, a blank, its period.
    static QString booking_text(const QString& match1, const QString& reg, const xbase::date& p1, const xbase::date& p2);

private:
    struct room_master : croom_master {
        QString allow, deny;
        xbase::date dfrom, dto;
    };
    struct other_booking {
        QString ident, croom;
        xbase::date p1, p2;
        QString start, end;
        std::array<QChar, croom_slots> flags{};
    };
    void read_master();
    void mark_others(const std::vector<other_booking>& others, const croom_reservation& r, const croom_period& p);
    void recount_blocks();
    std::vector<int> related(int i) const;
    QString own_prefix() const;

    db::session& s_;
    slot_bounds bounds_;
    void reindex() const;
    std::vector<croom_row> rows_;
    mutable std::map<QString, int> index_;             // room code (trimmed) -> row
    std::map<QString, room_master> rooms_;
    std::multimap<QString, QString> subs_, masters_;   // master -> sub, sub -> master
    std::map<QString, int> seats_;                     // croom + seatplan -> seats
    int cols_ = croom_slots;
    QString refusal_;
    bool closed_ = false;
    croom_reservation res_;
};

}  // namespace engines::attractions
