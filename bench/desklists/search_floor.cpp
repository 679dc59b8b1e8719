/*
 * Searches reservations by building one SQL text per kind of search and stepping the prepared
 * statement inside a read transaction. The constructor opens the main database and attaches the
 * guests' one as sh, which must be done before prepare can name sh.s_guest. read binds the
 * patterns as they come, so the caller puts in the LIKE wildcards. It returns a checksum over the
 * columns and leaves the row count for rows().
 */
#include "search_floor.h"

#include <sqlite3.h>

namespace bench {

struct search_floor::impl {
    explicit impl(const QString& file) : db(file) {}
    raw_db db;
    QByteArray org, firm;
    long long rows = 0;
};

search_floor::search_floor(const QString& root, const QString& org, const QString& firm)
    : d_(std::make_unique<impl>(root + QStringLiteral("/DATA_VAR/hqvar.db")))
{
    d_->org = org.toUtf8();
    d_->firm = firm.toUtf8();
    d_->db.attach("sh", root + QStringLiteral("/DATA_SHARED/hqshared.db"));
}

// Defined here because unique_ptr needs the complete impl to delete it.
search_floor::~search_floor() = default;

long long search_floor::rows() const { return d_->rows; }

sqlite3_stmt* search_floor::prepare(const char* kind, bool moredays)
{
        QByteArray sql =
            "SELECT p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.checkio, r.reg, r.match1, "
            "r.regcode, r.bgcolor, r.fgcolor, r.count, g.city, g.name1, g.name2, MIN(h.room) FROM s_reser_p p "
            "JOIN s_reser r ON r._del = 0 AND r.org = p.org AND r.firm = p.firm AND r.ident = p.ident "
            "JOIN sh.s_guest g ON g._del = 0 AND g.org = ?1 AND g.firm = ?2 AND g.guest = r.guest_g "
            "LEFT JOIN s_reser_hq h ON h._del = 0 AND h.org = p.org AND h.firm = p.firm AND h.ident = p.ident AND h.position = p.position "
            "WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND p.departure >= ?3";
        // With next_day 172800, a stay from 86400 to 172800 passes both conditions, while one
        // arriving at 172800 passes only with moredays.
        if (!moredays)
            sql += " AND p.arrival < ?3";
        sql += " AND r.regcode LIKE '0%'";
        const QByteArray k(kind);
        if (k == "room")
            sql += " AND (upper(h.room) LIKE ?4 OR upper(h.room) LIKE ?4)";
        else if (k == "name")
            sql += " AND r.match1 LIKE ?4";
        else if (k == "text")
            sql += " AND (r.match1 LIKE ?5 OR r.match2 LIKE ?5 OR upper(g.zip_city) LIKE ?5 OR upper(g.name2) LIKE ?5 OR "
                   "upper(g.name3) LIKE ?5 OR upper(g.name1) LIKE ?5 OR upper(g.street) LIKE ?5 OR trim(r.reg) = ?6 OR "
                   "upper(h.room) LIKE ?4)";
        // Where a position has several rooms, the join gives a row for each, and the grouping
        // folds them into one that shows MIN(h.room).
        sql += " GROUP BY p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.checkio, r.reg, r.match1, "
               "r.regcode, r.bgcolor, r.fgcolor, r.count, g.city, g.name1, g.name2";
        sql += moredays ? " ORDER BY p.arrival, r.match1, p.ident, p.position" : " ORDER BY r.match1, p.ident, p.position";
        return d_->db.prepare(sql.constData());
}

long long search_floor::read(sqlite3_stmt* st, long long next_day, const QByteArray& prefix, const QByteArray& inside,
                             const QByteArray& text, answer* found)
{
    impl& d = *d_;
    long long sum = 0;
    d.rows = 0;
    d.db.in_read_transaction([&] {
        sqlite3_reset(st);
        // SQLite keeps only the pointers of SQLITE_STATIC texts, so the buffers must outlive the
        // stepping below.
        sqlite3_bind_text(st, 1, d.org.constData(), int(d.org.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, d.firm.constData(), int(d.firm.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, next_day);
        // The count is the highest parameter number in the SQL: 3 for a kind without a condition,
        // 4 for room and name, 6 for text.
        const int n = sqlite3_bind_parameter_count(st);
        if (n >= 4)
            sqlite3_bind_text(st, 4, prefix.constData(), int(prefix.size()), SQLITE_STATIC);
        if (n >= 6) {
            sqlite3_bind_text(st, 5, inside.constData(), int(inside.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 6, text.constData(), int(text.size()), SQLITE_STATIC);
        }
        const int cols = sqlite3_column_count(st);
        d.rows = each_row(st, [&](sqlite3_stmt* r) {
            // Integers add their lowest bit, the rest their byte length, so a row of 7, 'AB' and
            // NULL adds 1 + 2 + 0 = 3.
            for (int c = 0; c < cols; ++c)
                sum += sqlite3_column_type(r, c) == SQLITE_INTEGER ? sqlite3_column_int64(r, c) & 1 : sqlite3_column_bytes(r, c);
            if (found)
                found->row(bench::text(r, 0), integer(r, 1));
        });
    });
    return sum;
}

}  // namespace bench
