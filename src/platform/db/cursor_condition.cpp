#include "platform/db/cursor.h"

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"

// The run-time row condition of a cursor: rows where at least one field equals its value.
// Stored rows are kept to it by terms that where_clause adds to every range, count, rank and
// page statement (the values bound, never written into the statement); pending rows by their
// buffer's stored forms against the same values.
namespace db::detail {

void bind_condition(const impl& d, statement& st, int& idx)
{
    for (const sql_value& v : d.cond.values)
        st.bind(idx++, v);
}

bool row_meets_condition(const impl& d, const std::vector<xbase::value>& row)
{
    if (d.cond.fields.empty())
        return true;
    for (size_t i = 0; i < d.cond.fields.size(); ++i) {
        const int f = d.cond.fields[i];
        if (size_t(f) >= row.size())
            continue;  // a layout made anew without the field: no row meets that term
        const field_def& fd = d.def().field(f);
        const sql_value v = field_codec::encode(fd, fd.conform(row[size_t(f)], d.alias), d.layout->map());
        if (cmp_value(v, d.cond.values[i]) == 0)
            return true;
    }
    return false;
}

bool condition_reads(const impl& d, int field)
{
    for (int f : d.cond.fields)
        if (f == field)
            return true;
    return false;
}

}  // namespace db::detail

namespace db {

using namespace detail;

namespace {
void condition_changed(cursor& c, impl& d)
{
    d.stmts.clear();  // every statement of the cursor carries the terms
    d.sorted_gen = 0;
    d.narrow_to_current();  // the window may hold rows the condition hides now; the current row stays
    d.notify(event_kind::order_changed, c.eof() ? 0 : c.recno());
}
}  // namespace

void cursor::set_condition(const std::vector<field_equals>& any_of)
{
    impl& d = *d_;
    impl::row_condition cond;
    for (const field_equals& t : any_of) {
        const int f = field_index(t.field);
        if (f < 0)
            throw error(errc::not_found, d.alias, {}, QStringLiteral("no field %1 in table %2").arg(t.field, d.alias));
        const field_def& fd = def().field(f);
        if (fd.type == xbase::kind::memo)
            throw error(errc::usage, d.alias, {}, QStringLiteral("a row condition on the memo %1").arg(t.field));
        cond.fields.push_back(f);
        cond.values.push_back(field_codec::encode(fd, fd.conform(t.value, d.alias), d.layout->map()));
        cond.sql += (cond.sql.empty() ? " AND (" : " OR ") + connection::quote(fd.name) + " = ?";
    }
    if (!cond.sql.empty())
        cond.sql += ")";
    d.cond = std::move(cond);
    condition_changed(*this, d);
}

void cursor::clear_condition()
{
    if (d_->cond.fields.empty())
        return;
    d_->cond = {};
    condition_changed(*this, *d_);
}

bool cursor::has_condition() const { return !d_->cond.fields.empty(); }

}  // namespace db
