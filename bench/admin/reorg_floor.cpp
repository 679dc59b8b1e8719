/*
 * Counts the departed heads that carry a regcode through one prepared query, then has the recorded
 * row changes written again in the given number of commits.
 */
#include "reorg_floor.h"

namespace bench::admin {

reorg_floor::reorg_floor(const QString& hqvar) : db_(hqvar)
{
    heads_ = db_.prepare("SELECT _recno, org, firm, ident, regcode, st_reorg, departure FROM s_reser WHERE _del = 0 "
                         "AND departure > 0 AND departure < ?1 ORDER BY org, firm, ident");
}

long long reorg_floor::departed(long long before)
{
    long long seen = 0;
    db_.in_read_transaction([&] {
        bind_all(heads_, before);
        // An empty or null regcode has zero bytes: that head is read but not counted.
        each_row(heads_, [&](sqlite3_stmt* st) { seen += sqlite3_column_bytes(st, 4) > 0; });
    });
    return seen;
}

long long reorg_floor::run(long long before, written_rows& rows, long long commits)
{
    const long long seen = departed(before);
    rows.replay_in(commits);
    return seen;
}

}  // namespace bench::admin
