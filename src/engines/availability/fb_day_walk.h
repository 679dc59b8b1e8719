// The walk over the reservation days of one house and window in the regdate order
// (house + night + guest_r + quota + ident + position), shared by the availability
// counts. The nights of one house follow each other in that order, so a walk seeks the
// window's first night once (and, for several nights, the first row after the window,
// which bounds it); no night needs a seek of its own. Only the fields a count asks for
// are read.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::availability {

class fb_day_walk {
public:
    static constexpr int max_types = 15;

    // Fixed-point units of the counts: thousandths, exact for beds (1 decimal) and
    // room-type units (3 decimals).
    static constexpr long long unit = 1000;

    struct options {
        framework::house_key house;
        xbase::date first, last;        // first and last night, both included
        // Released allotment rows are left out when set: release date = night - qdays,
        // before `today`, or `today` with qhours not above `hour`.
        bool release = true;
        xbase::date today;
        int hour = 0;
        // Rows of this stay segment are left out (position 0 = none).
        QString skip_ident;
        int skip_position = 0;
        int types = 0;                  // rt1..rt<types> are read
        bool beds = true;
        bool number = false;
        bool ident = false;             // ident and position are filled in the row
        bool regcode = false;
        bool quota_one_only = false;    // only rows with quota "1" are visited
    };

    struct row {
        int night = 0;                  // 0-based within the window
        QString guest_r;
        bool allotment = false;         // quota "0"
        bool extra = false;             // a booking with reduce_q "N"
        QChar quota;
        long long beds = 0;             // in units
        long long number = 0;           // persons, whole
        std::array<long long, max_types> rt{};  // in units
        QString ident;
        int position = 0;
        QString regcode;
        long long qdays = 0, qhours = 0;
    };

    // `days` is the caller's s_reser_d; its order becomes regdate.
    explicit fb_day_walk(db::cursor& days);

    // Visits every row of the window that passes the rules, in the regdate order.
    // Returns the number of rows visited.
    long long run(const options& opt, const std::function<void(const row&)>& on_row);

    // Rows of one night and guest number only (one seek), for the per-holder count.
    long long run_guest(const options& opt, const QString& guest_r,
                        const std::function<void(const row&)>& on_row);

    // A row image of the cursor (its fields in field order) as the walk would read it: the
    // house, night (within the window), guest number, kind, beds and rt1..rt<types>. False
    // when the image lies outside the house or the window.
    bool image_row(const options& opt, const std::vector<xbase::value>& image, row& r) const;

    // True when an allotment row with this release rule no longer counts on `night`.
    static bool released(const xbase::date& night, long long qdays, long long qhours,
                         const xbase::date& today, int hour);

    // A stored number in units (rounded to 3 decimals), and back.
    static long long units(const xbase::decimal& d);
    static xbase::decimal to_decimal(long long units)
    {
        // as from_raw(units, 3).normalized(): most counts are whole, tested first and made in
        // place (a grid of the per-type counts makes hundreds)
        if (units % unit == 0)
            return xbase::decimal(units / unit);
        if (units % 100 == 0)
            return xbase::decimal::from_raw(units / 100, 1);
        if (units % 10 == 0)
            return xbase::decimal::from_raw(units / 10, 2);
        return xbase::decimal::from_raw(units, 3);
    }

private:
    long long walk(const options& opt, const std::vector<xbase::value>& key, const QString* guest,
                   const std::function<void(const row&)>& on_row);

    db::cursor& c_;
    int f_org_, f_firm_, f_regdate_, f_guest_r_, f_quota_, f_reduce_q_, f_qdays_, f_qhours_,
        f_ident_, f_position_, f_beds_, f_number_, f_regcode_;
    std::array<int, max_types> f_rt_{};
};

}  // namespace engines::availability
