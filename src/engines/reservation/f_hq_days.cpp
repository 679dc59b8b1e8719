// f_hq_days: daily rows of a path, allocation states, the path in the head's totals.
#include <array>
#include <vector>

#include "engines/availability/fb_config.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq_days.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

using engines::availability::fb_config;
using engines::common::row_fields;
using xbase::decimal;

namespace {


// Derives the daily rows of a path and its allocation states, and adds the path into the
// reservation head. resdcreate() does this for one path a call and leans on `count`: the path with
// count 1 starts the head's totals afresh, later ones add to them, and the one whose count equals
// the head's closes the stay with its nights. So the paths have to come in that order, each once.
// While pass_days_ is set, the guests per night are collected there, and busiest_day() can replace
// the head's summed guests with those of the fullest day.
decimal max0(const decimal& a, const decimal& b) { return a > b ? a : b; }

// The numbered fields of a path and its day rows, their names made once.
const engines::common::field_series& n_names() { static const engines::common::field_series s("n", 6); return s; }
const engines::common::field_series& b_names() { static const engines::common::field_series s("b", 6); return s; }
const engines::common::field_series& r_names() { static const engines::common::field_series s("r", 6); return s; }
const engines::common::field_series& rt_names() { static const engines::common::field_series s("rt", 15); return s; }
const engines::common::field_series& rtr_names() { static const engines::common::field_series s("rtr", 15); return s; }
const engines::common::field_series& rtb_names() { static const engines::common::field_series s("rtb", 15); return s; }
const engines::common::field_series& rtex_names() { static const engines::common::field_series s("rtex", 15); return s; }
const engines::common::field_series& sprt_names() { static const engines::common::field_series s("sprt", 15); return s; }

// Field indexes of s_reser_d, resolved once per call.
struct day_fields {
    int org, firm, ident, position, regdate, guest_r, reg, match1, quota, reduce_q, regcode, number, numberbook,
        beds, qdays, qhours, user, wdate;
    std::array<int, 6> n, b;
    std::array<int, 15> rt;
    explicit day_fields(const db::cursor& d)
    {
        org = d.index_of(QStringLiteral("org")), firm = d.index_of(QStringLiteral("firm"));
        ident = d.index_of(QStringLiteral("ident")), position = d.index_of(QStringLiteral("position"));
        regdate = d.index_of(QStringLiteral("regdate")), guest_r = d.index_of(QStringLiteral("guest_r"));
        reg = d.index_of(QStringLiteral("reg")), match1 = d.index_of(QStringLiteral("match1"));
        quota = d.index_of(QStringLiteral("quota")), reduce_q = d.index_of(QStringLiteral("reduce_q"));
        regcode = d.index_of(QStringLiteral("regcode")), number = d.index_of(QStringLiteral("number"));
        numberbook = d.index_of(QStringLiteral("numberbook")), beds = d.index_of(QStringLiteral("beds"));
        qdays = d.index_of(QStringLiteral("qdays")), qhours = d.index_of(QStringLiteral("qhours"));
        // These two may be absent: a negative index is kept and tested before new rows are
        // written.
        user = d.field_index(QStringLiteral("user"));
        wdate = d.field_index(QStringLiteral("wdate"));
        for (int i = 0; i < 6; ++i) {
            n[size_t(i)] = d.index_of(n_names()[i + 1]);
            b[size_t(i)] = d.index_of(b_names()[i + 1]);
        }
        for (int i = 0; i < 15; ++i)
            rt[size_t(i)] = d.index_of(rt_names()[i + 1]);
    }
};

}  // namespace

f_hq_days::f_hq_days(f_hq& hq) : f_hq_job(hq) {}

