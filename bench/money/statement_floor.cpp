/*
 * Looks up each requested bill by its full key, turns the row into a statement_row and sorts the
 * collected rows by day. bills() refills rows_ on every call, so the reference it returned before
 * shows the new grid, and last() formats whatever the latest call left there.
 */
#include "statement_floor.h"

#include <algorithm>

namespace bench::money {

namespace {

// The first line of a memo, trimmed.
QByteArray first_line(const QByteArray& memo)
{
    // Either break character ends the line, so " Main St\r\nTown" gives "Main St"; a memo that is
    // empty or opens with a break gives an empty result.
    qsizetype end = 0;
    while (end < memo.size() && memo[end] != '\r' && memo[end] != '\n')
        ++end;
    return memo.left(end).trimmed();
}

}  // namespace

statement_floor::statement_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : db_(hqvar),
      point_(db_.prepare("SELECT jposno, jinvno, jaddress, jaddress2, jinv_date, reg, amount, currency FROM s_jhead "
                         "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = ?4")),
      org_(org),
      firm_(firm)
{
    db_.print_plan(sqlite3_sql(point_));
}

const std::vector<statement_row>& statement_floor::bills(const std::vector<std::pair<QByteArray, int>>& keys)
{
    rows_.clear();
    rows_.reserve(keys.size());
    db_.in_read_transaction([&] {
        // A key without a live head adds no row, so the grid can be shorter than `keys`.
        for (const auto& key : keys) {
            const auto& ident = key.first;
            const auto& number = key.second;
            each_row(bind_all(point_, org_, firm_, ident, number), [&](sqlite3_stmt* st) {
                statement_row b{ident, number, bytes(st, 0), integer(st, 1), first_line(bytes(st, 2)), integer(st, 4), bytes(st, 5),
                                integer(st, 6), bytes(st, 7)};
                // An empty first line of jaddress falls back to that of jaddress2.
                if (b.descript.isEmpty())
                    b.descript = first_line(bytes(st, 3));
                rows_.push_back(std::move(b));
                return false;
            });
        }
    });
    // Stable, so bills of the same day stay in the order of `keys`.
    std::stable_sort(rows_.begin(), rows_.end(), [](const statement_row& a, const statement_row& b) { return a.day < b.day; });
    return rows_;
}

answer statement_floor::last() const
{
    answer a;
    for (const statement_row& b : rows_)
        a.row(b.ident, b.jnumber, b.jposno, b.jinvno, b.descript, b.day, b.reg, b.cents, b.currency);
    return a;
}

}  // namespace bench::money
