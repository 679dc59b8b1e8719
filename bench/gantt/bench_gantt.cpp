// bench_gantt: the Gantt plan on a hostel of 400 rooms with 1,600 beds (4 beds and 2 spare
// beds a room), 1,200 day rows a day, each path booking two rooms; offscreen.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - fill <days> <type>: the page's fill without its widget (the plan build with the Gantt
//   plan's options, the room bands, the bars) for 7 and 31 days in types A and B, after
//   another desk's commit (untimed); floor (gantt_fill_floor.cpp): the raw sqlite3 reads of
//   the house's rooms, the window's day rows joined to their room bookings and the paths and
//   heads met there; the reservations the plan shows are compared with the floor's first;
// - paint: one repaint of the viewport of a 31-day plan with 50,000 bars (1,400 x 800)
//   against QPainter drawing what the view draws in sight (ruler, row backgrounds and list
//   texts, the bars' rectangles and texts);
// - placement <n>x<list>: the fill of one day with n placeholder allotments a day over room
//   lists of that length, less the fill of the same rooms without them; the floor is the
//   first size's figure scaled by n x list, so a ratio near 1 (or below) is linear growth;
//   the 20 x 50 alone is below the timer's noise.
//
// Output:  <case>: gantt <ms> ms, floor <ms> ms, ratio <r>
#include <sqlite3.h>

#include <cstdio>
#include <set>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "gantt_fill_floor.h"
#include "engines/availability/gantt_chart.h"
#include "engines/availability/plan_free_colours.h"
#include "engines/availability/room_matrix.h"
#include "fixtures/house_fixture.h"
#include "plan/gantt_view.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const date window = ymd(2030, 6, 1);
constexpr int rooms = 400, per_day = 1200, data_days = 40;

QString room_code(int i) { return QStringLiteral("%1").arg(100 + i); }

void build(house_fixture& h)
{
    h.house({{QStringLiteral("hqinfo"), QStringLiteral("N")}});
    for (int i = 0; i < rooms; ++i)
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), room_code(i)},
                                            {QStringLiteral("bed"), decimal(4)},
                                            {QStringLiteral("sparebed"), decimal(2)},
                                            {QStringLiteral("rtype"), QString::number(i % 8 + 1)},
                                            {QStringLiteral("floor"), QString::number(i / 25 % 4)}});
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "match1", "bgcolor", "fgcolor", "st_hqbed", "st_hqrtype", "arrival", "departure"});
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "arrival", "departure", "number", "checkio"});
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds", "sex"});
    bench::batch_writer days(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "match1", "reg", "beds"});
    // 1,200 lanes of stays of 5 nights back to back, each lane's stays in two rooms of one
    // bed each: 1,200 day rows a day, 2,400 beds a day over 1,600 beds and 800 spare beds.
    long long n = 0;
    for (int lane = 0; lane < per_day; ++lane) {
        for (int d = -(lane % 5); d < data_days; d += 5) {
            const QString ident = xbase::padr(QStringLiteral("R%1").arg(++n, 7, 10, QChar(u'0')), 17);
            const QString reg = QString::number(n);
            const date a = window.add_days(d);
            heads.add({h.org(), h.firm(), ident, reg, QStringLiteral("Guest%1").arg(n % 997), value(decimal(255 + 65536 * (n % 200))),
                       value(decimal(0)), QStringLiteral("2"), QStringLiteral("2"), xbase::datetime::from_parts(a, 14),
                       xbase::datetime::from_parts(a.add_days(5), 10)});
            paths.add({h.org(), h.firm(), ident, value(decimal(1)), xbase::datetime::from_parts(a, 14),
                       xbase::datetime::from_parts(a.add_days(5), 10), value(decimal(2)), QStringLiteral(" ")});
            for (int k = 0; k < 2; ++k)
                hq.add({h.org(), h.firm(), ident, value(decimal(1)), room_code((lane / 3 + k * 200) % rooms), value(decimal(1)),
                        QString::number(n % 2 + 1)});
            for (int k = 0; k < 5; ++k)
                if (a.add_days(k) >= window.add_days(-1) && k + d < data_days)
                    days.add({h.org(), h.firm(), ident, value(decimal(1)), a.add_days(k), QString(10, u' '), QStringLiteral("1"),
                              QStringLiteral("Y"), QStringLiteral("Guest%1").arg(n % 997), reg, value(decimal(2))});
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &days})
        w->flush();
    std::printf("data: %d rooms, %d beds, %lld reservations, %lld day rows, %lld room bookings\n", rooms, rooms * 4, heads.total,
                days.total, hq.total);
}

