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

// Rows of table `t` and view `v` that differ, a row wrong on both sides counting once;
// `keep` leaves out table rows that match absent ones of the view. The view sums every
// reservation day: it is worked out once for both sides (a view named twice is summed twice).
std::string mismatches_sql(const std::string& t, const std::string& v, const std::string& key, const std::string& keep)
{
    return "WITH summed AS MATERIALIZED (SELECT * FROM " + v + ") SELECT COUNT(*) FROM (SELECT " + key + " FROM (SELECT * FROM " + t
           + " WHERE " + keep + " EXCEPT SELECT * FROM summed) AS stored_only UNION SELECT " + key + " FROM (SELECT * FROM summed WHERE "
           + keep + " EXCEPT SELECT * FROM " + t + ") AS rows_only) AS wrong";
}

std::string rebuild_sql(const std::string& t, const std::string& v)
{
    return "DELETE FROM " + t + "; INSERT INTO " + t + " SELECT * FROM " + v;
}

// The two totals tables: the nights' sums, and the allotment holders' per night and guest.
struct totals_table {
    const char* table;
    const char* view;
    const char* key;
    bool nonzero_only;
};
constexpr totals_table totals_tables[] = {
    {"_hq_nights", "_hq_nights_rows", "org, firm, regdate", true},
    {"_hq_night_holders", "_hq_night_holders_rows", "org, firm, regdate, guest_r", false},
};

}  // namespace

bool present(connection& c, const std::string& name)
{
    // Asked at every count: the connection's schema in memory answers without a statement
    // (a scan of the file's schema table cost a tenth of a short count). Statements keep
    // that schema current; a table made by another program meanwhile is seen at the next
    // statement, and until then the count reads the rows, as without totals.
    return sqlite3_table_column_metadata(c.handle(), name.c_str(), "_hq_nights", nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

long long mismatches(connection& c, const std::string& schema)
{
    long long n = 0;
    for (const totals_table& x : totals_tables) {
        const QString name = QString::fromLatin1(x.table);
        sqlite3_stmt* p = c.prepare_uncached(
            mismatches_sql(schema + "." + x.table, schema + "." + x.view, x.key, x.nonzero_only ? nonzero() : "TRUE"), name);
        int rc = sqlite3_step(p);
        if (rc == SQLITE_ROW)
            n += sqlite3_column_int64(p, 0);
        sqlite3_finalize(p);
        if (rc != SQLITE_ROW)
            c.check(rc, name);
    }
    return n;
}

void rebuild(connection& c, const std::string& schema)
{
    for (const totals_table& x : totals_tables)
        c.exec(rebuild_sql(schema + "." + x.table, schema + "." + x.view), QString::fromLatin1(x.table));
}

bool present(store& st, const QString& database)
{
    return st.has_table(database, QStringLiteral("_hq_nights"));
}

long long mismatches(store& st, const QString& database)
{
    long long n = 0;
    for (const totals_table& x : totals_tables) {
        const QString name = QString::fromLatin1(x.table);
        if (!st.has_table(database, name))
            continue;
        n += st.rows(mismatches_sql(st.qualified(database, name), st.qualified(database, QString::fromLatin1(x.view)), x.key,
                                    x.nonzero_only ? nonzero() : "TRUE"),
                     {}, name)
                 .at(0, 0)
                 .i;
    }
    return n;
}

void rebuild(store& st, const QString& database)
{
    for (const totals_table& x : totals_tables) {
        const QString name = QString::fromLatin1(x.table);
        if (st.has_table(database, name))
            st.exec(rebuild_sql(st.qualified(database, name), st.qualified(database, QString::fromLatin1(x.view))), name);
    }
}

}  // namespace db::night_totals_sql
