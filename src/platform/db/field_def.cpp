#include "platform/db/field_def.h"

#include "platform/db/error.h"
#include "platform/xbase/convert.h"

#include <array>

namespace db {

using xbase::kind;
using xbase::value;

namespace {
// Blanks of the widths a C field takes, for the whole process: a blank of width n is the
// last n of them, ended by the NUL after them. Its text refers to them without a counter,
// so that the blank rows the layouts copy for every new row, and the rows' release at the
// save, touch no shared count (a write of the text makes a copy of its own, as ever).
constexpr int widest_shared_blank = 254;
QString shared_blank(int width)
{
    static constexpr std::array<char16_t, widest_shared_blank + 1> blanks = [] {
        std::array<char16_t, widest_shared_blank + 1> b{};
        b.fill(u' ');
        b.back() = u'\0';
        return b;
    }();
    if (width <= 0 || width > widest_shared_blank)
        return QString(width, u' ');
    return QString::fromRawData(reinterpret_cast<const QChar*>(blanks.data() + (widest_shared_blank - width)), width);
}
}  // namespace

value field_def::blank() const
{
    switch (type) {
    case kind::text: return value(shared_blank(width));
    case kind::memo: return value::memo(QString());
    case kind::number: return value(xbase::decimal(0).rescale(decimals));
    case kind::integer: return value::integer(0);
    case kind::currency: return value::currency(xbase::decimal(0));
    case kind::logical: return value(false);
    case kind::date: return value(xbase::date());
    case kind::datetime: return value(xbase::datetime());
    case kind::object:
    case kind::null: break;
    }
    return {};
}

namespace {
// A text as a field keeps it: a character outside the Basic Multilingual Plane as one "?",
// and no NUL, which the stores would keep apart (the server cannot hold one).
QString storable(const QString& t)
{
    QString s = xbase::fold_supplementary(t);
    if (s.contains(QChar(u'\0')))
        s.remove(QChar(u'\0'));
    return s;
}

[[noreturn]] void refuse(const QString& table, const field_def& f, const char* why)
{
    throw error(errc::value, table, {}, QStringLiteral("field %1: %2").arg(f.name, QString::fromLatin1(why))).with_field(f.name);
}

// Digits before the point that an N(width, decimals) field holds for a value of this sign.
int integer_digits(const field_def& f, bool negative)
{
    int room = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - (negative ? 1 : 0);
    return room < 0 ? 0 : room;
}

// The integer part of n fits the field's width (on the mantissa: a decimal's own
// arithmetic checks every step for overflow, which the save's fill of many rows feels).
bool fits_width(const field_def& f, const xbase::decimal& n)
{
    const int digits = integer_digits(f, n.sign() < 0) + n.scale();
    if (digits > 38)
        return true;   // 10^39 is beyond every mantissa
    xbase::decimal::mantissa_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    const xbase::decimal::mantissa_t m = n.mantissa();
    return (m < 0 ? -m : m) < limit;
}
}  // namespace

bool field_def::conforms(const value& v) const
{
    auto plain = [](const QString& t) {
        for (const QChar c : t)
            if (c.isSurrogate() || c.isNull())
                return false;
        return true;
    };
    switch (type) {
    case kind::text: return v.type() == kind::text && v.text().size() == width && plain(v.text());
    case kind::memo: return v.type() == kind::memo && plain(v.text());
    case kind::number: {
        if (v.type() != kind::number || decimals > xbase::decimal::max_scale)
            return false;
        const xbase::decimal& n = v.number();
        return n.scale() == decimals && integer_digits(*this, n.sign() < 0) + decimals <= 38 && fits_width(*this, n);
    }
    case kind::logical: return v.type() == kind::logical;
    case kind::date: return v.type() == kind::date;
    case kind::datetime: return v.type() == kind::datetime;
    default: return false;   // integer and currency: conform says
    }
}

value field_def::conform(const value& v, const QString& table) const
{
    switch (type) {
    case kind::text:
        if (!v.is_text())
            refuse(table, *this, "text expected");
        if (conforms(v))
            return v;   // of the width already, shared as it is
        return value(xbase::padr(storable(v.text()), width));
    case kind::memo:
        if (!v.is_text())
            refuse(table, *this, "text expected");
        return value::memo(storable(v.text()));
    case kind::number: {
        if (!v.is_numeric())
            refuse(table, *this, "number expected");
        // A number of the field's decimals already is its own conformed value.
        const bool as_is = v.type() == kind::number && v.number().scale() == decimals;
        xbase::decimal n = as_is ? v.number() : v.number().round(decimals).rescale(decimals);
        // The integer part must fit the width, as the dialect would otherwise lose it.
        if (!fits_width(*this, n))
            refuse(table, *this, "numeric overflow");
        return as_is ? v : value(n);
    }
    case kind::integer: {
        if (!v.is_numeric())
            refuse(table, *this, "number expected");
        xbase::decimal n = v.number().round(0);
        if (n > xbase::decimal(2147483647LL) || n < xbase::decimal(-2147483647LL - 1))
            refuse(table, *this, "numeric overflow");
        return value::integer(n.to_int());
    }
    case kind::currency:
        if (!v.is_numeric())
            refuse(table, *this, "number expected");
        return value::currency(v.number());
    case kind::logical:
        if (!v.is_logical())
            refuse(table, *this, "logical expected");
        return v;
    case kind::date:
        if (v.is_date())
            return v;
        if (v.is_datetime())
            return value(v.as_datetime().to_date());
        refuse(table, *this, "date expected");
    case kind::datetime:
        if (v.is_datetime())
            return v;
        if (v.is_date())
            return value(xbase::datetime::from_parts(v.as_date()));
        refuse(table, *this, "date-time expected");
    case kind::object:
    case kind::null: break;
    }
    refuse(table, *this, "field of no kind");
}

}  // namespace db
