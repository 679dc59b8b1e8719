// f_roomres: the other reservations whose room bookings wait in the session's buffers, as
// book_init counts them (policy::pending_reservations), kept between fills of the room
// cursor. A run that takes apart and rebuilds one reservation after another fills the cursor
// at every rebuild; each fill would otherwise seek every waiting reservation's head, paths
// and bookings again, although only the one being rebuilt changed.
//
// A reservation's entry is dropped when one of its rows changes in the buffers in a way it
// cannot follow: the head, path and booking cursors' events name the row changed, which is
// found by its number among the rows an entry was read from and by the reservation it
// belongs to now. A change of a field the entry does not read leaves it standing (a head's
// allocation states, a path's counters), a booking's beds, fill beds, numbers, gender and
// mix are mended in it, a booking marked deleted leaves it, and a booking added has its
// bookings read again, not its head and paths; a key changed, a head or path added, a row
// recalled or given back drop it. Every entry goes
// when a buffer is reverted, saved, read again or closed, or when the file changes (its data
// stamp: another desk's commit, this session's writes and rollbacks).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "engines/reservation/f_roomres.h"
#include "framework/house_key.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

class f_roomres::waiting_reservations {
public:
    struct path {
        long long position = 0;
        xbase::date arrival;
        long long nights = 0;
    };
    struct booking {
        long long recno = 0;  // the row it was read from
        long long position = 0;
        QString room, info;
        xbase::decimal beds, bfill;
        int sex = 0;
        bool mix = false;
    };
    // What a fill counts of one reservation: its paths and room bookings in key order, as
    // the cursors show them (the buffers over the stored rows).
    struct entry {
        QString house;        // org + firm it was read in
        QString who;          // its entry of the booked list
        bool counted = true;  // neither an allotment nor reduced: its bookings count
        bool bookings_stale = false;  // a booking added since: they are read again
        std::vector<path> paths;
        std::vector<booking> bookings;
    };

    explicit waiting_reservations(engines::common::reservation_context& ctx);
    ~waiting_reservations();
    waiting_reservations(const waiting_reservations&) = delete;
    waiting_reservations& operator=(const waiting_reservations&) = delete;

    // At the start of a fill, inside its read transaction: what the files' state or other
    // cursors no longer support is dropped.
    void begin_fill();
    // Reservation `rid` (the ident as stored) of `house`.
    const entry& of(const framework::house_key& house, const QString& rid);
    // The reservations whose room bookings wait in the buffer (a row's image as stored or
    // as it stands now holds their key: org, firm, ident as stored), with the count of such
    // rows; after begin_fill.
    using reservation_key = std::array<QString, 3>;
    const std::map<reservation_key, int>& waiting_bookings();

    // The paths of the reservation with key fields `reservation` (org, firm, ident), then its
    // room bookings, read through the cursors; each row's number is handed to `seen` with the
    // cursor it came from (1 paths, 2 bookings).
    using row_seen = std::function<void(int, long long)>;
    static void read_paths(engines::common::reservation_context& ctx, const std::vector<xbase::value>& reservation, entry& e,
                           const row_seen& seen = {});
    // The booking of the bookings cursor's current row.
    static booking booking_of(const db::cursor& c);
    static void read_bookings(engines::common::reservation_context& ctx, const std::vector<xbase::value>& reservation, entry& e,
                              const row_seen& seen = {});

private:
    struct state;
    engines::common::reservation_context& ctx_;
    std::shared_ptr<state> st_;
};
