// bench_invoice: the automatic invoice against the raw SQL the same work needs.
//
// The reservation: 10 paths x 14 nights of 2 guests, each path with a room type, a board row
// per day, a package and a price record billed per guest and night, the house's tourist
// tax, and two booked heads of 300 lines each. Cases, each timed in interleaved rounds
// against its floor (median of the per-round ratios):
//   save's run            the first run over the reservation: 700 positions written as lines
//                         of a new open head. Floor: through the sqlite3 C API, in one
//                         transaction (rolled back), read the paths, board rows, price
//                         records, articles and the reservation's journal lines, each
//                         article's dated prices and the guest's own once, pick each
//                         night's price, and insert the head and its 700 lines.
//   unchanged run         the same run once its result is stored: nothing to write. Floor:
//                         the same reads and prices under one read transaction.
//   invoicegetprice       2,000 prices of a guest-priced line on changing days. Floor: per
//                         call the dated price, the guest's rate-code row and own row.
//   splitrecords          an open head of 150 package lines of 10 components each, split and
//                         written as component lines. Floor: read the head's lines, the
//                         package and its components and their dated prices, and insert the
//                         grouped component lines, in one transaction (rolled back).
//
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>, rows written <n>
// HQ_BENCH_ROUNDS=n runs n rounds of each case in place of 15; HQ_BENCH_ONLY=<start of a
// case's name> times that case alone (both for a profiler).
#include <sqlite3.h>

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
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "bench_timing.h"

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

void compare(const char* name, const std::function<long long()>& engine, const std::function<void()>& between,
             const std::function<void()>& floor)
{
    // every case leaves the rows as it found them, so that one can be left out
    if (!only.isEmpty() && !QByteArray(name).startsWith(only))
        return;
    long long written = engine();
    between(), floor();  // warm
    std::vector<double> e, f, r;
    for (int i = 0; i < rounds; ++i) {
        const double te = ms([&] { written = engine(); });
        between();
        const double tf = ms(floor);
        e.push_back(te), f.push_back(tf), r.push_back(te / tf);
    }
    std::printf("%s: engine %.3f ms, floor %.3f ms, ratio %.2f, rows written %lld\n", name, median(e), median(f), median(r), written);
    std::fflush(stdout);
}

