/*
 * Works out a price for each ask from rows that are read from SQLite when first needed and then
 * kept in memory for the rest of the run. run empties what was kept and calls price_of per ask
 * inside one read transaction, so reads made late in the run still see the same state of the
 * files. price_of starts from the standard price and reads the code's entry, its rows and the
 * marked days only as far as the rule gets. The picks by day are binary searches, so they depend
 * on the ORDER BY of the queries.
 */
#include "rate_code_floor.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

namespace bench {

namespace {

// A text parameter that outlives the step (the caller's own bytes, not copied).
void bind_kept(sqlite3_stmt* st, int i, const QByteArray& b) { sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC); }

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
struct entry {
    bool listed = false;
    QByteArray letters;   // the special-day letters, the control's six places from 101
};

}  // namespace

struct rate_code_floor::impl {
    raw_db var;
    QByteArray org, firm, pool, form, field;
    char installation_mode;
    double scale;   // 10 to the rounding's decimals
    sqlite3_stmt* control = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* marked = nullptr;

    // what a run has read
    std::map<QByteArray, entry> entries;
    std::map<QByteArray, std::vector<dated>> prices;
    std::map<QByteArray, std::vector<code_row>> code_rows;
    std::vector<marked_day> days;
    // Kept apart from days.empty(), so that a house without marked days is not queried again for
    // each value.
    bool days_read = false;

    impl(const QString& hqvar, const QString& hqfix, const QByteArray& o, const QByteArray& f, const QByteArray& p, const QByteArray& fo,
         const QByteArray& fi, char mode, int decimals)
        : var(hqvar), org(o), firm(f), pool(p), form(fo), field(fi), installation_mode(mode), scale(std::pow(10.0, decimals))
    {
        // Must come before the first prepare, which has to resolve hqfix.c_code.
        var.attach("hqfix", hqfix);
        control = var.prepare("SELECT control, \"delete\" FROM hqfix.c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code = ?4");
        list = var.prepare("SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                           "AND \"delete\" <> 'Y' ORDER BY pricedate");
        rows = var.prepare("SELECT pricedate, jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, "
                           "jdisf, guestpr FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 AND firmc = ?3 AND article = ?4 "
                           "ORDER BY pricedate");
        marked = var.prepare("SELECT dday, ddayto, daytype FROM s_days WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY dday, _recno");
    }

    // An article without prices is kept as an empty vector, so it too is queried only once a run.
    const std::vector<dated>& prices_of(const QByteArray& article)
    {
        auto it = prices.find(article);
        if (it != prices.end())
            return it->second;
        std::vector<dated> v;
        // SQLite refuses to bind to a statement that was stepped and not reset, so the reset comes
        // before the binds.
        sqlite3_reset(list);
        bind_kept(list, 1, org), bind_kept(list, 2, firm), bind_kept(list, 3, article);
        // Prices are stored in hundredths: 12050 becomes 120.5.
        while (sqlite3_step(list) == SQLITE_ROW)
            v.push_back({sqlite3_column_int64(list, 0), double(sqlite3_column_int64(list, 1)) / 100});
        return prices.emplace(article, std::move(v)).first->second;
    }

    const entry& entry_of(const QByteArray& code)
    {
        auto it = entries.find(code);
        if (it != entries.end())
            return it->second;
        entry e;
        sqlite3_reset(control);
        bind_kept(control, 1, pool), bind_kept(control, 2, form), bind_kept(control, 3, field), bind_kept(control, 4, code);
        if (sqlite3_step(control) == SQLITE_ROW) {
            const char* del = reinterpret_cast<const char*>(sqlite3_column_text(control, 1));
            // A code without a row, or with one marked 'Y', stays unlisted, and price_of then
            // answers the standard price.
            e.listed = !(del && del[0] == 'Y');
            const char* c = reinterpret_cast<const char*>(sqlite3_column_text(control, 0));
            // mid counts from 0, so this takes places 101 to 106, or fewer when the text is
            // shorter. An index into letters is therefore at most 5, which keeps 8 + k within the
            // 14 values of a row.
            e.letters = e.listed && c ? QByteArray(c).mid(100, 6) : QByteArray();
        }
        return entries.emplace(code, std::move(e)).first->second;
    }

