// bench_calendars: the calendars on an organisation of 20 houses of 400 rooms each (four room
// types), 500,000 day rows over the year (HQ_CALENDARS_SCALE=0.1 makes a tenth), 2,000
// articles (100 a house) with a dated price every 30 days, made through the table layer.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - free beds one house / all houses: the free-bed page's rows of 31 days (engines::
//   calendar_days::free_beds) against the availability engine's own calls for the same
//   figures (calculate and calcrtype), for one house and for the 20 houses in turn.
// - prices one house / all houses: the daily price grid's rows of 31 days (engines::
//   day_prices::rows, the articles of its code list) against sqlite3 on the same file: one
//   prepared read of each article's dated prices and the price in force per day in memory.
// - price edit: one day's price typed (the day, the restoring next day and the log, under the
//   house-and-article lock) against the same rows written raw: sqlite3, one transaction of
//   an UPDATE or INSERT of the day, an INSERT of the next day and of the log row.
// Goals: ratio 2 (the edit 1.5); one house under 150 ms, all houses under 2 s, an edit under
// 50 ms.
//
// Output:  <case>: code <ms> ms, floor <ms> ms, ratio <r>   and the statements per fill.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/calendar_days.h"
#include "engines/dated_values.h"
#include "engines/day_prices.h"
#include "engines/f_freebeds.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

QString t(const char* s) { return QString::fromLatin1(s); }

const date year_first = ymd(2030, 1, 1);
const date window_first = ymd(2030, 6, 1);
constexpr int houses = 20, rooms_per_house = 400, articles_per_house = 100;

QString firm_of(int h) { return QStringLiteral("%1").arg(h + 1, 3, 10, QChar(u'0')); }

