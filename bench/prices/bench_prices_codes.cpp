// bench_prices_codes: the value of a rate code on a day (engines::prices::rate_code_value), against
// the sqlite3 C API doing the same reads in its best plan and the same arithmetic in C++.
// Interleaved rounds; the figure is the median of the per-round ratios (goal: at most 1.5).
//
// The house: 200 articles with a dated price every 30 days over three years (7,400 rows of
// s_pricelist), 20 rate codes (half of them with the special-day letters "AB") with a row per
// article every 90 days (52,000 rows of s_guest_p, weekday and special-day values on every
// third), 60 marked days of types A, B and C.
//
// Case:
//   (d) rate-code value   20,000 values of (code, article, day) drawn from a fixed sequence
//                         over the three years, a rule object per round (it reads each code's
//                         entry once). Floor: the same reads as the rule's run, each a prepared
//                         indexed range read once: the code's entry per code, an article's
//                         dated prices, a code's rows of an article and the house's marked
//                         days; per value the row in force, the standard price and the marked
//                         day picked in memory, and the rule in C++.
//
// Output:  (d) ...: engine <ms> ms, floor <ms> ms, ratio <r>
// HQ_BENCH_ROUNDS=n runs n rounds in place of 7 (for a profiler).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/prices/rate_code_value.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

constexpr int k_articles = 200;
constexpr int k_codes = 20;
constexpr int k_days = 3 * 365;
constexpr int k_lookups = 20000;
const int k_rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 7;

QString t(const char* s) { return QString::fromLatin1(s); }
QString article_of(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }
QString code_of(int n) { return QStringLiteral("RC%1").arg(n, 2, 10, QLatin1Char('0')); }
const xbase::date first = ymd(2030, 1, 1);

void fill_house(house_fixture& h)
{
    h.house();
    for (int c = 0; c < k_codes; ++c)
        h.code(t("ratecode"), code_of(c), c % 2 ? QString() : QString(100, u' ') + t("AB"));
    h.hold_rows();
    for (int a = 0; a < k_articles; ++a) {
        const QString art = article_of(a);
        for (int p = 0; p * 30 < k_days + 30; ++p)
            h.insert(t("s_pricelist"), {{t("article"), art}, {t("pricedate"), first.add_days(30 * p)},
                                        {t("pricea"), decimal(50 + (a + p) % 40)}, {t("pricec"), t("EUR ")}});
        for (int c = 0; c < k_codes; ++c)
            for (int p = 0; p * 90 < k_days; ++p) {
                fixtures::row r{{t("guest"), engines::prices::rate_code_value::owner(code_of(c))}, {t("orgc"), h.org()}, {t("firmc"), h.firm()},
                                {t("article"), art}, {t("pricedate"), first.add_days(90 * p)}, {t("jdiscount"), decimal(5 + c)},
                                {t("guestpr"), c % 3 == 0 ? t("P ") : c % 3 == 1 ? t("V ") : t("  ")}};
                if ((a + p) % 3 == 0)
                    r.insert(r.end(), {{t("jdis6"), decimal(8)}, {t("jdisa"), decimal(12)}, {t("jdisb"), decimal(15)}});
                h.insert(t("s_guest_p"), r);
            }
    }
    for (int m = 0; m < 60; ++m) {
        const xbase::date d = first.add_days(m * 18 + 3);
        h.insert(t("s_days"), {{t("dday"), d}, {t("ddayto"), d.add_days(m % 3)}, {t("daytype"), QString(QChar(u'A' + m % 3))}});
    }
    h.release_rows();
}

struct lookup {
    QString code, article;
    xbase::date day;
};

std::vector<lookup> lookups()
{
    std::vector<lookup> out;
    out.reserve(k_lookups);
    unsigned x = 4711;
    auto next = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return int((x >> 8) % n);
    };
    for (int i = 0; i < k_lookups; ++i) {
        const int c = next(k_codes), a = next(k_articles), d = next(k_days);
        out.push_back({code_of(c), article_of(a), first.add_days(d)});
    }
    return out;
}

