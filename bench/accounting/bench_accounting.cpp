// bench_accounting: the accounting form's engines against the bare database work they do.
//
// The house: `lines` journal lines of the current number (2,000,000 unless told:
// `bench_accounting [lines]`) on 60 accounts, 100,000 of them on the account shown; 5,000
// open items of one account (with as many settled lines beside them); 200,000 reservations
// of which 2 % hold an open credit.
// Cases (interleaved rounds, the median of the per-round ratios):
//   (a) balance display    the balance of the account of 100,000 lines as the display reads it
//                          on every keystroke (account_balances::balance_of). Floor: the raw
//                          SUM over the same index (balance_floor.cpp), the balance and its
//                          currency compared first. Goals: ratio 1.5, under 5 ms.
//   (b) check, plain/split one accounting booking with VAT (two lines) and a nine-row split
//                          booking (ten lines) through accounting_booking::book, in one process
//                          and in four at once. Floor: a raw transaction of the same counter
//                          updates and inserts (desk_journal_floor.h). Goal: ratio 2.
//   (c) open items         the fill of the 5,000 open items (accounting_open_items::fill), and
//                          the receivables' fill of the open credits. Floor: the raw range read
//                          of the partial index (for the items joined to their heads' due days
//                          and suppliers, the suppliers' names sought once, the lines put in
//                          due order; for the credits, of the columns the list shows, and their
//                          guests' names in blocks: open_items_floor.cpp; every row of both lists
//                          compared first). Goal: ratio 1.5.
//   (d) settlement of 50   a payment settling 50 marked open items. Floor: a raw transaction
//                          of the same updates and inserts. Goal: ratio 2.
// (b) and (d) book once through the code and once through the floor before the times and end
// with a failure when the rows they stored differ.
// The code keeps answers between calls: the display its sums while no database changed, the
// bookings the configuration's lookups (while its file stands) and rows of the journal's file
// their own commits do not drop. (a), (b) in one process and (d) run cold too, another desk's
// commit before each side of a round (bench_other_desk.h: to the journal's file for (a), to it
// and the configuration's for the bookings, one booking a round for (b)); the goals hold for cold.
//
// Output:  <case>: layer|booking <ms> ms, raw <ms> ms, ratio R
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>
#include <string_view>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "balance_floor.h"
#include "bench_processes.h"
#include "bench_other_desk.h"
#include "bench_timing.h"
#include "engines/accounting/accounting_booking.h"
#include "engines/accounting/accounting_open_items.h"
#include "engines/accounting/accounting_receivables.h"
#include "engines/money/account_balances.h"
#include "engines/money/desk_booking.h"
#include "fixtures/control_texts.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/desk_journal_bench.h"
#include "open_items_floor.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::accounting::accounting_entry;
using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));
constexpr int open_items = 5000;

QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 90) { return fixtures::control_at(at, width); }

void globals()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_aopenpos = s("Y");
    framework::g().user.g_user = s("CLERK");
    os::clock::set(now);
}

void configure(house_fixture& h)
{
    h.house({{s("account_ca"), s("1000")}, {s("account_c"), s("1200")}, {s("account_p"), s("1300")}});
    h.code(s("atransact"), s("10"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {9, "Y"}, {21, "C"}, {53, "Y"}}, 60), s("Sale"));
    h.code(s("atransact"), s("30"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}, {53, "Y"}}, 60), s("Split"));
    h.code(s("atransact"), s("41"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}}, 60), s("Pay"));
    h.code(s("account"), s("1000"), ctl({{1, "10 30 41"}, {34, "Y"}, {35, "P"}}), s("Cash"));
    h.code(s("account"), s("1600"), ctl({{1, "41"}, {34, "Y"}, {63, "Y"}}), s("Suppliers"));
    h.code(s("account"), s("8300"), ctl({{1, "10 30"}, {34, "Y"}, {79, "07"}}), s("Revenue 7"));
    h.code(s("account"), s("8400"), ctl({{1, "10 30"}, {34, "Y"}, {79, "19"}}), s("Revenue 19"));
    h.code(s("account"), s("*SPLIT"), ctl({{1, "30"}}), s("Split"));
    for (int a = 0; a < 56; ++a)
        h.code(s("account"), s("A%1").arg(a, 3, 10, QLatin1Char('0')), ctl({{34, "Y"}}));
    h.code(s("vat"), s("19"), s("1900"));
    h.code(s("vat"), s("07"), s("0700"));
}