void f_hq_days::roomstatus()
{
    // The bed state compares booked with wanted beds, the room state does so per room type. Blank
    // stands for nothing allocated, "1" for partly and "2" for fully.
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& head = ctx_->s_reser();
    auto num = [&](const QString& f) { return p.number(f); };

    QString bed = QStringLiteral(" ");
    bool any_booked = !num(QStringLiteral("bedsbooked")).is_zero();
    for (int i = 1; i <= 6 && !any_booked; ++i)
        any_booked = !num(r_names()[i]).is_zero();
    if (any_booked) {
        // Full means equal, not at least: with b1 at 2, an r1 of 3 gives "1" just as an r1 of 1
        // does. The bed totals are compared at one decimal.
        bool full = num(QStringLiteral("beds")).round(1) == num(QStringLiteral("bedsbooked")).round(1);
        for (int i = 1; i <= 6 && full; ++i)
            full = num(b_names()[i]) == num(r_names()[i]);
        bed = full ? QStringLiteral("2") : QStringLiteral("1");
    }

    bool all_covered = true;
    bool any_rooms = false;
    for (int n = 1; n <= 15; ++n) {
        const decimal want = num(rtr_names()[n]);
        // Rooms in rtex count as cover, so a want of 3 is met by rtb 2 and rtex 1. A type with a
        // want of 0 never spoils the result.
        const decimal have = num(rtb_names()[n]) + num(rtex_names()[n]);
        if (!have.is_zero())
            any_rooms = true;
        if (!(have >= want || want.is_zero()))
            all_covered = false;
    }
    // Where no room is allocated at all, the bed state decides: "2" only when the beds are full
    // and no room type is wanted, otherwise blank.
    QString rtype;
    if (!any_rooms)
        rtype = bed == u"2" && all_covered ? QStringLiteral("2") : QStringLiteral(" ");
    else
        rtype = all_covered ? QStringLiteral("2") : QStringLiteral("1");

    // Overrides both results, so resdcreate() has to turn "U" into "Y" for a checked-in path
    // before it calls roomstatus().
    if (head.text(QStringLiteral("reduce_q")) == u"U")
        bed = rtype = QStringLiteral("U");
    row_fields::put(p, QStringLiteral("st_hqbed"), bed);
    row_fields::put(p, QStringLiteral("st_hqrtype"), rtype);
}

