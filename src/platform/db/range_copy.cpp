/*
 * Copies ranges of rows between two installations' SQLite files over the session's own connection.
 * copy_key_ranges first answers nullopt for the cases it does not serve, then plans one statement
 * per range, and only then opens the transaction that runs them all. The attached files are let go
 * after that transaction has ended, by commit or rollback.
 */
#include "platform/db/range_copy.h"

#include <set>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"

namespace db {

namespace {

// The stored columns of `table` in the attached file `schema`, in their order.
std::vector<std::string> columns_of(connection& c, const std::string& schema, const QString& table)
{
    std::vector<std::string> out;
    statement st(c, "PRAGMA " + schema + ".table_info(" + connection::quote(table) + ")", table);
    // Column 1 of table_info is the column's name. SQLite's text pointer lasts only until the next
    // step, so it is copied into a string.
    while (st.step())
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
    return out;
}

}  // namespace

std::optional<std::vector<long long>> copy_key_ranges(session& s, const installation& target, const std::vector<key_range_copy>& ranges)
{
    session::impl& d = detail::access::of(s);
    if (d.held)
        d.end_read();   // reads by record number held together are no call's read transaction
    if (!d.conn || d.level > 0 || d.reading || store_settings::read(target.root()).server)
        return std::nullopt;
    struct planned {
        std::string sql;
        const key_range_copy* r;
    };
    // A key the target numbers itself (pkey) is its save's to give: such rows are not copied so.
    for (const key_range_copy& r : ranges)
        for (const field_def& f : target.tables().at(r.table).fields())
            if (f.autoinc)
                return std::nullopt;
    std::vector<planned> plan;
    for (const key_range_copy& r : ranges) {
        const table_def& from = s.inst().tables().at(r.table);
        const table_def& to = target.tables().at(r.table);
        const int ki = from.field_index(r.field);
        const field_def* key = ki < 0 ? nullptr : &from.field(ki);
        if (!key || key->type != xbase::kind::integer)
            throw error(errc::usage, r.table, {}, QStringLiteral("no integer field %1 to copy a range by").arg(r.field));
        const std::string src = d.database(s.inst(), from.database()).schema, dst = d.database(target, to.database()).schema;
        const std::vector<std::string> theirs = columns_of(*d.conn, src, r.table);
        const std::set<std::string> have(theirs.begin(), theirs.end());
        std::string cols;
        // One list serves both INSERT and SELECT, so cells go by column name even where the two
        // tables order them differently. Source (_recno, _del, id, name, old) and target (_recno,
        // _del, name, id, extra) give _del, name, id; `extra` gets its default.
        for (const std::string& c : columns_of(*d.conn, dst, r.table))
            if (c != "_recno" && have.count(c))
                cols += (cols.empty() ? "" : ", ") + connection::quote(QString::fromStdString(c));
        const std::string k = connection::quote(key->name);
        // Above 100 and upto 103 copies keys 101, 102 and 103, so ranges that meet at a bound copy
        // no row twice; above >= upto copies nothing. Rows go in by ascending key.
        plan.push_back({"INSERT INTO " + dst + "." + connection::quote(r.table) + " (" + cols + ") SELECT " + cols + " FROM " + src + "."
                            + connection::quote(r.table) + " WHERE _del = 0 AND " + k + " > ?1 AND " + k + " <= ?2 ORDER BY " + k,
                        &r});
    }
    std::vector<long long> copied;
    try {
        // deferred: the source's files are only read, the target's alone is written (and so
        // committed without a super-journal)
        d.conn->exec("BEGIN");
        try {
            for (const planned& p : plan) {
                statement st(*d.conn, p.sql, p.r->table);
                st.bind(1, p.r->above);
                st.bind(2, p.r->upto);
                st.run();
                // Read before the next statement runs, which would replace the count.
                copied.push_back(d.conn->changes());
            }
            d.conn->exec("COMMIT");
        } catch (...) {
            // A failing ROLLBACK is swallowed so that the `throw` below passes on the error that
            // caused it.
            try {
                d.conn->exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    } catch (...) {
        // Comes after the ROLLBACK, since SQLite does not detach a file that an open transaction
        // uses.
        d.detach_unused();
        throw;
    }
    d.detach_unused();
    return copied;
}

}  // namespace db
