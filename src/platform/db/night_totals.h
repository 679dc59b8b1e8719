// The store's per-night totals of the reservation days (s_reser_d): for each house and
// night the beds, persons and room-type units of the bookings, apart from the extra
// bookings (reduce_q "N"), kept by the database's own triggers in the transaction that
// writes the day rows. Allotment rows and rows marked deleted are not in them. The
// availability counts read them in place of the rows; the data administration checks and
// rebuilds them.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace db {

class night_totals {
public:
    static constexpr int types = 15;

    // The sums of one night in stored units: beds in thousandths, persons whole, room-type
    // units in thousandths. g: bookings, e: extra bookings.
    struct night {
        xbase::date regdate;
        long long beds_g = 0, beds_e = 0;
        long long persons_g = 0, persons_e = 0;
        std::array<long long, types> rt_g{}, rt_e{};
    };

    // The stored totals of one house from `first` to `last` (both included), in night
    // order; nights without bookings may be missing. Sees what is stored, not a cursor's
    // pending rows. Returns false when the installation has no totals.
    // Only rt1..rt<types_read> are read (the others stay 0).
    static bool read(session& s, const QString& org, const QString& firm, const xbase::date& first,
                     const xbase::date& last, int types_read, const std::function<void(const night&)>& on_night);

    // The same totals with each night's bookings and extra bookings together, as the free
    // counts take them off the capacity: beds and rt1..rt<types_read> in thousandths (the
    // other types stay 0). Returns false when the installation has no totals.
    struct booked {
        xbase::date regdate;
        long long beds = 0;
        std::array<long long, types> rt{};
    };
    static bool read_booked(session& s, const QString& org, const QString& firm, const xbase::date& first,
                            const xbase::date& last, int types_read, const std::function<void(const booked&)>& on_night);

    // An allotment holder's night: the allotment rows (quota "0") of one guest number and
    // night that the clock has not released, and the same guest's bookings of that night
    // (extra bookings left out), in stored units.
    struct holder {
        xbase::date regdate;
        QString guest_r;
        long long allot_beds = 0, booked_beds = 0;
        std::array<long long, types> allot_rt{}, booked_rt{};
    };
    // The holders' nights of one house and window (stored rows), in night and guest order.
    // An allotment row is released once its release day (night - qdays) is before `today`,
    // or is `today` with qhours not above `hour`; one without qdays and qhours never.
    static void holders(session& s, const QString& org, const QString& firm, const xbase::date& first,
                        const xbase::date& last, const xbase::date& today, int hour, int types_read,
                        const std::function<void(const holder&)>& on_holder);
    // The nights and guest numbers of one stay segment's stored day rows in the window (a range
    // of the rows' own key: house, ident, position, night), in no particular order.
    static void segment_nights(session& s, const QString& org, const QString& firm, const QString& ident, int position,
                               const xbase::date& first, const xbase::date& last,
                               const std::function<void(const xbase::date& night, const QString& guest_r)>& on_row);
    // The nights of the window on which `guest_r` has stored day rows (one index seek a night).
    static std::vector<xbase::date> nights_of(session& s, const QString& org, const QString& firm, const xbase::date& first,
                                              const xbase::date& last, const QString& guest_r);

    // House-nights whose totals differ from the stored rows (0: sound).
    static long long check(session& s);
    // Makes the totals again from the stored rows, in one write transaction.
    static void rebuild(session& s);
};

}  // namespace db
