// row_fields: field access of the reservation engine on a cursor's current row, by field
// index resolved once per cursor layout. A write changes the buffer only when the value
// differs from what the row holds (after padding and rounding to the field), so running a
// derivation again over unchanged data leaves nothing pending.
#pragma once

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace db {
class cursor;
}

namespace engines {

class row_fields {
public:
    static int index(const db::cursor& c, const QString& field);  // db::errc::not_found when absent
    static xbase::decimal num(const db::cursor& c, const QString& field);
    static QString text(const db::cursor& c, const QString& field);   // as stored (padded)
    static xbase::date day(const db::cursor& c, const QString& field);  // a date, or the date of a date-time
    static xbase::datetime stamp(const db::cursor& c, const QString& field);
    static bool logical(const db::cursor& c, const QString& field);

    // Writes when the conformed value differs; true when it wrote.
    static bool put(db::cursor& c, int field, const xbase::value& v);
    static bool put(db::cursor& c, const QString& field, const xbase::value& v);
    // Removes the current row: one appended in this edit is dropped from the buffer, a
    // stored one is marked deleted.
    static void remove(db::cursor& c);

    // Key parts as the tags build them.
    static QString str(const xbase::decimal& n, int width);  // STR(n, width, 0)
    static QString dtos(const xbase::date& d);               // DTOC(d, 1), 8 blanks when empty
};

}  // namespace engines
