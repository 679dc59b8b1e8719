// f_hq: daily rows of a path and allocation states.
#include <array>
#include <vector>

#include "engines/f_hq.h"
#include "engines/row_fields.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

using engines::row_fields;
using xbase::decimal;

namespace {

// Derives the allocation states of a path and turns the path into one row per night in s_reser_d.
// resdcreate works on the current head and path rows: it settles the booked guests, calls
// roomstatus for the two states, adds the path into the head's totals, and then brings the daily
// rows in line with the stay. Existing rows are updated or dropped first, and missing nights are
// appended afterwards from one shared set of values. When pass_days_ is set, the guests are also
// added up there per date. Path 1 must come first, because it resets the head's totals.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

decimal max0(const decimal& a, const decimal& b) { return a > b ? a : b; }

// Field indexes of s_reser_d, resolved once per call.
struct day_fields {
    int org, firm, ident, position, regdate, guest_r, reg, match1, quota, reduce_q, regcode, number, numberbook,
        beds, qdays, qhours, user, wdate;
    std::array<int, 6> n, b;
    std::array<int, 15> rt;
    explicit day_fields(const db::cursor& d)
    {
        auto f = [&](const char* name) { return d.index_of(QString::fromLatin1(name)); };
        org = f("org"), firm = f("firm"), ident = f("ident"), position = f("position"), regdate = f("regdate");
        guest_r = f("guest_r"), reg = f("reg"), match1 = f("match1"), quota = f("quota"), reduce_q = f("reduce_q");
        regcode = f("regcode"), number = f("number"), numberbook = f("numberbook"), beds = f("beds");
        // user and wdate are looked up with field_index and may come back negative; resdcreate
        // then leaves them out of the new rows.
        qdays = f("qdays"), qhours = f("qhours"), user = d.field_index(QStringLiteral("user"));
        wdate = d.field_index(QStringLiteral("wdate"));
        for (int i = 0; i < 6; ++i) {
            n[size_t(i)] = d.index_of(QStringLiteral("n%1").arg(i + 1));
            b[size_t(i)] = d.index_of(QStringLiteral("b%1").arg(i + 1));
        }
        for (int i = 0; i < 15; ++i)
            rt[size_t(i)] = d.index_of(QStringLiteral("rt%1").arg(i + 1));
    }
};

}  // namespace

// Each state is blank, 1 for partly or 2 for fully covered, and a U in the head's reduce_q
// replaces both. resdcreate calls this before it carries the states into the head.
void f_hq::roomstatus()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& head = ctx_->s_reser();
    auto num = [&](const QString& f) { return p.number(f); };

    QString bed = QStringLiteral(" ");
    bool any_booked = !num(QStringLiteral("bedsbooked")).is_zero();
    for (int i = 1; i <= 6 && !any_booked; ++i)
        any_booked = !num(QStringLiteral("r%1").arg(i)).is_zero();
    if (any_booked) {
        // Equal totals are not enough: with b1 = 2 and r2 = 2 both totals may be 2, yet b1 differs
        // from r1 and the state is 1.
        bool full = num(QStringLiteral("beds")).round(1) == num(QStringLiteral("bedsbooked")).round(1);
        for (int i = 1; i <= 6 && full; ++i)
            full = num(QStringLiteral("b%1").arg(i)) == num(QStringLiteral("r%1").arg(i));
        bed = full ? QStringLiteral("2") : QStringLiteral("1");
    }

    bool all_covered = true;
    bool any_rooms = false;
    for (int n = 1; n <= 15; ++n) {
        const decimal want = num(QStringLiteral("rtr%1").arg(n));
        const decimal have = num(QStringLiteral("rtb%1").arg(n)) + num(QStringLiteral("rtex%1").arg(n));
        if (!have.is_zero())
            any_rooms = true;
        if (!(have >= want || want.is_zero()))
            all_covered = false;
    }
    QString rtype;
    // Without rooms, 2 needs fully allocated beds and no room type still wanted; otherwise the
    // state stays blank rather than 1.
    if (!any_rooms)
        rtype = bed == u"2" && all_covered ? QStringLiteral("2") : QStringLiteral(" ");
    else
        rtype = all_covered ? QStringLiteral("2") : QStringLiteral("1");

    if (head.text(QStringLiteral("reduce_q")) == u"U")
        bed = rtype = QStringLiteral("U");
    row_fields::put(p, QStringLiteral("st_hqbed"), bed);
    row_fields::put(p, QStringLiteral("st_hqrtype"), rtype);
}