void f_hq_days::resdcreate()
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& firm = ctx_->s_firm();

    // A checked-in path makes a reservation with unassigned rooms a real booking.
    if (head.text(QStringLiteral("reduce_q")) == u"U" && !p.text(QStringLiteral("checkio")).trimmed().isEmpty())
        row_fields::put(head, QStringLiteral("reduce_q"), QStringLiteral("Y"));

    // Booked guests follow the guests until `original` days before arrival. Today's date as
    // the clock's kept zone offsets give it: asked for every path of a pass.
    const xbase::date arrival = p.day(QStringLiteral("arrival"));
    const xbase::date departure = p.day(QStringLiteral("departure"));
    // Without a firm row the limit is the arrival day itself. With arrival on the 20th and
    // `original` at 5, numberbook follows number through the 15th; from the 16th on it is held,
    // unless it is still 0.
    const decimal original = firm.on_row() ? firm.number(QStringLiteral("original")) : decimal();
    if (!(os::clock::today_and_hour().date > arrival.add_days(-original.to_int())) || p.number(QStringLiteral("numberbook")).is_zero())
        row_fields::put(p, QStringLiteral("numberbook"), p.number(QStringLiteral("number")));

    // The path's two allocation states (st_hqbed, st_hqrtype).
    roomstatus();

    // The path added into the head's totals and stay.
    const bool first = p.number(QStringLiteral("count")) == decimal(1);
    // The first path assigns instead of adding, so that a repeated pass does not add to the totals
    // of the one before.
    if (first) {
        row_fields::put(head, QStringLiteral("st_hqrtype"), p.text(QStringLiteral("st_hqrtype")));
        row_fields::put(head, QStringLiteral("st_hqbed"), p.text(QStringLiteral("st_hqbed")));
        row_fields::put(head, QStringLiteral("number"), p.number(QStringLiteral("number")));
        for (int i = 1; i <= 6; ++i)
            row_fields::put(head, n_names()[i], p.number(n_names()[i]));
        row_fields::put(head, QStringLiteral("split"), p.logical(QStringLiteral("split")));
    } else {
        // A differing state collapses to "1" and stays there: "2" then blank gives "1", and a
        // later "2" differs from that and gives "1" again.
        for (const QString& st : {QStringLiteral("st_hqrtype"), QStringLiteral("st_hqbed")})
            if (head.text(st) != p.text(st))
                row_fields::put(head, st, QStringLiteral("1"));
        if (p.logical(QStringLiteral("split")) && !head.logical(QStringLiteral("split")))
            row_fields::put(head, QStringLiteral("split"), true);
        row_fields::put(head, QStringLiteral("number"), head.number(QStringLiteral("number")) + p.number(QStringLiteral("number")));
        for (int i = 1; i <= 6; ++i) {
            const QString f = n_names()[i];
            row_fields::put(head, f, head.number(f) + p.number(f));
        }
    }
    stay_into_head(first, p.number(QStringLiteral("count")) == head.number(QStringLiteral("count")));

    // The path's daily rows: one per kept night of the stay, stale ones dropped.
    db::cursor& days = ctx_->s_reser_d();
    // The scan goes by the path's key and needs the order lkey. The caller's order is put back at
    // the end, so a return in between would leave it changed.
    const QString order = days.order();
    const bool reorder = order.compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0;
    if (reorder)
        days.set_order(QStringLiteral("lkey"));
    const day_fields f(days);

    const bool store = head.text(QStringLiteral("store")) == u"Y";
    const QString regcode = head.text(QStringLiteral("regcode")), quota = head.text(QStringLiteral("quota")), reduce_q = head.text(QStringLiteral("reduce_q"));
    const QString guest_r = head.text(QStringLiteral("guest_r"));
    const QString dowlock = p.text(QStringLiteral("dowlock"));
    // The nights have their own field and need not match departure minus arrival. Hence `end` and
    // `departure` are tested separately below: kept nights before both are refreshed, rows from
    // `end` up to departure are left alone.
    const int nights = int(p.number(QStringLiteral("nights")).to_int());
    // Values of every row of the path, in field order of the updates.
    std::vector<std::pair<int, xbase::value>> values;
    values.emplace_back(f.number, p.number(QStringLiteral("number")));
    values.emplace_back(f.numberbook, p.number(QStringLiteral("numberbook")));
    values.emplace_back(f.reg, head.text(QStringLiteral("reg")));
    values.emplace_back(f.match1, head.text(QStringLiteral("match1")));
    values.emplace_back(f.beds, p.number(QStringLiteral("beds")) - p.number(QStringLiteral("sparebeds")));
    for (int i = 0; i < 6; ++i)
        values.emplace_back(f.n[size_t(i)], p.number(n_names()[i + 1]));
    for (int i = 0; i < 6; ++i)
        values.emplace_back(f.b[size_t(i)], p.number(b_names()[i + 1]));
    for (int n = 1; n <= 15; ++n) {
        // Wanted rooms less rtex, or the booked ones if they are more, and then less sprt: rtr 3,
        // rtex 1, rtb 1 and sprt 0 give 2; with rtb 4 and sprt 1 it is 3.
        const decimal want = max0(p.number(rtr_names()[n]) - p.number(rtex_names()[n]), 0);
        values.emplace_back(f.rt[size_t(n - 1)],
                            max0(want, p.number(rtb_names()[n])) - p.number(sprt_names()[n]));
    }
    values.emplace_back(f.qdays, p.number(QStringLiteral("qdays")));
    values.emplace_back(f.qhours, p.number(QStringLiteral("qhours")));

    // The night k of the stay is kept (not omitted by an allotment's weekday lock).
    auto kept = [&](const xbase::date& d) {
        // The weekday lock applies only to quota "0".
        if (quota != u"0")
            return true;
        // With Sunday as 1, Monday is (2 + 5) % 7 = 0, the first character of dowlock. A string
        // shorter than the week leaves the remaining days unlocked.
        const int weekday = (d.dow() + 5) % 7;  // Monday 0 .. Sunday 6
        const QChar bit = weekday < dowlock.size() ? dowlock.at(weekday) : QChar(u' ');
        return !(bit == u'1' || bit == u'Y' || bit == u'y');
    };
    const xbase::date end = arrival.add_days(nights);
    std::array<decimal, 7> guests{p.number(QStringLiteral("number"))};
    for (int i = 0; i < 6; ++i)
        guests[size_t(i + 1)] = p.number(n_names()[i + 1]);
    // Each kept night has to pass here once, either for its existing row in the walk or for its
    // new row below; otherwise the day's total is off.
    auto count_day = [&](const xbase::date& d) {
        if (!pass_days_)
            return;
        day_guests& g = (*pass_days_)[d];
        for (int i = 0; i < 7; ++i)
            g.n[i] += guests[size_t(i)];
    };

    std::vector<char> have(size_t(std::max(nights, 0)), 0);
    std::vector<long long> drop;  // rows of this edit to leave the buffer
    days.scan_key(engines::reservation::path_fields(p), [&](db::cursor&) {
        const xbase::date d = days.get_date(f.regdate);
        const bool inside = store && d >= arrival && d < departure;
        // Without store "Y" `inside` is false for every row, so the path loses all its daily rows.
        // A kept row before `end` also lies on or after arrival, which keeps the index into `have`
        // in range.
        if (!inside || (d < end && !kept(d))) {
            if (days.is_added())
                drop.push_back(days.recno());
            else
                days.mark_deleted();
        } else if (d < end) {
            have[size_t(d - arrival)] = 1;
            count_day(d);
            // An existing row takes the head's quota only together with a new regcode; with the
            // same regcode it keeps the quota it holds.
            if (days.get_text(f.regcode) != head.text(QStringLiteral("regcode"))) {
                row_fields::put(days, f.regcode, regcode);
                row_fields::put(days, f.quota, quota);
            }
            row_fields::put(days, f.guest_r, guest_r);
            row_fields::put(days, f.reduce_q, reduce_q);
            for (const auto& [i, v] : values)
                row_fields::put(days, i, v);
        } else if (pass_days_) {
            // a row past the path's nights but before its departure stays as it is
            day_guests& g = (*pass_days_)[d];
            g.n[0] += days.get_number(f.number);
            for (int i = 0; i < 6; ++i)
                g.n[i + 1] += days.get_number(f.n[size_t(i)]);
        }
        return true;
    });
    for (long long r : drop)
        if (days.go_record(r))
            days.revert_row();
    if (store) {
        // The new nights' rows: the same fields for every night but its date, made and
        // conformed once for the path.
        std::vector<xbase::value> dates;
        for (int k = 0; k < nights; ++k) {
            const xbase::date d = arrival.add_days(k);
            // The last test matters when the nights reach past departure: with 3 nights from the
            // 10th and departure on the 12th, only the 10th and 11th get rows.
            if (have[size_t(k)] || !kept(d) || !(d < departure))
                continue;
            count_day(d);
            dates.emplace_back(d);
        }
        if (!dates.empty()) {
            std::vector<std::pair<int, xbase::value>> row = {
                {f.org, p.text(QStringLiteral("org"))}, {f.firm, p.text(QStringLiteral("firm"))},
                {f.ident, p.text(QStringLiteral("ident"))}, {f.position, p.number(QStringLiteral("position"))},
                {f.guest_r, guest_r}, {f.quota, quota}, {f.reduce_q, reduce_q}, {f.regcode, regcode}};
            row.insert(row.end(), values.begin(), values.end());
            if (f.user >= 0)
                row.emplace_back(f.user, head.text(QStringLiteral("user")));
            if (f.wdate >= 0)
                row.emplace_back(f.wdate, head.stamp(QStringLiteral("wdate")));
            days.append_each(row, f.regdate, dates);  // each with its whole key: placed once
        }
    }
    if (reorder)
        days.set_order(order);
}

