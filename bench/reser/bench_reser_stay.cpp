// bench_reser_stay: the stay page's refresh against the counts it cannot do without.
//
// A hostel of 300 rooms with 2,000 beds in 8 room types, 50,000 guests, 100,000
// reservations with their paths and 300,000 day rows over two years. The host form stands on
// a reservation of 14 nights and refreshes the stay page (every control, the free count,
// the room-type grid with its per-type count, the guest and its contacts). The floors count
// raw, through the sqlite3 C API on the same files, in one read transaction: the house's
// room groups kept between calls as the engine keeps them (read again when the file's data
// version moves), its closed periods, the per-night totals (beds and the eight types), the
// allotment rows with the holders' kept sums, and the shown path's own day rows given back;
// the request's beds taken off. Their figures are checked equal to the engine's first.
// Interleaved, round by round; the figures are medians, the ratio the median of the rounds'
// ratios. The engine keeps its last counts, so the cases run cold (another desk commits to
// the day rows' file before each side's call) and warm (the same request on unchanged
// data); the goals hold for cold.
//
//   free count          the page's free count (request, count, display) against the raw
//                       free count alone.
//   refresh             the whole page against both counts (free beds and per type) raw.
//   against the page's reads  the refresh against both counts and the page's other reads
//                       (the guest's row, its contacts, the room types' codes and texts)
//                       on one connection in one read transaction, kept as the page keeps
//                       them (stay_reads_floor.cpp).
//   after a move        the form moved to the other of two reservations of 14 nights (the
//                       head and path sought, the bar's navigation, the page refreshed)
//                       against the keyed reads of the head and the path, both counts and
//                       the page's reads for that reservation: no state of the record kept.
//   fair                the refresh and the move against the same reads and the page's texts
//                       shown by plain widgets (stay_shown_floor.cpp): a box of the same kind
//                       at each box's place, a plain table for the grid, a text set where it
//                       differs; the texts are the page's own, learnt from it before the
//                       rounds, as a plain program would have made them of the rows it read.
//
// Output:  stay page <case> 14 nights (<n> day rows): page <ms> ms, floor <ms> ms, ratio <r>
// HQ_BENCH_PARTS=1 also prints the parts of a refresh, HQ_BENCH_LOOPS=n only refreshes n
// times (each after another desk's commit with HQ_BENCH_COLD; their statements shown with
// HQ_BENCH_STATEMENTS) and prints a refresh's processor time, HQ_BENCH_MOVES=n only moves
// between the two reservations n times (for a profiler; HQ_BENCH_COLD as with the loops).
#include <chrono>
#include <functional>
#include <cstdio>
#include <ctime>
#include <random>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "engines/availability/f_freebeds.h"
#include "freebeds/free_count_floor.h"
#include "reser/stay_reads_floor.h"
#include "reser/stay_shown_floor.h"
#include "reservation/stay_host.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const date first_night = ymd(2030, 1, 1);
constexpr int nights_of_data = 730;

// Rows are written through the layer in batches, one transaction each.
class writer {
public:
    writer(db::session& s, const QString& table) : s_(s), c_(s.open(table, QStringLiteral("w_") + table)) {}
    void add(const std::vector<std::pair<int, value>>& fields)
    {
        c_.append();
        for (const auto& [f, v] : fields)
            c_.replace(f, v);
        if (++pending_ == 20000)
            flush();
    }
    int field(const char* name) const { return c_.field_index(QString::fromLatin1(name)); }
    void flush()
    {
        if (pending_ == 0)
            return;
        s_.save({&c_});
        pending_ = 0;
    }

private:
    db::session& s_;
    db::cursor& c_;
    int pending_ = 0;
};

