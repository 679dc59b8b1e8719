// bench_journal: the journal browser over a large journal, and the void of an accounting head
// with twenty settlements.
//
// The journal: `bench_journal [heads]` heads of one journal code and desk (500,000 unless
// told, with four lines each, 2,000,000 lines; `bench_journal 20000` for a quicker figure),
// 250 heads a shift,
// amounts and reservation numbers drawn from a fixed sequence.
// Cases, each interleaved with its floor, median of the per-round ratios (goal 1.5):
//   open      the browser's list on the scope's last head: the scope set, the last head
//             reached and the list's last page of rows read through the grid's model (which
//             places its last rows without counting the scope, its rows estimated from a
//             sample and kept while nothing is committed), under one read transaction as the
//             form's move to the end and its refresh read. Floor: the last head and the
//             scope's last 40 heads read, two indexed range reads, and the scroll bar's rows
//             estimated from the same sample, raw sqlite3 on the same file in one read
//             transaction (journal_floor.cpp); the pages' posting numbers and the rows are
//             compared first.
//   open cold the same with another desk's commit to the file before each call (both sides).
//   open cold, share kept  the same against a floor that keeps its sample's share as the list
//             does (journal_floor.cpp, open_kept): after the commit it reads the table's first
//             and last record numbers, not the sample.
//   amount    an amount search from the last head (it starts at the first head of that
//             head's shift) for an amount only the shift's first head carries; the list
//             knows it stands on its last head, as the browser's navigation does. Floor: the
//             same condition as one indexed range read and the head found read whole, raw;
//             the head found is compared first.
//   reserv    a reservation search from the last head, likewise.
// And with their own figures:
//   painted   the form s_journal made, shown and painted on the last head (goal: under 200 ms).
//   void      a void of an accounting head with 20 settlements (its 20 settled heads given
//             back), one a round; cold: after another desk's commit to the journal's and the
//             configuration's files (the session's kept lookups dropped).
//
// Output:  <case> (<heads> heads): layer <ms> ms, raw <ms> ms, ratio <r>   /   <case>: <ms> ms
// HQ_BENCH_LOOPS=n only opens the list n times (for a profiler), in lots interleaved with its
// floor, and prints the processor time a call of each (HQ_BENCH_COLD: after another desk's
// commit; HQ_BENCH_KEPT: against the floor that keeps its sample's share).
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QStringList>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "journal_floor.h"
#include "bench_writer.h"
#include "engines/money/desk_booking.h"
#include "engines/money/journal_browse.h"
#include "engines/money/journal_codes.h"
#include "engines/money/journal_void.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/cursor_model.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/money_forms.h"
#include "money/s_journal.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
constexpr int per_shift = 250;

QString ident_of(long long k) { return s("00107") + xbase::padl(QString::number(k), 12); }
QString shift_of(long long k) { return QStringLiteral("2030%1").arg(100000 + k / per_shift, 6, 10, QLatin1Char('0')); }
decimal amount_of(long long k) { return decimal((k * 7919) % 90000 + 1000) / decimal(100); }   // 10.00 .. 909.99
QString reg_of(long long k) { return xbase::padl(QString::number(100000 + (k * 131) % 50000), 10); }

void fill(house_fixture& h, long long heads)
{
    h.house({{s("account_c"), s("1600")}});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), decimal(heads + 100)}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), decimal(heads + 100)}});
    bench::batch_writer hw(h, s("s_jhead"), {"org", "firm", "ident", "jnumber", "transact", "jstate", "jposno", "jdayno", "journal",
                                             "journalno", "journalpno", "jinvno", "amount", "eamount", "jpamount1", "reg",
                                             "currency", "ecurrency", "jinv_date"});
    bench::batch_writer lw(h, s("s_journal"), {"org", "firm", "ident", "jnumber", "jtype", "jstate", "jposno", "jdayno", "journal",
                                               "journalno", "journalpno", "jinvno", "article", "amount", "eamount", "account_j"});
    const xbase::date day(xbase::date::from_dtos(s("20300610")));
    for (long long k = 1; k <= heads; ++k) {
        const decimal a = amount_of(k);
        const QString shift = shift_of(k);
        hw.add({value(s("001")), value(s("001")), value(ident_of(k)), value(dec("1")), value(s("10")), value(s("2")), value(s("001")),
                value(shift), value(s("07")), value(dec("3")), value(decimal(k)), value(decimal(k)), value(a), value(a),
                value(a), value(reg_of(k)), value(s("EUR ")), value(s("EUR ")), value(day)});
        for (int l = 0; l < 4; ++l)
            lw.add({value(s("001")), value(s("001")), value(ident_of(k)), value(dec("1")), value(l == 3 ? s("P") : s(" ")),
                    value(s("2")), value(s("001")), value(shift), value(s("07")), value(dec("3")), value(decimal(k)),
                    value(decimal(k)), value(QStringLiteral("A%1").arg(l)), value(a), value(a), value(s("8000"))});
    }
    hw.flush();
    lw.flush();
    std::printf("data: %lld heads, %lld lines in one desk's scope\n", hw.total, lw.total);
}

