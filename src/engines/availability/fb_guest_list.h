// The calendars' guest list, built while the daily count walks the day rows: one row
// of the caller's w_calendar per reservation ("R"), per guest number of allotment
// reservations ("G") and per allotment held only as placeholder rows ("Q"), with the
// night's beds or guests in the cells day1..day31.
//
// The caller has w_calendar open in its order `ident`. Reservation heads and allotments
// are looked up once per identity in the caller's s_reser and s_quota (order lkey, their
// own order back at the end); the guest shown is the current row of the caller's s_guest
// once s_reser stands on the head, i.e. the guest the caller relates to s_reser (the
// calendars relate guest_g in the guest-file house).
#pragma once

#include <optional>

#include <QHash>
#include <QString>

#include "engines/availability/fb_day_walk.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::availability {

class fb_config;

class fb_guest_list {
public:
    enum class values { beds, guests, guests_all };  // calculate, calcguest(), calcguest(true)

    // Gives s_reser and s_quota back their order of before the count when it ends.
    fb_guest_list(db::session& s, fb_config& cfg, values mode, const framework::house_key& house);
    fb_guest_list(const fb_guest_list&) = delete;
    fb_guest_list& operator=(const fb_guest_list&) = delete;
    bool active() const { return cal_ != nullptr; }

    // A counted row of night r.night; `group_has_allotment`: its guest number has an
    // allotment row earlier on the same night.
    void add(const fb_day_walk::row& r, bool group_has_allotment);

private:
    struct holder {
        enum kind { none, reservation, allotment } k = none;
        QString ident, guest_r, reg, regcode, regcode_o, st_conf, match1, descript, guestcode;
        QString city, name2, abbr;
        xbase::value bgcolor, fgcolor;
    };
    const holder& find(const QString& ident);
    long long row_of(const QString& key);          // recno, 0 when absent
    void add_value(const holder& h, bool guest_row, int night, const xbase::decimal& v);
    void lower(const QString& key, int night, const xbase::decimal& w);

    db::session& s_;
    fb_config& cfg_;
    values mode_;
    framework::house_key house_;
    int guest_width_ = 0;  // of a guest number in the guest-number rows' ident
    db::cursor* cal_ = nullptr;
    db::cursor* reser_ = nullptr;
    db::cursor* quota_ = nullptr;
    db::cursor* guest_ = nullptr;
    // The lookups switch to lkey; the caller's browse and relations rely on its own order.
    std::optional<db::order_guard> reser_order_, quota_order_;
    QHash<QString, holder> holders_;
    QHash<QString, long long> rows_;
};

}  // namespace engines::availability