void build(house_fixture& h)
{
    h.house({{QStringLiteral("showf_b"), decimal(60)}, {QStringLiteral("showf_rt"), decimal(60)}});
    for (int t = 1; t <= 8; ++t)
        h.code(QStringLiteral("rtype"), QString::number(t), QStringLiteral("          %1").arg(t <= 4 ? 10 : 5, 2, 10, QChar(u'0')),
               QStringLiteral("Type %1").arg(t));
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y") + QString(50, u' '), QStringLiteral("Booking"));
    // 100 rooms of 10 beds and 200 of 5: 2,000 beds
    for (int r = 0; r < 300; ++r)
        h.room(QString::number(1000 + r), r < 100 ? 10 : 5, r < 100 ? 1 + r % 4 : 5 + r % 4);
    db::session& s = h.session();
    const QString org = h.org(), firm = h.firm();
    std::mt19937 rng(7);
    {
        writer g(s, QStringLiteral("s_guest"));
        const int fo = g.field("org"), ff = g.field("firm"), fg = g.field("guest"), fn = g.field("name1"), fm = g.field("guestma");
        for (int i = 1; i <= 50000; ++i)
            g.add({{fo, value(org)}, {ff, value(firm)}, {fg, value(house_fixture::guest_no(i))},
                   {fn, value(QStringLiteral("Guest %1").arg(i))},
                   {fm, value(i % 10 == 0 ? house_fixture::guest_no(i - 1) : QString())}});
        g.flush();
    }
    writer heads(s, QStringLiteral("s_reser")), paths(s, QStringLiteral("s_reser_p")), days(s, QStringLiteral("s_reser_d"));
    const int ho = heads.field("org"), hf = heads.field("firm"), hi = heads.field("ident"), hg = heads.field("guest_r"),
              hr = heads.field("regcode"), hs = heads.field("store"), hq = heads.field("quota");
    const int po = paths.field("org"), pf = paths.field("firm"), pi = paths.field("ident"), pp = paths.field("position"),
              pa = paths.field("arrival"), pd = paths.field("departure"), pn = paths.field("nights"), pb = paths.field("beds"),
              pnum = paths.field("number"), pc = paths.field("count"), prt = paths.field("rtr1");
    const int dorg = days.field("org"), dfirm = days.field("firm"), did = days.field("ident"), dpos = days.field("position"),
              dd = days.field("regdate"), dg = days.field("guest_r"), dq = days.field("quota"), dr = days.field("reduce_q"),
              db_ = days.field("beds"), dn = days.field("number"), drc = days.field("regcode");
    std::uniform_int_distribution<int> start(0, nights_of_data - 4), guest(1, 50000), beds(1, 2);
    for (int n = 1; n <= 100000; ++n) {
        const QString ident = xbase::padr(QStringLiteral("B%1").arg(n), 17);
        const date arrival = first_night.add_days(start(rng));
        const int len = 3, b = beds(rng);
        const QString g = house_fixture::guest_no(guest(rng));
        heads.add({{ho, value(org)}, {hf, value(firm)}, {hi, value(ident)}, {hg, value(g)}, {hr, value(QStringLiteral("01"))},
                   {hs, value(QStringLiteral("Y"))}, {hq, value(QStringLiteral("1"))}});
        paths.add({{po, value(org)}, {pf, value(firm)}, {pi, value(ident)}, {pp, value(decimal(1))}, {pc, value(decimal(1))},
                   {pa, value(xbase::datetime::from_parts(arrival, 14))}, {pd, value(xbase::datetime::from_parts(arrival.add_days(len), 10))},
                   {pn, value(decimal(len))}, {pb, value(decimal(b))}, {pnum, value(decimal(b))}});
        for (int k = 0; k < len; ++k)
            days.add({{dorg, value(org)}, {dfirm, value(firm)}, {did, value(ident)}, {dpos, value(decimal(1))},
                      {dd, value(arrival.add_days(k))}, {dg, value(g)}, {dq, value(QStringLiteral("1"))},
                      {dr, value(QStringLiteral("Y"))}, {db_, value(decimal(b))}, {dn, value(decimal(b))},
                      {drc, value(QStringLiteral("01"))}});
    }
    // The reservation the desk shows: 14 nights, two rooms of type 1 requested.
    const QString ident = xbase::padr(QStringLiteral("STAY"), 17);
    heads.add({{ho, value(org)}, {hf, value(firm)}, {hi, value(ident)}, {hg, value(house_fixture::guest_no(4711))},
               {hr, value(QStringLiteral("01"))}, {hs, value(QStringLiteral("Y"))}, {hq, value(QStringLiteral("1"))}});
    paths.add({{po, value(org)}, {pf, value(firm)}, {pi, value(ident)}, {pp, value(decimal(1))}, {pc, value(decimal(1))},
               {pa, value(xbase::datetime::from_parts(ymd(2030, 7, 1), 14))},
               {pd, value(xbase::datetime::from_parts(ymd(2030, 7, 15), 10))}, {pn, value(decimal(14))},
               {pb, value(decimal(20))}, {pnum, value(decimal(20))}, {prt, value(decimal(2))}});
    // A second one to move to: 14 nights from 2030-09-01 in type 5.
    const QString other = xbase::padr(QStringLiteral("STAY2"), 17);
    heads.add({{ho, value(org)}, {hf, value(firm)}, {hi, value(other)}, {hg, value(house_fixture::guest_no(4712))},
               {hr, value(QStringLiteral("01"))}, {hs, value(QStringLiteral("Y"))}, {hq, value(QStringLiteral("1"))}});
    paths.add({{po, value(org)}, {pf, value(firm)}, {pi, value(other)}, {pp, value(decimal(1))}, {pc, value(decimal(1))},
               {pa, value(xbase::datetime::from_parts(ymd(2030, 9, 1), 14))},
               {pd, value(xbase::datetime::from_parts(ymd(2030, 9, 15), 10))}, {pn, value(decimal(14))},
               {pb, value(decimal(10))}, {pnum, value(decimal(10))}});
    heads.flush();
    paths.flush();
    days.flush();
}

