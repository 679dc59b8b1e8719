// bench_hq: the reservation engine against the raw SQL the same work needs.
//
// Cases, each timed in interleaved rounds against its floor (median of the per-round
// ratios):
//   resdcreate+roomstatus  a group of 10 paths x 14 nights whose guests changed: the pass
//                          over every path (allpath "THIS.resdcreate()"), each path's 14
//                          daily rows rewritten in the buffer. Floor: through the sqlite3 C
//                          API, read the head, the 10 paths and their day rows, and write the
//                          rows the engine writes (learnt from its saved first run, in each of
//                          the two states the rounds alternate) in a transaction, rolled back.
//   invoicetotal w_journal the billing grid's total box: an open head of 400 lines with
//                          three VAT rates, recomputed with nothing to change. Floor: read
//                          the VAT codes, the head and its 400 lines and sum them.
//   invoicetotal s_journal the same head on the journal table (booking, automatic invoice).
//   ..., fair floor        both again against a floor that also reads what the engine must
//                          read for the same result: each line's converted price and
//                          currencies (whether a line is to be written) and, for the grid,
//                          each row's head key (a grid may hold other heads' rows after the
//                          head's) and chosen quantity (the returned total).
//   boardrecords+boardcreate  a group of 20 paths x 30 nights with three meal slots and two
//                          special meals (1,860 board rows) whose guests changed: the pass
//                          "THIS.boardrecords()", "THIS.boardcreate('G')". Floor: read the
//                          paths and their board rows and update each row's persons and
//                          meal counts in a transaction (rolled back).
//   attrboard              the same group after the change, the dinner-bound events (600)
//                          following the meals. Floor: read the attraction bound to the
//                          dinners, the board rows, sum the dinners per day and update each
//                          event's participants.
//   pinad+terms            10 paths: "THIS.pinad()" and the term methods with nothing to
//                          change. Floor: read the head, house, guest, first bill, paths,
//                          reminder rows and the reservation type's code in one read
//                          transaction; again with each read in autocommit.
// After each case: the rows an unchanged second run leaves pending (0).
//
// BENCH_HQ_ROUNDS=<n> runs n rounds of each case (41), for a profile; BENCH_HQ_ONLY=<name's
// start> runs the other cases one round.
//
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_timing.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

using bench::ms;
using bench::median;

const date arrival = ymd(2030, 6, 10);
// BENCH_HQ_ROUNDS=<n>: more rounds, for a profile of the cases.
const int rounds = qEnvironmentVariableIsSet("BENCH_HQ_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_HQ_ROUNDS") : 41;

// Engine and floor of one case in interleaved rounds; `between` runs untimed after the engine.
void compare(const char* name, const std::function<void()>& engine, const std::function<void()>& between,
             const std::function<void()>& floor)
{
    engine(), between(), floor();  // warm
    // BENCH_HQ_ONLY=<case name's start>: the other cases once, this one for the rounds
    const QString only = qEnvironmentVariable("BENCH_HQ_ONLY");
    const bool skip = !only.isEmpty() && !QString::fromUtf8(name).startsWith(only);
    std::vector<double> e, f, r;
    for (int i = 0; i < (skip ? 1 : rounds); ++i) {
        const double te = ms(engine);
        between();
        const double tf = ms(floor);
        e.push_back(te), f.push_back(tf), r.push_back(te / tf);
    }
    std::printf("%s: engine %.3f ms, floor %.3f ms, ratio %.2f\n", name, median(e), median(f), median(r));
}

class raw {
public:
    explicit raw(const db::installation& inst)
    {
        if (sqlite3_open_v2(inst.database_file(QStringLiteral("hqvar")).toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr))
            qFatal("cannot open hqvar");
        exec("ATTACH DATABASE '" + inst.database_file(QStringLiteral("hqfix")).toStdString() + "' AS fix");
        exec("ATTACH DATABASE '" + inst.database_file(QStringLiteral("hqshared")).toStdString() + "' AS shared");
    }
    ~raw()
    {
        for (auto* s : stmts_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s", err);
    }
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sql.c_str(), sqlite3_errmsg(db_));
        stmts_.push_back(s);
        return s;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> stmts_;
};