void f_hq_days::busiest_day(const pass_days& per_day)
{
    // Paths on different nights make the head's sum higher than any one day: two paths of 2 guests
    // sum to 4, while the fullest day has 2. n1 to n6 come from that same day, not from their own
    // maxima. With no day or no guests the sums stay.
    db::cursor& head = ctx_->s_reser();
    const day_guests* best = nullptr;
    for (const auto& [d, g] : per_day)
        if (!best || g.n[0] > best->n[0])
            best = &g;  // the earliest of equal totals
    if (!best || best->n[0].is_zero())
        return;
    row_fields::put(head, QStringLiteral("number"), best->n[0]);
    for (int i = 0; i < 6; ++i)
        row_fields::put(head, QStringLiteral("n%1").arg(i + 1), best->n[i + 1]);
}

decimal f_hq_days::stay_into_head(bool first, bool last)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    // Cleared first, so that dates from an earlier pass cannot hold the stay wider than the paths
    // now make it.
    if (first) {
        row_fields::put(head, QStringLiteral("arrival"), xbase::datetime());
        row_fields::put(head, QStringLiteral("departure"), xbase::datetime());
    }
    const xbase::datetime arr = p.stamp(QStringLiteral("arrival"));
    const xbase::datetime dep = p.stamp(QStringLiteral("departure"));
    const xbase::datetime harr = head.stamp(QStringLiteral("arrival"));
    if ((!arr.empty() && arr < harr) || harr.empty())
        row_fields::put(head, QStringLiteral("arrival"), arr);
    // an empty head departure is earlier than any date-time
    if (!dep.empty() && dep > head.stamp(QStringLiteral("departure")))
        row_fields::put(head, QStringLiteral("departure"), dep);
    // The whole stay is known only once the last path is in; earlier calls return 0 and leave the
    // head's nights alone.
    if (!last)
        return decimal();
    // Dates are subtracted without their times: the 10th at 18:00 to the 12th at 09:00 gives 2
    // nights.
    const xbase::date a = head.day(QStringLiteral("arrival"));
    const xbase::date d = head.day(QStringLiteral("departure"));
    const decimal nights = decimal(a.empty() || d.empty() ? 0 : (long long)(d - a));
    row_fields::put(head, QStringLiteral("nights"), nights);
    return nights;
}