    const std::vector<code_row>& rows_of(const QByteArray& owner, const QByteArray& article)
    {
        const QByteArray key = owner + article;
        auto it = code_rows.find(key);
        if (it != code_rows.end())
            return it->second;
        std::vector<code_row> v;
        sqlite3_reset(rows);
        bind_kept(rows, 1, owner), bind_kept(rows, 2, org), bind_kept(rows, 3, firm), bind_kept(rows, 4, article);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            code_row r{sqlite3_column_int64(rows, 0), {}, ' '};
            // The order of the SELECT fixes the meaning of each index: jdiscount gives v[0], jdis6
            // gives v[6] (Saturday) and jdisa gives v[8], the first type.
            for (int k = 0; k < 14; ++k)
                r.v[size_t(k)] = double(sqlite3_column_int64(rows, 1 + k)) / 100;
            const char* m = reinterpret_cast<const char*>(sqlite3_column_text(rows, 15));
            r.mode = m && m[0] ? m[0] : ' ';
            v.push_back(r);
        }
        return code_rows.emplace(key, std::move(v)).first->second;
    }

    // The type letter of the house's marked day `day` (' ' where none is): of the periods that
    // start on the latest first day not after it, the first stored, when it reaches the day.
    char marked_on(long long day)
    {
        if (!days_read) {
            sqlite3_reset(marked);
            bind_kept(marked, 1, org), bind_kept(marked, 2, firm);
            while (sqlite3_step(marked) == SQLITE_ROW) {
                const char* type = reinterpret_cast<const char*>(sqlite3_column_text(marked, 2));
                days.push_back({sqlite3_column_int64(marked, 0), sqlite3_column_int64(marked, 1), type && type[0] ? type[0] : ' '});
            }
            days_read = true;
        }
        // Finds the first period starting after the day; the one before it has the latest start
        // not after the day.
        auto m = std::upper_bound(days.begin(), days.end(), day, [](long long d, const marked_day& x) { return d < x.from; });
        if (m == days.begin())
            return ' ';
        --m;
        // Of periods with the same start, the query puts the lowest _recno first, so walk back to
        // that one.
        while (m != days.begin() && (m - 1)->from == m->from)
            --m;
        // An end before the start counts as a period of one day. Earlier periods are not tried:
        // with 10 to 20 and 15 to 16 stored, day 18 picks the second, which ends too early, and
        // gets ' '.
        return std::max(m->from, m->to) >= day ? m->type : ' ';
    }

    double price_of(const ask& a)
    {
        const std::vector<dated>& standard_prices = prices_of(a.article);
        const auto after = std::upper_bound(standard_prices.begin(), standard_prices.end(), a.day,
                                            [](long long d, const dated& p) { return d < p.from; });
        // The latest price not after the day; 0 when the article has none that early.
        const double standard = after == standard_prices.begin() ? 0 : (after - 1)->value;
        const entry& e = entry_of(a.code);
        if (!e.listed)
            return standard;
        const std::vector<code_row>& in_rows = rows_of(a.owner, a.article);
        const auto in_force = std::upper_bound(in_rows.begin(), in_rows.end(), a.day,
                                               [](long long d, const code_row& r) { return d < r.from; });
        if (in_force == in_rows.begin())
            return standard;
        const code_row& row = *(in_force - 1);
        double v = row.v[0];
        // For example, day 2451545 (1 January 2000) leaves 5 on division by 7, giving 6, a
        // Saturday, which is also its index in row.v.
        const int wd = int((a.day % 7) + 1);  // the Julian day number's weekday: 1 = Monday
        if (row.v[size_t(wd)] != 0)
            v = row.v[size_t(wd)];
        bool any = false;
        for (int k = 0; k < 6; ++k)
            any = any || row.v[size_t(8 + k)] != 0;
        // The marked days matter only if the row has a value for some type and the code has
        // letters; otherwise their query is not needed.
        if (any && !e.letters.trimmed().isEmpty()) {
            const char type = marked_on(a.day);
            if (type != ' ') {
                // The place of the letter chooses the value: with letters "SF", a day of type F
                // gives k = 1 and so v[9]. A type value of 0 leaves the weekday or base value
                // standing.
                const int k = int(e.letters.indexOf(type));
                if (k >= 0 && row.v[size_t(8 + k)] != 0)
                    v = row.v[size_t(8 + k)];
            }
        }
        const char kind = char(std::toupper(static_cast<unsigned char>(row.mode == ' ' ? installation_mode : row.mode)));
        // a value of 0 is applied too: a fixed price of 0 is no price, an amount or percent of 0
        // leaves the standard price
        if (v == 0)
            return kind == 'P' ? 0 : standard;
        // P takes v as the price, V subtracts it as an amount, and other modes take it as a
        // percentage. Only the percentage is rounded: 99.99 less 15 percent is 84.9915, which
        // gives 84.99 with a scale of 100.
        return kind == 'P' ? v : kind == 'V' ? standard - v : std::round((standard - standard * v / 100) * scale) / scale;
    }
};

rate_code_floor::rate_code_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm,
                                 const QByteArray& pool, const QByteArray& form, const QByteArray& field, char installation_mode,
                                 int round_decimals)
    : d_(std::make_unique<impl>(hqvar, hqfix, org, firm, pool, form, field, installation_mode, round_decimals))
{
}
rate_code_floor::~rate_code_floor() = default;

double rate_code_floor::run(const std::vector<ask>& asks, std::vector<double>* prices)
{
    impl& d = *d_;
    // days and days_read are reset together, since marked_on appends to days when it reads.
    d.entries.clear(), d.prices.clear(), d.code_rows.clear(), d.days.clear();
    d.days_read = false;
    double sum = 0;
    d.var.in_read_transaction([&] {
        for (const ask& a : asks) {
            const double p = d.price_of(a);
            sum += p;
            // Prices are appended in the order of asks; what the vector already held stays in
            // front.
            if (prices)
                prices->push_back(p);
        }
    });
    return sum;
}

}  // namespace bench
