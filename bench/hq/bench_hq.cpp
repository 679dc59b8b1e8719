// bench_hq: the reservation engine against the raw SQL the same work needs.
//
// Cases, each timed in interleaved rounds against its floor (median of the per-round
// ratios):
//   resdcreate+roomstatus  a group of 10 paths x 14 nights whose guests changed: the pass
//                          over every path (allpath "THIS.resdcreate()"), each path's 14
//                          daily rows rewritten in the buffer. Floor: through the sqlite3 C
//                          API, read the 10 paths and their day rows and update the 140
//                          rows, the paths and the head in a transaction (rolled back).
//   invoicetotal w_journal the billing grid's total box: an open head of 400 lines with
//                          three VAT rates, recomputed with nothing to change. Floor: read
//                          the VAT codes, the head and its 400 lines and sum them.
//   invoicetotal s_journal the same head on the journal table (booking, automatic invoice).
//
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "engines/f_hq.h"
#include "engines/reservation_context.h"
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

const date arrival = ymd(2030, 6, 10);
const int rounds = 41;

double ms(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Engine and floor of one case in interleaved rounds; `between` runs untimed after the engine.
void compare(const char* name, const std::function<void()>& engine, const std::function<void()>& between,
             const std::function<void()>& floor)
{
    engine(), between(), floor();  // warm
    std::vector<double> e, f, r;
    for (int i = 0; i < rounds; ++i) {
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
    engines::reservation_context ctx(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"));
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
    sqlite3_stmt* read_paths = sql.prepare(
        "SELECT _recno, position, number, numberbook, beds, sparebeds, n1, n2, n3, n4, n5, n6, b1, b2, b3, b4, b5, b6, "
        "bedsbooked, r1, r2, r3, r4, r5, r6, rtr1, rtb1, rtex1, sprt1, rtr2, rtb2, rtex2, sprt2, rtr3, rtb3, rtex3, sprt3, "
        "arrival, departure, nights, qdays, qhours, dowlock, checkio, count, split FROM s_reser_p "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    sqlite3_stmt* read_days = sql.prepare(
        "SELECT _recno, regdate, regcode, guest_r, reduce_q, number, numberbook, beds, n1, b1, rt1 FROM s_reser_d "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = ?4 ORDER BY regdate");
    sqlite3_stmt* write_day = sql.prepare("UPDATE s_reser_d SET number = ?1, numberbook = ?2, n1 = ?1, _ver = _ver + 1 WHERE _recno = ?3");
    sqlite3_stmt* write_path = sql.prepare("UPDATE s_reser_p SET numberbook = ?1, st_hqbed = '2', _ver = _ver + 1 WHERE _recno = ?2");
    sqlite3_stmt* write_head = sql.prepare("UPDATE s_reser SET number = ?1, n1 = ?1, _ver = _ver + 1 WHERE org = ?2 AND firm = ?3 AND ident = ?4");
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8(), ident = house_fixture::ident(R1).toUtf8();
    compare(
        "resdcreate+roomstatus 10 paths x 14 nights", [&] { hq.allpath(QStringLiteral("THIS.resdcreate()")); }, revert,
        [&] {
            sql.exec("BEGIN");
            long long total = 0;
            std::vector<std::pair<long long, long long>> plist;
            sqlite3_reset(read_paths);
            bind_text(read_paths, 1, org), bind_text(read_paths, 2, firm), bind_text(read_paths, 3, ident);
            while (sqlite3_step(read_paths) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(read_paths); ++c)
                    sink += sqlite3_column_int64(read_paths, c);
                plist.emplace_back(sqlite3_column_int64(read_paths, 0), sqlite3_column_int64(read_paths, 1));
            }
            for (auto [recno, position] : plist) {
                sqlite3_reset(read_days);
                bind_text(read_days, 1, org), bind_text(read_days, 2, firm), bind_text(read_days, 3, ident);
                sqlite3_bind_int64(read_days, 4, position);
                std::vector<long long> rows;
                while (sqlite3_step(read_days) == SQLITE_ROW) {
                    for (int c = 1; c < sqlite3_column_count(read_days); ++c)
                        sink += sqlite3_column_type(read_days, c) == SQLITE_TEXT ? sqlite3_column_bytes(read_days, c)
                                                                                 : sqlite3_column_int64(read_days, c);
                    rows.push_back(sqlite3_column_int64(read_days, 0));
                }
                const long long n = 3 + round % 2 + position % 3;
                total += n;
                for (long long r : rows) {
                    sqlite3_reset(write_day);
                    sqlite3_bind_int64(write_day, 1, n), sqlite3_bind_int64(write_day, 2, n), sqlite3_bind_int64(write_day, 3, r);
                    sqlite3_step(write_day);
                }
                sqlite3_reset(write_path);
                sqlite3_bind_int64(write_path, 1, n), sqlite3_bind_int64(write_path, 2, recno);
                sqlite3_step(write_path);
            }
            sqlite3_reset(write_head);
            sqlite3_bind_int64(write_head, 1, total);
            bind_text(write_head, 2, org), bind_text(write_head, 3, firm), bind_text(write_head, 4, ident);
            sqlite3_step(write_head);
            sql.exec("ROLLBACK");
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
    auto floor_total = [&] {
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
    hq.invoicetotal(QStringLiteral("w_journal"));
    compare("invoicetotal w_journal 400 lines 3 rates", [&] { sink += hq.invoicetotal(QStringLiteral("w_journal")).to_int(); }, [] {},
            floor_total);
    compare("invoicetotal s_journal 400 lines 3 rates", [&] { hq.invoicetotal(QStringLiteral("s_journal")); }, [] {}, floor_total);
    std::printf("(checksum %lld)\n", sink % 1000);
    return 0;
}
