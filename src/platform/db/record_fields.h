// A record's fields read into a struct and written back: each member named once beside its
// field, read by the member's type.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

#include <QString>

#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace db {

// How a member takes its field, where the member's type leaves a choice.
enum class field_as : char {
    stored,    // as the cursor's reads give it: a text padded as stored, a flag of an L field
    trimmed,   // a text without the blanks around it
    rtrimmed,  // a text without its trailing blanks
    yes,       // a flag held as a letter: "Y" (either case, blanks around it) is set; written "Y" or " "
};

// The members of Row that stand for fields of one table, each with its field:
//
//     static const db::record_fields<supplier> fields{
//         {"name1", &supplier::name1, db::field_as::trimmed}, {"iban", &supplier::iban}, {"since", &supplier::since}};
//     supplier s = fields.read(cursor);
//
// A member is read by its type: QString as cursor::text, decimal as number, int and long long
// as the number's whole part, date as day, datetime as stamp, bool as logical; `field_as`
// narrows a text or a flag. A field the cursor's table lacks raises errc::not_found (naming
// table and field) at the first read or write, eof/bof errc::usage, as the cursor's reads by
// name do. Hold the list in a static: the cursor finds a name that stays at one address
// without hashing it again.
template <class Row>
class record_fields {
public:
    using member = std::variant<QString Row::*, xbase::decimal Row::*, int Row::*, long long Row::*, xbase::date Row::*,
                                xbase::datetime Row::*, bool Row::*>;
    struct field {
        field(const char* name, member to, field_as as = field_as::stored) : name(QString::fromLatin1(name)), to(to), as(as) {}
        QString name;
        member to;
        field_as as;
    };

    record_fields(std::initializer_list<field> fields) : fields_(fields) {}

    // The current row's fields into the listed members; the others stay as they are.
    void read(const cursor& c, Row& row) const
    {
        for (const field& f : fields_)
            std::visit([&](auto to) { take(c, f, row.*to); }, f.to);
    }
    Row read(const cursor& c) const
    {
        Row row;
        read(c, row);
        return row;
    }

    // The listed members into the current row's buffer (padded and rounded as the fields
    // store them).
    void write(cursor& c, const Row& row) const
    {
        for (const field& f : fields_)
            std::visit([&](auto to) { c.replace(f.name, put(f, row.*to)); }, f.to);
    }

private:
    static void take(const cursor& c, const field& f, QString& out)
    {
        out = c.text(f.name);
        if (f.as == field_as::trimmed)
            out = out.trimmed();
        else if (f.as == field_as::rtrimmed)
            out = xbase::rtrim(out);
    }
    static void take(const cursor& c, const field& f, xbase::decimal& out) { out = c.number(f.name); }
    static void take(const cursor& c, const field& f, int& out) { out = int(c.number(f.name).to_int()); }
    static void take(const cursor& c, const field& f, long long& out) { out = c.number(f.name).to_int(); }
    static void take(const cursor& c, const field& f, xbase::date& out) { out = c.day(f.name); }
    static void take(const cursor& c, const field& f, xbase::datetime& out) { out = c.stamp(f.name); }
    static void take(const cursor& c, const field& f, bool& out)
    {
        out = f.as == field_as::yes ? c.text(f.name).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
                                    : c.logical(f.name);
    }

    static xbase::value put(const field& f, const bool& v)
    {
        if (f.as == field_as::yes)
            return xbase::value(v ? QStringLiteral("Y") : QStringLiteral(" "));
        return xbase::value(v);
    }
    template <class T>
    static xbase::value put(const field&, const T& v)
    {
        if constexpr (std::is_integral_v<T>)
            return xbase::value(xbase::decimal(static_cast<long long>(v)));
        else
            return xbase::value(v);
    }

    std::vector<field> fields_;
};

}  // namespace db
