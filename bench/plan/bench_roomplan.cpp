// bench_roomplan: the bed plan on a house of 300 rooms and about 2,000 beds with 300,000
// day rows (or HQ_ROOMPLAN_ROOMS rooms, the rows in proportion), offscreen.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - open A / open B: a host made, started and painted once on the bed plan in mode A, and
//   the same page switched to mode B and painted; floor: the raw sqlite3 reads of the rows
//   the fill reads in one read transaction (rooms, the window's day rows in day order, the
//   heads, paths and room bookings they name, those kept as the plan keeps them while their
//   file stands, so that a call reads only the reservations it has not read yet), every
//   column looked at, statements prepared once (roomplan_floor.cpp); before the rounds, the
//   rooms the plan shows and the reservations it places in each room each day are compared
//   with the same counted from the floor's reads (all read anew, and the window's
//   reservations partly kept from another window);
// - week step: seven days on, refilled and painted; same floor;
// - sweep: twelve week steps over 92 days, each step timed; same floor;
// - week step fair, sweep fair: the same steps against the floor's reads and then the frame the
//   grid shows, made from the floor's rows (its rooms split into beds and each booking placed
//   night by night as the plan places it, the cells' texts, fills, colours and fonts) and
//   painted as the frame's floor paints it; before the rounds the frame is compared with the
//   grid's cell by cell and pixel for pixel (the sweep's at each of its steps);
// - pending: a refill while the host holds 5,000 room bookings not yet written;
// - frame: one paint of the bed plan's grid against the same cells painted by hand (fills,
//   the booked beds' texts, the grid's lines; frame_floor.cpp), both pictures compared pixel
//   for pixel first.
// The plan keeps the reservations its fills read while their file stands, and so does the
// floor: open, mode, week and sweep run cold (another desk's commit to the reservations' file
// before each round) and warm; a new host holds none, so the floor's open forgets its own.
//
// HQ_ROOMPLAN_ROOMS=1000 builds the house with that many rooms (the plan at scale: goal 500 ms
// to open and to refill, the week step's).
//
// Output:  <case>: plan <ms> ms, floor <ms> ms, ratio <r>   and the statements per fill of
// each side.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "fixtures/house_fixture.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "frame_floor.h"
#include "roomplan_floor.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

using bench::median;
using bench::ms_since;

const date data_first = ymd(2030, 1, 1);
const int data_days = 670;
const date window = ymd(2030, 6, 1);

void build(house_fixture& h, int rooms)
{
    h.house({{QStringLiteral("hqinfo"), QStringLiteral("N")}});
    static const int beds_of[] = {4, 6, 8, 9};
    std::vector<int> beds;
    for (int i = 0; i < rooms; ++i) {
        beds.push_back(beds_of[i % 4]);
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("%1").arg(100 + i)},
                                            {QStringLiteral("bed"), decimal(beds.back())},
                                            {QStringLiteral("rtype"), QString::number(i % 8 + 1)},
                                            {QStringLiteral("building"), QString(QChar(u'A' + i / 100))},
                                            {QStringLiteral("floor"), QString::number(i / 25 % 4)}});
    }
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "match1", "bgcolor", "fgcolor", "st_hqbed", "st_hqrtype", "billed"});
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "arrival", "departure", "number", "checkio"});
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds", "sex"});
    bench::batch_writer days(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "match1", "reg", "beds"});
    // Each room is filled by stays of 1 to 7 nights with a gap now and then, half of them
    // whole rooms and half a share of the beds: about 300,000 day rows.
    std::mt19937 rng(2030);
    std::uniform_int_distribution<int> len(2, 7), gap(0, 3), share(1, 3);
    long long n = 0;
    for (int r = 0; r < rooms; ++r) {
        for (int lane = 0; lane < 2; ++lane) {
            int d = gap(rng);
            while (d < data_days) {
                const int l = std::min(len(rng), data_days - d);
                const QString ident = xbase::padr(QStringLiteral("R%1").arg(++n, 7, 10, QChar(u'0')), 17);
                const QString reg = QString::number(n);
                const date a = data_first.add_days(d);
                const int b = lane == 0 ? beds[size_t(r)] / 2 : share(rng);
                heads.add({h.org(), h.firm(), ident, reg, QStringLiteral("Guest%1").arg(n % 997), value(decimal(255 + 65536 * (n % 200))),
                           value(decimal(0)), QStringLiteral("2"), QStringLiteral("2"), n % 3 ? QStringLiteral(" ") : QStringLiteral("O")});
                paths.add({h.org(), h.firm(), ident, value(decimal(1)), xbase::datetime::from_parts(a, 14),
                           xbase::datetime::from_parts(a.add_days(l), 10), value(decimal(b)), QStringLiteral(" ")});
                hq.add({h.org(), h.firm(), ident, value(decimal(1)), QStringLiteral("%1").arg(100 + r), value(decimal(b)),
                        QString::number(n % 3 + 1)});
                for (int k = 0; k < l; ++k)
                    days.add({h.org(), h.firm(), ident, value(decimal(1)), a.add_days(k), QString(10, u' '), QStringLiteral("1"),
                              QStringLiteral("Y"), QStringLiteral("Guest%1").arg(n % 997), reg, value(decimal(b))});
                d += l + gap(rng);
            }
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &days})
        w->flush();
    std::printf("data: %d rooms, %d beds, %lld reservations, %lld day rows\n", rooms, [&] {
        int s = 0;
        for (int b : beds)
            s += b;
        return s;
    }(), heads.total, days.total);
}

