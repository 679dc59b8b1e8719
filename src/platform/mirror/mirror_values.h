// mirror_values: how a local value travels to the mirror and back. Text goes as it stands,
// trailing blanks of fixed-width fields included; dates as YYYY-MM-DD ("0000-00-00" when
// empty), date-times as YYYY-MM-DD hh:mm:ss on the 24-hour clock; logicals as "X" / "O" (read
// back, only "X" is true); whole numbers rounded; amounts with two decimals and a point.
#pragma once

#include <QString>
#include <QVariant>

#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace mirror {

enum class column_kind { text, memo, date, datetime, logical, whole, amount };

struct column {
    QString name;
    column_kind kind = column_kind::text;
    int width = 0;  // text: characters
};

QString mydat(const xbase::date& d);
QString mytim(const xbase::datetime& t);

// The value bound for a column.
QVariant to_mirror(const xbase::value& v, column_kind kind);
// A value the server gave for a column, as the local field takes it (text padded to `width`).
xbase::value from_mirror(const QVariant& v, const column& c);

}  // namespace mirror
