// bench_invoice: the automatic invoice against the raw SQL the same work needs.
//
// The reservation: 10 paths x 14 nights of 2 guests, each path with a room type, a board row
// per day, a package and a price record billed per guest and night, the house's tourist
// tax, and two booked heads of 300 lines each. Cases, each timed in interleaved rounds
// against its floor (median of the per-round ratios):
//   save's run            the first run over the reservation: 700 positions written as lines
//                         of a new open head. Floor (run_floor.cpp): under one read
//                         transaction read the reservation, paths, board rows, price records,
//                         articles and the reservation's journal, each article's dated prices
//                         and the guest's own once; then the rows the run stores (learnt from
//                         one run saved and put back, compared first) inserted and updated by
//                         bare statements in one transaction, rolled back inside the clock.
//   unchanged run         the same run once its result is stored: nothing to write. Floor
//                         (unchanged_floor.cpp): the configuration the run keeps (the room
//                         and board types' articles, the house's tourist tax) read once; then
//                         the same reads under one read transaction (the run reads no prices;
//                         the guest, room bookings, events, meeting rooms and extras each
//                         once), the positions made from the paths, board rows, price records
//                         and articles and kept by day, article, room and path, every line of
//                         the run's builder subtracted from its position (the price records'
//                         open lines compared with their price), the balancing flag of every
//                         line's article looked up, and every position found at zero; its
//                         positions (against the lines the code's run stored) and the
//                         positions left to write compared first.
//   invoicegetprice       2,000 prices of a guest-priced line on changing days. Floor: per
//                         call the dated price, the guest's rate-code row and own row under
//                         one read transaction, the price made from them (getprice_floor.cpp);
//                         the prices of 30 days compared first.
//   splitrecords          an open head of 150 package lines of 10 components each, split and
//                         written as component lines, the head totalled before and after.
//                         Floor (split_floor.cpp), in one transaction (rolled back outside
//                         the clock): read the head's lines once and write its totals, read
//                         the package, its components and their dated prices once, split every
//                         line into its reversal, components and rest in integers and group
//                         them, insert the grouped lines, mark the package lines as main rows
//                         and write the totals again; the tables and rows it writes compared
//                         first.
//
// The run keeps answers between calls (the configuration's lookups while its file stands, the
// reservation's seeks while the file is as they were read from), so each case runs cold too:
// another desk's commit to the reservation's and the configuration's files before each side
// of a round (bench_other_desk.h). The goals hold for cold.
//
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>, rows written <n>
// and, after the unchanged run's and the split's, the statements of one call after another
// desk's commit to hqvar alone and to hqfix alone, and warm (bench_statements.h).
// HQ_BENCH_ROUNDS=n runs n rounds of each case in place of 15; HQ_BENCH_ONLY=<start of a
// case's name> times that case alone (both for a profiler).
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "bench_other_desk.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "getprice_floor.h"
#include "run_floor.h"
#include "split_floor.h"
#include "unchanged_floor.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date arrival = ymd(2030, 6, 10);
const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 15;

using bench::median;
using bench::ms;

const QByteArray only = qgetenv("HQ_BENCH_ONLY");

// `undo`, untimed after each floor, takes back what the floor wrote, as `between` takes
// back the engine's buffer: the floor's ROLLBACK is the benchmark's reset, not its work.
// `before`, untimed before each side (another desk's commit, for the cold runs).
void compare(const char* name, const std::function<long long()>& engine, const std::function<void()>& between,
             const std::function<void()>& floor, const std::function<void()>& undo = {}, const std::function<void()>& before = {})
{
    // every case leaves the rows as it found them, so that one can be left out
    if (!only.isEmpty() && !QByteArray(name).startsWith(only))
        return;
    long long written = engine();
    between(), floor();  // warm
    if (undo)
        undo();
    std::vector<double> e, f, r;
    for (int i = 0; i < rounds; ++i) {
        if (before)
            before();
        const double te = ms([&] { written = engine(); });
        between();
        if (before)
            before();
        const double tf = ms(floor);
        if (undo)
            undo();
        e.push_back(te), f.push_back(tf), r.push_back(te / tf);
    }
    std::printf("%s: engine %.3f ms, floor %.3f ms, ratio %.2f, rows written %lld\n", name, median(e), median(f), median(r), written);
    std::fflush(stdout);
}