// An accounting head settling 20 open items, each of its own head; `round` keeps them apart.
QString settling_head(house_fixture& h, int round)
{
    QString jtext;
    const long long base = 10000000 + round * 100;
    for (int k = 0; k < 20; ++k) {
        const long long posting = base + k;
        h.insert(s("s_jhead"), {{s("ident"), ident_of(posting)}, {s("jnumber"), dec("1")}, {s("transact"), s("35")},
                                {s("jstate"), s("2")}, {s("jposno"), s("001")}, {s("journal"), s("07")}, {s("journalno"), dec("3")},
                                {s("journalpno"), decimal(posting)}, {s("jinvno"), decimal(posting)}, {s("eopenstatus"), s("N")},
                                {s("currency"), s("EUR ")}, {s("ecurrency"), s("EUR ")}, {s("jdayno"), s("2030061001")}});
        h.insert(s("s_journal"), {{s("ident"), ident_of(posting)}, {s("jnumber"), dec("1")}, {s("jtype"), s("P")}, {s("jstate"), s("2")},
                                  {s("journal"), s("07")}, {s("journalno"), dec("3")}, {s("journalpno"), decimal(posting)},
                                  {s("account_j"), s("14000")}, {s("amount"), dec("100")}, {s("eamount"), dec("100")},
                                  {s("eopen"), dec("90")}, {s("jposno"), s("001")}});
        jtext += engines::money::journal::settlement_line({s("07"), 3, s("14000"), posting, dec("10")}) + s("\r\n");
    }
    const long long posting = base + 50;
    h.insert(s("s_jhead"), {{s("ident"), ident_of(posting)}, {s("jnumber"), dec("1")}, {s("transact"), s("35")}, {s("jstate"), s("2")},
                            {s("jposno"), s("001")}, {s("journal"), s("07")}, {s("journalno"), dec("3")},
                            {s("journalpno"), decimal(posting)}, {s("jinvno"), decimal(posting)}, {s("jtext"), jtext},
                            {s("jpamount1"), dec("-200")}, {s("jpamount2"), dec("200")}, {s("currency"), s("EUR ")},
                            {s("ecurrency"), s("EUR ")}, {s("jdayno"), s("2030061001")}});
    h.insert(s("s_journal"), {{s("ident"), ident_of(posting)}, {s("jnumber"), dec("1")}, {s("jtype"), s("P")}, {s("jstate"), s("2")},
                              {s("journal"), s("07")}, {s("journalno"), dec("3")}, {s("journalpno"), decimal(posting)},
                              {s("account_j"), s("14000")}, {s("amount"), dec("-200")}, {s("eamount"), dec("-200")},
                              {s("jposno"), s("001")}, {s("jben_date"), xbase::date::from_dtos(s("20300610"))}});
    return ident_of(posting);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long heads = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 500000;
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(10, 0)));
    // the size beside each ratio
    const auto sized = [&](const char* name) { return QByteArray(name) + " (" + QByteArray::number(heads) + " heads)"; };
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("BENCH");
    framework::g().user.g_void = s("Y");
    framework::g().run.g_pos = s("WS1");
    house_fixture h;
    fill(h, heads);
    h.code(s("pos"), s("WS1"), s("001"));
    db::session& ss = h.session();
    bench::journal::raw_journal raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));

    // The searched values: those of the last shift's first head, found nowhere else in it.
    const long long first_of_last_shift = (heads / per_shift) * per_shift;
    const long long target = std::max<long long>(1, first_of_last_shift);
    const QString shift = shift_of(heads);
    // the amount and reservation of the target made unique within the last shift
    ss.execute(s("UPDATE s_jhead SET amount = 999.99, jpamount1 = 999.99, reg = '   9999999' WHERE journalpno = ?"),
               {value(decimal(target))});
    const long long cents = 99999;

    {
        // The heads came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        engines::money::journal_browse b(earlier, earlier.open(s("s_jhead"), s("b_jhead")));
        b.set_scope(s("07"), s("001"));
        b.last();
        b.find({engines::money::journal_browse::search_type::amount, s("999.99"), decimal()}, false, true);
    }
    db::cursor& c = ss.open(s("s_jhead"), s("b_jhead"));
    engines::money::journal_browse browse(ss, c);

    forms::cursor_model model;
    model.set_cursor(&c);
    model.set_fields({s("jposno"), s("jinvno"), s("transact"), s("amount"), s("currency"), s("wdate"), s("jdayno"), s("journal"),
                      s("journalno"), s("journalpno"), s("reg"), s("user"), s("org"), s("firm")});
    // the list's last page: the posting numbers of its rows, first to last, and the rows its
    // scroll bar stands for
    const auto shown_page = [&] {
        // as the form's move to the end and its refresh: under one read transaction
        const db::read_transaction reading(ss);
        browse.set_scope(s("07"), s("001"));
        browse.last();
        model.reload();
        const int at = model.row_of_current();
        std::vector<long long> page;
        for (int r = std::max(0, at - 39); r <= at; ++r)
            page.push_back(model.value_at(r, 9).number().to_int());
        return std::pair<std::vector<long long>, long long>(page, model.rowCount());
    };
    const auto page_answer = [](const std::pair<std::vector<long long>, long long>& page) {
        bench::answer a;
        for (long long p : page.first)
            a.row(p);
        return a.row("rows", page.second);
    };
    bench::expect_same("open", page_answer(shown_page()), page_answer(raw.open()));
    // Another desk's commit to the heads' file: the list's kept estimate of its rows is
    // dropped, and both sides read the file's pages again.
    bench::other_desk desk(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    if (const int loops = qEnvironmentVariableIntValue("HQ_BENCH_LOOPS")) {
        // The opening alone, for a profiler, in 20 lots interleaved with as many of its floor:
        // the medians of the processor time a call, and of the lots' ratios, steadier than the
        // wall ratio on a loaded machine. HQ_BENCH_COLD: another desk's commit (untimed)
        // before each call.
        const bool cold = qEnvironmentVariableIsSet("HQ_BENCH_COLD");
        // HQ_BENCH_KEPT: against the floor that keeps its sample's share
        const bool kept = qEnvironmentVariableIsSet("HQ_BENCH_KEPT");
        const auto cpu_per_call = [&](int n, const std::function<void()>& f) {
            std::clock_t spent = 0;
            for (int i = 0; i < n; ++i) {
                if (cold)
                    desk.commit();
                const std::clock_t start = std::clock();
                f();
                spent += std::clock() - start;
            }
            return 1000.0 * double(spent) / CLOCKS_PER_SEC / n;
        };
        const int lot = std::max(1, loops / 20);
        std::vector<double> code, floor, ratio;
        for (int k = 0; k < 20; ++k) {
            code.push_back(cpu_per_call(lot, [&] { (void)shown_page(); }));
            floor.push_back(cpu_per_call(lot, [&] { (void)(kept ? raw.open_kept() : raw.open()); }));
            ratio.push_back(floor.back() > 0 ? code.back() / floor.back() : 0.0);
        }
        std::printf("open%s%s, %d times: layer %.4f ms, raw %.4f ms of processor time a call, ratio %.2f\n", cold ? " cold" : "",
                    kept ? ", share kept" : "", 20 * lot, bench::median(code), bench::median(floor), bench::median(ratio));
        return 0;
    }
    // an opening takes a tenth of a millisecond: many rounds hold its median steady
    constexpr int open_rounds = 101;
    bench::compare(sized("open").constData(), [&] { (void)shown_page(); }, [&] { (void)raw.open(); }, open_rounds);
    desk.commit();
    bench::compare(sized("open cold").constData(), [&] { (void)shown_page(); }, [&] { (void)raw.open(); }, open_rounds, {},
                   [&] { desk.commit(); });
    // the kept share's answer after a commit, the code's against the floor's
    desk.commit();
    bench::expect_same("open cold, share kept", page_answer(shown_page()), page_answer(raw.open_kept()));
    bench::compare(sized("open cold, share kept").constData(), [&] { (void)shown_page(); }, [&] { (void)raw.open_kept(); }, open_rounds, {},
                   [&] { desk.commit(); });
    // The browser stands on the scope's last head when the clerk searches.
    browse.set_scope(s("07"), s("001"));
    const auto from_last = [&] { browse.last(); };
    // the head each search finds, the code's against the floor's
    const auto found = [&](engines::money::journal_browse::search_type how, const char* what) {
        from_last();
        if (!browse.find({how, s(what), decimal()}, false, true))
            qFatal("%s not found", what);
    };
    const QByteArray shift_key = shift.toLatin1();
    found(engines::money::journal_browse::search_type::amount, "999.99");
    bench::expect_same("amount", bench::answer().row(c.recno()), bench::answer().row(raw.amount(shift_key, cents)));
    found(engines::money::journal_browse::search_type::reservation, "9999999");
    bench::expect_same("reserv", bench::answer().row(c.recno()), bench::answer().row(raw.reg(shift_key, "   9999999")));
    bench::compare(sized("amount").constData(), [&] { found(engines::money::journal_browse::search_type::amount, "999.99"); }, [&] {
        raw.last_head();
        raw.head(raw.amount(shift_key, cents));
    });
    bench::compare(sized("reserv").constData(), [&] { found(engines::money::journal_browse::search_type::reservation, "9999999"); }, [&] {
        raw.last_head();
        raw.head(raw.reg(shift_key, "   9999999"));
    });

    // The form painted on the last head.
    money::register_forms();
    nelvform::set_installation(h.installation());
    std::vector<double> painted;
    for (int r = 0; r < 5; ++r)
        painted.push_back(bench::ms([&] {
            std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
            f->resize(900, 560);
            f->show();
            f->grab();
        }));
    std::printf("painted: %.1f ms (median of 5)\n", bench::median(painted));

    // A void of an accounting head with 20 settlements, one a round.
    nelv& n = h.config(s("s_journal"));
    for (const char* t : {"s_jhead", "s_journal", "s_reser", "s_dta", "s_firm"})
        if (!ss.find(s(t)))
            ss.open(s(t));
    ss.at(s("s_firm")).set_order(s("lkey"));
    engines::money::desk_booking booking(ss, n, framework::g());
    engines::money::journal_void voids(ss, n, booking);
    // cold: the configuration's lookups the session keeps while its file stands and the
    // journal's kept reads dropped by another desk's commit to both files before each void
    bench::other_desk both_files(QStringList{QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")),
                                             QDir(h.root()).filePath(QStringLiteral("DATA_FIX/hqfix.db"))});
    for (const bool cold : {false, true}) {
        std::vector<double> voided;
        for (int r = 0; r < 5; ++r) {
            const QString ident = settling_head(h, cold ? 5 + r : r);
            db::cursor& jh = ss.at(s("s_jhead"));
            jh.set_order(s("ident"));
            jh.seek(s("001001") + ident + s("   1"), db::seek_mode::exact);
            const long long recno = jh.recno();
            if (cold)
                both_files.commit();
            voided.push_back(bench::ms([&] {
                const engines::money::void_outcome o = voids.run(s("001"), recno);
                if (!o)
                    qFatal("void failed: %s", qPrintable(o.told.detail()));
            }));
        }
        std::printf("void%s: %.1f ms (median of 5, 20 settlements each)\n", cold ? " cold" : "", bench::median(voided));
    }
    nelvform::set_installation({});
    return 0;
}
