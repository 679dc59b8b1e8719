/*
 * Adds up one house's vegetarian quantities per day from a single prepared statement and turns the
 * sums into text. Both public calls go through impl::sums, which binds, steps and sums inside a
 * read transaction. From the same sums fill only counts characters, while row joins the texts into
 * one line.
 */
#include "board_rows_floor.h"

#include <sqlite3.h>

#include <vector>

namespace bench {

struct board_rows_floor::impl {
    raw_db var;
    // Prepared from var in the initialiser list, so it must stay declared after var.
    sqlite3_stmt* vegetarian;

    explicit impl(const QString& hqvar)
        : var(hqvar), vegetarian(var.prepare("SELECT regdate, quantity2 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                                             "AND regdate >= ?3 AND regdate < ?4 AND type2 = 'VEG   '"))
    {
    }

    // The quantities of the window's vegetarian dinners, per day.
    std::vector<long long> sums(const QByteArray& org, const QByteArray& firm, long long first, int days)
    {
        std::vector<long long> out(size_t(days), 0);
        var.in_read_transaction([&] {
            sqlite3_reset(vegetarian);
            sqlite3_bind_text(vegetarian, 1, org.constData(), int(org.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(vegetarian, 2, firm.constData(), int(firm.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(vegetarian, 3, first);
            sqlite3_bind_int64(vegetarian, 4, first + days);
            // The SQL bounds keep this index inside out: with first 100 and days 7, day 103 adds
            // to out[3] and day 107 is not read.
            while (sqlite3_step(vegetarian) == SQLITE_ROW)
                out[size_t(sqlite3_column_int64(vegetarian, 0) - first)] += sqlite3_column_int64(vegetarian, 1);
        });
        return out;
    }
};

board_rows_floor::board_rows_floor(const QString& hqvar) : d_(std::make_unique<impl>(hqvar)) {}
board_rows_floor::~board_rows_floor() = default;

long long board_rows_floor::fill(const QByteArray& org, const QByteArray& firm, long long first, int days)
{
    long long made = 0;
    for (long long v : d_->sums(org, firm, first, days))
        made += v == 0 ? 0 : QString::number(v).size();
    return made;
}

answer board_rows_floor::row(const QByteArray& org, const QByteArray& firm, long long first, int days)
{
    QByteArray line;
    // Sums of 12, 0 and 5 give "12||5|".
    for (long long v : d_->sums(org, firm, first, days))
        line += (v == 0 ? QByteArray() : QByteArray::number(v)) + '|';
    return answer().line(line);
}

}  // namespace bench