long long sink = 0;

QString t(const char* s) { return QString::fromLatin1(s); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g() = {};
    framework::g().inst.g_currency = t("EUR ");
    framework::g().user.g_user = xbase::padr(t("ANNA"), 10);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    house_fixture h;
    h.house({{t("nelvpos_st"), t("0")}, {t("ltax"), t("TAX")}});
    for (const char* v : {"19", "07"})
        h.code(t("vat"), t(v), t(v) + t("00"));
    h.code(t("rtype"), t("1"), t("ROOM"));
    h.code(t("boardtype"), t("HP"), QString(96, u' ') + t("HALF"));
    struct art {
        const char* code;
        const char* vat;
        const char* price;
    };
    for (const art& a : {art{"ROOM", "19", "80.00"}, art{"HALF", "07", "18.50"}, art{"BRK", "07", "9.00"}, art{"TAX", "07", "2.10"},
                         art{"PACK", "19", "25.00"}, art{"BAR", "19", "3.20"}}) {
        fixtures::row r{{t("vat"), t(a.vat)}, {t("overnights"), dec("1")}, {t("guestp"), t("Y")}};
        if (QLatin1String(a.code) == QLatin1String("PACK"))
            r.insert(r.end(), {{t("st_incl"), t("Y")}, {t("pricetype"), t("05")}, {t("incl_add"), true}});
        if (QLatin1String(a.code) == QLatin1String("BRK"))
            r.emplace_back(t("inp_pr"), t("Y"));
        h.article(t(a.code), r);
        h.insert(t("s_pricelist"), {{t("article"), t(a.code)}, {t("pricedate"), ymd(2030, 1, 1)}, {t("pricea"), dec(a.price)},
                                    {t("pricec"), t("EUR ")}});
    }
    h.guest(house_fixture::guest_no(1), t("ABC"));
    h.insert(t("s_guest_p"), {{t("guest"), house_fixture::guest_no(1)}, {t("orgc"), h.org()}, {t("firmc"), h.firm()},
                              {t("article"), t("ROOM")}, {t("pricedate"), ymd(2030, 1, 1)}, {t("jdiscount"), dec("10")}});
    const QString R1 = t("G1");
    h.reservation(R1, t("100"), house_fixture::guest_no(1),
                  {{t("store"), t("Y")}, {t("regcode"), t("01")}, {t("count"), decimal(10)}, {t("jauto"), t("A")}, {t("st_invoice"), t("Y")},
                   {t("guest_i"), house_fixture::guest_no(1)}, {t("guest_g"), house_fixture::guest_no(1)}, {t("jnumber"), decimal(2)}});
    for (int p = 1; p <= 10; ++p) {
        const date from = arrival.add_days(p - 1);
        h.path(R1, p, from, 14, 2, {{t("rtr1"), decimal(1)}, {t("boardtype"), t("HP")}, {t("incl"), t("PACK")}});
        for (int n = 0; n <= 14; ++n)
            h.insert(t("s_reser_bo"), {{t("ident"), house_fixture::ident(R1)}, {t("pos"), decimal(p)}, {t("regdate"), from.add_days(n)},
                                       {t("position"), t("0001")}, {t("boardtype"), n < 14 ? t("HP") : t("  ")},
                                       {t("quantity"), decimal(n < 14 ? 2 : 0)}});
    }
    h.insert(t("s_reser_pr"), {{t("ident"), house_fixture::ident(R1)}, {t("itemid"), dec("1")}, {t("article"), t("BRK")},
                               {t("billit"), t("10")}, {t("pricea"), dec("8.50")}, {t("pricec"), t("EUR ")}});
    for (int head = 1; head <= 2; ++head) {
        h.journal_head(R1, head, {{t("currency"), t("EUR ")}, {t("jstate"), t("2")}});
        for (int k = 0; k < 300; ++k)
            h.journal_line(R1, head, t("BAR"), arrival.add_days(k % 14), 1 + k % 3, dec("3.20"), t("19"), dec("19"),
                           {{t("jstate"), t("2")}, {t("amount"), dec("3.20") * decimal(1 + k % 3)}});
    }

    h.open_cursors();
    engines::common::reservation_context ctx(h.session(), &h.config(t("s_reser")), t("s_reser"), framework::g());
    ctx.set_button_bar([] { return true; });
    ctx.open_tables();
    f_hq hq(ctx);
    db::session& s = h.session();
    const QString hk = h.org() + h.firm() + house_fixture::ident(R1);
    auto on_reservation = [&] {
        s.at(t("s_reser")).seek(hk);
        s.at(t("s_reser_p")).seek(hk);
    };
    auto written = [&] {
        long long n = 0;
        for (db::cursor* c : s.cursors())
            if (!c->is_work())
                n += (long long)c->pending_rows().size();
        return n;
    };
    auto revert = [&] {
        for (db::cursor* c : s.cursors())
            if (!c->is_work())
                c->revert_all();
        on_reservation();
    };
    on_reservation();

    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8(), ident = house_fixture::ident(R1).toUtf8();
    const QByteArray guest = house_fixture::guest_no(1).toUtf8();
    const char* articles[] = {"ROOM    ", "HALF    ", "BRK     ", "TAX     ", "PACK    "};
    // The floors read under one read transaction, as the run does (a statement outside one
    // takes and drops each file's lock and checks its journal).
    // The run's rows, learnt from one run saved (then put back): the floor writes them again
    // after its reads. The rows it writes are compared with the run's before the rounds.
    auto save_all = [&] {
        std::vector<db::cursor*> all;
        for (db::cursor* c : s.cursors())
            if (!c->is_work() && !c->is_read_only() && !c->alias().startsWith(QLatin1String("fx_")))
                all.push_back(c);
        s.save(all);
    };
    bench::written_rows stored({{"hqvar", s.inst().database_file(t("hqvar"))}, {"hqshared", s.inst().database_file(t("hqshared"))}});
    {
        const QByteArray by_code = stored.written_by([&] {
            hq.invoice();
            save_all();
        });
        stored.undo();
        revert();
        const QByteArray by_floor = stored.written_by([&] { stored.replay(true); });
        stored.undo();
        bench::expect_same("save's run", bench::answer().line(by_code), bench::answer().line(by_floor));
    }
    std::vector<QByteArray> stay_articles;
    for (const char* a : articles)
        stay_articles.emplace_back(a);
    bench::invoice::run_floor first_run(s.inst().database_file(t("hqvar")), org, firm, ident, guest, stay_articles,
                                        arrival.add_days(9 + 13).jdn(), stored);
    compare("save's run, 10 paths x 14 nights", [&] { hq.invoice(); return written(); }, revert, [&] { first_run.run(); sink += first_run.read(); });
    // The run reads the configuration through lookups the session keeps while its file stands
    // and the reservation's rows through seeks kept while the file is as they were read from:
    // cold, another desk's commit to both files before each side (the goal's figure).
    bench::other_desk desk(QStringList{s.inst().database_file(t("hqvar")), s.inst().database_file(t("hqfix"))});
    const auto other_commit = [&] { desk.commit(); };
    // The statements of one call after another desk's commit to each file alone, and warm:
    // the reads a kept answer saves, by the file that drops it (HQ_BENCH_STATEMENTS shows them).
    bench::other_desk var_desk(s.inst().database_file(t("hqvar"))), fix_desk(s.inst().database_file(t("hqfix")));
    const auto statements_by_file = [&](const char* name, const std::function<void()>& call, const std::function<void()>& after) {
        if (!only.isEmpty() && !QByteArray(name).startsWith(only))
            return;
        call(), after();  // the files as this call left them: the one commit below is the only one since
        bench::print_cold_warm((std::string(name) + ", after a commit to hqvar").c_str(), s, [&] { var_desk.commit(); }, call, after);
        bench::print_cold_warm((std::string(name) + ", after a commit to hqfix").c_str(), s, [&] { fix_desk.commit(); }, call, after);
    };
    compare("save's run, 10 paths x 14 nights, cold", [&] { hq.invoice(); return written(); }, revert,
            [&] { first_run.run(); sink += first_run.read(); }, {}, other_commit);

    hq.invoice();
    save_all();
    on_reservation();
    // An unchanged run finds every position unchanged only by matching it with its stored
    // line (it reads no list or guest prices: a line's price is put when it is written): the
    // floor reads the same rows, makes the positions from the paths, board rows, price records
    // and articles, subtracts every line the engine wrote from its position, and finds every
    // position left at zero. Its positions are compared first with the lines the code's run
    // stored (its builder's, summed by day, article, room and path), and what is left to write.
    bench::invoice::unchanged_floor unchanged(s.inst().database_file(t("hqvar")), s.inst().database_file(t("hqfix")),
                                              s.inst().database_file(t("hqshared")), org, firm, ident, guest);
    long long unmatched = 0;
    const auto floor_unchanged = [&] {
        unmatched = unchanged.run();
        sink += unchanged.read();
    };
    // nothing to write, on both sides
    floor_unchanged();
    on_reservation();
    hq.invoice();
    const long long to_write = written();
    bench::expect_same("unchanged run", bench::answer().row("positions to write", to_write), bench::answer().row("positions to write", unmatched));
    {
        std::map<std::tuple<long long, QString, QString, long long>, long long> stored_positions;
        s.read_rows(t("SELECT jben_date, jreal_date, article, room, position, jquantity FROM s_journal WHERE org = ? AND firm = ? "
                      "AND ident = ? AND jtype = ' ' AND jbuilder = '1'"),
                    {h.org(), h.firm(), house_fixture::ident(R1)}, [&](const std::vector<xbase::value>& r) {
                        const date day = r[1].as_date().empty() ? r[0].as_date() : r[1].as_date();
                        stored_positions[{day.jdn(), r[2].text(), r[3].text(), r[4].number().to_int()}] += r[5].number().to_int();
                        return true;
                    });
        bench::answer by_code;
        for (const auto& [k, quantity] : stored_positions)
            by_code.row((long long)std::get<0>(k), std::get<1>(k), std::get<2>(k), (long long)std::get<3>(k), quantity);
        bench::expect_same("unchanged run's positions", by_code.sorted(), unchanged.positions());
    }
    revert();
    compare("unchanged run", [&] { hq.invoice(); return written(); }, on_reservation, floor_unchanged);
    compare("unchanged run, cold", [&] { hq.invoice(); return written(); }, on_reservation, floor_unchanged, {}, other_commit);
    statements_by_file("unchanged run", [&] { hq.invoice(); }, on_reservation);

    db::cursor& journal = s.at(t("s_journal"));
    s.at(t("s_jhead")).seek(hk + t("   3"));
    journal.seek(hk + t("   3"));
    journal.locate(t("article = 'ROOM'"));
    // the code's price of each day against the floor's, before the rounds
    bench::invoice::getprice_floor priced(s.inst().database_file(t("hqvar")), org, firm, guest);
    {
        bench::answer by_code, by_floor;
        for (int i = 0; i < 30; ++i) {
            journal.replace(t("jben_date"), arrival.add_days(i));
            hq.invoicegetprice(t("s_journal"));
            by_code.row((long long)arrival.add_days(i).jdn(), (long long)(journal.number(t("pricea")) * decimal(100)).round(0).to_int());
            by_floor.row((long long)arrival.add_days(i).jdn(), priced.price("ROOM    ", arrival.add_days(i).jdn()));
        }
        journal.revert_all();
        bench::expect_same("invoicegetprice", by_code, by_floor);
    }
    const auto getprices = [&] {
        for (int i = 0; i < 2000; ++i) {
            journal.replace(t("jben_date"), arrival.add_days(i % 30));
            hq.invoicegetprice(t("s_journal"));
        }
        return 0LL;
    };
    const auto floor_prices = [&] {
        for (int i = 0; i < 2000; ++i)
            sink += priced.price("ROOM    ", arrival.add_days(i % 30).jdn());
    };
    compare("invoicegetprice x 2000", getprices, [&] { journal.revert_all(); }, floor_prices);
    compare("invoicegetprice x 2000, cold", getprices, [&] { journal.revert_all(); }, floor_prices, {}, other_commit);
    // --- splitrecords ----------------------------------------------------------------------
    {
        fixtures::row pkg{{t("vat"), t("07")}, {t("st_incl"), t("Y")}, {t("overnights"), dec("1")}};
        for (int n = 1; n <= 10; ++n) {
            const QString k = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
            const QString c = QStringLiteral("C%1").arg(n);
            pkg.insert(pkg.end(), {{t("ar") + k, c}, {t("q") + k, dec("1")}});
            h.article(c, {{t("vat"), n % 2 ? t("07") : t("19")}, {t("overnights"), dec("1")}});
            h.insert(t("s_pricelist"), {{t("article"), c}, {t("pricedate"), ymd(2030, 1, 1)}, {t("pricea"), dec("1.10")},
                                        {t("pricec"), t("EUR ")}});
        }
        h.article(t("PKGX"), pkg);
        const QString R2 = t("G2");
        h.reservation(R2, t("101"), house_fixture::guest_no(1), {{t("count"), decimal(1)}});
        h.journal_head(R2, 1, {{t("currency"), t("EUR ")}});
        for (int k = 0; k < 150; ++k)
            h.journal_line(R2, 1, t("PKGX"), arrival.add_days(k % 14), 1 + k % 2, dec("20.00"), t("07"), dec("7"));
        const QString k2 = h.org() + h.firm() + house_fixture::ident(R2);
        s.at(t("s_reser")).seek(k2);
        s.at(t("s_jhead")).seek(k2 + t("   1"));
        hq.invoicetotal(t("s_journal"));
        std::vector<db::cursor*> all{&s.at(t("s_jhead")), &journal};
        s.save(all);
        s.at(t("s_jhead")).seek(k2 + t("   1"));
        bench::invoice::split_floor split(s.inst().database_file(t("hqvar")), org, firm, house_fixture::ident(R2).toUtf8(),
                                          arrival.add_days(13).jdn());
        const auto floor_split = [&] { sink += split.run(); };
        // the buffers taken back, the reservation and the head sought again
        const auto put_back = [&] {
            for (db::cursor* c : s.cursors())
                if (!c->is_work())
                    c->revert_all();
            s.at(t("s_reser")).seek(k2);
            s.at(t("s_jhead")).seek(k2 + t("   1"));
        };
        // the tables and rows the split writes, against the floor's, before the rounds
        {
            const QByteArray by_code = stored.written_by([&] {
                hq.splitrecords();
                save_all();
            });
            stored.undo();
            put_back();
            const QByteArray by_floor = stored.written_by([&] {
                floor_split();
                split.end(true);
            });
            stored.undo();
            bench::expect_same("splitrecords", bench::answer().line(by_code), bench::answer().line(by_floor));
        }
        const auto split_run = [&] {
            hq.splitrecords();
            return written();
        };
        compare("splitrecords 150 package lines x 10 components", split_run, put_back, floor_split, [&] { split.end(false); });
        compare("splitrecords 150 package lines x 10 components, cold", split_run, put_back, floor_split, [&] { split.end(false); },
                other_commit);
        statements_by_file("splitrecords", [&] { hq.splitrecords(); }, put_back);
    }
    std::printf("(checksum %lld)\n", sink % 1000);
    return 0;
}
