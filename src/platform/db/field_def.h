// One field of a table declaration.
#pragma once

#include <QString>

#include "platform/xbase/value.h"

namespace db {

struct field_def {
    QString name;                              // lower case
    xbase::kind type = xbase::kind::text;      // C N I Y L D T M
    int width = 0;                             // C: characters; N: total width
    int decimals = 0;                          // N only (Y is always 4)
    bool autoinc = false;                      // the table's `pkey`

    // The value of a new blank record: padded blanks, 0, .F., empty date.
    xbase::value blank() const;
    // The value as it is stored: text padded or cut to width, number rounded to the
    // decimals, kinds converted where the dialect converts them on REPLACE.
    // Throws db::error(errc::value) for a value of a kind the field cannot take.
    xbase::value conform(const xbase::value& v, const QString& table = {}) const;
    // True when `v` is stored as it stands (conform would return it unchanged), so that a
    // fill of many values conforms only those that need it.
    bool conforms(const xbase::value& v) const;

    static field_def text(const QString& name, int width) { return {name, xbase::kind::text, width, 0, false}; }
    static field_def number(const QString& name, int width, int decimals = 0) { return {name, xbase::kind::number, width, decimals, false}; }
    static field_def integer(const QString& name) { return {name, xbase::kind::integer, 4, 0, false}; }
    static field_def currency(const QString& name) { return {name, xbase::kind::currency, 8, 4, false}; }
    static field_def logical(const QString& name) { return {name, xbase::kind::logical, 1, 0, false}; }
    static field_def date(const QString& name) { return {name, xbase::kind::date, 8, 0, false}; }
    static field_def datetime(const QString& name) { return {name, xbase::kind::datetime, 8, 0, false}; }
    static field_def memo(const QString& name) { return {name, xbase::kind::memo, 0, 0, false}; }

    friend bool operator==(const field_def&, const field_def&) = default;
};

}  // namespace db
