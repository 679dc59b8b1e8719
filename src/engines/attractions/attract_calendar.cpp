/*
 * Turns a window of the day into pixels and a host's events into rows ready to be drawn. A window
 * changed by zoom or pan goes to hour_height, and the height of an hour then drives the marks, the
 * day lines and the boxes. fill_rows collects the events, has attract_events work out their loads,
 * and sorts pointers to the rows for overlap_groups. The count and place written there are what
 * place_box needs to share out a column's width. The geometry functions keep no state; fill_rows
 * moves the host's cursor and puts it back.
 */
#include "engines/attractions/attract_calendar.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engines/attractions/attract_events.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using xbase::date;
using xbase::datetime;

namespace engines::attractions {

time_window zoom(time_window w, double m, int zoomstep)
{
    const double z = m * zoomstep;
    // Zooming in moves only the end and leaves at least one zoomstep of window: 480 to 1440
    // becomes 480 to 1200 for one step of 240.
    if (z > 0)
        w.dayend = std::max(int(w.dayend - z), w.daystart + zoomstep);
    else {
        w.dayend += int(-z);
        if (w.dayend > 1440) {
            // What passes midnight is taken off the start instead: 480 to 1440, one step of 240
            // out, would end at 1680, so it becomes 240 to 1440.
            const int over = w.dayend - 1440;
            w.dayend = 1440;
            w.daystart = std::max(w.daystart - over, 0);
        }
    }
    return w;
}

time_window pan(time_window w, double m, int panstep)
{
    const int p = int(m * panstep), width = w.dayend - w.daystart;
    if (p > 0) {
        // The leading edge is clamped first and the other is derived from it, so the window stops
        // at the edge of the day without shrinking: 480 to 1200 moved by 360 gives 720 to 1440.
        w.dayend = std::min(w.dayend + p, 1440);
        w.daystart = std::max(w.dayend - width, 0);
    } else {
        w.daystart = std::max(w.daystart + p, 0);
        w.dayend = std::min(w.daystart + width, 1440);
    }
    return w;
}

window_buttons buttons_of(time_window w, int zoomstep)
{
    return {w.dayend - w.daystart > zoomstep, !(w.daystart == 0 && w.dayend == 1440), w.daystart != 0, w.dayend != 1440};
}

int hour_height(int row_height, time_window w)
{
    // At least one minute, so that an empty window doesn't divide by zero. A row of 960 pixels
    // over 480 to 1440 gives 60 pixels per hour.
    const int span = std::max(w.dayend - w.daystart, 1);
    return std::max(int(double(row_height) / span * 60), 1);
}

int mark_step(int hourheight, int timeunit, int mindist)
{
    int step = std::max(timeunit, 1);
    // With 60 pixels per hour, 15 minutes are 15 pixels, too close for a distance of 30, so the
    // step becomes 30. The bound of 1440 ends the doubling when the hours are very low.
    while (double(step) / 60 * std::max(hourheight, 1) < mindist && step < 1440)
        step *= 2;
    return step;
}

QString hhmm(int minutes)
{
    // The remainder of a negative number is negative in C++, hence the second step: -30 gives
    // 1410, shown as 23:30, and 1440 gives 00:00.
    const int m = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

int typed_time(const QString& s)
{
    bool okh = false, okm = false;
    // Read by position, whatever stands between the two pairs: "08:30" and " 8:30" give 510, while
    // "8:30" gives -1, as its first two characters are no number.
    const int h = s.mid(0, 2).trimmed().toInt(&okh), m = s.mid(3, 2).trimmed().toInt(&okm);
    return okh && okm && h >= 0 && h <= 23 && m >= 0 && m <= 59 ? h * 60 + m : -1;
}

std::vector<axis_mark> axis_marks(int tfrom, int tto, int hourheight, int timeunit, int mindist)
{
    std::vector<axis_mark> marks;
    const int step = mark_step(hourheight, timeunit, mindist);
    // Runs on to the first mark at or after tto, so the axis gets a closing line: from 480 to 1430
    // by 60 the last mark is 1440, without a label.
    for (int t = tfrom; t <= tto + step - 1; t += step) {
        axis_mark m;
        m.minute = t;
        // Reckoned from tfrom for every mark, so the rounding doesn't add up down the axis.
        m.y = (t - tfrom) * hourheight / 60;
        m.line_shown = t != tfrom;
        m.label = t < tto;
        if (m.label)
            m.text = hhmm(t);
        marks.push_back(m);
    }
    return marks;
}

std::vector<int> day_lines(int tfrom, int tto, int hourheight, int timeunit, int mindist)
{
    std::vector<int> ys;
    const int step = mark_step(hourheight, timeunit, mindist);
    // Same step, bound and rounding as in axis_marks, so that the lines of the columns meet those
    // of the axis.
    for (int t = tfrom + step; t <= tto + step - 1; t += step)
        ys.push_back((t - tfrom) * hourheight / 60);
    return ys;
}

box_place place_box(int colwidth, int groupcnt, int grouppos, int begin, int end, int trip, int tfrom, int hourheight)
{
    box_place p;
    groupcnt = std::max(groupcnt, 1);
    const int share = colwidth / groupcnt;
    p.left = (grouppos - 1) * share;
    // The last box takes what the division left over, the others keep a small gap: 100 pixels for
    // three give lefts 0, 33 and 66 and widths 31, 31 and 34.
    p.width = grouppos >= groupcnt ? colwidth - p.left : int(std::lround(double(colwidth) / groupcnt)) - 2;
    p.trip_height = trip > 0 ? int(std::lround(trip / 60.0 * hourheight)) : 0;
    p.event_height = int(std::lround((end - begin) / 60.0 * hourheight));
    // The box starts with the trip: begin 600, trip 30 and tfrom 480 at 60 pixels per hour give a
    // top of 90.
    p.top = int((begin - trip - tfrom) / 60.0 * hourheight);
    if (p.trip_height > 0)
        ++p.trip_height;
    return p;
}

// A group is a chain: 600-720, 660-690 and 700-760 form one, because the third begins before 720
// although it misses the second. A row beginning at 760 opens the next group, since touching is
// not overlapping.
void overlap_groups(std::vector<display_row*>& by_slot)
{
    int running_end = 0;
    date previous;
    bool any = false;
    size_t start = 0;
    // Count and places can be written only when a group has ended, as its size isn't known before.
    auto close = [&](size_t to) {
        const int n = int(to - start);
        for (size_t k = start; k < to; ++k) {
            by_slot[k]->groupcnt = n;
            by_slot[k]->grouppos = int(k - start) + 1;
        }
    };
    for (size_t i = 0; i < by_slot.size(); ++i) {
        display_row& r = *by_slot[i];
        const bool same_day = any && r.regdate == previous;
        if (!(same_day && running_end > r.nfrom)) {
            if (any)
                close(i);
            start = i;
        }
        // The latest end so far counts, since an early long row may outlast those after it.
        running_end = same_day ? std::max(running_end, r.nto) : r.nto;
        previous = r.regdate;
        any = true;
    }
    if (any)
        close(by_slot.size());
}

namespace {

int minute_of(const datetime& t) { return int(std::lround(t.seconds_of_day() / 60.0)); }

}  // namespace

std::vector<display_row> fill_rows(db::session& s, db::cursor& events, db::cursor& attractions, const fill_request& r,
                                   const std::function<bool(const db::cursor&)>& keep)
{
    std::vector<display_row> rows;
    const int nights = std::clamp(r.nights, 0, 31);
    if (nights == 0)
        return rows;
    // the walk, the read of the days' events and the attractions' seeks in one read transaction
    db::read_transaction reads(s);
    db::order_guard guard(events);
    // 0 stands for a cursor that was on no row; it is put past the last row again at the end.
    const long long at = events.on_row() ? events.recno() : 0;
    events.set_order(r.order);
    const date last = r.arrival.add_days(nights - 1);
    const int f_b = events.index_of(QStringLiteral("btime")), f_e = events.index_of(QStringLiteral("etime"));
    const int f_day = events.index_of(QStringLiteral("day")), f_reg = events.index_of(QStringLiteral("regdate"));
    const int f_trip = events.index_of(QStringLiteral("triptime")), f_attract = events.index_of(QStringLiteral("attract"));
    const int f_org = events.index_of(QStringLiteral("org")), f_firm = events.index_of(QStringLiteral("firm"));
    const int f_type = events.index_of(QStringLiteral("type")), f_ident = events.index_of(QStringLiteral("ident"));
    const int f_pos = events.index_of(QStringLiteral("position")), f_pack = events.index_of(QStringLiteral("pack"));
    const int f_attrpos = events.index_of(QStringLiteral("attrpos"));
    // every row, or the parent's, read as one range
    const auto take = [&](db::cursor&) {
        const datetime b = events.get_datetime(f_b), e = events.get_datetime(f_e);
        if (!(e > b))
            return true;
        date day;
        if (r.packdef) {
            // In package mode the day is an offset from the arrival: three nights take 0, 1 and 2.
            const int offset = events.get_number(f_day).to_int();
            if (offset > nights - 1 || offset < 0)
                return true;
            day = r.arrival.add_days(offset);
        } else {
            day = events.get_date(f_reg);
            if (day < r.arrival || day > last)
                return true;
        }
        if (keep && !keep(events))
            return true;
        display_row d;
        d.recno = events.recno();
        d.lkey = events.key_of({events.get(f_org), events.get(f_firm), events.get(f_type), events.get(f_ident),
                                events.get(f_pos), events.get(f_pack), events.get(f_attrpos)},
                               QStringLiteral("lkey"));
        d.attract = events.get_text(f_attract);
        d.regdate = day;
        d.begin = b;
        d.end = e;
        d.schedday = int(day - r.arrival) + 1;
        // The trip counts as part of the event, so overlap groups respect it too: begin 09:00 with
        // a trip of 30 gives 510.
        d.nfrom = minute_of(b.add_seconds(-events.get_number(f_trip).to_int() * 60));
        d.nto = minute_of(e);
        d.gridpos = int(rows.size()) + 1;
        rows.push_back(std::move(d));
        return true;
    };
    if (r.parent_key.isEmpty())
        events.scan({}, take);
    else
        events.scan_under(r.parent_key, take);
    // The order goes back first, so that the row is then found again in the host's own order.
    guard.restore();
    if (at)
        events.go_record(at);
    else
        events.go_bottom(), events.skip();

    if (!r.packdef && !rows.empty()) {
        std::vector<attract_events::shown_event> shown;
        shown.reserve(rows.size());
        // The load is read just for the days that have a shown event, not for the whole period.
        date d1 = rows.front().regdate, d2 = d1;
        for (const display_row& d : rows) {
            shown.push_back({d.lkey, d.attract, d.regdate, d.begin, d.end});
            d1 = std::min(d1, d.regdate);
            d2 = std::max(d2, d.regdate);
        }
        const std::vector<long long> load = attract_events(s, events, attractions).loads(shown, d1, d2);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].concurrent = load[i];
    }
    // Pointers are sorted instead of the rows, which keep their reading order and gridpos. They
    // stay valid because `rows` doesn't grow any more.
    std::vector<display_row*> by_slot;
    by_slot.reserve(rows.size());
    for (display_row& d : rows)
        by_slot.push_back(&d);
    std::stable_sort(by_slot.begin(), by_slot.end(), [](const display_row* a, const display_row* b) {
        return std::tie(a->schedday, a->nfrom, a->nto) < std::tie(b->schedday, b->nfrom, b->nto);
    });
    overlap_groups(by_slot);
    return rows;
}

}  // namespace engines::attractions
