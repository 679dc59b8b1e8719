/*
 * Turns the bed plan's rows into the rows and bars of a Gantt plan and keeps them until the next
 * draw. A draw walks the rows in the order given and each row's days from left to right, and joins
 * a booking's nights into one bar as long as its key stays the same. The colour conversions give
 * the booking bars their gradient. The room lookup reads the index that the last draw left, so it
 * finds nothing before the first one.
 */
#include "engines/availability/gantt_chart.h"

#include <algorithm>
#include <cmath>

#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

constexpr long long black = 0;

// An empty text counts as blank too, because all_of holds when there are no characters.
bool blank(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c == u' '; });
}

QString count_text(int n) { return QStringLiteral("%1").arg(n, 10); }

// The gender colours of colour mode "B".
long long gender_colour(int sex)
{
    switch (sex) {
    case 1: return 255LL * 65536;   // blue
    case 2: return 255;             // red
    default: return 128LL * 256;    // green
    }
}

}  // namespace

// Expects a packed colour within 0..16777215, as the blue part is not cut to a byte. The band
// colour 16777160 splits into 200, 255, 255: green leads, so h is 2 + 1 = 3, times 60 = 180, with
// s = 55 / 255 and v = 255.
void gantt_chart::rgbtohsv(long long colour, double& h, double& s, double& v)
{
    const double r = double(colour % 256) / 255.0, g = double((colour / 256) % 256) / 255.0,
                 b = double(colour / 65536) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    v = mx;
    s = mx == 0 ? 0 : (mx - mn) / mx;
    // A grey has no hue, and mx - mn is 0 for it, so the divisions below must not be reached.
    if (s == 0) {
        h = 0;
    } else {
        const double d = mx - mn;
        if (mx == r)
            h = (g - b) / d;
        else if (mx == g)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h *= 60;
        // Negative only when red leads and blue exceeds green: 255, 0, 128 gives about -30, which
        // becomes 330.
        if (h < 0)
            h += 360;
    }
    v *= 255;
}