// The frame the floor paints: the cells the plan's grid shows in its viewport (rectangle, fill,
// text colour, text, font, as its model gives them and its delegate paints them, the highlight
// not set), the viewport's base and the grid's lines where the view draws them. Read once,
// outside the times.
bench::plan::frame frame_of(QTableView& grid)
{
    bench::plan::frame f;
    QWidget& vp = *grid.viewport();
    f.size = vp.size();
    f.base = vp.palette().color(vp.backgroundRole());
    f.grid = grid.showGrid();
    QStyleOptionViewItem o;
    o.initFrom(&grid);
    f.lines = QColor::fromRgba(static_cast<QRgb>(grid.style()->styleHint(QStyle::SH_Table_GridLineColor, &o, &grid)));
    const QAbstractItemModel& m = *grid.model();
    const QRect shown(QPoint(0, 0), f.size);
    for (int r = 0; r < m.rowCount(); ++r) {
        const int y = grid.rowViewportPosition(r);
        if (y >= f.size.height())
            break;
        if (grid.isRowHidden(r) || y + grid.rowHeight(r) <= 0)
            continue;
        f.bottoms.push_back(y + grid.rowHeight(r) - 1);
        for (int c = 0; c < m.columnCount(); ++c) {
            const QModelIndex i = m.index(r, c);
            const QRect rect = grid.visualRect(i);
            if (!rect.isValid() || !rect.intersects(shown))
                continue;
            const QVariant font = i.data(Qt::FontRole);
            f.cells.push_back({rect, i.data(Qt::BackgroundRole).value<QColor>(), i.data(Qt::ForegroundRole).value<QColor>(),
                               i.data(Qt::DisplayRole).toString(), font.isValid() ? std::optional(font.value<QFont>()) : std::nullopt});
        }
    }
    int right = -1;
    for (int c = 0; c < m.columnCount(); ++c) {
        const int x = grid.columnViewportPosition(c);
        if (grid.isColumnHidden(c) || x >= f.size.width() || x + grid.columnWidth(c) <= 0)
            continue;
        f.rights.push_back(x + grid.columnWidth(c) - 1);
        right = std::max(right, f.rights.back());
    }
    const int bottom = f.bottoms.empty() ? -1 : f.bottoms.back();
    f.end = QPoint(std::min(right, f.size.width() - 1), std::min(bottom, f.size.height() - 1));
    return f;
}

