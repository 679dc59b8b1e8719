// f_hq: time slots of the conference-room day and the attraction events that follow the
// meals of a path's board rows.
#include <map>

#include "engines/f_hq.h"
#include "engines/hq_row.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::hq_row;
using xbase::date;
using xbase::decimal;

namespace {

// Maps a clock time to a numbered slot of the configured day, and keeps attraction event rows in
// step with the meals and the arrival of the current path. getslotstart loads the boundary list
// into getslots, and getslotend calls it first for that reason. attrboard adds up the meals per
// date, finds the attraction bound to each meal, and then updates, appends or removes the events
// of that date. attrevents moves existing events after a change of arrival, working from the day
// offset that attrboard stores with them. Both change cursor orders only under a guard.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

}  // namespace

// --- time slots --------------------------------------------------------------------------------

namespace {

// Boundary k (1-based) of the cached list ",08:00,10:00,"; empty past the last one.
QString boundary(const QString& list, int k)
{
    // The leading comma makes part 0 empty, so the 1-based k indexes the parts directly: for the
    // list above k = 2 gives 10:00, and k = 3 gives the empty text after the closing comma.
    const QStringList parts = list.split(u',');
    return k < parts.size() ? parts.at(k) : QString();
}

}  // namespace

// The first boundary is never compared, so an earlier time also falls in slot 1. With 08:00 and
// 10:00 as boundaries, 07:00 and 09:00 give 1, while 10:00 runs past the last boundary and gives
// 2. A blank time or 00:00 gives 0.
int f_hq::getslotstart(const QString& time)
{
    // Without a configured list getslots stays empty: the lookup is then repeated on the next
    // call, and a real time gives slot 1 through the lower bound at the end.
    if (getslots.isEmpty())
        if (const auto control = code_control(QStringLiteral("getslot"), QString(15, u' ')); control && !control->trimmed().isEmpty()) {
            QString list = control->trimmed();
            if (!list.startsWith(u','))
                list.prepend(u',');
            if (!list.endsWith(u','))
                list.append(u',');
            getslots = list;
        }
    const QString t = time.trimmed();
    if (t.isEmpty() || t == u"00:00")
        return 0;
    for (int k = 1; k <= 24; ++k) {
        const QString next = boundary(getslots, k + 1);
        if (next.isEmpty())
            break;
        // Times are compared as text, which follows the clock only while both sides have two-digit
        // hours.
        if (t < next)
            return k;
    }
    return std::max(int(getslots.count(u',')) - 1, 1);
}

// An end on a boundary belongs to the slot before it. With 08:00 and 10:00, an end at 08:00 gives
// 0, one at 10:00 gives 1, and anything later gives 25, as does a blank time or 00:00.
int f_hq::getslotend(const QString& time)
{
    getslotstart(QString());  // reads the list once
    const QString t = time.trimmed();
    if (t.isEmpty() || t == u"00:00")
        return 25;
    for (int k = 0; k <= 24; ++k) {
        const QString next = boundary(getslots, k + 1);
        if (next.isEmpty())
            break;
        if (!(next < t))
            return k;
    }
    return 25;
}

// --- meal-bound attraction events ------------------------------------------------------------------

