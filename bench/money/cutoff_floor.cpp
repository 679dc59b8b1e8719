/*
 * The constructor prepares one statement that each period() binds anew, replacing the idents that
 * last() then turns into an answer.
 */
#include "cutoff_floor.h"

namespace bench::money {

cutoff_floor::cutoff_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : db_(hqvar),
      select_(db_.prepare("SELECT ident FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate <= ?3 "
                          "AND regdate > ?4 GROUP BY ident ORDER BY ident")),
      org_(org),
      firm_(firm)
{
}

// The reference is to the member, so the next call overwrites what it shows.
const std::vector<QByteArray>& cutoff_floor::period(long long after, long long upto)
{
    idents_.clear();
    // `upto` goes first: ?3 is the inclusive upper bound, ?4 the exclusive lower.
    db_.in_read_transaction([&] { each_row(bind_all(select_, org_, firm_, upto, after), [&](sqlite3_stmt* st) { idents_.push_back(bytes(st, 0)); }); });
    return idents_;
}

answer cutoff_floor::last() const
{
    answer a;
    for (const QByteArray& i : idents_)
        a.line(i);
    return a;
}

}  // namespace bench::money
