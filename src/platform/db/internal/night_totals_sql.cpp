#include "platform/db/internal/night_totals_sql.h"

#include "platform/db/internal/connection.h"
#include "platform/db/internal/store.h"

namespace db::night_totals_sql {

namespace {

// Nights whose sums are all zero may stay in the table after their rows went; they
// match the rows' (absent) sums.
std::string nonzero()
{
    std::string s = "(bg <> 0 OR be <> 0 OR pg <> 0 OR pe <> 0";
    for (int t = 1; t <= 15; ++t)
        s += " OR g" + std::to_string(t) + " <> 0 OR e" + std::to_string(t) + " <> 0";
    return s + ")";
}

// A night wrong on both sides (stored sums that differ from the rows') counts once.
std::string mismatches_sql(const std::string& t, const std::string& v)
{
    return "SELECT COUNT(*) FROM (SELECT org, firm, regdate FROM (SELECT * FROM " + t + " WHERE " + nonzero() + " EXCEPT SELECT * FROM "
           + v + ") AS stored_only UNION SELECT org, firm, regdate FROM (SELECT * FROM " + v + " WHERE " + nonzero()
           + " EXCEPT SELECT * FROM " + t + ") AS rows_only) AS wrong";
}

std::string rebuild_sql(const std::string& t, const std::string& v)
{
    return "DELETE FROM " + t + "; INSERT INTO " + t + " SELECT * FROM " + v;
}

}  // namespace

bool present(connection& c, const std::string& schema)
{
    statement st(c, "SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_nights'");
    return st.step();
}

long long mismatches(connection& c, const std::string& schema)
{
    sqlite3_stmt* p = c.prepare_uncached(mismatches_sql(schema + "._hq_nights", schema + "._hq_nights_rows"), QStringLiteral("_hq_nights"));
    long long n = 0;
    int rc = sqlite3_step(p);
    if (rc == SQLITE_ROW)
        n = sqlite3_column_int64(p, 0);
    sqlite3_finalize(p);
    if (rc != SQLITE_ROW)
        c.check(rc, QStringLiteral("_hq_nights"));
    return n;
}

void rebuild(connection& c, const std::string& schema)
{
    c.exec(rebuild_sql(schema + "._hq_nights", schema + "._hq_nights_rows"), QStringLiteral("_hq_nights"));
}

bool present(store& st, const QString& database)
{
    return st.has_table(database, QStringLiteral("_hq_nights"));
}

long long mismatches(store& st, const QString& database)
{
    const std::string sql = mismatches_sql(st.qualified(database, QStringLiteral("_hq_nights")),
                                           st.qualified(database, QStringLiteral("_hq_nights_rows")));
    return st.rows(sql, {}, QStringLiteral("_hq_nights")).at(0, 0).i;
}

void rebuild(store& st, const QString& database)
{
    st.exec(rebuild_sql(st.qualified(database, QStringLiteral("_hq_nights")), st.qualified(database, QStringLiteral("_hq_nights_rows"))),
            QStringLiteral("_hq_nights"));
}

}  // namespace db::night_totals_sql
