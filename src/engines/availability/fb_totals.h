// The counts from the store's per-night totals instead of a walk over every day row. The
// totals hold the sums of the stored bookings; the guest groups whose netting the sums
// cannot give (an allotment holder's night, the caller's own guest, the left-out stay
// segment, a left-out reservation type, a night and guest number an unsaved row of the
// caller touches) are counted again from the caller's rows.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "engines/availability/fb_day_walk.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/db/night_totals.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class fb_totals {
public:
    // One guest group (a guest number on one night) counted from its rows.
    struct group_key {
        int night = 0;
        QString guest_r;
    };
    // What the groups counted from rows are picked by.
    struct picks {
        QString own;             // every night of this guest number (padded 10); empty = none
                                 // (an own guest whose rows only matter where it holds
                                 // allotment comes from `holders` instead)
        QString skip_ident;      // the left-out segment (position 0 = none)
        int skip_position = 0;
    };

    // The unsaved rows of the caller's s_reser_d in the window: the groups their stored and
    // current images lie in join `keys` (kept sorted and single), and each image the walk
    // of those groups would get wrong goes to `image`: the stored image with +1 (the totals
    // hold it, the walk does not see it), the current one with -1 (the walk sees it, the
    // totals do not hold it). Booking images only; allotments are not in the totals.
    static void pending(const db::cursor& days, const fb_day_walk& walk, const fb_day_walk::options& w,
                        std::vector<group_key>& keys, const std::function<void(const fb_day_walk::row&, int)>& image);

    // The stored sets the counts net against, for one house and window: the per-night
    // totals and the holders' nights (their allotment and bookings), with the room types'
    // columns the count asked for (calculate asks for none unless the caller says a
    // per-type count follows: the holders' sums of every type cost a long window as much
    // again). Kept for the next count of the same window that asks for no more types, with
    // the clock's day and hour (the releases) and the day rows' file stamp: another desk's
    // commit or this session's own write moves the stamp and they are read again.
    class stored {
    public:
        // The sets of `w`'s house and window with rt1..rt<types> at least; false when the
        // installation keeps no totals (the count then walks the rows).
        // `stamp`: the day rows' file stamp (db::data_stamp), as the count asked it.
        bool load(db::session& s, unsigned long long stamp, const fb_day_walk::options& w, int types);
        const std::vector<db::night_totals::booked>& nights() const { return nights_; }
        const std::vector<db::night_totals::holder>& holders() const { return holders_; }

    private:
        friend class fb_totals;
        // what the sets are of: the house, window, clock and stamp, compared field by field
        struct of {
            framework::house_key house;
            long long first = 0, last = 0, today = 0;
            int hour = 0;
            unsigned long long stamp = 0;
            bool operator==(const of&) const = default;
        };
        bool loaded_ = false;
        of of_;
        int types_ = 0;
        // The left-out segment's groups (`groups`), read once for these sets: the free count
        // and the per-type count that follows ask the same.
        bool segment_read_ = false;
        QString segment_ident_;
        int segment_position_ = 0;
        std::vector<group_key> segment_;
        bool kept_ = false;   // the installation keeps totals
        std::vector<db::night_totals::booked> nights_;
        std::vector<db::night_totals::holder> holders_;
    };

    // Subtracts the stored bookings (extra bookings included) of the window from `free`
    // (nights x cols, in units): column t < types the units of type t + 1, column
    // `beds_col` (when >= 0) the beds.
    static void subtract(const stored& sets, const fb_day_walk::options& w, int nights, int types, int beds_col, int cols,
                         std::vector<long long>& free);

    // The groups to count from rows, in night and guest order; the left-out segment's kept
    // with `sets`, loaded for `w`.
    static std::vector<group_key> groups(db::session& s, stored& sets, const fb_day_walk::options& w, const picks& p);

    // The window's rows of reservation type `regcode` (padded 2), which a count leaves out.
    // A guest group among `keys`, an allotment holder's night of `sets` or a group with an
    // allotment row of the type joins `keys` (counted from its rows, which pass the type
    // over); any other group nets as the sum of its bookings, so its bookings of the type are
    // given back one by one (`give_back`: beds and rt1..rt15 in units) and it is not walked.
    static void skipped(db::session& s, const stored& sets, const fb_day_walk::options& w, const QString& regcode,
                        std::vector<group_key>& keys,
                        const std::function<void(int night, long long beds, const long long* rt)>& give_back);

    // The allotment holders' nights of the window that are not among `keys` (sorted), with
    // what their allotment leaves open beyond their own bookings, max(q - g, 0), in units:
    // `beds` and `rt` (rt1..rt15). The nights of guest number `own` (padded 10; empty =
    // none) join `keys` instead: where the request's own guest holds allotment, its group
    // is counted from its rows. (Elsewhere its rows net as the totals hold them, unless the
    // request is an allotment: then `picks::own` asks for all its nights.)
    static void holders(const stored& sets, const fb_day_walk::options& w, const QString& own, std::vector<group_key>& keys,
                        const std::function<void(int night, long long beds, const long long* rt)>& on_open);
};

}  // namespace engines::availability