// The account of line k: 100,000 lines on A000, the 10,000 lines of the open-item account,
// the rest spread.
QString account_of(long long k, long long lines)
{
    if (k < 100000)
        return s("A000");
    if (k < 100000 + 2 * open_items)
        return s("1600");
    if (k % 4 == 0)
        return s("8400");
    if (k % 4 == 1)
        return s("1000");
    return s("A%1").arg(1 + int(k % 55), 3, 10, QLatin1Char('0'));
    Q_UNUSED(lines);
}

void fill(house_fixture& h, long long lines, int reservations)
{
    // the other desk's journal: two lines a receipt, a head for each open item
    bench::desk_journal::other_desk_journal journal(h);
    journal.in_batches(0, lines - 1, 20000, [&](long long k) {
        const QString account = account_of(k, lines);
        const bool item = account == u"1600";
        const QString ident = bench::desk_journal::other_desk_journal::ident(k / 2 + 1);
        journal.line(ident, {{s("jtype"), k % 3 ? s("P") : s(" ")}, {s("journalpno"), decimal(k + 1)}, {s("jinvno"), decimal(k / 2 + 1)},
                             {s("account_j"), account}, {s("eamount"), decimal((long long)(k % 9973)) / decimal(100)},
                             {s("ecurrency"), s("EUR ")}, {s("jben_date"), fixtures::ymd(2030, 5, 1 + int(k % 28))},
                             {s("eopen"), item && k % 2 == 0 ? decimal(1 + k % 500) : decimal()}});
        if (item && k % 2 == 0)
            journal.head(ident, {{s("transact"), s("35")}, {s("jinvno"), decimal(k / 2 + 1)}, {s("duedays"), dec("14")},
                                 {s("atransact"), s("40")}});
    });
    h.hold_rows();
    for (int r = 0; r < reservations; ++r)
        h.reservation(house_fixture::ident(s("B%1").arg(r)), QString::number(100000 + r), house_fixture::guest_no(1 + r % 5000),
                      {{s("regcode"), s("21")}, {s("guest_i"), house_fixture::guest_no(1 + r % 5000)},
                       {s("creditopen"), r % 50 == 0 ? decimal(25 + r % 100) : decimal()}, {s("creditc"), s("EUR ")}});
    h.release_rows();
    journal.counter(lines + 10);
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")}});
}

struct station {
    std::shared_ptr<db::installation> inst;
    db::session ss;
    nelv n;
    engines::money::desk_booking desk;
    engines::accounting::accounting_booking engine;
    explicit station(const QString& root)
        : inst(std::make_shared<db::installation>(root, house_fixture::schema())), ss(inst),
          n(ss, nelv::owner_info{s("s_acc"), true, s("001"), s("001")}), desk(ss, n, framework::g()), engine(ss, n, desk), raw(root)
    {
        raw.set_moment(now);
    }

    accounting_entry entry(const char* type, const char* a1, const char* amount)
    {
        accounting_entry e;
        e.desk = s("001");
        e.atransact = s(type);
        e.jmatch = s(type);
        e.open = engines::accounting::accounting_inputs::of_type(
            engines::money::atransact_control(n.code(s("atransact"), value(e.atransact)) ? n.control() : QString()));
        e.account1 = s(a1);
        e.account2 = s("1000");
        e.amount = dec(amount);
        e.currency = s("EUR ");
        e.vat = s("19");
        e.jbtext = s("Bench");
        e.jben_date = fixtures::ymd(2030, 6, 10);
        return e;
    }
    accounting_entry plain() { return entry("10", "8400", "119"); }
    accounting_entry split()
    {
        accounting_entry e = entry("30", "*SPLIT", "900");
        for (int k = 0; k < 9; ++k) {
            e.split_account[size_t(k)] = k % 2 ? s("8300") : s("8400");
            e.split_vat[size_t(k)] = k % 2 ? s("07") : s("19");
            e.split_amount[size_t(k)] = dec("100");
        }
        return e;
    }
    void book(const accounting_entry& e, int count)
    {
        for (int k = 0; k < count; ++k)
            if (!engine.book(e))
                std::fprintf(stderr, "a booking failed\n");
    }

    // The floor: the rows of the station's last booking written raw (desk_journal_floor.h).
    bench::desk_journal::raw_booking raw;
};

// A child: "child <book|bare> <plain|split> <root> <count> <go-file>".
int child(const QString& how, const QString& kind, const QString& root, int count, const QString& go)
{
    globals();
    station st(root);
    std::printf("ready\n");
    std::fflush(stdout);
    bench::wait_for_go(go);
    const bool split = kind == u"split";
    if (how == u"book")
        st.book(split ? st.split() : st.plain(), count);
    else
        st.raw.book(count);
    return 0;
}

