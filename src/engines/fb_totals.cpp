/*
 * Supplies the corrections for a caller's table of free counts per night. Stored night totals are
 * subtracted from the table, while unsaved edits are reported row by row with a sign for the
 * caller to apply. Edits and a separate query also yield pairs of night and guest_r, naming the
 * groups concerned. No state is kept between calls; results go to the caller's vectors and
 * callback.
 */
#include "engines/fb_totals.h"

#include <algorithm>

#include "platform/db/cursor.h"
#include "platform/db/night_totals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines {

void fb_totals::pending(const db::cursor& days, const fb_day_walk& walk, const fb_day_walk::options& w,
                        std::vector<group_key>& keys, const std::function<void(const fb_day_walk::row&, int)>& image)
{
    if (!days.has_pending())
        return;
    const size_t before = keys.size();
    fb_day_walk::row r;
    for (const db::pending_image& p : days.pending_images()) {
        // The stored image is given back with +1 and the current one taken with -1. A new row thus
        // yields only -1 and a deleted one only +1.
        if (!p.stored.empty() && !p.stored_deleted && walk.image_row(w, p.stored, r)) {
            keys.push_back({r.night, r.guest_r});
            // Allotment rows still contribute their key but no amount.
            if (!r.allotment)
                image(r, +1);
        }
        if (!p.deleted && walk.image_row(w, p.current, r)) {
            keys.push_back({r.night, r.guest_r});
            if (!r.allotment)
                image(r, -1);
        }
    }
    if (keys.size() == before)
        return;
    auto less = [](const group_key& a, const group_key& b) { return a.night != b.night ? a.night < b.night : a.guest_r < b.guest_r; };
    // unique removes only neighbouring duplicates, so the keys are sorted by the same two fields
    // first. Keys passed in by the caller are merged too.
    std::sort(keys.begin(), keys.end(), less);
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const group_key& a, const group_key& b) { return a.night == b.night && a.guest_r == b.guest_r; }),
               keys.end());
}

void fb_totals::subtract(db::session& s, const fb_day_walk::options& w, int nights, int types, int beds_col, int cols,
                         std::vector<long long>& free)
{
    // Stored beds are tenths and room-type units thousandths of the counts' units.
    constexpr long long beds_unit = fb_day_walk::unit / 10;
    db::night_totals::read(s, w.org, w.firm, w.first, w.first.add_days(nights - 1), [&](const db::night_totals::night& n) {
        const long long k = n.regdate - w.first;
        // A night outside the table would index beyond its row range.
        if (k < 0 || k >= nights)
            return;
        // Nights lie one after another: with 5 columns, night 2 starts at index 10.
        long long* f = &free[size_t(k) * size_t(cols)];
        for (int t = 0; t < types; ++t)
            f[t] -= n.rt_g[size_t(t)] + n.rt_e[size_t(t)];
        if (beds_col >= 0)
            f[beds_col] -= (n.beds_g + n.beds_e) * beds_unit;
    });
}

std::vector<fb_totals::group_key> fb_totals::groups(db::session& s, const fb_day_walk::options& w, const picks& p)
{
    QString sql = QStringLiteral(
        "SELECT DISTINCT regdate, guest_r FROM s_reser_d WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ? "
        "AND (quota = '0'");
    // Values must follow the order of the question marks, so each optional condition appends its
    // own together with its text.
    std::vector<xbase::value> params{xbase::value(xbase::padr(w.org, 3)), xbase::value(xbase::padr(w.firm, 3)),
                                     xbase::value(w.first), xbase::value(w.last)};
    if (!p.own.isEmpty()) {
        sql += QStringLiteral(" OR guest_r = ?");
        params.emplace_back(p.own);
    }
    if (p.skip_position != 0) {
        sql += QStringLiteral(" OR (ident = ? AND position = ?)");
        params.emplace_back(p.skip_ident);
        params.emplace_back(xbase::decimal(p.skip_position));
    }
    if (!p.skip_regcode.isEmpty()) {
        sql += QStringLiteral(" OR regcode = ?");
        params.emplace_back(p.skip_regcode);
    }
    // The bracket keeps the OR conditions within the firm and date range.
    sql += QStringLiteral(") ORDER BY regdate, guest_r");
    std::vector<group_key> out;
    s.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        out.push_back({int(r[0].as_date() - w.first), xbase::padr(r[1].text(), 10)});
        return true;
    });
    return out;
}

}  // namespace engines
