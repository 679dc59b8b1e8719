/*
 * Reads a fixed list of a cursor's fields, row after row. bind notes each field's kind and scale;
 * read then leaves, for each place in the list, either a pointer in values_ or a window cell
 * number in cells_. The typed reads check the kind, take the value if there is one and decode the
 * cell otherwise. The reader holds a bare pointer into the cursor, which must outlive it, and read
 * must come before the reads of a row.
 */
#include "platform/db/row_reader.h"

#include "platform/db/error.h"
#include "platform/db/internal/cursor_impl.h"

namespace db {

using xbase::kind;

row_reader::row_reader(const cursor& c, std::vector<int> fields)
    : d_(&detail::access::of(c)), fields_(std::move(fields)), cells_(fields_.size(), -1), values_(fields_.size(), nullptr)
{
    bind();
}

// The fields' kinds, again whenever the cursor's layout changes.
void row_reader::bind()
{
    const table_def& def = d_->def();
    // Kinds without a typed read, a logical field for one, stay `other` and can be had through
    // value() only.
    sorts_.assign(fields_.size(), sort::other);
    scales_.assign(fields_.size(), 0);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int f = fields_[i];
        if (f < 0 || f >= def.field_count())
            throw error(errc::not_found, d_->alias, {}, QStringLiteral("no field number %1").arg(f));
        const field_def& fd = def.field(f);
        switch (fd.type) {
        case kind::text:
        case kind::memo: sorts_[i] = sort::text; break;
        case kind::number:
        case kind::integer:
        case kind::currency:
            sorts_[i] = sort::number;
            // A cell holds the number as a whole integer without its point: 12345 is 123.45 in a
            // field of 2 decimals and 1.2345 as currency.
            scales_[i] = fd.type == kind::number ? fd.decimals : (fd.type == kind::currency ? 4 : 0);
            break;
        case kind::date: sorts_[i] = sort::date; break;
        default: break;
        }
    }
    // Set last: if a field number is refused above, the old layout stays noted and the next read
    // binds again.
    layout_ = d_->layout.get();
}

void row_reader::read()
{
    // Must precede read_fields, as kinds and scales taken from an earlier layout would decode the
    // cells wrongly.
    if (d_->layout.get() != layout_) [[unlikely]]
        bind();
    detail::read_fields(*d_, fields_.data(), int(fields_.size()), cells_.data(), values_.data());
}

void row_reader::wrong_kind(int i) const
{
    throw error(errc::usage, d_->alias, {},
                QStringLiteral("field %1 is of another kind").arg(d_->def().field(fields_[size_t(i)]).name));
}

const QString& row_reader::text(int i) const
{
    // The function returns a reference, so the empty text for a cell of negative length has to
    // outlive the call.
    static const QString none;
    if (sorts_[size_t(i)] != sort::text) [[unlikely]]
        wrong_kind(i);
    if (const xbase::value* v = values_[size_t(i)])
        return v->text();
    const cell& x = d_->win.at(d_->w, cells_[size_t(i)]);
    return x.len < 0 ? none : detail::cell_qstring(*d_, fields_[size_t(i)], x);
}

bool row_reader::text_equals(int i, QStringView text, bool ignore_trailing_blanks) const
{
    if (sorts_[size_t(i)] != sort::text) [[unlikely]]
        wrong_kind(i);
    if (const xbase::value* v = values_[size_t(i)])
        return detail::value_text_equals(*v, text, ignore_trailing_blanks);
    return detail::cell_text_equals(*d_, fields_[size_t(i)], d_->win.at(d_->w, cells_[size_t(i)]), text, ignore_trailing_blanks);
}

xbase::decimal row_reader::number(int i) const
{
    if (sorts_[size_t(i)] != sort::number) [[unlikely]]
        wrong_kind(i);
    if (const xbase::value* v = values_[size_t(i)])
        return v->number();
    return xbase::decimal::from_raw(d_->win.at(d_->w, cells_[size_t(i)]).i, scales_[size_t(i)]);
}

xbase::date row_reader::date(int i) const
{
    if (sorts_[size_t(i)] != sort::date) [[unlikely]]
        wrong_kind(i);
    if (const xbase::value* v = values_[size_t(i)])
        return v->as_date();
    return xbase::date::from_jdn(d_->win.at(d_->w, cells_[size_t(i)]).i);
}

// No kind check here: the cell is converted by its field's own definition.
xbase::value row_reader::value(int i) const
{
    if (const xbase::value* v = values_[size_t(i)])
        return *v;
    return detail::cell_field_value(*d_, fields_[size_t(i)], d_->win.at(d_->w, cells_[size_t(i)]));
}

}  // namespace db
