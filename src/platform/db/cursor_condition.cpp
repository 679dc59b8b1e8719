#include "platform/db/cursor.h"

#include <algorithm>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"

// The run-time row condition of a cursor: rows where at least one field equals its value,
// and where a text field begins with a prefix. Stored rows are kept to it by terms that
// where_clause adds to every range, count, rank and page statement (the values bound, never
// written into the statement; the prefix as a range of the field, as a scope's end); pending
// rows by their buffer's stored forms against the same values.
namespace db::detail {

void bind_condition(const impl& d, statement& st, int& idx)
{
    for (const sql_value& v : d.cond.values)
        st.bind(idx++, v);
    if (d.cond.prefix_field >= 0) {
        st.bind(idx++, d.cond.prefix_low);
        if (!d.cond.prefix_open)
            st.bind(idx++, d.cond.prefix_high);
    }
}

namespace {
// The stored form of a row's field; false for a layout made anew without it (no row meets
// a term of it then).
bool stored_of(const impl& d, const std::vector<xbase::value>& row, int f, sql_value& v)
{
    if (size_t(f) >= row.size())
        return false;
    const field_def& fd = d.def().field(f);
    v = field_codec::encode(fd, fd.conform(row[size_t(f)], d.alias), d.layout->map());
    return true;
}
}  // namespace

bool row_meets_condition(const impl& d, const std::vector<xbase::value>& row)
{
    sql_value v;
    if (d.cond.prefix_field >= 0
        && (!stored_of(d, row, d.cond.prefix_field, v) || cmp_value(v, d.cond.prefix_low) < 0
            || (!d.cond.prefix_open && cmp_value(v, d.cond.prefix_high) >= 0)))
        return false;
    if (d.cond.fields.empty())
        return true;
    for (size_t i = 0; i < d.cond.fields.size(); ++i)
        if (stored_of(d, row, d.cond.fields[i], v) && cmp_value(v, d.cond.values[i]) == 0)
            return true;
    return false;
}

bool condition_reads(const impl& d, int field)
{
    return field == d.cond.prefix_field || std::find(d.cond.fields.begin(), d.cond.fields.end(), field) != d.cond.fields.end();
}

}  // namespace db::detail

namespace db {

using namespace detail;

namespace {
// The statements' terms: the fields' equalities (any of them), then the prefix's range.
void write_sql(const impl& d, impl::row_condition& cond)
{
    cond.sql.clear();
    for (int f : cond.fields)
        cond.sql += (cond.sql.empty() ? " AND (" : " OR ") + connection::quote(d.def().field(f).name) + " = ?";
    if (!cond.sql.empty())
        cond.sql += ")";
    if (cond.prefix_field >= 0) {
        const std::string name = connection::quote(d.def().field(cond.prefix_field).name);
        cond.sql += " AND " + name + " >= ?" + (cond.prefix_open ? std::string() : " AND " + name + " < ?");
    }
}

// `before`: the terms the statements were written with.
void condition_changed(cursor& c, impl& d, const std::string& before)
{
    // Every statement of the cursor carries the terms; new values of the same terms are
    // bound into the statements written before.
    write_sql(d, d.cond);
    if (d.cond.sql != before)
        d.stmts.clear();
    d.sorted_gen = 0;
    d.narrow_to_current();  // the window may hold rows the condition hides now; the current row stays
    d.notify(event_kind::order_changed, c.eof() ? 0 : c.recno());
}

int condition_field(const cursor& c, const impl& d, const QString& name)
{
    const int f = c.field_index(name);
    if (f < 0)
        throw error(errc::not_found, d.alias, {}, QStringLiteral("no field %1 in table %2").arg(name, d.alias));
    if (c.def().field(f).type == xbase::kind::memo)
        throw error(errc::usage, d.alias, {}, QStringLiteral("a row condition on the memo %1").arg(name));
    return f;
}
}  // namespace

void cursor::set_condition(const std::vector<field_equals>& any_of)
{
    impl& d = *d_;
    std::vector<int> fields;
    std::vector<sql_value> values;
    for (const field_equals& t : any_of) {
        const int f = condition_field(*this, d, t.field);
        const field_def& fd = def().field(f);
        fields.push_back(f);
        values.push_back(field_codec::encode(fd, fd.conform(t.value, d.alias), d.layout->map()));
    }
    d.cond.fields = std::move(fields);
    d.cond.values = std::move(values);
    condition_changed(*this, d, std::string(d.cond.sql));
}

void cursor::set_prefix_condition(const QString& field, const QString& prefix)
{
    impl& d = *d_;
    if (prefix.isEmpty()) {
        if (d.cond.prefix_field < 0)
            return;
        d.cond.prefix_field = -1;
    } else {
        const int f = condition_field(*this, d, field);
        if (def().field(f).type != xbase::kind::text)
            throw error(errc::usage, d.alias, {}, QStringLiteral("a prefix condition on %1, no text field").arg(field));
        // the stored form of the prefix, not padded: the range of the texts it begins
        const QString low = d.layout->map().to_store(prefix);
        const QString high = prefix_successor(low);
        d.cond.prefix_field = f;
        d.cond.prefix_low = sql_value::text(low.toUtf8());
        d.cond.prefix_open = high.isEmpty();
        d.cond.prefix_high = sql_value::text(high.toUtf8());
    }
    condition_changed(*this, d, std::string(d.cond.sql));
}

void cursor::clear_condition()
{
    if (!d_->cond.any())
        return;
    const std::string before = std::move(d_->cond.sql);
    d_->cond = {};
    condition_changed(*this, *d_, before);
}

bool cursor::has_condition() const { return d_->cond.any(); }

}  // namespace db
