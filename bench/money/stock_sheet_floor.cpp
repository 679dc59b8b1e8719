/*
 * Fills the caller's article lines with stock movements: sheet() indexes them by trimmed article,
 * beginning() sets the opening pieces from the previous shift's count, and the grouped query adds
 * what moved and sold. Both write into rows_ through that index, so articles the caller did not
 * list are passed over. The calculated column comes last, once the other figures are complete, and
 * last() formats the rows left by the latest sheet().
 */
#include "stock_sheet_floor.h"

#include <set>
#include <utility>

#include "shift_walk_floor.h"

namespace bench::money {

namespace {

// Trailing spaces are dropped on both sides of every comparison here, so "A1  " and "A1" are one
// article; leading spaces still count.
QByteArray rtrim(QByteArray v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

}  // namespace

stock_sheet_floor::stock_sheet_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : db_(hqvar),
      first_(db_.prepare("SELECT MIN(journalpno) FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND jdayno = ?3")),
      back_(db_.prepare("SELECT jdayno, transact, org, firm, ident, jnumber FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 "
                        "AND journalpno < ?3 ORDER BY journalpno DESC")),
      counted_(db_.prepare("SELECT article, jquantity FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = ?4")),
      houses_(db_.prepare("SELECT org, firm FROM s_firm WHERE _del = 0")),
      // named: without the index SQLite walks the covering index of every line instead
      grouped_(db_.prepare("SELECT org, firm, article, SUM(CASE WHEN jtype = 'M' AND jquantity < 0 THEN -jquantity ELSE 0 END),"
                           " SUM(CASE WHEN jtype = 'M' AND jquantity >= 0 THEN jquantity ELSE 0 END),"
                           " SUM(CASE WHEN jtype IN (' ', 'S') THEN jquantity ELSE 0 END) FROM s_journal INDEXED BY s_journal__jdayno"
                           " WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND jdayno = ?3 GROUP BY article, org, firm")),
      org_(rtrim(org)),
      firm_(rtrim(firm))
{
}

// The goods count ("21") of the shift before, newest head first: each article's pieces.
void stock_sheet_floor::beginning(std::map<QByteArray, size_t>& at, const QByteArray& desk, const QByteArray& journal, const QByteArray& shift)
{
    // Without such a count, stockbeg stays as the caller passed it.
    if (!previous_shift_head(first_, back_, journal.constData(), desk.constData(), shift, "21"))
        return;
    sqlite3_reset(counted_);
    // Columns 2 to 4 of back_ (org, firm, ident) go to places 1 to 3. SQLITE_TRANSIENT makes
    // SQLite copy the text, as the column pointers last only while back_ stays on this row.
    for (int k = 0; k < 3; ++k)
        sqlite3_bind_text(counted_, k + 1, reinterpret_cast<const char*>(sqlite3_column_text(back_, k + 2)), sqlite3_column_bytes(back_, k + 2),
                          SQLITE_TRANSIENT);
    sqlite3_bind_value(counted_, 4, sqlite3_column_value(back_, 5));
    // Summed first because a count may hold several lines for one article; the total then replaces
    // stockbeg.
    std::map<QByteArray, long long> count;
    each_row(counted_, [&](sqlite3_stmt* st) { count[rtrim(bytes(st, 0))] += integer(st, 1); });
    for (const auto& [article, pieces] : count)
        if (const auto it = at.find(article); it != at.end())
            rows_[it->second].stockbeg = pieces;
}

const std::vector<stock_line>& stock_sheet_floor::sheet(std::vector<stock_line> articles, const QByteArray& desk, const QByteArray& journal,
                                                        const QByteArray& shift)
{
    rows_ = std::move(articles);
    std::map<QByteArray, size_t> at;
    // emplace keeps the first index, so if an article is listed twice only its first line receives
    // stock movements.
    for (size_t k = 0; k < rows_.size(); ++k)
        at.emplace(rtrim(rows_[k].article), k);
    db_.in_read_transaction([&] {
        beginning(at, desk, journal, shift);
        // Lines of a house with no live s_firm row are left out of the sheet altogether.
        std::set<std::pair<QByteArray, QByteArray>> houses;
        each_row(houses_, [&](sqlite3_stmt* st) { houses.emplace(rtrim(bytes(st, 0)), rtrim(bytes(st, 1))); });
        each_row(bind_all(grouped_, journal, desk, shift), [&](sqlite3_stmt* st) {
            const QByteArray org = rtrim(bytes(st, 0)), firm = rtrim(bytes(st, 1));
            if (!houses.contains({org, firm}))
                return;
            const auto it = at.find(rtrim(bytes(st, 2)));
            if (it == at.end())
                return;
            // Added rather than assigned, since the query groups by article and house: the same
            // article moved in two houses arrives as two groups for one line.
            stock_line& r = rows_[it->second];
            r.stocksub += integer(st, 3);
            r.stockadd += integer(st, 4);
            // the sheet's articles are its house's: the pieces sold there count
            if (org == org_ && firm == firm_)
                r.stocksales += integer(st, 5);
        });
    });
    // With 10 at the beginning, 5 in, 2 out and 9 counted, stockcalc is 10 + 5 - 2 - 9 = 4;
    // stocksub is already positive, and stocksales takes no part.
    for (stock_line& r : rows_)
        r.stockcalc = r.stockbeg + r.stockadd - r.stocksub - r.stockend;
    return rows_;
}

answer stock_sheet_floor::last() const
{
    answer a;
    for (const stock_line& r : rows_)
        a.row(r.article, r.stockbeg, r.stockadd, r.stocksub, r.stockend, r.stockcalc, r.stocksales);
    return a;
}

}  // namespace bench::money