class raw {
public:
    explicit raw(const db::installation& inst)
    {
        if (sqlite3_open_v2(inst.database_file(QStringLiteral("hqvar")).toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr))
            qFatal("cannot open hqvar");
    }
    ~raw()
    {
        for (auto* s : stmts_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s", err);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sql, sqlite3_errmsg(db_));
        stmts_.push_back(s);
        return s;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> stmts_;
};

long long sink = 0;

// Steps a statement to its end with its texts bound, adding what it read to the sink.
void run(sqlite3_stmt* s, const std::vector<QByteArray>& texts, const std::vector<long long>& numbers = {})
{
    sqlite3_reset(s);
    int i = 1;
    for (const QByteArray& t : texts)
        sqlite3_bind_text(s, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    for (long long n : numbers)
        sqlite3_bind_int64(s, i++, n);
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sink += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_int64(s, c);
}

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
    engines::reservation_context ctx(h.session(), &h.config(t("s_reser")), t("s_reser"));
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

    raw sql(s.inst());
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8(), ident = house_fixture::ident(R1).toUtf8();
    sqlite3_stmt* read_head = sql.prepare("SELECT * FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    sqlite3_stmt* read_paths = sql.prepare("SELECT * FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    sqlite3_stmt* read_board = sql.prepare(
        "SELECT pos, regdate, position, boardtype, quantity, type1, type2, type3, type4, type5, type6, quantity1, quantity2, "
        "quantity3, quantity4, quantity5, quantity6 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
        "ORDER BY pos, regdate, position");
    sqlite3_stmt* read_records = sql.prepare("SELECT * FROM s_reser_pr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    sqlite3_stmt* read_articles = sql.prepare("SELECT * FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2");
    sqlite3_stmt* read_lines = sql.prepare(
        "SELECT _recno, jnumber, jtype, jben_date, jreal_date, jbuilder, article, room, position, jquantity, arrivals, paxinroom, "
        "jstate FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY jnumber, jtype, jben_date, jbuilder, article");
    sqlite3_stmt* read_heads = sql.prepare("SELECT jnumber, jstate FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    sqlite3_stmt* list_price = sql.prepare(
        "SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
        "ORDER BY pricedate DESC LIMIT 1");
    sqlite3_stmt* guest_price = sql.prepare(
        "SELECT pricedate, jdiscount, jdis1, guestpr, ratecode FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 "
        "AND firmc = ?3 AND article = ?4 AND pricedate <= ?5 ORDER BY pricedate DESC LIMIT 1");
    sqlite3_stmt* list_prices = sql.prepare(
        "SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
        "ORDER BY pricedate DESC");
    sqlite3_stmt* guest_prices = sql.prepare(
        "SELECT pricedate, jdiscount FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 AND firmc = ?3 AND article = ?4 "
        "AND pricedate <= ?5 ORDER BY pricedate DESC");
    sqlite3_stmt* add_head = sql.prepare("INSERT INTO s_jhead (org, firm, ident, jnumber, currency, _del, _ver) VALUES (?1, ?2, ?3, 3, 'EUR ', 0, 1)");
    sqlite3_stmt* add_line = sql.prepare(
        "INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jben_date, jbuilder, article, room, position, jquantity, pricea, "
        "amount, arrivals, jtax, vat, _del, _ver) VALUES (?1, ?2, ?3, 3, ' ', ?5, '1', ?4, '          ', ?6, 2, 80, 160, 2, 19, '19', 0, 1)");
    const QByteArray guest = house_fixture::guest_no(1).toUtf8();
    auto reads = [&] {
        run(read_head, {org, firm, ident});
        run(read_paths, {org, firm, ident});
        run(read_board, {org, firm, ident});
        run(read_records, {org, firm, ident});
        run(read_articles, {org, firm});
        run(read_heads, {org, firm, ident});
        run(read_lines, {org, firm, ident});
    };
    const char* articles[] = {"ROOM    ", "HALF    ", "BRK     ", "TAX     ", "PACK    "};
    constexpr int article_count = 5;
    // The dated prices of the stay's articles, each article's list and the guest's own
    // prices read once (latest first, up to the stay's last night) and each night's price
    // picked from them, as a run prices 700 positions on 23 nights of 5 articles.
    const QByteArray last_night = QByteArray::number(arrival.add_days(9 + 13).jdn());
    std::vector<std::pair<long long, long long>> list_rows[article_count], guest_rows[article_count];
    auto read_dated = [&](sqlite3_stmt* st, const std::vector<QByteArray>& texts, std::vector<std::pair<long long, long long>>& rows) {
        rows.clear();
        sqlite3_reset(st);
        int i = 1;
        for (const QByteArray& t : texts)
            sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
    };
    auto dated = [](const std::vector<std::pair<long long, long long>>& rows, long long day) {
        for (const auto& [from, v] : rows)
            if (from <= day)
                return v;
        return 0LL;
    };
    auto prices = [&] {
        for (int a = 0; a < article_count; ++a) {
            read_dated(list_prices, {org, firm, QByteArray(articles[a]), last_night}, list_rows[a]);
            read_dated(guest_prices, {guest, org, firm, QByteArray(articles[a]), last_night}, guest_rows[a]);
        }
    };
    // Both floors read under one read transaction, as the run does (a statement outside
    // one takes and drops each file's lock and checks its journal).
    auto floor_first = [&] {
        sql.exec("BEGIN");
        reads();
        prices();
        run(add_head, {org, firm, ident});
        for (int p = 1; p <= 10; ++p)
            for (int n = 0; n < 14; ++n) {
                const long long jdn = arrival.add_days(p - 1 + n).jdn();
                const QByteArray day = QByteArray::number(jdn);
                for (int a = 0; a < article_count; ++a) {
                    sink += dated(list_rows[a], jdn) + dated(guest_rows[a], jdn);
                    run(add_line, {org, firm, ident, QByteArray(articles[a]), day}, {p});
                }
            }
        sql.exec("ROLLBACK");
    };
    compare("save's run, 10 paths x 14 nights", [&] { hq.invoice(); return written(); }, revert, floor_first);

    hq.invoice();
    {
        std::vector<db::cursor*> all;
        for (db::cursor* c : s.cursors())
            if (!c->is_work() && !c->is_read_only() && !c->alias().startsWith(QLatin1String("fx_")))
                all.push_back(c);
        s.save(all);
    }
    on_reservation();
    // An unchanged run still prices every position to find it unchanged: the floor reads
    // the same rows and the same prices, and picks each night's.
    compare("unchanged run", [&] { hq.invoice(); return written(); }, on_reservation, [&] {
        sql.exec("BEGIN");
        reads();
        prices();
        for (int p = 1; p <= 10; ++p)
            for (int n = 0; n < 14; ++n) {
                const long long jdn = arrival.add_days(p - 1 + n).jdn();
                for (int a = 0; a < article_count; ++a)
                    sink += dated(list_rows[a], jdn) + dated(guest_rows[a], jdn);
            }
        sql.exec("COMMIT");
    });

    db::cursor& journal = s.at(t("s_journal"));
    s.at(t("s_jhead")).seek(hk + t("   3"));
    journal.seek(hk + t("   3"));
    journal.locate(t("article = 'ROOM'"));
    int k = 0;
    compare(
        "invoicegetprice x 2000",
        [&] {
            for (int i = 0; i < 2000; ++i) {
                journal.replace(t("jben_date"), arrival.add_days(i % 30));
                hq.invoicegetprice(t("s_journal"));
            }
            return 0LL;
        },
        [&] { journal.revert_all(); },
        [&] {
            for (int i = 0; i < 2000; ++i, ++k) {
                const QByteArray day = QByteArray::number(arrival.add_days(i % 30).jdn());
                run(list_price, {org, firm, QByteArray("ROOM    "), day});
                run(guest_price, {guest, org, firm, QByteArray("*rate   "), day});
                run(guest_price, {guest, org, firm, QByteArray("ROOM    "), day});
            }
        });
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
        const QByteArray ident2 = house_fixture::ident(R2).toUtf8();
        sqlite3_stmt* head_lines = sql.prepare(
            "SELECT _recno, jtype, jben_date, jreal_date, jquantity, epricea, eamount, eround, etaxa, pricea, amount, jtax, room, position "
            "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 ORDER BY jtype, jben_date, jbuilder, article");
        sqlite3_stmt* package = sql.prepare("SELECT * FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3");
        sqlite3_stmt* add_component = sql.prepare(
            "INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jben_date, jbuilder, article, jquantity, pricea, epricea, amount, "
            "eamount, etaxa, jtax, vat, _del, _ver) VALUES (?1, ?2, ?3, 1, 'S', ?5, '1', ?4, 1, 1.1, 1.1, 1.1, 1.1, 0.07, 7, '07', 0, 1)");
        compare(
            "splitrecords 150 package lines x 10 components",
            [&] {
                hq.splitrecords();
                return written();
            },
            [&] {
                for (db::cursor* c : s.cursors())
                    if (!c->is_work())
                        c->revert_all();
                s.at(t("s_reser")).seek(k2);
                s.at(t("s_jhead")).seek(k2 + t("   1"));
            },
            [&] {
                sql.exec("BEGIN");
                run(head_lines, {org, firm, ident2});
                run(package, {org, firm, QByteArray("PKGX    ")});
                const QByteArray day = QByteArray::number(arrival.jdn());
                // the components are grouped for the year: one line each, the reversing row
                // and the rest row
                for (int n = 0; n <= 11; ++n) {
                    const QByteArray c = n == 0 || n == 11 ? QByteArray("PKGX    ") : QStringLiteral("C%1").arg(n).leftJustified(8).toUtf8();
                    run(package, {org, firm, c});
                    run(list_price, {org, firm, c, day});
                    run(add_component, {org, firm, ident2, c, day});
                }
                sql.exec("ROLLBACK");
            });
    }
    std::printf("(checksum %lld)\n", sink % 1000);
    return 0;
}