// Expects the head and the path to be the current rows. The first path overwrites the head's
// totals and later ones add to them, so running a later path twice would count its guests twice.
// The reduce_q change comes first because roomstatus and the daily rows read it.
void f_hq::resdcreate()
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& firm = ctx_->s_firm();
    auto hnum = [&](const char* f) { return head.number(QString::fromLatin1(f)); };
    auto htext = [&](const char* f) { return head.text(QString::fromLatin1(f)); };
    auto pnum = [&](const char* f) { return p.number(QString::fromLatin1(f)); };

    // A checked-in path makes a reservation with unassigned rooms a real booking.
    if (htext("reduce_q") == u"U" && !p.text(QStringLiteral("checkio")).trimmed().isEmpty())
        row_fields::put(head, QStringLiteral("reduce_q"), QStringLiteral("Y"));

    // Booked guests follow the guests until `original` days before arrival.
    const xbase::date arrival = p.day(QStringLiteral("arrival"));
    const xbase::date departure = p.day(QStringLiteral("departure"));
    const decimal original = on_row(firm) ? firm.number(QStringLiteral("original")) : decimal();
    // With original = 14 and arrival on 20 June the limit is 6 June: up to and including that day
    // numberbook is overwritten with number, and from 7 June on it keeps its value unless it is
    // zero. Without a house row original is 0 and the limit is the arrival day.
    if (!(os::clock::today() > arrival.add_days(-original.to_int())) || pnum("numberbook").is_zero())
        row_fields::put(p, QStringLiteral("numberbook"), pnum("number"));

    // The path's two allocation states (st_hqbed, st_hqrtype).
    roomstatus();

    // The path added into the head's totals and stay.
    const bool first = pnum("count") == decimal(1);
    if (first) {
        row_fields::put(head, QStringLiteral("st_hqrtype"), p.text(QStringLiteral("st_hqrtype")));
        row_fields::put(head, QStringLiteral("st_hqbed"), p.text(QStringLiteral("st_hqbed")));
        row_fields::put(head, QStringLiteral("number"), pnum("number"));
        for (int i = 1; i <= 6; ++i)
            row_fields::put(head, QStringLiteral("n%1").arg(i), p.number(QStringLiteral("n%1").arg(i)));
        row_fields::put(head, QStringLiteral("split"), p.logical(QStringLiteral("split")));
    } else {
        // Differing states turn the head's state to 1, and it stays 1 for the paths that follow: 2
        // and 2 remain 2, while 2 and blank give 1.
        for (const char* st : {"st_hqrtype", "st_hqbed"})
            if (htext(st) != p.text(QString::fromLatin1(st)))
                row_fields::put(head, QString::fromLatin1(st), QStringLiteral("1"));
        if (p.logical(QStringLiteral("split")) && !head.logical(QStringLiteral("split")))
            row_fields::put(head, QStringLiteral("split"), true);
        row_fields::put(head, QStringLiteral("number"), hnum("number") + pnum("number"));
        for (int i = 1; i <= 6; ++i) {
            const QString f = QStringLiteral("n%1").arg(i);
            row_fields::put(head, f, head.number(f) + p.number(f));
        }
    }
    stay_into_head(first, pnum("count") == hnum("count"));

    // The path's daily rows: one per kept night of the stay, stale ones dropped.
    db::cursor& days = ctx_->s_reser_d();
    const QString order = days.order();
    // The walk below ends at the first row with another key, so the rows of the path have to lie
    // together; the previous order is set again at the end.
    const bool reorder = order.compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0;
    if (reorder)
        days.set_order(QStringLiteral("lkey"));
    const day_fields f(days);

    const bool store = htext("store") == u"Y";
    const QString regcode = htext("regcode"), quota = htext("quota"), reduce_q = htext("reduce_q");
    const QString guest_r = htext("guest_r");
    const QString dowlock = p.text(QStringLiteral("dowlock"));
    const int nights = int(pnum("nights").to_int());
    // Values of every row of the path, in field order of the updates.
    std::vector<std::pair<int, xbase::value>> values;
    values.emplace_back(f.number, pnum("number"));
    values.emplace_back(f.numberbook, pnum("numberbook"));
    values.emplace_back(f.reg, htext("reg"));
    values.emplace_back(f.match1, htext("match1"));
    values.emplace_back(f.beds, pnum("beds") - pnum("sparebeds"));
    for (int i = 0; i < 6; ++i)
        values.emplace_back(f.n[size_t(i)], p.number(QStringLiteral("n%1").arg(i + 1)));
    for (int i = 0; i < 6; ++i)
        values.emplace_back(f.b[size_t(i)], p.number(QStringLiteral("b%1").arg(i + 1)));
    for (int n = 1; n <= 15; ++n) {
        // The open need is never below zero, and the larger of it and rtb counts. With rtr = 3,
        // rtex = 1, rtb = 1 and sprt = 0 the row gets 2.
        const decimal want = max0(p.number(QStringLiteral("rtr%1").arg(n)) - p.number(QStringLiteral("rtex%1").arg(n)), 0);
        values.emplace_back(f.rt[size_t(n - 1)],
                            max0(want, p.number(QStringLiteral("rtb%1").arg(n))) - p.number(QStringLiteral("sprt%1").arg(n)));
    }
    values.emplace_back(f.qdays, pnum("qdays"));
    values.emplace_back(f.qhours, pnum("qhours"));

    // The night k of the stay is kept (not omitted by an allotment's weekday lock).
    auto kept = [&](const xbase::date& d) {
        if (quota != u"0")
            return true;
        // dow counts from Sunday = 1, so Monday gives (2 + 5) % 7 = 0 and Sunday (1 + 5) % 7 = 6.
        // A dowlock too short for the weekday reads as blank, which means not locked.
        const int weekday = (d.dow() + 5) % 7;  // Monday 0 .. Sunday 6
        const QChar bit = weekday < dowlock.size() ? dowlock.at(weekday) : QChar(u' ');
        return !(bit == u'1' || bit == u'Y' || bit == u'y');
    };
    const xbase::date end = arrival.add_days(nights);
    std::array<decimal, 7> guests{pnum("number")};
    for (int i = 0; i < 6; ++i)
        guests[size_t(i + 1)] = p.number(QStringLiteral("n%1").arg(i + 1));
    auto count_day = [&](const xbase::date& d) {
        if (!pass_days_)
            return;
        day_guests& g = (*pass_days_)[d];
        for (int i = 0; i < 7; ++i)
            g.n[i] += guests[size_t(i)];
    };

    const QString key = p.text(QStringLiteral("org")) + p.text(QStringLiteral("firm"))
                        + p.text(QStringLiteral("ident")) + row_fields::str(pnum("position"), 3);
    std::vector<char> have(size_t(std::max(nights, 0)), 0);
    // They are only noted during the walk and reverted afterwards, since the walk still skips on
    // from its current row; stored rows are marked deleted in place.
    std::vector<long long> drop;  // rows of this edit to leave the buffer
    if (days.seek(key)) {
        const int f_pos = f.position;
        while (on_row(days) && days.get_text(f.org) + days.get_text(f.firm) + days.get_text(f.ident)
                                       + row_fields::str(days.get_number(f_pos), 3) == key) {
            const xbase::date d = days.get_date(f.regdate);
            // When store is not Y no row counts as inside: the walk drops the path's rows and none
            // are appended.
            const bool inside = store && d >= arrival && d < departure;
            if (!inside || (d < end && !kept(d))) {
                if (days.is_added())
                    drop.push_back(days.recno());
                else
                    days.mark_deleted();
            } else if (d < end) {
                // The index stays in range because arrival <= d < end holds here; the flag keeps
                // the append loop from making a second row for the night.
                have[size_t(d - arrival)] = 1;
                count_day(d);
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
            days.skip();
        }
    }
    for (long long r : drop)
        if (days.go_record(r))
            days.revert_row();
    if (store) {
        // The fields of a new night's row, the same for every night but its date.
        std::vector<std::pair<int, xbase::value>> row;
        for (int k = 0; k < nights; ++k) {
            const xbase::date d = arrival.add_days(k);
            // departure is checked as well as nights, as the two are separate fields: with 5
            // nights but a departure 3 days after arrival only 3 rows can be made.
            if (have[size_t(k)] || !kept(d) || !(d < departure))
                continue;
            count_day(d);
            if (row.empty()) {
                row = {{f.org, p.text(QStringLiteral("org"))}, {f.firm, p.text(QStringLiteral("firm"))},
                       {f.ident, p.text(QStringLiteral("ident"))}, {f.position, pnum("position")},
                       {f.regdate, d}, {f.guest_r, guest_r}, {f.quota, quota}, {f.reduce_q, reduce_q},
                       {f.regcode, regcode}};
                row.insert(row.end(), values.begin(), values.end());
                if (f.user >= 0)
                    row.emplace_back(f.user, htext("user"));
                if (f.wdate >= 0)
                    row.emplace_back(f.wdate, head.stamp(QStringLiteral("wdate")));
            } else {
                // Element 4 is regdate in the list built above, so the order of that list must not
                // change without this index.
                row[4].second = xbase::value(d);
            }
            days.append(row);  // the whole key at once: placed among the new rows once
        }
    }
    if (reorder)
        days.set_order(order);
}
