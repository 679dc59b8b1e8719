#include "platform/db/cursor.h"

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/row_encoder.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

// The bulk fill of a work cursor: a work table is private to its session, so its rows can
// go for good and its indexes be built once for the whole fill rather than row by row.
namespace db {

using namespace detail;
using xbase::value;

namespace {
constexpr size_t rebuild_tags_from = 2000;
}

void cursor::refill(std::vector<std::vector<value>> rows)
{
    impl& d = *d_;
    if (!d.work)
        throw error(errc::usage, d.alias, {}, QStringLiteral("only a work cursor is filled in one piece"));
    writable(d);
    revert_all();
    session& s = *d.owner;
    auto& si = access::of(s);
    store& c = d.st();
    const store_dialect dialect = c.dialect();
    const std::string on = dialect == store_dialect::sqlite ? d.sqlname : d.qualified;
    const table_layout& L = *d.layout;
    const table_def& def = L.def();
    const int fields = def.field_count();
    int pk = -1;
    for (int i = 0; i < fields; ++i)
        if (def.field(i).autoinc)
            pk = i;
    const bool maintained = !L.maintained_columns().empty();
    const std::string schema = d.schema;

    // Building the tags once after the rows pays off only for a large fill: dropping and
    // making indexes is a change of the schema (statements prepared again on the files,
    // catalogue writes on the server), dearer than keeping a few hundred rows' keys.
    const bool rebuild = rows.size() >= rebuild_tags_from;
    si.begin(true, d.alias);
    try {
        if (rebuild)
            for (const std::string& drop : L.drop_indexes(schema, dialect))
                c.exec(drop, d.alias);
        c.exec("DELETE FROM " + d.qualified, d.alias);
        statement st(c, L.insert_sql(d.qualified), d.alias);
        // Each row is conformed where it stands (most values are stored as given) and its
        // values that repeat the row before's keep their stored form.
        const std::vector<value>& blank = L.blank_row();
        row_encoder encode(L);
        std::vector<sql_value> maint;
        long long recno = 0;
        for (std::vector<value>& row : rows) {
            if (row.size() > size_t(fields))
                row.resize(size_t(fields));
            for (int i = 0; i < int(row.size()); ++i) {
                const field_def& f = def.field(i);
                if (!f.conforms(row[size_t(i)]))
                    row[size_t(i)] = f.conform(row[size_t(i)], d.alias);
            }
            row.insert(row.end(), blank.begin() + qsizetype(row.size()), blank.end());
            ++recno;
            if (pk >= 0)
                row[size_t(pk)] = value::integer(recno);
            int idx = 1;
            st.bind(idx++, recno);
            st.bind(idx++, 0);
            st.bind(idx++, 1);
            for (int i = 0; i < fields; ++i)
                st.bind_static(idx++, encode(i, row[size_t(i)]));
            if (maintained) {
                L.compute_maintained(row, maint);
                for (const sql_value& m : maint)
                    st.bind(idx++, m);
            }
            try {
                st.run();
            } catch (const error& e) {
                throw error(e.code(), d.table, QString::number(recno), e.cause());
            }
            st.reset();
        }
        if (rebuild)
            for (int p = 0; p < int(L.plans().size()); ++p)
                for (const std::string& ddl : {L.index_ddl(p, schema, on, dialect), L.unique_ddl(p, schema, on, dialect)})
                    if (!ddl.empty())
                        c.exec(ddl, d.alias);
        s.commit();
    } catch (...) {
        if (s.transaction_level() > 0)
            s.rollback();
        throw;
    }
    ++d.gen;
    si.stale(d.qualified);
    set_eof(d);
    go_top();
    d.notify(event_kind::reread);
}

}  // namespace db
