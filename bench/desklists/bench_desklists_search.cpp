// bench_desklists_search: the reservation search bar's search on a hotel of 400 rooms with
// three years of stays (300,000 paths, each with its head, room booking and customer; or
// HQ_SEARCH_PATHS paths) and on a hostel of 60 rooms and 400 beds.
//
// Cases, each a search of one kind at the same moment (the hotel day in the middle of the
// data), in interleaved rounds against its floor, median of the per-round ratios:
// - room / name / text / empty: the search as the bar runs it (engines::desklists::reser_search: the
//   house's check-out time, then the one query, the result cursor replaced); floor: the raw
//   read of the same rows (the same joins, conditions, grouping and order), every column
//   looked at, the statement prepared once, one read transaction (search_floor.cpp); the rows
//   found compared first.
// - more days: the empty text with every later arrival too.
//
// Output:  <case>: search <ms> ms, raw <ms> ms, ratio <r>, rows <n>, statements <n>
// Goal: ratio 2 and under 100 ms per search.
#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "search_floor.h"
#include "bench_writer.h"
#include "engines/desklists/reser_search.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const date data_first = ymd(2029, 1, 1);
const int data_days = 1095;

const char* const towns[] = {"BERLIN", "HAMBURG", "MUNICH", "COLOGNE", "VIENNA", "ZURICH", "PARIS", "LYON"};

// `paths` stays over three years on `rooms` rooms ("100".."), one path each, a tenth of them
// with a second room; 20,000 customers in eight towns.
void build(house_fixture& h, int rooms, int paths)
{
    h.house({{QStringLiteral("checkouth"), decimal(10)}, {QStringLiteral("checkoutm"), decimal(0)}});
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), {}, QStringLiteral("Booking"));
    bench::batch_writer guests(h, QStringLiteral("s_guest"), {"org", "firm", "guest", "guestcode", "name1", "name2", "city", "zip_city", "street"});
    const int customers = 20000;
    for (int g = 1; g <= customers; ++g)
        guests.add({h.org(), h.firm(), house_fixture::guest_no(g), QStringLiteral("G"), QStringLiteral("Name%1").arg(g),
                    QString(), QString::fromLatin1(towns[g % 8]), QStringLiteral("%1 ").arg(10000 + g % 90000) + QString::fromLatin1(towns[g % 8]),
                    QStringLiteral("Street %1").arg(g % 300)});
    guests.flush();
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "match1", "match2", "regcode", "guest_g", "count", "bgcolor"});
    bench::batch_writer path(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "count", "arrival", "departure", "nights", "number", "checkio"});
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room"});
    std::mt19937 rng(2031);
    std::uniform_int_distribution<int> nights(1, 3), room(0, rooms - 1), cust(1, customers);
    for (int n = 1; n <= paths; ++n) {
        const QString ident = xbase::padr(QStringLiteral("R%1").arg(n, 7, 10, QChar(u'0')), 17);
        const date a = data_first.add_days((long long)(n - 1) * data_days / paths);
        const int l = nights(rng);
        heads.add({h.org(), h.firm(), ident, xbase::padl(QString::number(n), 10), QStringLiteral("GUEST%1").arg(n % 4999),
                   QStringLiteral("M2-%1").arg(n % 77), QStringLiteral("01"), house_fixture::guest_no(cust(rng)), value(decimal(1)),
                   value(decimal(n % 5 ? 0 : 255))});
        path.add({h.org(), h.firm(), ident, value(decimal(1)), value(decimal(1)), xbase::datetime::from_parts(a, 14),
                  xbase::datetime::from_parts(a.add_days(l), 10), value(decimal(l)), value(decimal(2)), QStringLiteral(" ")});
        const int r = room(rng);
        hq.add({h.org(), h.firm(), ident, value(decimal(1)), QString::number(100 + r)});
        if (n % 10 == 0)
            hq.add({h.org(), h.firm(), ident, value(decimal(1)), QString::number(100 + (r + 1) % rooms)});
    }
    for (bench::batch_writer* w : {&heads, &path, &hq})
        w->flush();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int paths = qEnvironmentVariableIntValue("HQ_SEARCH_PATHS") > 0 ? qEnvironmentVariableIntValue("HQ_SEARCH_PATHS") : 300000;
    struct place {
        const char* name;
        int rooms, paths;
    };
    for (const place& where : {place{"hotel", 400, paths}, place{"hostel", 60, paths / 10}}) {
        house_fixture h;
        const auto t0 = std::chrono::steady_clock::now();
        build(h, where.rooms, where.paths);
        std::printf("%s: %d rooms, %d paths built in %.1f s\n", where.name, where.rooms, where.paths, bench::ms_since(t0) / 1000);
        const date middle = data_first.add_days(data_days / 2);
        const xbase::datetime moment = xbase::datetime::from_parts(middle, 11, 30);
        const long long next_day = xbase::datetime::from_parts(middle.add_days(1)).seconds();
        struct kind {
            const char* name;
            const char* stype;
            const char* text;
            bool moredays;
        };
        const kind kinds[] = {kind{"room", "01", "12", false}, kind{"name", "05", "GUEST12", false}, kind{"text", "03", "BERL", false},
                              kind{"empty", "05", "", false}, kind{"more days", "05", "", true}};
        const auto request = [&](const kind& k) {
            return engines::desklists::reser_search::request{framework::house_key(h.org(), h.firm()), moment, QString::fromLatin1(k.stype), QString::fromLatin1(k.text),
                                                  k.moredays};
        };
        {
            // The rows came in over earlier days, whose desks' sessions closed behind them: the
            // layer's upkeep at a session's end has given the planner its statistics by now.
            db::session earlier(h.installation());
            engines::desklists::reser_search once(earlier);
            for (const kind& k : kinds)
                once.run(request(k));
        }
        bench::search_floor floor(h.root(), h.org(), h.firm());
        engines::desklists::reser_search search(h.session());
        for (const kind& k : kinds) {
            sqlite3_stmt* st = floor.prepare(k.moredays ? "empty" : QByteArray(k.name) == "empty" ? "empty" : k.name, k.moredays);
            const QByteArray text(k.text);
            const engines::desklists::reser_search::request r = request(k);
            {
                bench::answer code, raw;
                db::cursor& rows = search.run(r);
                const int ident = rows.field_index("ident"), position = rows.field_index("position");
                for (bool ok = rows.go_top(); ok && !rows.eof(); ok = rows.skip(1))
                    code.row(rows.get_text(ident), static_cast<long long>(rows.get_integer(position)));
                floor.read(st, next_day, text + "%", "%" + text + "%", text, &raw);
                bench::expect_same((QByteArray(where.name) + ' ' + k.name).constData(), code, raw);
            }
            long long found = 0;
            const bench::comparison c = bench::interleave(
                9, [&] { search.run(r); },
                [&] { floor.read(st, next_day, text + "%", "%" + text + "%", text); });
            found = search.run(r).visible_count();
            std::printf("%s %s: search %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (raw %lld), statements %d\n", where.name, k.name,
                        c.code, c.floor, c.ratio, found, floor.rows(), search.statements());
            std::fflush(stdout);
        }
    }
    return 0;
}
