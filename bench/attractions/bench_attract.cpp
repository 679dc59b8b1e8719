// bench_attract: a house with 30 attractions (a third with a most at once), 620 reservation
// events over 31 days, 40 meeting rooms with 20,000 bookings over three years.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) fill: engines::attractions::fill_rows of the 31 days (overlap groups and every event's load);
//   floor (attract_floor.cpp, raw): one SQL read of the shown events and their attractions'
//   group sizes, sorted, and a sweep of each event's load over its attraction and day; both
//   must give the same rows and loads.
// - (b) drop and refill: a drop's snap, write and count on one event, then the fill again;
//   floor: the same read and sweep.
// - (c) print: the printed calendar's elements made from its boxes and written into a layout;
//   floor: the same elements made from the same box rows into a page's plain list, each with
//   an id and a layout element's settings (the same elements on both).
// - (d) meeting plan of 1 and 32 days: engines::availability::croom_plan::fill; floor: the
//   closings, rooms, seat plans and links read, the bookings from the first day - 30 to the
//   last that reach the first day (and the long ones that began before) with their
//   reservations' colours, match code and number, each booking's flagged sections placed
//   (overbooking rows, blocks of linked rooms) and the rows of texts made; both must give the
//   same rows (texts and every field a row shows).
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// (a) and (b) run cold too: the fill's seeks of the attractions are kept while the file is as
// they were read from, so another desk's commit to it comes before each side of a round
// (bench_other_desk.h). (c) reads nothing; (d) keeps nothing between calls.
// Goals: ratio 3 for (a) to (c), 2 for (d); (a) under 100 ms, (d) under 200 ms; they hold for cold.
// HQ_BENCH_ROUNDS=n runs n rounds of each case in place of 9; HQ_BENCH_ONLY=<start of a case's
// name> runs the cases whose names begin with it (both for a profiler).
#include <cstdio>
#include <map>
#include <set>

#include <QCoreApplication>

#include "attract_floor.h"
#include "bench_other_desk.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/attractions/attract_calendar.h"
#include "engines/attractions/attract_events.h"
#include "engines/attractions/attract_print.h"
#include "engines/availability/croom_plan.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/report/layout.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 9;
bool wanted(const char* name) { return QByteArray(name).startsWith(qgetenv("HQ_BENCH_ONLY")); }
const xbase::date first = ymd(2030, 6, 1);
const xbase::date ref = xbase::date::from_ymd(100, 1, 1);

void build(house_fixture& h)
{
    h.house();
    bench::batch_writer attr(h, s("s_attract"), {"org", "firm", "attract", "attrd", "groupsize", "maxnum", "btime", "etime"});
    for (int a = 0; a < 30; ++a)
        attr.add({s("001"), s("001"), QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')), QStringLiteral("Attraction %1").arg(a), xbase::decimal(a % 5 == 0 ? 4 : 0),
                  xbase::decimal(a % 3 == 0 ? 10 : 0), xbase::datetime::from_parts(ref, 9), xbase::datetime::from_parts(ref, 11)});
    attr.flush();
    bench::batch_writer ev(h, s("s_attrevent"), {"org", "firm", "type", "ident", "position", "pack", "attrpos", "attract", "day", "regdate", "btime", "etime", "numberat"});
    for (int i = 0; i < 620; ++i) {
        const int day = i % 31, start = 8 * 60 + (i * 37) % (11 * 60), length = 30 + (i * 13) % 150;
        ev.add({s("001"), s("001"), s("R"), QStringLiteral("%1").arg(i / 4, 17, 10, QChar(u'0')), xbase::decimal(1), QString(8, u' '), xbase::decimal(i % 4 + 1),
                QStringLiteral("A%1").arg(i % 30, 3, 10, QChar(u'0')), xbase::decimal(day), first.add_days(day),
                xbase::datetime::from_parts(ref).add_seconds(start * 60), xbase::datetime::from_parts(ref).add_seconds((start + length) * 60),
                xbase::decimal(1 + i % 6)});
    }
    ev.flush();
    bench::batch_writer rooms(h, s("s_croom"), {"org", "firm", "croom", "descript"});
    for (int r = 0; r < 40; ++r)
        rooms.add({s("001"), s("001"), QStringLiteral("ROOM%1").arg(r, 2, 10, QChar(u'0')), QStringLiteral("Room %1").arg(r)});
    rooms.flush();
    bench::batch_writer cr(h, s("s_reser_cr"), {"org", "firm", "ident", "croom", "period1", "period2", "own01", "own02", "own03", "own04", "own05", "own06"});
    const xbase::date from = first.add_days(-3 * 365 / 2);
    for (int b = 0; b < 20000; ++b) {
        const xbase::date p1 = from.add_days((b * 7919) % (3 * 365));
        cr.add({s("001"), s("001"), QStringLiteral("%1").arg(b % 3000, 17, 10, QChar(u'0')), QStringLiteral("ROOM%1").arg(b % 40, 2, 10, QChar(u'0')), p1,
                p1.add_days(b % 3), s("B"), s("B"), s(b % 2 ? "+" : " "), s("B"), s(" "), s("-")});
    }
    cr.flush();
}

