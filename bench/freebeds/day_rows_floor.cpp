#include "day_rows_floor.h"

#include <cstdio>

namespace bench {

day_rows_floor::day_rows_floor(const QString& file) : db_(file) {}

void day_rows_floor::select(const QByteArray& fields)
{
    sql_ = "SELECT " + fields
           + " FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4"
             " ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position";
    if (!planned_) {
        planned_ = true;
        sqlite3_stmt* plan = nullptr;
        sqlite3_prepare_v2(db_.handle(), ("EXPLAIN QUERY PLAN " + sql_).constData(), -1, &plan, nullptr);
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::printf("floor plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }
    st_ = db_.statement(sql_);
}

void day_rows_floor::read(const QByteArray& org, const QByteArray& firm, long long first, int nights, long long& rows)
{
    long long sum = 0;
    db_.in_read_transaction([&] {
        sqlite3_stmt* st = bind_all(st_, org, firm, first, first + nights - 1);
        const int columns = sqlite3_column_count(st);
        rows = each_row(st, [&](sqlite3_stmt* r) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(r, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(r, c) + sqlite3_column_text(r, c)[0];
                else
                    sum += sqlite3_column_int64(r, c);
            }
        });
    });
    sink_ += sum;
}

}  // namespace bench