void bind(sqlite3_stmt* st, int i, const QByteArray& b) { sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC); }

void case_rate_code_value(house_fixture& h)
{
    const auto seq = lookups();
    const framework::house_key house = h.key();
    double engine_sum = 0;
    auto engine = [&] {
        engine_sum = 0;
        engines::prices::rate_code_value rule(h.session(), t("  "), 2);
        for (const lookup& l : seq)
            engine_sum += rule.on(house, l.code, l.article, l.day).price.to_double();
    };

    bench::raw_db fix(h.installation()->database_file(t("hqfix")));
    bench::raw_db var(h.installation()->database_file(t("hqvar")));
    sqlite3_stmt* control = fix.prepare("SELECT control, \"delete\" FROM c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code = ?4");
    // A run's reads, as the rule makes them: an article's dated prices, a code's rows of an
    // article and the house's marked days, each once and oldest first; every value is then
    // picked from them in memory.
    sqlite3_stmt* list = var.prepare(
        "SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 ORDER BY pricedate");
    sqlite3_stmt* rows = var.prepare(
        "SELECT pricedate, jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, "
        "guestpr FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 AND firmc = ?3 AND article = ?4 ORDER BY pricedate");
    sqlite3_stmt* marked = var.prepare(
        "SELECT dday, ddayto, daytype FROM s_days WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY dday");
    const QByteArray o = house.org().toLatin1(), f = house.firm().toLatin1(), pool(6, ' '), form(10, ' '),
                     field = xbase::padr(t("ratecode"), 10).toLatin1();
    std::vector<QByteArray> codes, owners, articles;
    for (const lookup& l : seq) {
        codes.push_back(xbase::padr(l.code, 15).toLatin1());
        owners.push_back(engines::prices::rate_code_value::owner(l.code).toLatin1());
        articles.push_back(xbase::padr(l.article, 8).toLatin1());
    }
    struct dated {
        long long from;
        double value;
    };
    struct code_row {
        long long from;
        std::array<double, 14> v;  // base, Monday .. Sunday, types 1..6
        char mode;
    };
    struct marked_day {
        long long from, to;
        char type;
    };
    double floor_sum = 0;
    std::map<QByteArray, std::pair<bool, QByteArray>> entries;
    std::map<QByteArray, std::vector<dated>> prices;
    std::map<QByteArray, std::vector<code_row>> code_rows;
    std::vector<marked_day> days;
    bool days_read = false;
    auto floor = [&] {
        floor_sum = 0;
        entries.clear(), prices.clear(), code_rows.clear(), days.clear();
        days_read = false;
        for (size_t i = 0; i < seq.size(); ++i) {
            const long long day = seq[i].day.jdn();
            auto pr = prices.find(articles[i]);
            if (pr == prices.end()) {
                std::vector<dated> v;
                sqlite3_reset(list);
                bind(list, 1, o), bind(list, 2, f), bind(list, 3, articles[i]);
                while (sqlite3_step(list) == SQLITE_ROW)
                    v.push_back({sqlite3_column_int64(list, 0), double(sqlite3_column_int64(list, 1)) / 100});
                pr = prices.emplace(articles[i], std::move(v)).first;
            }
            const auto after = std::upper_bound(pr->second.begin(), pr->second.end(), day,
                                                [](long long d, const dated& p) { return d < p.from; });
            const double standard = after == pr->second.begin() ? 0 : (after - 1)->value;
            double price = standard;
            // the code's entry once per code, as the rule reads it
            auto known = entries.find(codes[i]);
            if (known == entries.end()) {
                sqlite3_reset(control);
                bind(control, 1, pool), bind(control, 2, form), bind(control, 3, field), bind(control, 4, codes[i]);
                std::pair<bool, QByteArray> e{false, {}};
                if (sqlite3_step(control) == SQLITE_ROW) {
                    const char* del = reinterpret_cast<const char*>(sqlite3_column_text(control, 1));
                    e.first = !(del && del[0] == 'Y');
                    const char* c = reinterpret_cast<const char*>(sqlite3_column_text(control, 0));
                    e.second = c ? QByteArray(c).mid(100, 6).trimmed() : QByteArray();
                }
                known = entries.emplace(codes[i], e).first;
            }
            const bool listed = known->second.first;
            const QByteArray& letters = known->second.second;
            if (!listed) {
                floor_sum += price;
                continue;
            }
            const QByteArray key = owners[i] + articles[i];
            auto cr = code_rows.find(key);
            if (cr == code_rows.end()) {
                std::vector<code_row> v;
                sqlite3_reset(rows);
                bind(rows, 1, owners[i]), bind(rows, 2, o), bind(rows, 3, f), bind(rows, 4, articles[i]);
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    code_row r{sqlite3_column_int64(rows, 0), {}, ' '};
                    for (int k = 0; k < 14; ++k)
                        r.v[size_t(k)] = double(sqlite3_column_int64(rows, 1 + k)) / 100;
                    const char* m = reinterpret_cast<const char*>(sqlite3_column_text(rows, 15));
                    r.mode = m && m[0] ? m[0] : ' ';
                    v.push_back(r);
                }
                cr = code_rows.emplace(key, std::move(v)).first;
            }
            const auto in_force = std::upper_bound(cr->second.begin(), cr->second.end(), day,
                                                   [](long long d, const code_row& r) { return d < r.from; });
            if (in_force != cr->second.begin()) {
                const code_row& row = *(in_force - 1);
                double v = row.v[0];
                const int wd = int((day % 7) + 1);  // the Julian day number's weekday: 1 = Monday
                if (row.v[size_t(wd)] != 0)
                    v = row.v[size_t(wd)];
                bool any = false;
                for (int k = 0; k < 6; ++k)
                    any = any || row.v[size_t(8 + k)] != 0;
                if (any && !letters.isEmpty()) {
                    if (!days_read) {
                        sqlite3_reset(marked);
                        bind(marked, 1, o), bind(marked, 2, f);
                        while (sqlite3_step(marked) == SQLITE_ROW) {
                            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(marked, 2));
                            days.push_back({sqlite3_column_int64(marked, 0), sqlite3_column_int64(marked, 1), type ? type[0] : ' '});
                        }
                        days_read = true;
                    }
                    const auto m = std::upper_bound(days.begin(), days.end(), day,
                                                    [](long long d, const marked_day& x) { return d < x.from; });
                    if (m != days.begin() && (m - 1)->to >= day) {
                        const int k = int(letters.indexOf((m - 1)->type));
                        if (k >= 0 && row.v[size_t(8 + k)] != 0)
                            v = row.v[size_t(8 + k)];
                    }
                }
                if (v != 0)
                    price = row.mode == 'P' ? v : row.mode == 'V' ? standard - v : std::round((standard - standard * v / 100) * 100) / 100;
            }
            floor_sum += price;
        }
    };
    engine(), floor();  // warm, and the two agree
    if (std::abs(engine_sum - floor_sum) > 0.5)
        qFatal("the rate-code rule and its floor disagree: %.2f against %.2f", engine_sum, floor_sum);
    const bench::comparison r =
        bench::compare("(d) rate-code value x 20,000 on 20 codes, 200 articles, 52,000 rows", engine, floor, k_rounds, {"engine", "floor", 1});
    std::printf("(d) one value: %.2f us\n", r.code * 1000 / k_lookups);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    const double filled = bench::ms([&] { fill_house(h); });
    std::fprintf(stderr, "house filled in %.0f ms\n", filled);
    case_rate_code_value(h);
    return 0;
}