void build(house_fixture& h, double scale)
{
    std::mt19937 rng(2030);
    std::uniform_int_distribution<int> len(1, 7), day(0, 358), beds(1, 4), room(0, rooms_per_house - 1);
    bench::batch_writer rooms(h, t("s_room"), {"org", "firm", "room", "bed", "rt", "rtype"});
    bench::batch_writer days(h, t("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reg", "regcode", "beds",
                                                  "number", "rt1", "rt2", "rt3", "rt4"});
    bench::batch_writer articles(h, t("s_article"), {"org", "firm", "article", "artd1"});
    bench::batch_writer prices(h, t("s_pricelist"), {"org", "firm", "article", "pricedate", "pricea", "pricec"});
    const long long day_rows = (long long)(500000 * scale);
    long long n = 0;
    for (int f = 0; f < houses; ++f) {
        const QString firm = firm_of(f);
        h.house_of(h.org(), firm);
        for (int r = 0; r < rooms_per_house; ++r) {
            const int rt = r % 4 + 1;
            rooms.add({h.org(), firm, QStringLiteral("%1").arg(100 + r), value(decimal(rt == 1 ? 8 : 2)), value(decimal(rt)),
                       QString::number(rt)});
        }
        for (int a = 0; a < articles_per_house; ++a) {
            const QString art = QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0'));
            articles.add({h.org(), firm, art, QStringLiteral("Article %1").arg(a)});
            for (date d = year_first; d < year_first.add_days(365); d = d.add_days(30))
                prices.add({h.org(), firm, art, d, value(decimal(10 + (a + int(d - year_first)) % 50)), t("EUR ")});
        }
        // the house's share of the day rows: stays of one to seven nights
        for (long long k = 0; k < day_rows / houses;) {
            const QString ident = xbase::padr(QStringLiteral("%1R%2").arg(firm).arg(++n, 8, 10, QChar(u'0')), 17);
            const int l = len(rng), b = beds(rng), rt = room(rng) % 4 + 1;
            const date a = year_first.add_days(day(rng));
            for (int i = 0; i < l && k < day_rows / houses; ++i, ++k)
                days.add({h.org(), firm, ident, value(decimal(1)), a.add_days(i), t("1"), QString::number(n), t("21"),
                          value(decimal(b)), value(decimal(b)), value(decimal(rt == 1 ? b : 0)), value(decimal(rt == 2 ? 1 : 0)),
                          value(decimal(rt == 3 ? 1 : 0)), value(decimal(rt == 4 ? 1 : 0))});
        }
    }
    for (bench::batch_writer* w : {&rooms, &days, &articles, &prices})
        w->flush();
    for (int a = 0; a < articles_per_house; ++a)
        h.code(t("priceprod2"), QString::number(a + 1), QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')));
    h.code(t("prseclevel"), t("1"), t("deny:nobody"));
    for (int rt = 1; rt <= 4; ++rt)
        h.code(t("rtype"), QString::number(rt), rt == 1 ? t("        B 08") : QString(), QStringLiteral("Type %1").arg(rt));
    std::printf("data: %d houses, %lld rooms, %lld day rows, %lld articles, %lld dated prices\n", houses, rooms.total, days.total,
                articles.total, prices.total);
}

void print(const char* name, const bench::comparison& c, double goal_ms, const char* extra = "")
{
    std::printf("%s: code %.1f ms, floor %.1f ms, ratio %.2f%s%s\n", name, c.code, c.floor, c.ratio,
                goal_ms > 0 && c.code > goal_ms ? "  (over the goal)" : "", extra);
}

void bind(sqlite3_stmt* st, int i, const QByteArray& b) { sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_CALENDARS_SCALE") ? qEnvironmentVariable("HQ_CALENDARS_SCALE").toDouble() : 1.0;
    house_fixture h;
    const auto t0 = std::chrono::steady_clock::now();
    build(h, scale);
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);
    h.open_cursors();
    db::session& s = h.session();
    nelv& n = h.config();
    long long sink = 0;

    // --- free beds ---------------------------------------------------------------------
    const auto page_fill = [&](int count) {
        for (int f = 0; f < count; ++f) {
            engines::calendar_days d(s, &n, window_first, 31, QString());
            for (const auto& r : d.free_beds(h.org(), firm_of(f), t("House")))
                sink += r.day[0].size();
        }
    };
    const auto engine_fill = [&](int count) {
        db::cursor& firm = s.at(t("s_firm"));
        for (int f = 0; f < count; ++f) {
            firm.seek(h.org() + firm_of(f), db::seek_mode::exact);
            f_freebeds fb(s, &n);
            fb.i_org = h.org();
            fb.i_firm = firm_of(f);
            fb.i_arrival = window_first;
            fb.i_nights = 31;
            fb.i_ident = QString(17, u' ');
            fb.i_guest_r = QString(10, u' ');
            fb.i_quota = t("1");
            fb.i_showf_rt = 500;
            fb.calculate();
            fb.calcrtype();
            sink += fb.o_free_array.size();
        }
    };
    page_fill(1);
    engine_fill(1);
    print("free beds one house", bench::interleave(9, [&] { page_fill(1); }, [&] { engine_fill(1); }), 150);
    print("free beds all houses", bench::interleave(5, [&] { page_fill(houses); }, [&] { engine_fill(houses); }), 2000);

    // --- prices --------------------------------------------------------------------------
    const auto grid_fill = [&](int count) {
        for (int f = 0; f < count; ++f) {
            engines::calendar_days d(s, &n, window_first, 31, QString());
            engines::day_prices p(s, &n);
            for (const auto& r : p.rows(d, h.org(), firm_of(f), t("House")))
                sink += r.day[30].size();
        }
    };
    bench::raw_db var(h.installation()->database_file(t("hqvar")));
    sqlite3_stmt* list = var.prepare(
        "SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 ORDER BY pricedate");
    sqlite3_stmt* article = var.prepare("SELECT artd1, st_payment FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3");
    const long long first_jdn = window_first.jdn();
    const auto raw_fill = [&](int count) {
        const QByteArray o = h.org().toLatin1();
        for (int f = 0; f < count; ++f) {
            const QByteArray fi = firm_of(f).toLatin1();
            for (int a = 0; a < articles_per_house; ++a) {
                const QByteArray art = xbase::padr(QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')), 8).toLatin1();
                sqlite3_reset(article);
                bind(article, 1, o), bind(article, 2, fi), bind(article, 3, art);
                const bool listed = sqlite3_step(article) == SQLITE_ROW;
                sqlite3_reset(article);
                if (!listed)
                    continue;
                std::vector<std::pair<long long, long long>> rows;
                sqlite3_reset(list);
                bind(list, 1, o), bind(list, 2, fi), bind(list, 3, art);
                while (sqlite3_step(list) == SQLITE_ROW)
                    rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
                sqlite3_reset(list);
                long long total = 0;
                size_t at = 0;
                for (int k = 0; k < 31; ++k) {
                    while (at < rows.size() && rows[at].first <= first_jdn + k)
                        ++at;
                    const long long cents = at == 0 ? 0 : rows[at - 1].second;
                    total += cents;
                    sink += QString::number(cents / 100.0, 'f', 2).size();
                }
                sink += total;
            }
        }
    };
    grid_fill(1);
    raw_fill(1);
    {
        // the code list's walk alone, and the dated prices alone
        const double walk = bench::ms([&] {
            for (bool on = n.code_list(t("SR"), t("priceprod2")); on; on = n.code_list(t("NR"), t("priceprod2")))
                sink += n.control().size();
        });
        const double lookups = bench::ms([&] {
            engines::dated_values::memo m(s);
            QStringList listed;
            for (int a = 0; a < articles_per_house; ++a)
                listed << xbase::padr(QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')), 8);
            m.read_ahead(h.org(), t("001"), listed);
            for (const QString& a : listed) {
                const auto& rows = m.prices_of(h.org(), t("001"), a);
                for (int k = 0; k < 31; ++k)
                    sink += engines::dated_values::memo::in_force(rows, window_first.add_days(k)).has_value();
            }
        });
        std::printf("prices one house: of it the code list's walk %.1f ms, the dated prices %.1f ms\n", walk, lookups);
    }
    print("prices one house", bench::interleave(9, [&] { grid_fill(1); }, [&] { raw_fill(1); }), 150);
    print("prices all houses", bench::interleave(5, [&] { grid_fill(houses); }, [&] { raw_fill(houses); }), 2000);

    // --- a price edit ----------------------------------------------------------------------
    framework::g().user.g_user = t("BENCH     ");
    engines::day_prices edit(s, &n);
    int round = 0;
    const auto code_edit = [&] {
        const date d = window_first.add_days(2 * (round % 120));
        const QString shown = edit.getprice(h.org(), t("001"), d, t("A000"));
        edit.set_price({h.org(), t("001"), t("A000"), d, shown, QString::number(100 + round), t("BENCH")});
    };
    bench::raw_writer raw(h.installation()->database_file(t("hqvar")));
    const auto raw_edit = [&] {
        const date d = window_first.add_days(2 * (round % 120) + 1);
        raw.exec("BEGIN IMMEDIATE");
        raw.exec(QStringLiteral("UPDATE s_pricelist SET pricea = %1 WHERE org = '001' AND firm = '001' AND article = 'A001    ' "
                                "AND pricedate = %2")
                     .arg(10000 + round)
                     .arg(d.jdn())
                     .toUtf8()
                     .constData());
        raw.exec(QStringLiteral("INSERT OR IGNORE INTO s_pricelist (org, firm, article, pricedate, pricea, pricec) "
                                "VALUES ('001', '001', 'A001    ', %1, 1000, 'EUR ')")
                     .arg(d.add_days(1).jdn())
                     .toUtf8()
                     .constData());
        raw.exec(QStringLiteral("INSERT INTO s_pricelog (org, firm, article, pricedate, oldprice, newprice, pricec, user) "
                                "VALUES ('001', '001', 'A001    ', %1, 1000, %2, 'EUR ', 'BENCH     ')")
                     .arg(d.jdn())
                     .arg(10000 + round)
                     .toUtf8()
                     .constData());
        raw.exec("COMMIT");
    };
    print("price edit", bench::interleave(15, code_edit, raw_edit, [&] { ++round; }), 50);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