void bind_text(sqlite3_stmt* s, int i, const QByteArray& t) { sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

long long sink = 0;

// Steps a bound query to its end, reading every column after the first; returns the first
// column (the record number) of each row.
std::vector<long long> read_rows(sqlite3_stmt* st)
{
    std::vector<long long> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 1; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
        rows.push_back(sqlite3_column_int64(st, 0));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g() = {};
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    house_fixture h;
    h.house();
    const QString R1 = QStringLiteral("G1");
    h.reservation(R1, QStringLiteral("100"), house_fixture::guest_no(1),
                  {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("quota"), QStringLiteral("1")},
                   {QStringLiteral("reduce_q"), QStringLiteral("Y")}, {QStringLiteral("regcode"), QStringLiteral("01")},
                   {QStringLiteral("count"), decimal(10)}});
    for (int p = 1; p <= 10; ++p)
        h.path(R1, p, arrival, 14, 2 + p % 3, {{QStringLiteral("rtr1"), decimal(1)}, {QStringLiteral("rtb1"), decimal(1)},
                                              {QStringLiteral("bedsbooked"), decimal(2 + p % 3)}, {QStringLiteral("r1"), decimal(2 + p % 3)}});
    for (const char* v : {"19", "07", "05"})
        h.code(QStringLiteral("vat"), QString::fromLatin1(v), QString::fromLatin1(v) + QStringLiteral("00"));
    h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("EUR ")}});
    const char* rates[] = {"19", "07", "05"};
    for (int k = 0; k < 400; ++k)
        h.journal_line(R1, 1, QStringLiteral("A%1").arg(k % 40), arrival.add_days(k % 14), 1 + k % 3,
                       dec(QStringLiteral("%1.%2").arg(5 + k % 17).arg(k % 100, 2, 10, QChar(u'0')).toLatin1().constData()),
                       QString::fromLatin1(rates[k % 3]), dec(rates[k % 3]));

    h.open_cursors();
    engines::common::reservation_context ctx(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"),
                                     framework::g());
    ctx.open_tables();
    f_hq hq(ctx);
    db::session& s = h.session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    db::cursor& paths = s.at(QStringLiteral("s_reser_p"));
    const QString hk = h.org() + h.firm() + house_fixture::ident(R1);
    head.seek(hk);
    hq.allpath(QStringLiteral("THIS.resdcreate()"));
    s.save({&head, &paths, &s.at(QStringLiteral("s_reser_d"))});
    head.seek(hk);

    // --- resdcreate + roomstatus ---------------------------------------------------------------
    raw sql(s.inst());
    int round = 0;
    auto change_guests = [&] {
        ++round;
        for (bool ok = paths.seek(hk); ok && !paths.eof(); ok = paths.skip()) {
            const decimal n = paths.get(QStringLiteral("number")).number();
            paths.replace(QStringLiteral("number"), n + decimal(round % 2 ? 1 : -1));
        }
        head.seek(hk);
    };
    auto revert = [&] {
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_d"})
            s.at(QString::fromLatin1(a)).revert_all();
        head.seek(hk);
        change_guests();
    };
    change_guests();
    // The rows the engine writes, learnt from its own run in each of the two states the rounds
    // alternate (the guests one more, one fewer): the changed guests stored first (`stored`,
    // put back after), the engine run and saved, what it wrote found and put back.
    const QString hqvar = s.inst().database_file(QStringLiteral("hqvar"));
    bench::written_rows stored({{"hqvar", hqvar}});
    bench::written_rows by_engine[2] = {bench::written_rows({{"hqvar", hqvar}}), bench::written_rows({{"hqvar", hqvar}})};
    const std::vector<db::cursor*> reser_rows{&head, &paths, &s.at(QStringLiteral("s_reser_d"))};
    for (int k = 0; k < 2; ++k) {
        bench::written_rows& w = by_engine[round % 2];
        stored.snapshot();
        s.save(reser_rows);
        stored.diff();
        head.seek(hk);
        w.snapshot();
        hq.allpath(QStringLiteral("THIS.resdcreate()"));
        s.save(reser_rows);
        w.diff();
        w.undo();
        stored.undo();
        revert();
    }
    sqlite3_stmt* resd_head = sql.prepare(
        "SELECT _recno, number, n1, arrival, count FROM s_reser "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    sqlite3_stmt* read_paths = sql.prepare(
        "SELECT _recno, position, number, numberbook, beds, sparebeds, n1, n2, n3, n4, n5, n6, b1, b2, b3, b4, b5, b6, "
        "bedsbooked, r1, r2, r3, r4, r5, r6, rtr1, rtb1, rtex1, sprt1, rtr2, rtb2, rtex2, sprt2, rtr3, rtb3, rtex3, sprt3, "
        "arrival, departure, nights, qdays, qhours, dowlock, checkio, count, split FROM s_reser_p "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    sqlite3_stmt* read_days = sql.prepare(
        "SELECT _recno, regdate, regcode, guest_r, reduce_q, number, numberbook, beds, n1, b1, rt1 FROM s_reser_d "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = ?4 ORDER BY regdate");
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8(), ident = house_fixture::ident(R1).toUtf8();
    // The floor's reads: the head, the paths and their day rows; the rows read, by table and
    // record number.
    const auto floor_reads = [&] {
        std::vector<QByteArray> read;
        sql.exec("BEGIN");
        sqlite3_reset(resd_head);
        bind_text(resd_head, 1, org), bind_text(resd_head, 2, firm), bind_text(resd_head, 3, ident);
        for (long long r : read_rows(resd_head))
            read.push_back("s_reser " + QByteArray::number(r));
        std::vector<std::pair<long long, long long>> plist;
        sqlite3_reset(read_paths);
        bind_text(read_paths, 1, org), bind_text(read_paths, 2, firm), bind_text(read_paths, 3, ident);
        while (sqlite3_step(read_paths) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(read_paths); ++c)
                sink += sqlite3_column_int64(read_paths, c);
            plist.emplace_back(sqlite3_column_int64(read_paths, 0), sqlite3_column_int64(read_paths, 1));
            read.push_back("s_reser_p " + QByteArray::number(plist.back().first));
        }
        for (auto [recno, position] : plist) {
            sqlite3_reset(read_days);
            bind_text(read_days, 1, org), bind_text(read_days, 2, firm), bind_text(read_days, 3, ident);
            sqlite3_bind_int64(read_days, 4, position);
            for (long long r : read_rows(read_days))
                read.push_back("s_reser_d " + QByteArray::number(r));
        }
        sql.exec("COMMIT");
        return read;
    };
    // Before the rounds: the engine writes no row the floor does not read, in both states.
    {
        bench::answer written, read;
        const std::vector<QByteArray> rows = floor_reads();
        for (const bench::written_rows& w : by_engine) {
            std::vector<QByteArray> lines;
            for (const auto& c : w.changes())
                if (!c.t->by_trigger) {
                    for (const auto& ch : c.changed)
                        lines.push_back(c.t->plain + ' ' + QByteArray::number(ch.id));
                    if (!c.added.empty() || !c.removed.empty())
                        lines.push_back(c.t->plain + " rows added or removed");
                }
            std::sort(lines.begin(), lines.end());
            for (const QByteArray& l : lines)
                written.line(l);
            std::vector<QByteArray> seen;
            for (const QByteArray& l : lines)
                if (std::find(rows.begin(), rows.end(), l) != rows.end())
                    seen.push_back(l);
            for (const QByteArray& l : seen)
                read.line(l);
        }
        bench::expect_same("resdcreate, the rows written among those the floor reads", written, read);
        std::printf("resdcreate writes: %s / %s\n", by_engine[0].summary().constData(), by_engine[1].summary().constData());
    }
    compare(
        "resdcreate+roomstatus 10 paths x 14 nights", [&] { hq.allpath(QStringLiteral("THIS.resdcreate()")); }, revert,
        [&] {
            floor_reads();
            by_engine[round % 2].replay(false);
        });
    revert();
    for (const char* a : {"s_reser", "s_reser_p", "s_reser_d"})
        s.at(QString::fromLatin1(a)).revert_all();
    head.seek(hk);

    // --- invoicetotal -----------------------------------------------------------------------------
    db::cursor& jhead = s.at(QStringLiteral("s_jhead"));
    db::cursor& journal = s.at(QStringLiteral("s_journal"));
    jhead.seek(hk + QStringLiteral("   1"));
    hq.invoicetotal(QStringLiteral("s_journal"));
    s.save({&jhead, &journal});
    jhead.seek(hk + QStringLiteral("   1"));
    db::cursor& grid = s.create_work(QStringLiteral("w_journal"), QStringLiteral("w_journal"));
    for (bool ok = journal.go_top(); ok && !journal.eof(); ok = journal.skip()) {
        grid.append();
        for (int i = 0; i < journal.field_count(); ++i)
            grid.replace(journal.def().field(i).name, journal.get(i));
        grid.replace(QStringLiteral("squantity"), journal.get(QStringLiteral("jquantity")));
        grid.replace(QStringLiteral("jrecno"), decimal(journal.recno()));
        grid.replace(QStringLiteral("sorder"), QStringLiteral("1"));
    }
    sqlite3_stmt* read_vat = sql.prepare(
        "SELECT code, control FROM fix.c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code >= ?4 AND code < ?5");
    sqlite3_stmt* read_jhead = sql.prepare(
        "SELECT amount, eamount, jpamount1, jtax1, jtax2, jtax3, jtax4 FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1");
    sqlite3_stmt* read_lines = sql.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
    auto codes_and_head = [&] {
        for (const char* v : {"19", "07", "05"}) {
            sqlite3_reset(read_vat);
            bind_text(read_vat, 1, QByteArray(6, ' ')), bind_text(read_vat, 2, QByteArray(10, ' '));
            bind_text(read_vat, 3, QByteArray("vat       "));
            bind_text(read_vat, 4, QByteArray(v)), bind_text(read_vat, 5, QByteArray(v) + "~");
            while (sqlite3_step(read_vat) == SQLITE_ROW)
                sink += sqlite3_column_bytes(read_vat, 1);
        }
        sqlite3_reset(read_jhead);
        bind_text(read_jhead, 1, org), bind_text(read_jhead, 2, firm), bind_text(read_jhead, 3, ident);
        while (sqlite3_step(read_jhead) == SQLITE_ROW)
            sink += sqlite3_column_int64(read_jhead, 0);
    };
    auto floor_total = [&] {
        codes_and_head();
        sqlite3_reset(read_lines);
        bind_text(read_lines, 1, org), bind_text(read_lines, 2, firm), bind_text(read_lines, 3, ident);
        long long cents = 0, vat[3] = {0, 0, 0};
        while (sqlite3_step(read_lines) == SQLITE_ROW) {
            const long long q = sqlite3_column_int64(read_lines, 5), p = sqlite3_column_int64(read_lines, 6);
            const long long d = sqlite3_column_int64(read_lines, 7), r = sqlite3_column_int64(read_lines, 8);
            const long long amount = (q * p * (10000 - d) + 5000) / 10000;
            cents += amount;
            vat[r % 3] += (amount * r * 2 / (10000 + r) + 1) / 2;
            for (int c = 0; c < 5; ++c)
                sink += sqlite3_column_bytes(read_lines, c);
            sink += sqlite3_column_int64(read_lines, 9) + sqlite3_column_int64(read_lines, 10) + sqlite3_column_int64(read_lines, 11);
        }
        sink += cents + vat[0] + vat[1] + vat[2];
    };
    // The fair floors: besides the sums, what the engine must read to know that no line is
    // to be written (the converted price and both currencies of each line, compared with the
    // head's and the house's) and, on the grid, what a grid holds beyond the journal: other
    // heads' rows may follow the head's (each row's key compared with the head's) and the
    // chosen quantity gives the returned total (the journal's quantity read once more).
    sqlite3_stmt* read_fair = sql.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround, "
        "epricea, currency, ecurrency, org, firm, ident, jnumber, jquantity "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
    auto same_bytes = [](sqlite3_stmt* st, int c, const QByteArray& t) {
        return sqlite3_column_bytes(st, c) == t.size()
               && std::memcmp(sqlite3_column_text(st, c), t.constData(), size_t(t.size())) == 0;
    };
    const QByteArray eur("EUR ");
    auto fair_total = [&](bool grid) {
        codes_and_head();
        sqlite3_reset(read_fair);
        bind_text(read_fair, 1, org), bind_text(read_fair, 2, firm), bind_text(read_fair, 3, ident);
        long long cents = 0, chosen = 0, vat[3] = {0, 0, 0}, to_write = 0;
        bool heads = true;
        while (sqlite3_step(read_fair) == SQLITE_ROW) {
            const long long q = sqlite3_column_int64(read_fair, 5), p = sqlite3_column_int64(read_fair, 6);
            const long long d = sqlite3_column_int64(read_fair, 7), r = sqlite3_column_int64(read_fair, 8);
            const long long amount = (q * p * (10000 - d) + 5000) / 10000;
            cents += amount;
            const long long etaxa = (amount * r * 2 / (10000 + r) + 1) / 2;
            vat[r % 3] += etaxa;
            for (int c = 0; c < 5; ++c)
                sink += sqlite3_column_bytes(read_fair, c);
            to_write += sqlite3_column_int64(read_fair, 9) != amount || sqlite3_column_int64(read_fair, 10) != amount
                        || sqlite3_column_int64(read_fair, 11) != etaxa || sqlite3_column_int64(read_fair, 12) != 0
                        || sqlite3_column_int64(read_fair, 13) != p || !same_bytes(read_fair, 14, eur)
                        || !same_bytes(read_fair, 15, eur);
            if (grid) {
                heads = heads && same_bytes(read_fair, 16, org) && same_bytes(read_fair, 17, firm)
                        && same_bytes(read_fair, 18, ident) && sqlite3_column_int64(read_fair, 19) == 1;
                const long long sq = sqlite3_column_int64(read_fair, 20);
                chosen += sq == q ? amount : (sq * p * (10000 - d) + 5000) / 10000;
            }
        }
        sink += cents + chosen + vat[0] + vat[1] + vat[2] + to_write + heads;
    };
    hq.invoicetotal(QStringLiteral("w_journal"));
    // For a profile of the totals alone: BENCH_HQ_INVOICE_CALLS=<n> runs each alias n times
    // (BENCH_HQ_INVOICE_ALIAS=<alias>: that one only).
    if (qEnvironmentVariableIsSet("BENCH_HQ_INVOICE_CALLS")) {
        const int calls = qEnvironmentVariableIntValue("BENCH_HQ_INVOICE_CALLS");
        const QByteArray only = qgetenv("BENCH_HQ_INVOICE_ALIAS");
        for (const char* a : {"w_journal", "s_journal"}) {
            if (!only.isEmpty() && only != a)
                continue;
            const double t = ms([&] {
                for (int i = 0; i < calls; ++i)
                    hq.invoicetotal(QString::fromLatin1(a));
            });
            std::printf("invoicetotal %s: %d calls in %.1f ms\n", a, calls, t);
        }
        return 0;
    }
    auto grid_total = [&] { sink += hq.invoicetotal(QStringLiteral("w_journal")).to_int(); };
    auto journal_total = [&] { hq.invoicetotal(QStringLiteral("s_journal")); };
    compare("invoicetotal w_journal 400 lines 3 rates", grid_total, [] {}, floor_total);
    compare("invoicetotal s_journal 400 lines 3 rates", journal_total, [] {}, floor_total);
    // Each fair floor in rounds of its own: a third statement in the same rounds would
    // change what the caches hold for the engine's call.
    compare("invoicetotal w_journal 400 lines 3 rates, fair floor", grid_total, [] {}, [&] { fair_total(true); });
    compare("invoicetotal s_journal 400 lines 3 rates, fair floor", journal_total, [] {}, [&] { fair_total(false); });

    // --- board rows, meal plan and meal-bound events -------------------------------------------------
    const QString G2 = QStringLiteral("G2");
    const QString board_kinds = QStringLiteral(" 2 2 2LODBRKSNKLUNTEADINV1 V2 V3 V4 V5 V6 W1 W2 W3 W4 W5 W6 ");
    h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), xbase::padr(board_kinds, 120));
    h.reservation(G2, QStringLiteral("200"), house_fixture::guest_no(2),
                  {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("boardstore"), QStringLiteral("Y")},
                   {QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("count"), decimal(20)}});
    for (int p = 1; p <= 20; ++p)
        h.path(G2, p, arrival, 30, 4 + p % 5, {{QStringLiteral("boardtype"), QStringLiteral("HP")},
                                             {QStringLiteral("board1"), decimal(1)}, {QStringLiteral("board2"), decimal(1)}});
    h.insert(QStringLiteral("s_attract"), {{QStringLiteral("attract"), QStringLiteral("SHOW")}, {QStringLiteral("boardslot"), QStringLiteral("6")}});
    db::cursor& bo = s.at(QStringLiteral("s_reser_bo"));
    db::cursor& events = s.at(QStringLiteral("s_attrevent"));
    const QString gk = h.org() + h.firm() + house_fixture::ident(G2);
    const QByteArray ident2 = house_fixture::ident(G2).toUtf8();
    auto pending_rows = [&] {
        long long n = 0;
        for (db::cursor* c : s.cursors())
            if (!c->is_work() && c->has_pending())
                for (long long r : c->pending_rows()) {
                    c->go_record(r);
                    n += c->state() != db::row_state::stored;
                }
        return n;
    };
    auto board_pass = [&] { hq.allpath(QStringLiteral("THIS.boardrecords()"), QStringLiteral("THIS.boardcreate('G')")); };
    paths.set_order(QStringLiteral("lkey"));
    head.seek(gk);
    board_pass();
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    s.save({&bo, &events, &paths, &head});
    head.seek(gk);
    int board_round = 0;
    auto change_group = [&] {
        ++board_round;
        for (bool ok = paths.seek(gk); ok && !paths.eof() && paths.key_value().text().startsWith(gk); ok = paths.skip())
            paths.replace(QStringLiteral("number"), paths.get(QStringLiteral("number")).number() + decimal(board_round % 2 ? 1 : -1));
        head.seek(gk);
    };
    auto revert_group = [&] {
        for (db::cursor* c : {&head, &paths, &bo, &events})
            c->revert_all();
        head.seek(gk);
        change_group();
    };
    change_group();
    sqlite3_stmt* read_gpaths = sql.prepare(
        "SELECT _recno, position, number, arrival, departure, nights, boardtype, boardstart, board1, board2, board3, board4 "
        "FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    sqlite3_stmt* read_board = sql.prepare(
        "SELECT _recno, regdate, position, boardtype, quantity, number, lock1, type1, type2, type3, type4, type5, type6, "
        "quantity1, quantity2, quantity3, quantity4, quantity5, quantity6 FROM s_reser_bo "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4 ORDER BY regdate, position");
    sqlite3_stmt* write_board = sql.prepare(
        "UPDATE s_reser_bo SET quantity = ?1, number = ?2, quantity2 = ?3, quantity4 = ?3, quantity6 = ?3, _ver = _ver + 1 WHERE _recno = ?4");
    auto read_group = [&](const std::function<void(long long, long long)>& each_path) {
        sqlite3_reset(read_gpaths);
        bind_text(read_gpaths, 1, org), bind_text(read_gpaths, 2, firm), bind_text(read_gpaths, 3, ident2);
        std::vector<std::pair<long long, long long>> plist;
        while (sqlite3_step(read_gpaths) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(read_gpaths); ++c)
                sink += sqlite3_column_int64(read_gpaths, c);
            plist.emplace_back(sqlite3_column_int64(read_gpaths, 1), sqlite3_column_int64(read_gpaths, 2));
        }
        for (auto [position, number] : plist)
            each_path(position, number);
    };
    compare(
        "boardrecords+boardcreate 20 paths x 30 nights", board_pass, revert_group,
        [&] {
            sql.exec("BEGIN");
            read_group([&](long long position, long long number) {
                sqlite3_reset(read_board);
                bind_text(read_board, 1, org), bind_text(read_board, 2, firm), bind_text(read_board, 3, ident2);
                sqlite3_bind_int64(read_board, 4, position);
                const std::vector<long long> rows = read_rows(read_board);
                for (long long r : rows) {
                    sqlite3_reset(write_board);
                    sqlite3_bind_int64(write_board, 1, number + 1), sqlite3_bind_int64(write_board, 2, number + 1);
                    sqlite3_bind_int64(write_board, 3, number - 1), sqlite3_bind_int64(write_board, 4, r);
                    sqlite3_step(write_board);
                }
            });
            sql.exec("ROLLBACK");
        });
    revert_group();
    for (db::cursor* c : {&head, &paths, &bo, &events})
        c->revert_all();
    head.seek(gk);
    board_pass();
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());

    change_group();
    board_pass();
    auto events_change = [&] {
        for (db::cursor* c : {&head, &paths, &bo, &events})
            c->revert_all();
        head.seek(gk);
        change_group();
        board_pass();
        head.seek(gk);
    };
    sqlite3_stmt* read_meals = sql.prepare(
        "SELECT regdate, quantity6 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4 "
        "AND position <= '0005' ORDER BY regdate, position");
    sqlite3_stmt* read_bound = sql.prepare(
        "SELECT boardslot, attract FROM s_attract WHERE _del = 0 AND org = ?1 AND firm = ?2 AND boardslot BETWEEN '2' AND '6' "
        "AND disable <> 'Y' ORDER BY boardslot, attract");
    sqlite3_stmt* read_events = sql.prepare(
        "SELECT _recno, regdate, numberat FROM s_attrevent WHERE _del = 0 AND org = ?1 AND firm = ?2 AND attract = ?5 "
        "AND type = 'R' AND ident = ?3 AND position = ?4 ORDER BY regdate");
    sqlite3_stmt* write_event = sql.prepare("UPDATE s_attrevent SET numberat = ?1, user = 'ANNA', cdate = ?2, _ver = _ver + 1 WHERE _recno = ?3");
    head.seek(gk);
    compare(
        "attrboard 20 paths x 30 nights", [&] { hq.allpath(QStringLiteral("THIS.attrboard()")); }, events_change,
        [&] {
            sql.exec("BEGIN");
            // The attraction that follows the dinners (slot 6): the first bound to it.
            QByteArray dinner_show;
            sqlite3_reset(read_bound);
            bind_text(read_bound, 1, org), bind_text(read_bound, 2, firm);
            while (sqlite3_step(read_bound) == SQLITE_ROW)
                if (dinner_show.isEmpty() && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(read_bound, 0)), "6") == 0)
                    dinner_show = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(read_bound, 1)));
            read_group([&](long long position, long long) {
                std::map<long long, long long> dinners;
                sqlite3_reset(read_meals);
                bind_text(read_meals, 1, org), bind_text(read_meals, 2, firm), bind_text(read_meals, 3, ident2);
                sqlite3_bind_int64(read_meals, 4, position);
                while (sqlite3_step(read_meals) == SQLITE_ROW)
                    dinners[sqlite3_column_int64(read_meals, 0)] += sqlite3_column_int64(read_meals, 1);
                sqlite3_reset(read_events);
                bind_text(read_events, 1, org), bind_text(read_events, 2, firm), bind_text(read_events, 3, ident2);
                sqlite3_bind_int64(read_events, 4, position);
                bind_text(read_events, 5, dinner_show);
                std::vector<std::pair<long long, long long>> rows;
                while (sqlite3_step(read_events) == SQLITE_ROW)
                    rows.emplace_back(sqlite3_column_int64(read_events, 0), sqlite3_column_int64(read_events, 1));
                for (auto [r, when] : rows) {
                    sqlite3_reset(write_event);
                    sqlite3_bind_int64(write_event, 1, dinners[when] + 1), sqlite3_bind_int64(write_event, 2, when);
                    sqlite3_bind_int64(write_event, 3, r);
                    sqlite3_step(write_event);
                }
            });
            sql.exec("ROLLBACK");
        });
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    s.save({&bo, &events, &paths, &head});
    head.seek(gk);
    board_pass();
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());

    // --- prepayments and term dates ------------------------------------------------------------------
    db::cursor& house = s.at(QStringLiteral("s_firm"));
    for (const auto& [f, v] : fixtures::row{{QStringLiteral("nelvpos_st"), QStringLiteral("0")}, {QStringLiteral("term_st"), QStringLiteral("Y")},
                                            {QStringLiteral("tpinad1d"), decimal(30)}, {QStringLiteral("termpinad1"), decimal(30)},
                                            {QStringLiteral("tpinad2d"), decimal(10)}, {QStringLiteral("termpinad2"), decimal(70)},
                                            {QStringLiteral("termd"), QStringLiteral("14")}, {QStringLiteral("expired"), decimal(20)},
                                            {QStringLiteral("canceld1"), decimal(30)}, {QStringLiteral("cancelp1"), decimal(20)}})
        house.replace(f, v);
    head.seek(hk);
    for (const auto& [f, v] : fixtures::row{{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("st_pinad2"), QStringLiteral("Y")},
                                            {QStringLiteral("st_credit"), QStringLiteral("Y")}, {QStringLiteral("st_expire"), QStringLiteral("Y")},
                                            {QStringLiteral("st_cancel"), QStringLiteral("Y")}, {QStringLiteral("inquiry"), arrival.add_days(-60)}})
        head.replace(f, v);
    auto terms_pass = [&] {
        head.seek(hk);
        hq.allpath(QStringLiteral("THIS.pinad()"));
        hq.term_dates();
    };
    terms_pass();
    db::cursor& reminders = s.at(QStringLiteral("s_dates"));
    s.save({&head, &reminders, &paths, &house});
    sqlite3_stmt* read_head = sql.prepare(
        "SELECT arrival, departure, inquiry, st_pinad1, st_pinad2, pinad1, pinad1d, pinad2, pinad2d, creditdue, expire, canceld, "
        "canceld1, cancelp1, guarantee, guest_i FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    sqlite3_stmt* read_house = sql.prepare(
        "SELECT term_st, termd, tpinad1d, tpinad2d, termpinad1, termpinad2, expired, canceld1, cancelp1, nelvpos_st FROM s_firm "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2");
    sqlite3_stmt* read_guest = sql.prepare(
        "SELECT termch, termd FROM shared.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    sqlite3_stmt* read_bill = sql.prepare(
        "SELECT amount, currency FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY jnumber LIMIT 1");
    sqlite3_stmt* read_terms_paths = sql.prepare(
        "SELECT count, arrival, nights, number, boardtype, children4 FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    sqlite3_stmt* read_dates = sql.prepare(
        "SELECT datetype, termdate, closed FROM s_dates WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY datetype, termdate");
    // The reservation type's control text: whether the third prepayment runs.
    sqlite3_stmt* read_type = sql.prepare(
        "SELECT control FROM fix.c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code >= ?4 AND code < ?5");
    const QByteArray guest1 = house_fixture::guest_no(1).toUtf8();
    const QByteArray regcode = head.text(QStringLiteral("regcode")).trimmed().toUtf8();
    auto terms_reads = [&] {
        for (sqlite3_stmt* st : {read_head, read_bill, read_terms_paths, read_dates, read_house, read_guest}) {
            sqlite3_reset(st);
            bind_text(st, 1, org), bind_text(st, 2, firm);
            if (st != read_house)
                bind_text(st, 3, st == read_guest ? guest1 : ident);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
        }
        sqlite3_reset(read_type);
        bind_text(read_type, 1, QByteArray(6, ' ')), bind_text(read_type, 2, QByteArray(10, ' '));
        bind_text(read_type, 3, QByteArray("regcode   "));
        bind_text(read_type, 4, regcode), bind_text(read_type, 5, regcode + "~");
        while (sqlite3_step(read_type) == SQLITE_ROW)
            sink += sqlite3_column_bytes(read_type, 0);
    };
    // The least work: the seven reads in one read transaction (each file locked once).
    compare("pinad+terms 10 paths", terms_pass, [] {}, [&] {
        sql.exec("BEGIN");
        terms_reads();
        sql.exec("COMMIT");
    });
    // The same reads each in a statement of its own (a lock of its file each), as the
    // engine's two calls and the head's seek before them take their files three times.
    compare("pinad+terms 10 paths, reads each on its own", terms_pass, [] {}, terms_reads);
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());
    std::printf("(checksum %lld)\n", sink % 1000);
    return 0;
}
