#include "platform/db/internal/field_codec.h"

#include <algorithm>

#include "platform/db/internal/prepared.h"

#include "platform/db/error.h"

namespace db {

using xbase::kind;

namespace {
// A text cell of the row before made the cell of this row, when its bytes are plain ASCII
// and short enough to be decoded without the code page: left as it is when the text is the
// same (the callers' copies of it stay shared); written into its buffer when nobody else
// holds that one; else taken from the read's arena (no allocation of its own), or without
// one given a buffer of its own of the field's width, for the next text to be written into.
// False when the bytes need the code page or the cell is of another kind.
bool ascii_into(xbase::value& into, const field_def& f, const char* t, int len, detail::text_arena* arena)
{
    if (!detail::ascii::all(t, len))
        return false;
    if (into.type() == f.type) {
        QString& buf = const_cast<QString&>(into.text());
        if (buf.size() == len && detail::ascii::same(reinterpret_cast<const char16_t*>(buf.constData()), t, len))
            return true;
        // The cell is the caller's only by const reference; the buffer is ours to reuse
        // while no copy of it was kept (a kept copy shares it and is left alone).
        if (buf.isDetached() && buf.capacity() >= len) {
            buf.resize(len);
            detail::ascii::widen(reinterpret_cast<char16_t*>(buf.data()), t, len);
            return true;
        }
    }
    if (!arena) {
        if (!field_codec::is_text(f))
            return false;
        QString own;
        own.reserve(std::max(len, f.width));
        own.resize(len);
        detail::ascii::widen(reinterpret_cast<char16_t*>(own.data()), t, len);
        into = f.type == kind::memo ? xbase::value::memo(own) : xbase::value(std::move(own));
        return true;
    }
    if (len > detail::text_arena::longest)
        return false;
    QString s = arena->take(t, len);
    into = f.type == kind::memo ? xbase::value::memo(s) : xbase::value(std::move(s));
    return true;
}

long long fit(const field_def& f, xbase::decimal::mantissa_t m)
{
    if (m > xbase::decimal::mantissa_t(INT64_MAX) || m < xbase::decimal::mantissa_t(INT64_MIN))
        throw error(errc::value, {}, {}, QStringLiteral("field %1: numeric overflow").arg(f.name)).with_field(f.name);
    return static_cast<long long>(m);
}
}  // namespace

sql_value field_codec::encode(const field_def& f, const xbase::value& v, const code_page_map& m)
{
    switch (f.type) {
    case kind::text:
    case kind::memo: return sql_value::text(m.to_store_utf8(v.text()));
    case kind::number: return sql_value::integer(fit(f, v.number().rescale(f.decimals).mantissa()));
    case kind::currency: return sql_value::integer(fit(f, v.number().rescale(4).mantissa()));
    case kind::integer: return sql_value::integer(fit(f, v.number().rescale(0).mantissa()));
    case kind::logical: return sql_value::integer(v.logical() ? 1 : 0);
    case kind::date: return sql_value::integer(v.as_date().jdn());
    case kind::datetime: return sql_value::integer(v.as_datetime().seconds());
    case kind::object:
    case kind::null: break;
    }
    return {};
}

xbase::value field_codec::decode_int(const field_def& f, long long v)
{
    switch (f.type) {
    case kind::number: return xbase::value(xbase::decimal::from_raw(v, f.decimals));
    case kind::currency: return xbase::value::currency(xbase::decimal::from_raw(v, 4));
    case kind::integer: return xbase::value::integer(v);
    case kind::logical: return xbase::value(v != 0);
    case kind::date: return xbase::value(xbase::date::from_jdn(v));
    case kind::datetime: return xbase::value(xbase::datetime::from_seconds(v));
    case kind::text: return xbase::value(QString::number(v));
    case kind::memo: return xbase::value::memo(QString::number(v));
    case kind::object:
    case kind::null: break;
    }
    return {};
}

xbase::value field_codec::decode_text(const field_def& f, const char* utf8, int len, const code_page_map& m)
{
    if (f.type == kind::memo)
        return xbase::value::memo(m.from_store(utf8, len));
    return xbase::value(m.from_store(utf8, len));
}

std::string field_codec::default_literal(const field_def& f)
{
    switch (f.type) {
    case kind::text: return "'" + std::string(size_t(f.width), ' ') + "'";
    case kind::memo: return "''";
    default: return "0";
    }
}

bool field_codec::text_into(xbase::value& into, const field_def& f, const char* t, int len)
{
    return is_text(f) && ascii_into(into, f, t, len, nullptr);
}

xbase::value field_codec::column(sqlite3_stmt* s, int col, const field_def& f, const code_page_map& m)
{
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL: return xbase::value::null();
    case SQLITE_INTEGER: return decode_int(f, sqlite3_column_int64(s, col));
    case SQLITE_FLOAT: return decode_int(f, static_cast<long long>(sqlite3_column_double(s, col)));
    default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return decode_text(f, t ? t : "", sqlite3_column_bytes(s, col), m);
    }
    }
}

void field_codec::column_into(sqlite3_stmt* s, int col, const field_def& f, const code_page_map& m, xbase::value& into,
                              detail::text_arena* arena)
{
    if (is_text(f) && sqlite3_column_type(s, col) == SQLITE_TEXT) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        if (t && ascii_into(into, f, t, sqlite3_column_bytes(s, col), arena))
            return;
    }
    into = column(s, col, f, m);
}

xbase::value field_codec::column(prepared& s, int col, const field_def& f, const code_page_map& m)
{
    if (sqlite3_stmt* n = s.native())
        return column(n, col, f, m);
    switch (s.column_type(col)) {
    case column_kind::null: return xbase::value::null();
    case column_kind::integer:
    case column_kind::real: return decode_int(f, s.column_int(col));
    case column_kind::text: break;
    }
    return decode_text(f, s.column_text(col), s.column_bytes(col), m);
}

void field_codec::column_into(prepared& s, int col, const field_def& f, const code_page_map& m, xbase::value& into,
                              detail::text_arena* arena)
{
    if (sqlite3_stmt* n = s.native())
        return column_into(n, col, f, m, into, arena);
    if (is_text(f) && s.column_type(col) == column_kind::text) {
        const char* t = s.column_text(col);
        if (t && ascii_into(into, f, t, s.column_bytes(col), arena))
            return;
    }
    into = column(s, col, f, m);
}

int field_codec::bind(sqlite3_stmt* s, int index, const sql_value& v)
{
    if (v.is_null)
        return sqlite3_bind_null(s, index);
    if (v.is_text)
        return sqlite3_bind_text(s, index, v.t.constData(), int(v.t.size()), SQLITE_TRANSIENT);
    return sqlite3_bind_int64(s, index, v.i);
}

}  // namespace db