using bench::raw_figures;
using bench::raw_request;
using bench::raw_stay_counts;

// The engine's figures of the same two counts, in the same units.
raw_figures engine_figures(const f_freebeds& fb)
{
    raw_figures out;
    for (const auto& v : fb.o_free_array)
        out.free.push_back((long long)f_freebeds::figure(v).rescale(3).mantissa());
    return out;
}

// The page's boxes as the fair floor shows them: each line edit (a spinner's or an editable
// picker's text line among them) and each picker that takes no typing, shown on the page and
// outside the room-type grid, at its place on the page.
struct page_boxes {
    std::vector<QWidget*> widgets;
    std::vector<bench::stay::shown_box> boxes;
};

page_boxes boxes_of(reservation::stay_page& page)
{
    page_boxes out;
    QWidget* grid = page.rtypegrid();
    for (QWidget* w : page.findChildren<QWidget*>()) {
        auto* combo = qobject_cast<QComboBox*>(w);
        const bool edit = qobject_cast<QLineEdit*>(w) != nullptr;
        if ((!edit && !(combo && !combo->isEditable())) || !w->isVisibleTo(&page) || (grid && grid->isAncestorOf(w)))
            continue;
        out.widgets.push_back(w);
        out.boxes.push_back({combo != nullptr, QRect(w->mapTo(&page, QPoint(0, 0)), w->size())});
    }
    return out;
}