long long gantt_chart::hsvtorgb(double h, double s, double v)
{
    double r = v, g = v, b = v;
    if (s != 0) {
        // A full turn is red again; left at 360 it would fall into the default sector and come out
        // magenta.
        if (h >= 360)
            h = 0;
        const int i = int(std::floor(h / 60));
        const double f = h / 60 - i;
        const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    // Rounding keeps a colour taken to HSV and back from losing a step to floating point, and the
    // clamp keeps each part within its own byte of the sum.
    const auto whole = [](double x) { return std::clamp<long long>(std::llround(x), 0, 255); };
    return whole(r) + 256 * whole(g) + 65536 * whole(b);
}

QString gantt_chart::cargo_field(const QString& cargo, int field)
{
    // For "a|b|c" and field 2 one bar is passed, from becomes 2 and the next bar at 3 ends the
    // text "b". Too few bars give an empty text.
    qsizetype from = 0;
    for (int f = 1; f < field; ++f) {
        const qsizetype bar = cargo.indexOf(u'|', from);
        if (bar < 0)
            return {};
        from = bar + 1;
    }
    const qsizetype to = cargo.indexOf(u'|', from);
    return to < 0 ? cargo.mid(from) : cargo.mid(from, to - from);
}

int gantt_chart::row_of_room(const QString& typed) const
{
    // The keys hold no blanks and are compared as text, so typed has to come without blanks. With
    // rooms 101 and 105, 103 finds the row of 105 and 106 finds none.
    const auto it = room_index_.lower_bound(typed);
    return it == room_index_.end() ? -1 : it->second;
}

void gantt_chart::draw(const std::vector<room_matrix::row>& rows, const draw_options& o)
{
    rows_.clear();
    bars_.clear();
    by_row_.clear();
    room_index_.clear();
    days_ = std::clamp(o.days, 1, room_matrix::max_days);
    first_ = day_number(o.first);
    rows_.reserve(rows.size());
    by_row_.reserve(rows.size());
    std::map<QString, std::pair<int, int>> stays;   // ident: arrival and departure day numbers
    const auto stay_of = [&](const QString& ident) -> const std::pair<int, int>& {
        auto it = stays.find(ident);
        if (it == stays.end()) {
            // An unknown date stays at the day before the window, which matches no shown night, so
            // the booking is marked as going on at that side.
            std::pair<int, int> d{first_ - 1, first_ - 1};
            if (o.stay) {
                const auto [a, b] = o.stay(ident);
                if (!a.empty())
                    d.first = day_number(a);
                if (!b.empty())
                    d.second = day_number(b);
            }
            it = stays.emplace(ident, d).first;
        }
        return it->second;
    };
    // Returns an index and not a reference, since bars_ may move its elements when it grows. The
    // row's list in by_row_ must exist before its first bar is added.
    const auto add = [&](gantt_bar b) {
        by_row_[size_t(b.row)].push_back(int(bars_.size()));
        bars_.push_back(std::move(b));
        return int(bars_.size() - 1);
    };
    QString last_identity;
    long long room_colour = band_room;
    for (const room_matrix::row& r : rows) {
        const int index = int(rows_.size());
        const QString identity = r.floor + r.room;
        if (index == 0 || identity != last_identity) {
            // The separator goes on the row above once another room starts, so the chart's last
            // room gets none. It reaches past the shown days at both ends.
            if (index > 0) {
                gantt_bar sep;
                sep.k = gantt_bar::kind::separator;
                sep.row = index - 1;
                sep.start_day = first_ - 1;
                sep.end_day = first_ + days_ + 2;
                sep.start_mark = sep.end_mark = 0;
                sep.back = black;
                sep.read_only = true;
                add(sep);
            }
            // Starting from the band colour, the first turn makes the first room white and the
            // second one banded.
            room_colour = room_colour == white ? band_room : white;
            last_identity = identity;
        }
        gantt_row g;
        g.identity() = r.identity();
        g.cargo = r.room + u'|' + count_text(r.bed) + u'|' + r.bedkey + u'|' + r.rtype + u'|' + count_text(r.sparebed);
        // Room " 101" with bed 2 and sparebed 1 reads 101(2+1).
        QString label = xbase::alltrim(r.room).remove(u' ').left(6) + u'(' + QString::number(r.bed);
        if (r.sparebed > 0)
            label += u'+' + QString::number(r.sparebed);
        label += u')';
        g.columns = QStringList{r.building, r.floor, r.corridor, label, r.des_bed};
        // The row's own colour wins over the band; white and 0 both count as having none.
        g.background = r.bgcolorr != white && r.bgcolorr != 0 ? r.bgcolorr : room_colour;
        rows_.push_back(std::move(g));
        by_row_.emplace_back();
        // emplace leaves an existing key alone, so a room with several rows keeps its first.
        room_index_.emplace(QString(r.room).remove(u' '), index);

        // The key of the booking bar still open in this row and its index in bars_. Both start
        // anew per row, so a bar cannot run on into the next row.
        QString running;
        int open = -1;
        // a bar of the row over the one day `day`
        const auto day_bar = [&](gantt_bar::kind k, int day) {
            gantt_bar b;
            b.k = k;
            b.row = index;
            b.start_day = day;
            b.end_day = day + 1;
            return b;
        };
        // a read-only bar of a day's colour
        const auto colour_bar = [&](int day, long long back) {
            gantt_bar cb = day_bar(gantt_bar::kind::colour, day);
            cb.back = back;
            cb.read_only = true;
            add(cb);
        };
        for (int n = 0; n < days_; ++n) {
            const room_matrix::cell& c = r.days[size_t(n)];
            const int day = first_ + n;
            // Nothing is drawn for a cell white on white, yet running is kept: if the same key
            // follows, its bar stretches over this day too.
            if (c.bgcolor == white && c.fgcolor == white)
                continue;
            const bool has_key = !blank(c.ident);
            const QString text = xbase::rtrim(c.day);
            const QChar state = c.status.isEmpty() ? QChar(u' ') : c.status.at(0);
            // The state is part of the key, so a change of it starts a new bar within the same
            // reservation.
            const QString key = has_key ? c.ident + u'|' + QStringLiteral("%1").arg(c.position, 10) + u'|' + state + u'|' + r.room
                                        : QString();
            if (!has_key && text.isEmpty()) {
                if (c.bgcolor != white)
                    colour_bar(day, c.bgcolor);
                running.clear();
                open = -1;
                continue;
            }
            if (has_key && key == running && open >= 0) {
                gantt_bar& b = bars_[size_t(open)];
                b.end_day = day + 1;
                // Set anew with each night: for a departure on day 10, night 8 leaves 2 and night
                // 9 turns it to 0.
                b.end_image = stay_of(c.ident).second == day + 1 ? 0 : 2;
                continue;
            }
            if (has_key) {
                // Text and colours come from the first night of the bar; later nights only
                // lengthen it.
                gantt_bar b = day_bar(gantt_bar::kind::booking, day);
                b.cargo = key;
                b.text = text + u' ' + (c.status.size() > 1 ? c.status.at(1) : QChar(u' '));
                b.font_slot = state == u'1' ? 3 : state == u'8' ? 4 : 0;
                const auto& s = stay_of(c.ident);
                b.start_image = s.first == day ? 0 : 1;
                b.end_image = s.second == day + 1 ? 0 : 2;
                b.back = c.bgcolor;
                b.fore = c.fgcolor;
                if (o.gender_bars) {
                    b.back = gender_colour(c.sex);
                    b.fore = white;
                }
                double h = 0, sat = 0, v = 0;
                rgbtohsv(b.back, h, sat, v);
                // Hue and saturation stay while the value moves by 100 each way within 0..255:
                // plain red 255 runs from 255 to 155.
                b.gradient_from = hsvtorgb(h, sat, std::min(v + 100, 255.0));
                b.gradient_to = hsvtorgb(h, sat, std::max(v - 100, 0.0));
                open = add(b);
                running = key;
                continue;
            }
            // an allotment day: a bar of its own over a colour bar
            colour_bar(day, c.bgcolor);
            gantt_bar a = day_bar(gantt_bar::kind::allotment, day);
            a.text = text;
            a.cargo = QStringLiteral("KONTINGENT");
            a.font_slot = 1;
            a.read_only = true;
            a.back = c.bgcolor;
            a.fore = c.fgcolor;
            add(a);
            // A booking that goes on after an allotment day gets a new bar instead of being
            // stretched across it.
            running.clear();
            open = -1;
        }
    }
}

}  // namespace engines::availability
