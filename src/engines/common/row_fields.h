// row_fields: the reservation engine's writes on a cursor's current row (reads by name are
// the cursor's own: db::cursor::text, number, day, ...). A write changes the buffer only
// when the value differs from what the row holds (after padding and rounding to the field),
// so running a derivation again over unchanged data leaves nothing pending.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::common {

class row_fields {
public:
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

// The names of a series of numbered fields, the stem followed by 1 .. last ("children1" ..
// "children9"), made once for a loop that reads them on every row: a cursor finds a name
// that stays at one address without hashing its text; a name made for each read is hashed
// at every read.
class field_series {
public:
    field_series(const char* stem, int last);
    const QString& operator[](int n) const { return names_[size_t(n - 1)]; }

private:
    std::vector<QString> names_;
};

}  // namespace engines::common