// The code's answer of a fill: its rows and the sum of their loads.
bench::answer fill_answer(const std::vector<engines::attractions::display_row>& rows)
{
    long long load = 0;
    for (const auto& r : rows)
        load += r.concurrent;
    return bench::answer().row((long long)rows.size(), load);
}

bench::answer fill_answer(const bench::attract_floor::fill_answer& a) { return bench::answer().row(a.rows, a.load); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    build(h);
    db::session& ses = h.session();
    db::cursor& events = ses.open(s("s_attrevent"), s("s_attrevent"), db::buffering::table);
    db::cursor& attract = ses.open(s("s_attract"), s("s_attract"));
    engines::attractions::fill_request r;
    r.arrival = first;
    r.nights = 31;
    r.order = s("reser");
    r.parent_key = s("001001R");
    bench::attract_floor raw(h.installation()->database_file(s("hqvar")), "001", "001");
    const QDate from = first.to_qdate(), to = first.add_days(30).to_qdate();
    bench::expect_same("(a) fill 31 days", fill_answer(engines::attractions::fill_rows(ses, events, attract, r)), fill_answer(raw.fill(from, to)));
    // The fill's seeks of the attractions are kept while the file is as they were read from:
    // cold, another desk's commit to it before each side of a round (the goals' figures).
    bench::other_desk desk(h.installation()->database_file(s("hqvar")));
    const auto other_commit = [&] { desk.commit(); };
    if (wanted("(a) fill 31 days, cold")) {
        size_t shown = 0;
        if (wanted("(a) fill 31 days")) {
            bench::compare("(a) fill 31 days", [&] { shown = engines::attractions::fill_rows(ses, events, attract, r).size(); },
                           [&] { raw.fill(from, to); }, rounds);
            std::printf("    rows %zu\n", shown);
        }
        desk.commit();
        bench::compare("(a) fill 31 days, cold", [&] { shown = engines::attractions::fill_rows(ses, events, attract, r).size(); },
                       [&] { raw.fill(from, to); }, rounds, {}, other_commit);
    }

    int refills = 0;
    if (wanted("(b) drop and refill, cold")) {
        const auto drop = [&] {
            events.set_order(s("lkey"));
            events.go_top();
            const auto t = engines::attractions::snap_drop(600, 660, 25 + refills % 30);
            events.replace(s("btime"), xbase::datetime::from_parts(ref).add_seconds(t.begin * 60));
            events.replace(s("etime"), xbase::datetime::from_parts(ref).add_seconds(t.end * 60));
            engines::attractions::attract_events(ses, events, attract).countconcurrencies();
            engines::attractions::fill_rows(ses, events, attract, r);
            ++refills;
        };
        if (wanted("(b) drop and refill"))
            bench::compare("(b) drop and refill", drop, [&] { raw.fill(from, to); }, rounds);
        desk.commit();
        bench::compare("(b) drop and refill, cold", drop, [&] { raw.fill(from, to); }, rounds, {}, other_commit);
    }
    // the refill's answer after the drops (the drop's write stays in the event cursor's buffer
    // until a save: its count and the refill read it there, the floor reads the file)
    events.save();
    bench::expect_same("(b) drop and refill", fill_answer(engines::attractions::fill_rows(ses, events, attract, r)), fill_answer(raw.fill(from, to)));
    std::printf("    refills %d\n", refills);

    const auto rows = engines::attractions::fill_rows(ses, events, attract, r);
    engines::attractions::printed_calendar pc;
    pc.nights = 31;
    pc.window = {480, 1440};
    for (int d = 0; d < 31; ++d)
        pc.headers << first.add_days(d).to_qdate().toString(s("dd.MM."));
    for (const auto& row : rows) {
        engines::attractions::printed_box b;
        b.day = row.schedday - 1;
        b.begin = row.begin.seconds_of_day() / 60;
        b.end = row.end.seconds_of_day() / 60;
        b.groupcnt = row.groupcnt;
        b.grouppos = row.grouppos;
        b.caption = row.attract;
        b.show_number = true;
        b.numberat = row.concurrent;
        pc.boxes.push_back(b);
    }
    auto write = [](const std::vector<engines::attractions::print_element>& els) {
        report::layout l;
        report::band& band = l.band_for(report::band_type::title);
        band.elements.reserve(els.size());
        for (const auto& p : els) {
            report::element e;
            e.type = p.kind == engines::attractions::print_element::text ? report::element_type::text : report::element_type::rectangle;
            e.x = p.x, e.y = p.y, e.width = p.width, e.height = p.height;
            e.expression = p.caption;
            l.add(band, std::move(e));
        }
        return l;
    };
    // the floor starts from the same box rows: it makes the elements from them into a page's
    // plain list, each with an id and a layout element's settings
    bench::raw_calendar rc;
    rc.nights = pc.nights;
    rc.daystart = pc.window.daystart, rc.dayend = pc.window.dayend;
    rc.headers = pc.headers;
    for (const auto& b : pc.boxes)
        rc.boxes.push_back({b.day, b.begin, b.end, b.groupcnt, b.grouppos, b.caption, b.numberat});
    {
        bench::answer by_code, by_floor;
        const report::layout written = write(engines::attractions::calendar_elements(pc, 0, 3000, 108000, 74000));
        for (const report::element& e : written.bands.front().elements)
            by_code.row(e.type == report::element_type::text ? 1 : 0, e.x, e.y, e.width, e.height, e.expression);
        for (const bench::raw_element& e : bench::print_elements(rc, 0, 3000, 108000, 74000))
            by_floor.row(e.kind == 2 ? 1 : 0, e.x, e.y, e.width, e.height, e.caption);
        bench::expect_same("(c) print elements", by_code, by_floor);
    }
    size_t elements = 0;
    if (wanted("(c) print elements")) {
        bench::compare("(c) print elements",
                       [&] { elements = write(engines::attractions::calendar_elements(pc, 0, 3000, 108000, 74000)).bands.front().elements.size(); },
                       [&] { bench::print_elements(rc, 0, 3000, 108000, 74000); }, rounds);
        std::printf("    elements %zu\n", elements);
    }

    for (int nights : {0, 31}) {
        const char* name = nights ? "(d) meeting plan 32 days" : "(d) meeting plan 1 day";
        if (!wanted(name))
            continue;
        engines::availability::croom_request q;
        q.house = framework::house_key(s("001"), s("001"));
        q.first = first;
        q.nights = nights;
        size_t n = 0;
        // the floor reads what the plan is made of (the closings, rooms, seat plans, links and
        // bookings with their reservations) and fills the same rows: every row's room, day,
        // overbooking mark and each section's text, reservation and colours compared first
        bench::answer by_code, by_floor;
        for (const engines::availability::croom_row& row : engines::availability::croom_plan::fill(ses, q)) {
            QByteArray sections;
            for (size_t k = 0; k < 24; ++k)
                sections += row.section[k].toUtf8() + '/' + row.ident[k].toUtf8() + '/' + QByteArray::number(row.bgcolor[k]) + '/'
                            + QByteArray::number(row.fgcolor[k]) + ';';
            by_code.row(row.croom, row.croomorder, row.hierarchy, row.descript, static_cast<long long>(row.regdate.jdn()), row.seatn, row.overbooked, sections);
        }
        const QDate plan_first = first.to_qdate();
        for (const bench::attract_floor::plan_row& row : raw.plan(plan_first, nights)) {
            QByteArray sections;
            for (size_t k = 0; k < 24; ++k)
                sections += row.section[k] + '/' + row.ident[k] + '/' + QByteArray::number(row.bgcolor[k]) + '/'
                            + QByteArray::number(row.fgcolor[k]) + ';';
            by_floor.row(row.croom, row.croomorder, row.hierarchy, row.descript, row.regdate, row.seatn,
                         QByteArray(row.overbooked ? "*" : " "), sections);
        }
        bench::expect_same(name, by_code, by_floor);
        bench::compare(name, [&] { n = engines::availability::croom_plan::fill(ses, q).size(); }, [&] { raw.plan(plan_first, nights); },
                       rounds);
        std::printf("    rows %zu\n", n);
    }
    return 0;
}