void f_hq::attrboard()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    db::cursor& events = ctx_->at(QStringLiteral("s_attrevent"));
    db::cursor& attractions = ctx_->at(QStringLiteral("s_attract"));
    db::cursor* selected = s_.selected();
    db::order_guard keep_events(events);
    db::order_guard keep_attractions(attractions);
    db::order_guard keep_board(bo);

    const QString org = hq_row::text(p, QStringLiteral("org")), firm = hq_row::text(p, QStringLiteral("firm"));
    const QString ident = hq_row::text(p, QStringLiteral("ident"));
    const QString pos3 = hq_row::str(hq_row::num(p, QStringLiteral("position")), 3);
    const date arrival = hq_row::day(p, QStringLiteral("arrival"));

    // The first enabled attraction bound to each meal slot 2..6 (row of s_attract).
    attractions.set_order(QStringLiteral("board"));
    std::map<int, long long> bound;
    for (int q = 2; q <= 6; ++q)
        if (attractions.seek(org + firm + QString::number(q)) && on_row(attractions))
            bound[q] = attractions.recno();
    if (bound.empty())
        return;

    // Participants of a slot on a date: its meals over the date's main and special rows.
    std::map<date, std::array<decimal, 7>> meals;
    bo.set_order(QStringLiteral("lkey"));
    const QString prefix = org + firm + ident + pos3;
    const int f_regdate = hq_row::index(bo, QStringLiteral("regdate")), f_position = hq_row::index(bo, QStringLiteral("position"));
    if (bo.seek(prefix))
        for (; on_row(bo) && bo.key_value().text().startsWith(prefix); bo.skip()) {
            const QString position = bo.get_text(f_position);
            // The date's entry is made before the position test, so a date with only other
            // positions still counts zero and loses its events below.
            auto& day = meals[bo.get_date(f_regdate)];
            if (position < u"0001" || position > u"0005")
                continue;
            for (int q = 2; q <= 6; ++q)
                day[size_t(q)] += hq_row::num(bo, QStringLiteral("quantity%1").arg(q));
        }

    events.set_order(QStringLiteral("attract"));
    const QString user = framework::g().user.g_user;
    for (const auto& [day, count] : meals) {
        for (const auto& [q, recno] : bound) {
            attractions.go_record(recno);
            const QString attract = hq_row::text(attractions, QStringLiteral("attract"));
            const QString at = org + firm + attract + u'R' + ident + pos3 + hq_row::dtos(day);
            const decimal n = count[size_t(q)];
            bool any = false;
            if (events.seek(at))
                for (; on_row(events) && events.key_value().text().startsWith(at); events.skip()) {
                    any = true;
                    if (n.is_zero())
                        break;
                    // user and cdate are stamped only when put reports a change, so a repeated
                    // call with the same meals does not touch the event's stamps.
                    if (hq_row::put(events, QStringLiteral("numberat"), n)) {
                        hq_row::put(events, QStringLiteral("user"), user);
                        hq_row::put(events, QStringLiteral("cdate"), os::clock::now_value());
                    }
                }
            if (n.is_zero()) {
                if (any && events.seek(at))
                    hq_row::remove(events);
                continue;
            }
            if (any)
                continue;
            // attrpos: after the path's events that came from no package
            long long attrpos = 0;
            {
                // The guard is confined to this block: events must be back in the attract order
                // for the next seek by meal and date.
                db::order_guard by_key(events);
                events.set_order(QStringLiteral("lkey"));
                const QString own = org + firm + u'R' + ident + pos3 + QString(8, u' ');
                if (events.seek(own))
                    for (; on_row(events) && events.key_value().text().startsWith(own); events.skip())
                        attrpos = std::max(attrpos, hq_row::num(events, QStringLiteral("attrpos")).to_int());
            }
            events.append();
            events.replace(QStringLiteral("org"), org);
            events.replace(QStringLiteral("firm"), firm);
            events.replace(QStringLiteral("type"), QStringLiteral("R"));
            events.replace(QStringLiteral("ident"), ident);
            events.replace(QStringLiteral("position"), hq_row::num(p, QStringLiteral("position")));
            events.replace(QStringLiteral("pack"), QString(8, u' '));
            events.replace(QStringLiteral("attrpos"), decimal(attrpos + 1));
            events.replace(QStringLiteral("attract"), attract);
            // attrevents rebuilds regdate from this offset: with arrival on the 10th, an event on
            // the 12th stores 2.
            events.replace(QStringLiteral("day"), decimal(arrival.empty() ? 0 : (long long)(day - arrival)));
            events.replace(QStringLiteral("regdate"), xbase::datetime::from_parts(day));
            for (const char* f : {"btime", "etime", "triptime"})
                events.replace(QString::fromLatin1(f), attractions.get(QString::fromLatin1(f)));
            events.replace(QStringLiteral("numberat"), n);
            events.replace(QStringLiteral("user"), user);
            events.replace(QStringLiteral("wdate"), os::clock::now_value());
        }
    }
    if (selected)
        s_.select(*selected);
}

// Shifts the path's events with its arrival: an event with day 2 moves from the 12th to the 16th
// when the arrival moves from the 10th to the 14th. An empty arrival changes nothing.
void f_hq::attrevents()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& events = ctx_->at(QStringLiteral("s_attrevent"));
    db::order_guard keep(events);
    events.set_order(QStringLiteral("lkey"));
    const xbase::datetime arrival = hq_row::stamp(p, QStringLiteral("arrival"));
    const QString key = hq_row::text(p, QStringLiteral("org")) + hq_row::text(p, QStringLiteral("firm")) + u'R'
                        + hq_row::text(p, QStringLiteral("ident")) + hq_row::str(hq_row::num(p, QStringLiteral("position")), 3);
    if (arrival.empty() || !events.seek(key))
        return;
    for (; on_row(events) && events.key_value().text().startsWith(key); events.skip())
        hq_row::put(events, QStringLiteral("regdate"), arrival.add_seconds(hq_row::num(events, QStringLiteral("day")).to_int() * 86400));
}
