/*
 * Makes the price cells of a house's articles from two prepared reads per article: whether the
 * house lists it, then its dated prices oldest first. impl::read runs both, and in_force walks the
 * prices alongside the days, so one pass over each serves the whole window. From these fill makes
 * a number and rows makes lines of text, each with its whole loop inside one read transaction.
 */
#include "day_prices_floor.h"

#include <sqlite3.h>

#include <utility>

namespace bench {

namespace {

// A text parameter that outlives the step (the caller's own bytes, not copied).
void bind_kept(sqlite3_stmt* st, int i, const QByteArray& b) { sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC); }

}  // namespace

struct day_prices_floor::impl {
    raw_db var;
    int articles;
    long long first;
    int days;
    sqlite3_stmt* list;
    sqlite3_stmt* article;

    impl(const QString& hqvar, int a, long long f, int d)
        : var(hqvar), articles(a), first(f), days(d),
          list(var.prepare("SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                           "ORDER BY pricedate")),
          article(var.prepare("SELECT artd1, st_payment FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3"))
    {
    }

    // Article `a`'s name padded as stored.
    static QByteArray stored(int a) { return QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')).leftJustified(8, u' ', true).toLatin1(); }

    // Whether the house lists `art`; when it does, its dated prices (day, hundredths) oldest
    // first in `rows`.
    bool read(const QByteArray& o, const QByteArray& fi, const QByteArray& art, std::vector<std::pair<long long, long long>>& rows)
    {
        sqlite3_reset(article);
        // The statements keep pointing at the caller's bytes after read returns, so every call has
        // to bind all three parameters again before it steps.
        bind_kept(article, 1, o), bind_kept(article, 2, fi), bind_kept(article, 3, art);
        const bool listed = sqlite3_step(article) == SQLITE_ROW;
        // One row answers the question, so the statement is stopped before it has run to its end;
        // left active, it would keep its read open.
        sqlite3_reset(article);
        if (!listed)
            return false;
        // Reached only for a listed article; for any other, rows keeps what the caller had in it.
        rows.clear();
        sqlite3_reset(list);
        bind_kept(list, 1, o), bind_kept(list, 2, fi), bind_kept(list, 3, art);
        while (sqlite3_step(list) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        sqlite3_reset(list);
        return true;
    }

    // The price in force on day `k` of the window, in hundredths (0 where none is); `at` the
    // rows passed so far, the days asked in order.
    long long in_force(const std::vector<std::pair<long long, long long>>& rows, size_t& at, int k) const
    {
        // The position only moves forward, so it must start at 0 for each article and k must not
        // fall. With prices dated 10 and 17 and first 12, k = 0 leaves at = 1 (the price of day
        // 10) and k = 5 moves it to 2 (that of day 17).
        while (at < rows.size() && rows[at].first <= first + k)
            ++at;
        // The last row passed is the latest one dated on or before the day; at 0 means that no
        // price has begun yet.
        return at == 0 ? 0 : rows[at - 1].second;
    }
};

day_prices_floor::day_prices_floor(const QString& hqvar, int articles, long long first, int days)
    : d_(std::make_unique<impl>(hqvar, articles, first, days))
{
}
day_prices_floor::~day_prices_floor() = default;

long long day_prices_floor::fill(const QByteArray& org, const std::vector<QByteArray>& firms)
{
    impl& d = *d_;
    long long made = 0;
    d.var.in_read_transaction([&] {
        for (const QByteArray& fi : firms) {
            for (int a = 0; a < d.articles; ++a) {
                const QByteArray art = impl::stored(a);
                std::vector<std::pair<long long, long long>> rows;
                if (!d.read(org, fi, art, rows))
                    continue;
                long long total = 0;
                size_t at = 0;
                for (int k = 0; k < d.days; ++k) {
                    const long long cents = d.in_force(rows, at, k);
                    total += cents;
                    // 1250 hundredths make "12.50" and add 5 here; the hundredths themselves go in
                    // through total.
                    made += QString::number(cents / 100.0, 'f', 2).size();
                }
                made += total;
            }
        }
    });
    return made;
}

answer day_prices_floor::rows(const QByteArray& org, const QByteArray& firm)
{
    impl& d = *d_;
    answer out;
    out.line(QByteArray(d.days, '|'));   // the house's row, which holds no price
    d.var.in_read_transaction([&] {
        for (int a = 0; a < d.articles; ++a) {
            std::vector<std::pair<long long, long long>> rows;
            // The temporary name lives until this whole condition is evaluated, which covers the
            // steps in read that use its bytes uncopied.
            if (!d.read(org, firm, impl::stored(a), rows))
                continue;
            QByteArray line;
            size_t at = 0;
            for (int k = 0; k < d.days; ++k) {
                const long long cents = d.in_force(rows, at, k);
                // The padding keeps the zero of small remainders: 1205 becomes "12" and "05", so
                // "12.05|". A price of 0 leaves only the bar.
                line += (cents ? QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0') : QByteArray())
                        + '|';
            }
            out.line(line);
        }
    });
    return out;
}

}  // namespace bench
