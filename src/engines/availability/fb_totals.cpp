#include "engines/availability/fb_totals.h"

#include <algorithm>
#include <array>

#include <QStringList>

#include "platform/db/cursor.h"
#include "platform/db/night_totals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

bool key_less(const fb_totals::group_key& a, const fb_totals::group_key& b)
{
    return a.night != b.night ? a.night < b.night : a.guest_r < b.guest_r;
}

void sort_keys(std::vector<fb_totals::group_key>& keys)
{
    std::sort(keys.begin(), keys.end(), key_less);
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const fb_totals::group_key& a, const fb_totals::group_key& b) {
                               return a.night == b.night && a.guest_r == b.guest_r;
                           }),
               keys.end());
}

}  // namespace

void fb_totals::pending(const db::cursor& days, const fb_day_walk& walk, const fb_day_walk::options& w,
                        std::vector<group_key>& keys, const std::function<void(const fb_day_walk::row&, int)>& image)
{
    if (!days.has_pending())
        return;
    const size_t before = keys.size();
    fb_day_walk::row r;
    days.visit_pending([&](const db::pending_view& p) {
        if (!p.stored.empty() && !p.stored_deleted && walk.image_row(w, p.stored, r)) {
            keys.push_back({r.night, r.guest_r});
            if (!r.allotment)
                image(r, +1);
        }
        if (!p.deleted && walk.image_row(w, p.current, r)) {
            keys.push_back({r.night, r.guest_r});
            if (!r.allotment)
                image(r, -1);
        }
    });
    if (keys.size() != before)
        sort_keys(keys);
}

bool fb_totals::stored::load(db::session& s, unsigned long long stamp, const fb_day_walk::options& w, int types)
{
    const int wanted = types;
    const QString key = QStringList{w.house.org(), w.house.firm(), QString::number(w.first.jdn()), QString::number(w.last.jdn()),
                                    QString::number(w.today.jdn()), QString::number(w.hour), QString::number(stamp)}
                            .join(u'\x1f');
    if (key == key_ && wanted <= types_)
        return kept_;
    key_.clear();
    nights_.clear();
    holders_.clear();
    kept_ = db::night_totals::read(s, w.house.org(), w.house.firm(), w.first, w.last, wanted,
                                   [&](const db::night_totals::night& n) { nights_.push_back(n); });
    if (kept_)
        db::night_totals::holders(s, w.house.org(), w.house.firm(), w.first, w.last, w.today, w.hour, wanted,
                                  [&](const db::night_totals::holder& h) { holders_.push_back(h); });
    key_ = key;
    types_ = wanted;
    return kept_;
}

void fb_totals::subtract(const stored& sets, const fb_day_walk::options& w, int nights, int types, int beds_col, int cols,
                         std::vector<long long>& free)
{
    // Stored beds and room-type units are thousandths, the counts' units.
    constexpr long long beds_unit = fb_day_walk::unit / 1000;
    for (const db::night_totals::night& n : sets.nights()) {
        const long long k = n.regdate - w.first;
        if (k < 0 || k >= nights)
            continue;
        long long* f = &free[size_t(k) * size_t(cols)];
        for (int t = 0; t < types; ++t)
            f[t] -= n.rt_g[size_t(t)] + n.rt_e[size_t(t)];
        if (beds_col >= 0)
            f[beds_col] -= (n.beds_g + n.beds_e) * beds_unit;
    }
}

std::vector<fb_totals::group_key> fb_totals::groups(db::session& s, const fb_day_walk::options& w, const picks& p)
{
    std::vector<group_key> out;
    if (!p.own.isEmpty())
        for (const xbase::date& d : db::night_totals::nights_of(s, w.house.org(), w.house.firm(), w.first, w.last, p.own))
            out.push_back({int(d - w.first), p.own});
    if (p.skip_position == 0 && p.skip_regcode.isEmpty())
        return out;
    const QString days = QStringLiteral("s_reser_d");
    const std::vector<xbase::value> house{xbase::value(w.house.org()), xbase::value(w.house.firm())};
    const int guest_width = s.width_of(days, QStringLiteral("guest_r"));
    auto take = [&](const QString& sql, std::vector<xbase::value> params) {
        s.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            out.push_back({int(r[0].as_date() - w.first), xbase::padr(r[1].text(), guest_width)});
            return true;
        });
    };
    // The left-out segment's nights: a range of its own key (house, ident, position, night),
    // not of the window's day rows, which a DISTINCT over the window made the plan read.
    // Equal groups are merged below.
    if (p.skip_position != 0) {
        std::vector<xbase::value> params = house;
        params.emplace_back(p.skip_ident);
        params.emplace_back(xbase::decimal(p.skip_position));
        params.emplace_back(w.first);
        params.emplace_back(w.last);
        take(QStringLiteral("SELECT regdate, guest_r FROM s_reser_d WHERE org = ? AND firm = ? AND ident = ? AND position = ?"
                            " AND regdate BETWEEN ? AND ?"),
             std::move(params));
    }
    if (!p.skip_regcode.isEmpty()) {
        std::vector<xbase::value> params = house;
        params.emplace_back(w.first);
        params.emplace_back(w.last);
        params.emplace_back(p.skip_regcode);
        take(QStringLiteral("SELECT DISTINCT regdate, guest_r FROM s_reser_d WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ?"
                            " AND regcode = ?"),
             std::move(params));
    }
    sort_keys(out);
    return out;
}

void fb_totals::holders(const stored& sets, const fb_day_walk::options& w, const QString& own, std::vector<group_key>& keys,
                        const std::function<void(int night, long long beds, const long long* rt)>& on_open)
{
    constexpr long long beds_unit = fb_day_walk::unit / 1000;
    std::array<long long, db::night_totals::types> rt{};
    std::vector<group_key> own_nights;
    for (const db::night_totals::holder& h : sets.holders()) {
        group_key k{int(h.regdate - w.first), h.guest_r};
        if (std::binary_search(keys.begin(), keys.end(), k, key_less))
            continue;
        if (!own.isEmpty() && k.guest_r == own) {
            own_nights.push_back(std::move(k));
            continue;
        }
        // only the types the count asked for: the sets may hold more
        for (size_t t = 0; t < rt.size(); ++t)
            rt[t] = int(t) < w.types ? std::max<long long>(0, h.allot_rt[t] - h.booked_rt[t]) : 0;
        on_open(k.night, std::max<long long>(0, h.allot_beds - h.booked_beds) * beds_unit, rt.data());
    }
    if (!own_nights.empty()) {
        keys.insert(keys.end(), own_nights.begin(), own_nights.end());
        sort_keys(keys);
    }
}

}  // namespace engines::availability