decimal f_hq_days::bedsarerooms()
{
    // Adds up, per room type, the greater of rooms booked and rooms wanted less rtex, the latter
    // not below 0. With rtr1 3, rtex1 1, rtb1 1 and, for an unwanted second type, rtb2 1, the
    // result is 2 + 1 = 3. Nothing is written.
    db::cursor& p = ctx_->s_reser_p();
    const int types = framework::room_type_count();
    decimal rooms;
    for (int n = 1; n <= types; ++n) {
        decimal want = p.number(QStringLiteral("rtr%1").arg(n)) - p.number(QStringLiteral("rtex%1").arg(n));
        if (want < decimal(0))
            want = 0;
        const decimal booked = p.number(QStringLiteral("rtb%1").arg(n));
        rooms += booked > want ? booked : want;
    }
    return rooms;
}

bool f_hq_days::rtype_in_beds(int type)
{
    // Types 1 to 15 become one hexadecimal character, so 10 is looked up as "A".
    const QString code = QString::number(type, 16).toUpper();
    auto it = in_beds_.find(code);
    if (it != in_beds_.end())
        return it->second;
    // Reached only for a code without a kept answer. False is kept as well as true, so the
    // configuration is not asked again for it.
    fb_config cfg(nelv1_);
    const bool beds = cfg.rtype_in_beds(code);
    in_beds_[code] = beds;
    return beds;
}