// The grid's layout as its view sets it out (the viewport, the columns in sight, the rows'
// top and height), for the fair floor, which makes the cells itself. Read once, outside the
// times.
bench::plan::grid_layout layout_of(QTableView& grid)
{
    const bench::plan::frame f = frame_of(grid);
    bench::plan::grid_layout l;
    l.size = f.size;
    l.base = f.base;
    l.lines = f.lines;
    l.grid = f.grid;
    l.rights = f.rights;
    l.right_end = f.end.x();
    const QAbstractItemModel& m = *grid.model();
    const QRect shown(QPoint(0, 0), f.size);
    for (int c = 0; c < m.columnCount(); ++c) {
        const QRect rect = grid.visualRect(m.index(0, c));
        if (rect.isValid() && rect.left() < shown.right() + 1 && rect.right() >= 0)
            l.columns.push_back({c, rect.x(), rect.width()});
    }
    const QRect first = grid.visualRect(m.index(0, 0));
    l.top = grid.rowViewportPosition(0);
    l.pitch = grid.rowHeight(0);
    l.height = first.height();
    return l;
}

// A frame's cells as lines of an answer: the rectangle, fill, text colour, text and font of
// each.
bench::answer cells_of(const bench::plan::frame& f)
{
    bench::answer a;
    a.row("size", f.size.width(), f.size.height(), (long long)f.cells.size());
    for (const bench::filled_cell& c : f.cells) {
        const QRect& r = c.at;
        const QByteArray font = c.font ? QByteArray(c.font->bold() ? "b" : "") + (c.font->underline() ? "u" : "") +
                                             (c.font->strikeOut() ? "s" : "") + "|" + c.font->family().toUtf8()
                                       : QByteArray("-");
        a.row(r.x(), r.y(), r.width(), r.height(), c.fill.name(), c.pen.isValid() ? c.pen.name() : QStringLiteral("none"),
              c.text.toUtf8(), font);
    }
    a.row("bottoms", (long long)f.bottoms.size(), f.bottoms.empty() ? -1 : f.bottoms.back(), f.end.x(), f.end.y());
    return a;
}

// A picture as lines of an answer: its size, then a digest of each row of pixels.
bench::answer pixels_of(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    bench::answer a;
    a.row("size", img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        a.row(y, QCryptographicHash::hash(QByteArrayView(img.constScanLine(y), img.bytesPerLine()), QCryptographicHash::Sha1).toHex());
    return a;
}

// `statements`: those of the plan's last fill, shown when given, with the floor's last read's.
void report(const char* name, const std::vector<double>& plan, const std::vector<double>& floor, int statements = -1,
            int floor_statements = -1)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < plan.size(); ++i)
        ratios.push_back(plan[i] / std::max(floor[i], 0.001));
    std::printf("%s: plan %.1f ms, floor %.1f ms, ratio %.2f", name, median(plan), median(floor), median(ratios));
    if (statements >= 0)
        std::printf(" (%d statements in the last fill, the floor's %d)", statements, floor_statements);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

// HQ_ROOMPLAN_ONLY names the cases to run (a comma-separated list of "open", "mode",
// "week", "sweep", "pending", "frame"; unset: all), for a profile of one of them;
// HQ_ROOMPLAN_WARM runs the warm rounds of open, mode, week and sweep alone.
// What the plan shows (its rows the filter passed), counted as its floor counts it: the rooms with rows of their own, and
// the reservations placed in each room each day (over its room, bed and spare-bed rows).
bench::answer placed_of(const std::vector<engines::availability::room_matrix::row>& shown, int days)
{
    std::map<QString, std::vector<std::set<QString>>> in_room;
    std::vector<QString> rooms;
    for (const engines::availability::room_matrix::row& r : shown) {
        if (r.bare)
            continue;
        const QString room = r.room.trimmed();
        auto& by_day = in_room[room];
        if (by_day.empty()) {
            rooms.push_back(room);
            by_day.resize(size_t(days));
        }
        for (int d = 0; d < days; ++d)
            if (!r.days[size_t(d)].ident.trimmed().isEmpty())
                by_day[size_t(d)].insert(r.days[size_t(d)].ident);
    }
    std::sort(rooms.begin(), rooms.end());
    bench::answer a;
    a.row("rooms", (long long)rooms.size());
    for (const QString& room : rooms) {
        QByteArray line = room.toUtf8();
        for (const std::set<QString>& idents : in_room[room])
            line += '|' + QByteArray::number((long long)idents.size());
        a.line(line);
    }
    return a;
}

