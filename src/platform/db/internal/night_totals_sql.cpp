#include "platform/db/internal/night_totals_sql.h"

#include "platform/db/internal/connection.h"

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

}  // namespace

bool present(connection& c, const std::string& schema)
{
    statement st(c, "SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_nights'");
    return st.step();
}

long long mismatches(connection& c, const std::string& schema)
{
    // Rows of `table` and `view` that differ, a row wrong on both sides counting once;
    // `keep` leaves out table rows that match absent ones of the view.
    auto differing = [&](const std::string& table, const std::string& view, const std::string& key, const std::string& keep) {
        const std::string t = schema + "." + table, v = schema + "." + view;
        const std::string sql = "SELECT COUNT(*) FROM (SELECT " + key + " FROM (SELECT * FROM " + t + " WHERE " + keep
                                + " EXCEPT SELECT * FROM " + v + ") UNION SELECT " + key + " FROM (SELECT * FROM " + v
                                + " WHERE " + keep + " EXCEPT SELECT * FROM " + t + "))";
        sqlite3_stmt* p = c.prepare_uncached(sql, QString::fromStdString(table));
        long long n = 0;
        int rc = sqlite3_step(p);
        if (rc == SQLITE_ROW)
            n = sqlite3_column_int64(p, 0);
        sqlite3_finalize(p);
        if (rc != SQLITE_ROW)
            c.check(rc, QString::fromStdString(table));
        return n;
    };
    return differing("_hq_nights", "_hq_nights_rows", "org, firm, regdate", nonzero())
           + differing("_hq_night_holders", "_hq_night_holders_rows", "org, firm, regdate, guest_r", "1");
}

void rebuild(connection& c, const std::string& schema)
{
    c.exec("DELETE FROM " + schema + "._hq_nights; INSERT INTO " + schema + "._hq_nights SELECT * FROM " + schema
               + "._hq_nights_rows; DELETE FROM " + schema + "._hq_night_holders; INSERT INTO " + schema
               + "._hq_night_holders SELECT * FROM " + schema + "._hq_night_holders_rows",
           QStringLiteral("_hq_nights"));
}

}  // namespace db::night_totals_sql
