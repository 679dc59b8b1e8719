// bench_prices_rules: the save of a price rule, which makes the article's dated prices anew
// from all its rules (engines::prices::price_rules::save: the work table of the rule range's days, the
// layers, the change days, the rows written and the rule, in one transaction), against
// writing the rows the save wrote (the rule row and the change days, told by comparing the
// files before and after it) in one transaction on the file written through the sqlite3 C API
// (rules_floor.cpp); the tables written are compared after both before the rounds.
// Interleaved rounds; the figure is the median of the per-round ratios (goal 2).
//
// The article: three years of rules: a plain price from the first day with an open end, a
// seasonal price for every other month, a weekend price over the whole three years, and the
// rule saved, a summer price of the last year. About 400 change days.
//
// Case:
//   (b) rules   the save of the last rule; between the rounds the rule and the article's
//               dated prices are deleted again (untimed).
//
// Output:  (b) ...: engine <ms> ms, raw <ms> ms, ratio <r>
#include <sqlite3.h>

#include <cstdio>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_timing.h"
#include "rules_floor.h"
#include "engines/prices/price_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

constexpr int k_rounds = 9;

QString t(const char* s) { return QString::fromLatin1(s); }

void rule(house_fixture& h, xbase::date from, xbase::date to, const char* price, const char* weekly = "")
{
    h.insert(t("s_pmeta"), {{t("article"), t("ROOM")}, {t("from"), from}, {t("to"), to}, {t("pricea"), fixtures::dec(price)},
                            {t("pricec"), t("EUR ")}, {t("weekly"), t(weekly)}});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g().user.g_user = xbase::padr(t("BENCH"), 10);
    house_fixture h;
    h.house();
    const xbase::date first = ymd(2030, 1, 1);
    rule(h, first, {}, "40");
    for (int m = 0; m < 36; m += 2)
        rule(h, xbase::date::from_ymd(2030 + m / 12, m % 12 + 1, 1), xbase::date::from_ymd(2030 + m / 12, m % 12 + 1, 28), "45");
    rule(h, first, ymd(2032, 12, 31), "55", "     YY");
    db::session& s = h.session();
    db::cursor& pmeta = s.open(t("s_pmeta"), t("b_pmeta"), db::buffering::table);
    db::cursor& prices = s.open(t("s_pricelist"), t("b_prices"), db::buffering::table);
    pmeta.set_order(t("lkey"));
    prices.set_order(t("lkey"));
    const QString org = h.org(), firm = h.firm();

    engines::prices::price_rules::outcome made;
    auto engine = [&] {
        pmeta.append();
        pmeta.replace(t("org"), xbase::value(org));
        pmeta.replace(t("firm"), xbase::value(firm));
        pmeta.replace(t("article"), xbase::value(t("ROOM")));
        pmeta.replace(t("from"), xbase::value(ymd(2032, 6, 1)));
        pmeta.replace(t("to"), xbase::value(ymd(2032, 8, 31)));
        pmeta.replace(t("pricea"), xbase::value(fixtures::dec("70")));
        pmeta.replace(t("pricec"), xbase::value(t("EUR ")));
        engines::prices::price_rules::edit e;
        e.user = framework::g().user.g_user;
        made = engines::prices::price_rules::save(s, pmeta, prices, e);
    };
    auto clear = [&] {
        s.execute(t("DELETE FROM s_pricelist WHERE article = ?"), {xbase::value(t("ROOM"))});
        s.execute(t("DELETE FROM s_pmeta WHERE pricea = 70"));
    };
    // what the save writes, told by comparing the files before and after it, for the floor to
    // write the same (rules_floor.cpp)
    const std::vector<std::pair<QByteArray, QString>> files{{"hqvar", h.installation()->database_file(t("hqvar"))},
                                                            {"hqfix", h.installation()->database_file(t("hqfix"))},
                                                            {"hqshared", h.installation()->database_file(t("hqshared"))}};
    bench::written_rows written(files);
    bench::rules_floor raw(files);
    written.snapshot();
    engine();
    written.diff();
    raw.take(written.changes());
    const bench::answer by_code = raw.tables();
    std::printf("(b) %d change days written by the rule's save; it writes %lld rows: %s\n", made.appended, written.rows(),
                written.summary().constData());
    written.undo();
    const int days = made.appended;
    auto floor = [&] { raw.run(); };
    floor();
    bench::expect_same("(b) rule save", by_code, raw.tables());
    clear();
    bench::compare("(b) rule save: regeneration over three years", engine, floor, k_rounds, {"engine", "raw", 2}, clear);
    if (made.appended != days)
        qFatal("the rounds wrote %d change days, the first %d", made.appended, days);
    return 0;
}
