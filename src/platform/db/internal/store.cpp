/*
 * Holds the parts of the store that do not depend on which database is behind it. Parameter values
 * are sorted by kind onto the typed binds of a prepared statement, and create_table runs the DDL a
 * table layout writes for the store's dialect through the virtual exec.
 */
#include "platform/db/internal/store.h"

#include "platform/db/internal/connection.h"
#include "platform/db/internal/table_layout.h"

namespace db {

statement::statement(store& st, const std::string& sql, const QString& table) : s_(st.prepare(sql, table)), table_(table) {}

// Null is tested first, since a null value still carries its kind in is_text, which is passed
// along.
void prepared::bind(int i, const sql_value& v, const QString& table)
{
    if (v.is_null)
        bind_null(i, v.is_text, table);
    else if (v.is_text)
        bind(i, v.t.constData(), int(v.t.size()), table);
    else
        bind(i, v.i, table);
}

// Only a text that is not null has bytes to hand over this way; numbers and nulls take the
// ordinary bind.
void prepared::bind_static(int i, const sql_value& v, const QString& table)
{
    if (v.is_text && !v.is_null)
        bind_static(i, v.t.constData(), int(v.t.size()), table);
    else
        bind(i, v, table);
}

std::string store::qualified(const QString& database, const QString& table) const
{
    return connection::quote(database) + "." + connection::quote(table);
}

unsigned long long store::stamp_hash(const void* data, size_t size, unsigned long long h)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // The multiplication comes after the xor so that the last byte spreads too; otherwise it
        // would alter only the low eight bits. Passing an earlier result as h chains several
        // values into one stamp, and size 0 returns h as it came.
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

void store::create_table(const QString& database, const table_layout& layout, bool nullable)
{
    const std::string table = qualified(database, layout.def().name());
    const store_dialect d = dialect();
    // The table has to exist before its indexes are made.
    exec(layout.create_table(table, nullable, d), layout.def().name());
    const std::string schema = connection::quote(database);
    // SQLite names the schema on the index and the bare table after ON.
    const std::string on = d == store_dialect::sqlite ? connection::quote(layout.def().name()) : table;
    // Each plan yields up to two statements, and an empty text means that it needs none of that
    // sort: 3 plans run between 0 and 6 statements.
    for (int p = 0; p < int(layout.plans().size()); ++p) {
        for (const std::string& ddl : {layout.index_ddl(p, schema, on, d), layout.unique_ddl(p, schema, on, d)})
            if (!ddl.empty())
                exec(ddl, layout.def().name());
    }
}

}  // namespace db