// One booking of the code and one of the floor, their rows compared, before the times.
void same_booking(station& st, const char* name, const accounting_entry& e)
{
    st.book(e, 1);
    st.raw.learn();
    const bench::answer by_code = st.raw.last_booking();
    st.raw.book(1);
    bench::expect_same(name, by_code, st.raw.last_booking());
}

void booking_cases(station& st, const QString& root, bench::other_desk& desk)
{
    // each kind's four processes right after its one process: the floor's children learn the
    // rows of the last booking in the file
    for (const char* kind : {"plain", "split"}) {
        const bool split = kind == std::string_view("split");
        const accounting_entry e = split ? st.split() : st.plain();
        const QByteArray one = split ? "(b) check split of nine rows, one process, 50 bookings" : "(b) check plain, one process, 50 bookings";
        same_booking(st, one.constData(), e);
        bench::compare(one.constData(), [&] { st.book(e, 50); }, [&] { st.raw.book(50); }, 5, {"booking", "raw", 1});
        // cold: one booking a round, another desk's commit to the journal's and the
        // configuration's files before each side (the kept lookups and reads dropped)
        const QByteArray cold = one.left(one.indexOf(", one process")) + ", one process, one booking a round, cold";
        bench::compare(cold.constData(), [&] { st.book(e, 1); }, [&] { st.raw.book(1); }, 21, {"booking", "raw", 2},
                       [&] { desk.commit(); });
        const bench::comparison four = bench::processes_against_floor(root, {QString::fromLatin1(kind)}, 25);
        std::printf("(b) check %s, four processes, 25 bookings each: booking %.1f ms, raw %.1f ms, ratio %.2f\n", kind, four.code,
                    four.floor, four.ratio);
        std::fflush(stdout);
    }
}