engines::availability::room_matrix::plan_options gantt_options(const QString& split, int days)
{
    engines::availability::room_matrix::plan_options o;
    o.split = split;
    o.nights = days;
    o.minnights = 1;
    o.croom = false;
    o.stay_on_beds = false;
    o.bed_details = false;
    o.skip_reduced = false;
    o.overbooked_complete = false;
    o.unlisted_grey = false;
    o.headless_incomplete = true;
    return o;
}

// The page's fill without its widget; `met`, when given, takes the reservations (ident and
// path) whose bookings the plan shows.
size_t fill(house_fixture& h, engines::availability::room_matrix& m, engines::availability::gantt_chart& c, const QString& split, int days,
            std::set<QByteArray>* met = nullptr)
{
    m.build_plan(h.key(), window, gantt_options(split, days));
    std::vector<engines::availability::room_matrix::row> rows = m.take_rows();
    if (met)
        for (const auto& r : rows)
            for (const auto& cell : r.days)
                if (!cell.ident.isEmpty())
                    met->insert(cell.ident.toUtf8() + '/' + QByteArray::number(cell.position));
    std::vector<engines::availability::room_matrix::row*> all;
    all.reserve(rows.size());
    for (auto& r : rows)
        all.push_back(&r);
    engines::availability::colour_room_bands(all, days);
    engines::availability::gantt_chart::draw_options o;
    o.first = window;
    o.days = days;
    c.draw(rows, o);
    return c.bars().size();
}

// A chart of about 50,000 bars: 3,300 rows of 31 days, stays of two nights.
std::vector<engines::availability::room_matrix::row> many_bars()
{
    std::vector<engines::availability::room_matrix::row> rows;
    for (int r = 0; r < 3300; ++r) {
        engines::availability::room_matrix::row x;
        x.room = QStringLiteral("%1").arg(1000 + r / 4).leftJustified(9, u' ');
        x.bedkey = QStringLiteral("%1").arg(r % 4 + 1, 2);
        x.bed = 4;
        x.bgcolorr = engines::availability::room_matrix::white;
        for (int n = r % 2; n + 1 < 31; n += 2)
            for (int k = 0; k < 2; ++k) {
                auto& c = x.days[size_t(n + k)];
                c.ident = QStringLiteral("R%1-%2").arg(r).arg(n).leftJustified(17, u' ');
                c.position = 1;
                c.day = QStringLiteral("Guest%1/%2").arg(r).arg(n);
                c.status = QStringLiteral("  ");
                c.bgcolor = 255 + 65536 * (r % 200);
                c.fgcolor = 0;
            }
        rows.push_back(std::move(x));
    }
    return rows;
}

QColor colour(long long c) { return QColor(int(c % 256), int((c / 256) % 256), int((c / 65536) % 256)); }