// What the page shows now: its boxes' texts and the grid's cells as its model gives them.
bench::stay::shown_texts texts_of(reservation::stay_page& page, const page_boxes& boxes)
{
    bench::stay::shown_texts out;
    for (QWidget* w : boxes.widgets)
        out.boxes << (qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText() : static_cast<QLineEdit*>(w)->text());
    const QAbstractItemModel* m = page.rtypegrid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        out.grid.push_back(row);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("BENCH     ");
    framework::g().user.g_userorg = QStringLiteral("001");
    framework::g().user.g_userfirm = QStringLiteral("001");
    house_fixture h;
    const auto t0 = std::chrono::steady_clock::now();
    build(h);
    std::printf("built in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    stay_test::installed inst(h);
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        stay_test::host_form earlier;
        earlier.start();
        if (earlier.stand_on(QStringLiteral("STAY")))
            earlier.page().refresh_page();
    }
    stay_test::host_form f;
    f.start();
    if (!f.stand_on(QStringLiteral("STAY"))) {
        std::printf("no reservation to show\n");
        return 1;
    }
    reservation::stay_page& page = f.page();
    if (page.free_text().trimmed().isEmpty()) {
        std::printf("no free count shown\n");
        return 1;
    }
    f_freebeds alone(f.session(), &f.nelv1);
    const db::cursor& head = f.head();
    const db::cursor& path = f.path();
    auto floor = [&] {
        alone.i_org = head.text(QStringLiteral("org"));
        alone.i_firm = head.text(QStringLiteral("firm"));
        alone.i_ident = head.text(QStringLiteral("ident"));
        alone.i_position = 1;
        alone.i_arrival = path.day(QStringLiteral("arrival"));
        alone.i_nights = 14;
        alone.i_beds = path.number(QStringLiteral("beds"));
        alone.i_quota = head.text(QStringLiteral("quota"));
        alone.i_reduce_q = head.text(QStringLiteral("reduce_q"));
        alone.i_guest_r = head.text(QStringLiteral("guest_r"));
        alone.calculate();
    };
    // Both counts the page shows: the free count and the per-type count of the room-type
    // grid (a second walk of the stay), with the grid's request.
    auto counts = [&] {
        floor();
        alone.i_rt.assign(8, decimal(0));
        alone.i_showf_rt = 60;
        alone.calcrtype();
    };
    // The engine's figures of both counts, and the raw counts checked equal to them.
    auto engine_both = [&] {
        floor();
        raw_figures e = engine_figures(alone);
        alone.i_rt.assign(8, decimal(0));
        alone.i_showf_rt = 60;
        alone.calcrtype();
        for (int k = 0; k < alone.o_rtypefree.rows(); ++k)
            for (int t = 0; t < raw_stay_counts::types; ++t)
                e.types.push_back((long long)alone.o_rtypefree.at(k, t).rescale(3).mantissa());
        return e;
    };
    const raw_figures shown = engine_both();
    std::vector<bool> in_beds = alone.o_rtypebed;
    in_beds.resize(raw_stay_counts::types, false);
    // Both counts and the rest of what the page reads, each by the best plan on one
    // connection (statements prepared once, through the sqlite3 C API): the guest's row by its
    // key, its contacts by the master's number, the room types' codes with their descriptions
    // in one statement, kept as the page keeps them (stay_reads_floor.cpp). The controls' own
    // work (texts, spinners, visibility) stays the page's alone.
    const auto file = [&](const char* name) { return h.installation()->database_file(QString::fromLatin1(name)); };
    bench::stay::stay_reads raw(file("hqvar"), file("hqshared"), file("hqfix"), in_beds);
    const auto request_of = [&](const QString& ident, const QString& guest, const date& first, long long beds) {
        raw_request r;
        r.org = h.org().toUtf8();
        r.firm = h.firm().toUtf8();
        r.ident = xbase::padr(ident, 17).toUtf8();
        r.guest = guest.toUtf8();
        r.first = first.jdn();
        r.nights = 14;
        r.beds = beds * 1000;
        return r;
    };
    const raw_request stay_request = request_of(QStringLiteral("STAY"), head.text(QStringLiteral("guest_r")), ymd(2030, 7, 1), 20);
    const raw_request other_request = request_of(QStringLiteral("STAY2"), house_fixture::guest_no(4712), ymd(2030, 9, 1), 10);
    if (const raw_figures mine = raw.counts(stay_request); mine != shown) {
        std::printf("the raw counts differ from the engine's\n");
        for (size_t k = 0; k < std::max(mine.free.size(), shown.free.size()); ++k)
            if (k >= mine.free.size() || k >= shown.free.size() || mine.free[k] != shown.free[k]) {
                std::printf("  night %zu: free %lld raw, %lld engine\n", k, k < mine.free.size() ? mine.free[k] : -1,
                            k < shown.free.size() ? shown.free[k] : -1);
                break;
            }
        for (size_t k = 0; k < std::max(mine.types.size(), shown.types.size()); ++k)
            if (k >= mine.types.size() || k >= shown.types.size() || mine.types[k] != shown.types[k]) {
                std::printf("  type cell %zu: %lld raw, %lld engine\n", k, k < mine.types.size() ? mine.types[k] : -1,
                            k < shown.types.size() ? shown.types[k] : -1);
                break;
            }
        return 1;
    }
    raw_figures raw_seen;
    const auto raw_free = [&] { raw_seen = raw.counts(stay_request); };
    const auto reads = [&] { raw_seen = raw.page(stay_request); };
    // After a move: the head and the path by their keys, both counts and the page's reads.
    const auto moved_reads = [&](const raw_request& r) { raw_seen = raw.moved(r); };
    // The fair floor's page, and the texts the page shows on each reservation.
    const page_boxes boxes = boxes_of(page);
    bench::stay::shown_floor plain(page.rect(), boxes.boxes,
                                   QRect(page.rtypegrid()->mapTo(&page, QPoint(0, 0)), page.rtypegrid()->size()),
                                   page.rtypegrid()->model()->columnCount());
    page.refresh_page();
    const bench::stay::shown_texts stay_texts = texts_of(page, boxes);
    if (!f.stand_on(QStringLiteral("STAY2"))) {
        std::printf("no reservation to move to\n");
        return 1;
    }
    const bench::stay::shown_texts other_texts = texts_of(page, boxes);
    if (!f.stand_on(QStringLiteral("STAY")) || texts_of(page, boxes) != stay_texts || stay_texts == other_texts) {
        std::printf("the page shows other texts on its way back\n");
        return 1;
    }
    plain.show(other_texts);
    plain.show(stay_texts);
    if (plain.shown() != stay_texts) {
        std::printf("the fair floor shows other texts than the page\n");
        return 1;
    }
    reads();
    if (raw.seen == 0) {
        std::printf("the floor's reads found nothing\n");
        return 1;
    }
    page.refresh_page();
    if (const int loops = qEnvironmentVariableIntValue("HQ_BENCH_LOOPS")) {
        // for a profiler; with HQ_BENCH_COLD each after another desk's commit
        bench::other_desk desk(h.installation()->database_file(QStringLiteral("hqvar")));
        const bool cold = qEnvironmentVariableIsSet("HQ_BENCH_COLD");
        std::clock_t spent = 0;  // the refreshes' alone, the other desk's commits left out
        for (int i = 0; i < loops; ++i) {
            if (cold)
                desk.commit();
            bench::statement_counter statements(f.session());  // shown with HQ_BENCH_STATEMENTS
            const std::clock_t start = std::clock();
            page.refresh_page();
            spent += std::clock() - start;
        }
        std::printf("%d refreshes: %.3f ms of processor time a refresh\n", loops, 1000.0 * double(spent) / CLOCKS_PER_SEC / loops);
        return 0;
    }
    if (qEnvironmentVariableIsSet("HQ_BENCH_PARTS")) {
        auto part = [&](const char* name, const std::function<void()>& f) {
            std::vector<double> v;
            for (int i = 0; i < 9; ++i)
                v.push_back(bench::ms(f));
            std::printf("  %s %.2f ms\n", name, bench::median(v));
        };
        part("free", [&] { page.refresh_free(); });
        part("grid", [&] { page.refresh_rtypegrid(); });
        part("guest", [&] { page.refresh_guest(); });
        part("calcrtype", counts);
        part("controls", [&] {
            forms::walk_controls(&page, [](forms::form_control& c) {
                c.refresh();
                return true;
            });
        });
        forms::walk_controls(&page, [&](forms::form_control& c) {
            std::vector<double> v;
            for (int i = 0; i < 5; ++i)
                v.push_back(bench::ms([&] { c.refresh(); }));
            if (bench::median(v) > 0.05)
                std::printf("  %s %.2f ms\n", qPrintable(c.name()), bench::median(v));
            return true;
        });
    }
    // `before` (untimed) runs ahead of each side's call: the first reader after another desk's
    // commit pays what the system does once for all readers (the file's access time, the removed
    // journal looked up, the caches the commit left cold), and with one commit a round the
    // per-round ratios fell in two heaps, by which side went first.
    const auto after = [](const std::function<void()>& before, const std::function<void()>& f) {
        if (before)
            before();
        return bench::ms(f);
    };
    auto compare = [&](const char* name, const std::function<void()>& work, const std::function<void()>& base,
                       const std::function<void()>& before = {}) {
        std::vector<double> a, b, q;
        // a move takes a tenth of a millisecond: many rounds hold its median steady
        for (int i = 0; i < 101; ++i) {
            double x, y;
            if (i % 2) {
                y = after(before, base);
                x = after(before, work);
            } else {
                x = after(before, work);
                y = after(before, base);
            }
            a.push_back(x);
            b.push_back(y);
            q.push_back(x / y);
        }
        std::printf("%s (300,000 day rows, 2,000 beds): page %.2f ms, floor %.2f ms, ratio %.2f\n", name, bench::median(a),
                    bench::median(b), bench::median(q));
        std::fflush(stdout);
    };
    // The free count as the page refreshes it (request, count, display), then the whole
    // page with the room-type grid and its per-type count.
    // Each cold, after another desk's commit to the day rows' file (the kept counts are
    // dropped, on both sides the room groups are read again), and warm, the same request on
    // unchanged data answered from the kept counts, against the same raw work.
    bench::other_desk desk(h.installation()->database_file(QStringLiteral("hqvar")));
    const auto commit = [&] { desk.commit(); };
    compare("stay page free count 14 nights cold", [&] { page.refresh_free(); }, raw_free, commit);
    compare("stay page free count 14 nights warm", [&] { page.refresh_free(); }, raw_free);
    compare("stay page refresh 14 nights cold", [&] { page.refresh_page(); }, [&] { raw_seen = raw.counts(stay_request); }, commit);
    compare("stay page refresh 14 nights warm", [&] { page.refresh_page(); }, [&] { raw_seen = raw.counts(stay_request); });
    compare("stay page refresh 14 nights against the page's reads cold", [&] { page.refresh_page(); }, reads, commit);
    compare("stay page refresh 14 nights against the page's reads warm", [&] { page.refresh_page(); }, reads);
    const auto reads_shown = [&] {
        reads();
        plain.show(stay_texts);
    };
    compare("stay page refresh 14 nights fair cold", [&] { page.refresh_page(); }, reads_shown, commit);
    compare("stay page refresh 14 nights fair warm", [&] { page.refresh_page(); }, reads_shown);
    // Moving between the two reservations: each round the form goes to the other one.
    bool on_other = false;
    const auto move = [&] {
        if (!f.stand_on(on_other ? QStringLiteral("STAY") : QStringLiteral("STAY2")))
            qFatal("cannot move");
        on_other = !on_other;
    };
    const auto moved_floor = [&] { moved_reads(on_other ? other_request : stay_request); };
    // The fair floor: the same reads, then the texts of the record moved to shown.
    const auto moved_shown = [&] {
        moved_reads(on_other ? other_request : stay_request);
        plain.show(on_other ? other_texts : stay_texts);
    };
    if (const int moves = qEnvironmentVariableIntValue("HQ_BENCH_MOVES")) {
        // for a profiler; the processor time of a move printed; with HQ_BENCH_COLD each after
        // another desk's commit, which is left out of the time
        const bool cold = qEnvironmentVariableIsSet("HQ_BENCH_COLD");
        std::clock_t spent = 0;
        for (int i = 0; i < moves; ++i) {
            if (cold)
                desk.commit();
            const std::clock_t start = std::clock();
            move();
            spent += std::clock() - start;
        }
        std::printf("%d moves: %.3f ms of processor time a move\n", moves, 1000.0 * double(spent) / CLOCKS_PER_SEC / moves);
        return 0;
    }
    // `before` (untimed) runs ahead of each side's call; the statements of a move beside.
    const auto moves = [&](const char* name, const std::function<void()>& floor_of_move, const std::function<void()>& before = {}) {
        std::vector<double> a, b, q, statements;
        const auto counted_move = [&] {
            bench::statement_counter count(f.session());
            move();
            statements.push_back(double(count.n));
        };
        // a move takes a tenth of a millisecond: many rounds hold its median steady
        for (int i = 0; i < 101; ++i) {
            double x, y;
            if (i % 2) {
                // the floor reads (and shows) the record the form is about to move to
                on_other = !on_other;
                y = after(before, floor_of_move);
                on_other = !on_other;
                x = after(before, counted_move);
            } else {
                x = after(before, counted_move);
                y = after(before, floor_of_move);
            }
            a.push_back(x);
            b.push_back(y);
            q.push_back(x / y);
        }
        std::printf("stay page refresh 14 nights after a move to another reservation%s (300,000 day rows, 2,000 beds): page %.2f ms, "
                    "floor %.2f ms, ratio %.2f (%.0f statements a move)\n",
                    name, bench::median(a), bench::median(b), bench::median(q), bench::median(statements));
        std::fflush(stdout);
    };
    // Cold, another desk's commit to the day rows' file before each move (the kept counts, the
    // seeks' windows of the two records and the kept reads are dropped), and warm.
    moves(" cold", moved_floor, commit);
    moves(" warm", moved_floor);
    moves(" fair cold", moved_shown, commit);
    moves(" fair warm", moved_shown);
    // Both sides stand where the other does: the page on the record the floor showed last.
    if (texts_of(page, boxes) != plain.shown()) {
        std::printf("the fair floor shows other texts than the page after the moves\n");
        return 1;
    }
    if (raw_seen.free.empty())
        return 1;
    return 0;
}