void settlement_case(station& st, bench::other_desk& desk)
{
    // 50 open items a round, new ones each round, for the booking and for the floor
    engines::accounting::accounting_open_items items(st.ss, st.n, framework::g());
    items.fill(s("07"), 3, s("1600"), u'C');
    const auto& rows = items.rows();
    size_t next = 0;
    const auto take = [&](size_t n) {
        std::vector<size_t> out;
        for (; out.size() < n && next < rows.size(); ++next)
            out.push_back(next);
        return out;
    };
    const auto settle = [&](const std::vector<size_t>& which) {
        accounting_entry e = st.entry("41", "1600", "0");
        e.open_items_page = true;
        decimal sum;
        for (size_t i : which) {
            e.settle.push_back({rows[i].line, rows[i].open, rows[i].open});
            sum += rows[i].open;
        }
        e.amount = sum;
        if (!st.engine.book(e))
            std::fprintf(stderr, "a settlement failed\n");
    };
    const auto recnos = [&](const std::vector<size_t>& which) {
        std::vector<long long> out;
        for (size_t i : which)
            out.push_back(rows[i].line);
        return out;
    };
    // one settlement of each: the same booking rows and the same changes of the settled
    // lines and their heads
    {
        const std::vector<size_t> by_code = take(50), by_floor = take(50);
        const bench::answer code_was = st.raw.rows_of(recnos(by_code)), floor_was = st.raw.rows_of(recnos(by_floor));
        settle(by_code);
        st.raw.learn();
        const bench::answer code_booking = st.raw.last_booking();
        st.raw.book(1, recnos(by_floor));
        bench::expect_same("(d) settlement, the booking's rows", code_booking, st.raw.last_booking());
        bench::expect_same("(d) settlement, the settled rows", bench::changed_columns(code_was, st.raw.rows_of(recnos(by_code))),
                           bench::changed_columns(floor_was, st.raw.rows_of(recnos(by_floor))));
    }
    bench::compare(
        "(d) settlement of 50 marked items", [&] { settle(take(50)); },
        // the lines' heads are found inside the floor's time, as the booking finds them
        [&] { st.raw.book(1, recnos(take(50))); }, 9, {"booking", "raw", 1});
    bench::compare(
        "(d) settlement of 50 marked items, cold", [&] { settle(take(50)); }, [&] { st.raw.book(1, recnos(take(50))); }, 9,
        {"booking", "raw", 1}, [&] { desk.commit(); });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[1]) == "child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                     QByteArray(argv[5]).toInt(), QString::fromLocal8Bit(argv[6]));
    const long long lines = argc > 1 ? std::max(200000LL, QByteArray(argv[1]).toLongLong()) : 2000000;
    const int reservations = 200000;
    globals();
    house_fixture h;
    configure(h);
    const double filled = bench::ms([&] { fill(h, lines, reservations); });
    std::printf("journal of %lld lines, %d open items, %d reservations filled in %.0f ms\n", lines, open_items, reservations, filled);
    std::fflush(stdout);

    station st(h.root());
    const QString hqvar = QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db"));
    const auto cents = [](const decimal& d) { return (long long)(d * decimal(100)).round(0).to_int(); };

    // (a) the balance display
    bench::accounting::balance_floor balance(hqvar, "EUR ");
    engines::money::account_balances::account_sum shown;
    const auto floor_a = [&] { balance.balance("07", 3, "A000           "); };
    shown = engines::money::account_balances::balance_of(st.n, framework::g(), s("07"), 3, s("A000"));
    floor_a();
    bench::expect_same("(a) balance read", bench::answer().row(cents(shown.balance), shown.currency), balance.last());
    const bench::comparison cold = bench::compare(
        "(a) balance read, 100000 lines", [&] { shown = engines::money::account_balances::balance_of(st.n, framework::g(), s("07"), 3, s("A000")); },
        floor_a, 9);
    // the typing path: the displays refreshed at each keystroke while no database changed
    engines::money::account_balances::balance_cache displays(st.n, framework::g());
    displays.of(s("07"), 3, s("A000"));
    const bench::comparison a = bench::compare(
        "(a) balance display refresh, 100000 lines", [&] { shown = displays.of(s("07"), 3, s("A000")); }, floor_a, 15,
        {"layer", "raw", 3});
    // the displays kept their sums while no database changed: cold, another desk's commit to
    // the journal's file before each round
    bench::other_desk journal_desk(hqvar);
    journal_desk.commit();
    const bench::comparison refreshed = bench::compare(
        "(a) balance display refresh, cold, 100000 lines", [&] { shown = displays.of(s("07"), 3, s("A000")); }, floor_a, 15,
        {"layer", "raw", 3}, [&] { journal_desk.commit(); });
    std::printf("(a) balance %s %s: display refresh %.3f ms (goal under 5 ms), after another desk's commit %.3f ms, read %.1f ms\n",
                qPrintable(shown.balance.to_qstring()), qPrintable(shown.currency.trimmed()), a.code, refreshed.code, cold.code);

    // (c) the open items and the receivables, their rows compared first
    engines::accounting::accounting_open_items items(st.ss, st.n, framework::g());
    bench::accounting::open_items_floor open(hqvar);
    {
        bench::answer code;
        items.fill(s("07"), 3, s("1600"), u'C');
        for (const auto& r : items.rows())
            code.row(r.line, r.due.empty() ? 0LL : r.due.jdn(), cents(r.open), r.suppli.trimmed(), r.name1.trimmed());
        open.fill();
        bench::expect_same("(c) open-items fill", code, open.last());
    }
    bench::compare("(c) open-items fill, 5000 items", [&] { items.fill(s("07"), 3, s("1600"), u'C'); }, [&] { open.fill(); }, 9);
    engines::accounting::accounting_receivables receivables(st.ss);
    bench::accounting::receivables_floor credits(hqvar, QDir(h.root()).filePath(QStringLiteral("DATA_SHARED/hqshared.db")));
    const auto fill_receivables = [&] {
        receivables.fill(engines::accounting::accounting_receivables::mode::credit, framework::house_key(s("001"), s("001")));
    };
    {
        fill_receivables();
        bench::answer code;
        for (const auto& r : receivables.rows())
            code.row(r.reg, r.guest, cents(r.eamount), r.jben_date.empty() ? 0LL : r.jben_date.jdn(), r.match1, r.match2, r.name1);
        credits.fill();
        bench::expect_same("(c) receivables fill", code.sorted(), credits.last());
    }
    bench::compare("(c) receivables fill, 4000 open credits", fill_receivables, [&] { credits.fill(); }, 9);
    std::printf("(c) %zu open items, %zu open credits listed\n", items.rows().size(), receivables.rows().size());

    // (d), then (b) on the journal they leave
    if (qEnvironmentVariable("HQ_BENCH_CASES") == u"c")
        return 0;
    // The bookings read the configuration through lookups the session keeps while its file
    // stands, and rows of the journal's file their own commits do not drop: their cold runs
    // have another desk's commit to both files before each side of a round.
    bench::other_desk desk(QStringList{hqvar, QDir(h.root()).filePath(QStringLiteral("DATA_FIX/hqfix.db"))});
    desk.commit();
    settlement_case(st, desk);
    booking_cases(st, h.root(), desk);
    return 0;
}