bool wanted(const char* name)
{
    const QByteArray only = qgetenv("HQ_ROOMPLAN_ONLY");
    return only.isEmpty() || only.split(',').contains(QByteArray(name));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(10, 0)));
    house_fixture h;
    auto t0 = std::chrono::steady_clock::now();
    const int rooms = qEnvironmentVariableIntValue("HQ_ROOMPLAN_ROOMS") > 0 ? qEnvironmentVariableIntValue("HQ_ROOMPLAN_ROOMS") : 300;
    build(h, rooms);
    std::printf("%d rooms built in %.1f s\n", rooms, ms_since(t0) / 1000);
    // The plan opens on the hotel day for 31 nights.
    h.session().execute(QStringLiteral("UPDATE c_check SET ndefault = 31 WHERE field = ?"), {QStringLiteral("i_nights")});
    nelvform::set_installation(h.session().inst_ptr());
    bench::plan::roomplan_floor floor(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
    const int rounds = 7;
    const auto paint = [](QWidget& w) { w.grab(); };

    // The plan keeps the heads, paths and room bookings its fills met while the reservations'
    // file stands (the rooms and the window's day rows it reads at every fill), and the floor
    // keeps the same while the file's data version stands: each case but the pending refill
    // (another desk's room written before each round) and the frame runs cold, another desk's
    // commit to that file before each round, and warm, the same request on unchanged data. The
    // statements of the plan's last fill beside, and the floor's.
    bench::other_desk desk(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    const auto timed = [&](const std::function<void()>& plan_side, const std::function<void()>& floor_side, int round,
                           std::vector<double>& p, std::vector<double>& f) {
        const auto one = [](const std::function<void()>& side, std::vector<double>& into) {
            const auto t = std::chrono::steady_clock::now();
            side();
            into.push_back(ms_since(t));
        };
        // the side that went first in a round goes second in the next
        if (round % 2)
            one(floor_side, f), one(plan_side, p);
        else
            one(plan_side, p), one(floor_side, f);
    };
    std::vector<double> p, f;
    int statements = 0;
    const std::vector<bool> passes = qEnvironmentVariableIsSet("HQ_ROOMPLAN_WARM") ? std::vector<bool>{false} : std::vector<bool>{true, false};
    // Opening on the bed plan: made, started, first frame painted.
    for (const bool cold : passes) {
        p.clear();
        f.clear();
        std::unique_ptr<plan::a_calendar> host;
        for (int r = 0; r < (wanted("open") ? rounds : 0); ++r) {
            host.reset();   // the round before's host closed, untimed
            floor.forget(); // and the reservations a new host does not hold
            if (cold)
                desk.commit();
            timed(
                [&] {
                    host = std::make_unique<plan::a_calendar>();
                    host->resize(1400, 800);
                    host->start();
                    paint(*host);
                    statements = host->active_grid() ? dynamic_cast<plan::a_calendar06*>(host->active_grid())->matrix().statements() : 0;
                },
                [&] { floor.read(window.jdn(), 31); }, r, p, f);
        }
        if (wanted("open"))
            report(cold ? "open A, cold" : "open A, warm", p, f, statements, floor.statements);
    }
    std::printf("nights shown: %d\n", [&] {
        plan::a_calendar probe;
        probe.start();
        return probe.nights();
    }());
    std::printf("statements per fill (matrix): %d\n", statements);
    floor.forget();
    floor.read(window.jdn(), 31);
    const long long whole_rows = floor.rows;
    floor.read(window.jdn(), 31);
    std::printf("rows the floor reads per fill: %lld (%lld holding the window's reservations)\n", whole_rows, floor.rows);

    plan::a_calendar host;
    host.start();
    host.resize(1400, 800);
    host.set_first_day(window);
    host.set_nights(31);
    auto* grid = dynamic_cast<plan::a_calendar06*>(host.active_grid());
    std::printf("rows shown: %d\n", grid->plan_model().rowCount());
    // the floor's answer with every reservation read anew, and with those of the week after
    // kept (the others read by ident)
    const bench::answer shown = placed_of(grid->plan_model().shown_rows(), 31);
    floor.forget();
    bench::expect_same("room plan", shown, floor.placed(window.jdn(), 31));
    floor.forget();
    floor.read(window.add_days(7).jdn(), 31);
    bench::expect_same("room plan, partly kept", shown, floor.placed(window.jdn(), 31));
    const auto last_fill = [&] { return grid->matrix().statements(); };
    // The fair floor of a step: the same reads, then the cells the grid shows made from its
    // rows and painted; its frame compared with the grid's cell by cell (texts, fills, colours,
    // fonts), then pixel for pixel.
    bench::plan::roomplan_floor fair(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8(),
                                     true);
    const auto fair_step = [&](const bench::plan::grid_layout& layout, char split, long long first) {
        fair.read(first, 31);
        bench::plan::paint_frame(fair.shown(layout, split, 31));
    };
    const auto same_frame = [&](const char* name, const bench::plan::frame& floor_frame) {
        bench::expect_same(name, cells_of(frame_of(*grid)), cells_of(floor_frame));
        bench::expect_same(name, pixels_of(grid->viewport()->grab().toImage()), pixels_of(bench::plan::paint_frame(floor_frame)));
    };
    for (const bool cold : passes) {
        p.clear();
        f.clear();
        for (int r = 0; r < (wanted("mode") ? rounds : 0); ++r) {
            host.choose_split(r % 2 ? QStringLiteral("A") : QStringLiteral("B"));
            if (cold)
                desk.commit();
            timed(
                [&] {
                    host.choose_split(QStringLiteral("B"));
                    paint(host);
                },
                [&] { floor.read(host.first_day().jdn(), 31); }, r, p, f);
        }
        if (wanted("mode"))
            report(cold ? "mode B, cold" : "mode B, warm", p, f, last_fill(), floor.statements);
    }
    std::printf("rows shown in B: %d\n", grid->plan_model().rowCount());
    host.choose_split(QStringLiteral("A"));

    for (const char* mode : {"A", "B"}) {
        if (!wanted("week"))
            break;
        host.choose_split(QString::fromLatin1(mode));
        // the week's rounds, cold and warm, against `floor_step` (the floor of the week the plan
        // steps to)
        const auto week_rounds = [&](const char* label, const std::function<void()>& floor_step, const int& floor_statements) {
            for (const bool cold : passes) {
                p.clear();
                f.clear();
                for (int r = 0; r < rounds; ++r) {
                    host.set_first_day(window);
                    if (cold)
                        desk.commit();
                    timed(
                        [&] {
                            host.step(QStringLiteral("cmd_wn"));
                            paint(host);
                        },
                        floor_step, r, p, f);
                }
                const QByteArray name = QByteArray("week step ") + mode + label + (cold ? ", cold" : ", warm");
                report(name.constData(), p, f, last_fill(), floor_statements);
            }
        };
        week_rounds("", [&] { floor.read(window.add_days(7).jdn(), 31); }, floor.statements);
        // fair: the floor's reads, then the frame the grid shows made from its rows and painted
        host.set_first_day(window);
        host.step(QStringLiteral("cmd_wn"));
        paint(host);
        const bench::plan::grid_layout layout = layout_of(*grid);
        fair.read(window.add_days(7).jdn(), host.nights());
        same_frame((QByteArray("week step ") + mode + " fair").constData(), fair.shown(layout, *mode, host.nights()));
        week_rounds(" fair", [&] { fair_step(layout, *mode, window.add_days(7).jdn()); }, fair.statements);
    }
    host.choose_split(QStringLiteral("A"));

    // A sweep over 92 days, week by week: its rounds, cold and warm, against a floor primed
    // with the first window untimed (it holds what the plan holds), `floor_step` its read of
    // the next.
    const auto sweep_rounds = [&](const char* label, const std::function<void()>& prime,
                                  const std::function<void(const date&)>& floor_step, const int& floor_statements) {
        for (const bool cold : passes) {
            p.clear();
            f.clear();
            host.set_first_day(window);
            prime();
            for (int s = 0; s < 12; ++s) {
                if (cold)
                    desk.commit();
                const date next = host.first_day().add_days(7);
                timed(
                    [&] {
                        host.step(QStringLiteral("cmd_wn"));
                        paint(host);
                    },
                    [&] { floor_step(next); }, s, p, f);
            }
            const QByteArray name = QByteArray("sweep 92 days") + label + (cold ? ", cold" : ", warm");
            report(name.constData(), p, f, last_fill(), floor_statements);
        }
    };
    if (wanted("sweep")) {
        sweep_rounds("", [&] { floor.read(window.jdn(), 31); }, [&](const date& next) { floor.read(next.jdn(), 31); }, floor.statements);
        // fair: the floor's reads, then the frame; every step's frame compared first
        host.set_first_day(window);
        paint(host);
        const bench::plan::grid_layout layout = layout_of(*grid);
        for (int s = 0; s < 12; ++s) {
            host.step(QStringLiteral("cmd_wn"));
            paint(host);
            fair.read(host.first_day().jdn(), host.nights());
            same_frame(QByteArray("sweep 92 days fair, step ").append(QByteArray::number(s + 1)).constData(),
                       fair.shown(layout, 'A', host.nights()));
        }
        sweep_rounds(" fair", [&] { fair.read(window.jdn(), 31); }, [&](const date& next) { fair_step(layout, 'A', next.jdn()); },
                     fair.statements);
    }

    // 5,000 room bookings held by the host and not yet written.
    if (wanted("pending")) {
        host.set_first_day(window);
        db::cursor& hq = *host.cursor(QStringLiteral("s_reser_hq"));
        hq.set_buffering(db::buffering::table);
        for (int i = 0; i < 5000; ++i) {
            hq.append();
            hq.replace(QStringLiteral("org"), h.org());
            hq.replace(QStringLiteral("firm"), h.firm());
            hq.replace(QStringLiteral("ident"), xbase::padr(QStringLiteral("R%1").arg(i + 1, 7, 10, QChar(u'0')), 17));
            hq.replace(QStringLiteral("position"), value(decimal(2)));
            hq.replace(QStringLiteral("room"), QStringLiteral("%1").arg(100 + i % 300));
            hq.replace(QStringLiteral("beds"), value(decimal(1)));
        }
        p.clear();
        f.clear();
        for (int r = 0; r < rounds; ++r) {
            h.room(QStringLiteral("9%1").arg(r), 1, 1);  // another desk's write: the refresh reads again
            auto t = std::chrono::steady_clock::now();
            host.refreshdata();
            paint(host);
            p.push_back(ms_since(t));
            t = std::chrono::steady_clock::now();
            floor.read(host.first_day().jdn(), 31);
            f.push_back(ms_since(t));
        }
        report("refill, 5000 pending", p, f, last_fill(), floor.statements);
        hq.revert_all();
    }

    // One frame: the bed plan against its own cells painted by hand; both pictures the same
    // pixel for pixel first.
    if (wanted("frame")) {
        host.show();
        paint(host);
        const bench::plan::frame cells = frame_of(*grid);
        bench::expect_same("frame", pixels_of(grid->viewport()->grab().toImage()), pixels_of(bench::plan::paint_frame(cells)));
        p.clear();
        f.clear();
        for (int r = 0; r < 21; ++r) {
            auto t = std::chrono::steady_clock::now();
            grid->viewport()->grab();
            p.push_back(ms_since(t));
            t = std::chrono::steady_clock::now();
            bench::plan::paint_frame(cells);
            f.push_back(ms_since(t));
        }
        std::printf("cells in the frame: %zu\n", cells.cells.size());
        report("frame", p, f);
    }
    return 0;
}