// The floor of a repaint: what the view paints in sight, drawn straight with QPainter: the
// ruler (its shade, the list captions, one box and text a day), the rows' backgrounds, lines
// and five list texts, and the bars (booking boxes with gradient, frame and text, allotment
// boxes with text, colour bars).
void paint_floor(const plan::gantt_view& v, const engines::availability::gantt_chart& c, const QStringList& captions,
                 const std::vector<int>& widths, QImage& img)
{
    QPainter p(&img);
    const int rh = plan::gantt_view::ruler_height, row_h = plan::gantt_view::row_height;
    const int list_w = v.list_width(), day_w = v.day_width();
    p.fillRect(img.rect(), Qt::white);
    QLinearGradient shade(0, 0, 0, rh);
    shade.setColorAt(0, QColor(180, 180, 180));
    shade.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, img.width(), rh), shade);
    p.setPen(Qt::black);
    for (int col = 0, x = 0; col < int(widths.size()); x += widths[size_t(col)], ++col)
        p.drawText(QRect(x + 2, rh / 2, widths[size_t(col)] - 4, rh / 2), Qt::AlignLeft | Qt::AlignVCenter, captions.value(col));
    const int days = (img.width() - list_w + day_w - 1) / day_w;
    p.drawRect(QRect(list_w, 0, days * day_w, rh / 2).adjusted(0, 0, -1, -1));
    p.drawText(QRect(list_w + 3, 0, days * day_w, rh / 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("June 2030"));
    for (int d = 0; d < days; ++d) {
        const QRect box(list_w + d * day_w, rh / 2, day_w, rh / 2);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignCenter, QString::number(d % 30 + 1));
    }
    p.setClipRect(QRect(0, rh, img.width(), img.height() - rh));
    const int first = v.top_row(), last = std::min(int(c.rows().size()), first + v.visible_rows() + 1);
    for (int r = first; r < last; ++r) {
        const int y = rh + (r - first) * row_h;
        const engines::availability::gantt_row& row = c.rows()[size_t(r)];
        p.fillRect(QRect(0, y, img.width(), row_h), colour(row.background));
        p.setPen(QColor(220, 220, 220));
        p.drawLine(list_w, y + row_h - 1, img.width() - 1, y + row_h - 1);
        p.setPen(Qt::black);
        for (int col = 0, x = 0; col < int(widths.size()) && col < row.columns.size(); x += widths[size_t(col)], ++col)
            p.drawText(QRect(x + 2, y, widths[size_t(col)] - 4, row_h), Qt::AlignLeft | Qt::AlignVCenter, row.columns[col]);
        for (int i : c.bars_of(r)) {
            const engines::availability::gantt_bar& b = c.bars()[size_t(i)];
            const QRect box = v.bar_rect(i);
            if (box.right() < list_w || box.left() > img.width())
                continue;
            if (b.k == engines::availability::gantt_bar::kind::booking) {
                QLinearGradient g(0, box.top(), 0, box.bottom());
                g.setColorAt(0, colour(b.gradient_from));
                g.setColorAt(1, colour(b.gradient_to));
                p.fillRect(box, g);
                p.setPen(QColor(60, 60, 60));
                p.drawRect(box.adjusted(0, 0, -1, -1));
                p.setPen(colour(b.fore));
                p.drawText(box.adjusted(10, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
            } else {
                p.fillRect(box, colour(b.back));
                if (b.k == engines::availability::gantt_bar::kind::allotment) {
                    p.setPen(colour(b.fore));
                    p.drawText(box.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(10, 0)));
    const int rounds = 7;
    {
        house_fixture h;
        build(h);
        bench::gantt::raw_fill floor(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
        engines::availability::room_matrix m(h.session());
        engines::availability::gantt_chart c;
        // another desk's commit before each side (untimed): the fill reads the reservations
        // anew, as a fill after a write does
        bench::other_desk desk(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
        const auto commit = [&] { desk.commit(); };
        for (int days : {7, 31})
            for (const char* type : {"A", "B"}) {
                size_t bars = 0;
                const QByteArray name = QStringLiteral("fill %1 %2").arg(days).arg(QLatin1String(type)).toUtf8();
                std::set<QByteArray> shown;
                fill(h, m, c, QString::fromLatin1(type), days, &shown);
                bench::answer mine, raw;
                for (const QByteArray& x : shown)
                    mine.line(x);
                for (const QByteArray& x : floor.read(window.jdn(), days))
                    raw.line(x);
                bench::expect_same(name.constData(), mine, raw);
                bench::compare(name.constData(), [&] { bars = fill(h, m, c, QString::fromLatin1(type), days); },
                               [&] { floor.read(window.jdn(), days); }, rounds, {"gantt", "floor"}, commit);
                std::printf("  %zu bars, %lld rows read raw, %d statements\n", bars, floor.rows, m.statements());
            }
    }
    {
        engines::availability::gantt_chart c;
        engines::availability::gantt_chart::draw_options o;
        o.first = window;
        o.days = 31;
        c.draw(many_bars(), o);
        plan::gantt_view v;
        v.resize(1400, 800);
        const QStringList captions{QStringLiteral("Bld"), QStringLiteral("Fl"), QStringLiteral("Cor"), QStringLiteral("Room"),
                                   QStringLiteral("Bed")};
        const std::vector<int> widths{40, 30, 40, 70, 40};
        v.set_columns(captions, widths);
        v.set_chart(&c);
        v.show();
        v.adjust_day_width();
        v.set_top_row(1500);
        QImage img(v.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QImage floor_img(v.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const auto r = bench::compare("paint", [&] {
            QPainter p(&img);
            v.paint_chart(p, img.rect(), v.top_row(), v.visible_rows() + 1, v.day_width(), c.first_day());
        }, [&] { paint_floor(v, c, captions, widths, floor_img); }, 15, {"gantt", "floor"});
        std::printf("  %zu bars in the chart, %d painted; viewport repaint %.2f ms (goal under 16)\n", c.bars().size(),
                    v.painted_bars(), r.code);
    }
    {
        // placement: n allotments a day over lists of l rooms, one day; the fill of the same
        // rooms without allotments is taken off, so that the figure is the placement's own
        const auto house = [](house_fixture& h, int n, int l) {
            h.house({{QStringLiteral("hqinfo"), QStringLiteral("N")}});
            for (int i = 0; i < 200; ++i)
                h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), room_code(i)}, {QStringLiteral("bed"), decimal(4)},
                                                    {QStringLiteral("rtype"), QStringLiteral("1")}});
            for (int q = 0; q < n; ++q) {
                QString list;
                for (int k = 0; k < l; ++k)
                    list += u'#' + room_code((q * 7 + k) % 200).leftJustified(9, u' ') + QStringLiteral("#\r\n");
                const QString ident = QStringLiteral("Q%1").arg(q, 4, 10, QChar(u'0'));
                h.allotment(ident, ident, QStringLiteral("Q%1").arg(q),
                            {{QStringLiteral("match1"), QStringLiteral("Net")}, {QStringLiteral("qrooms0"), xbase::value::memo(list)}});
                house_fixture::stay s;
                s.ident = ident;
                // more than the list holds: every line of the list is walked
                s.beds = decimal(l * 8);
                s.rt = {{1, decimal(l * 2)}};
                h.days(s, window, 1);
            }
        };
        const auto timed = [&](house_fixture& h) {
            engines::availability::room_matrix m(h.session());
            std::vector<double> t;
            for (int k = 0; k < 5 * rounds; ++k)
                t.push_back(bench::ms([&] { m.build_plan(h.key(), window, gantt_options(QStringLiteral("A"), 1)); }));
            return bench::median(t);
        };
        house_fixture empty;
        house(empty, 0, 0);
        const double base = timed(empty);
        double unit_ms = 0;
        // (the 20 x 50 is below the timer's noise once the fill is taken off: the
        // growth is shown from 80 x 100 on)
        for (const auto& [n, l] : {std::pair{80, 100}, std::pair{160, 100}, std::pair{80, 200}, std::pair{160, 200}}) {
            house_fixture h;
            house(h, n, l);
            const double code = std::max(timed(h) - base, 0.001);
            if (unit_ms == 0)
                unit_ms = code / (80.0 * 100.0);
            const double floor = unit_ms * n * l;
            std::printf("placement %dx%d: gantt %.3f ms, floor %.3f ms, ratio %.2f\n", n, l, code, floor, code / floor);
        }
    }
    return 0;
}
