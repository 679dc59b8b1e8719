// channel_values: dates, decimal numbers and currency codes as the channels send them, read
// into the installation's values, so that every channel is read alike whatever the
// installation's date format and decimal point are.
#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::sync {

class channel_values {
public:
    // A channel date: a date or date-time as it is; "yyyy-mm-dd" (exactly 10 characters, "-"
    // at 5 and 8); digits whose number changes when the last character is cut off, as
    // seconds since 1970-01-01 00:00:00 without a time-zone correction (its date); anything
    // else, a date that does not exist (month 13, 30 February) and the false value of a
    // missing key, the empty date.
    static xbase::value in_date2date(const xbase::value& in_date);
    static xbase::value in_date2date(const QVariant& in_date);
    // A channel decimal: "." is the decimal point whatever the installation's (`point`,
    // g_point) is; the text is read in the installation's notation up to the first character
    // that cannot belong to the number. A number too large for a decimal reads as 0.
    static xbase::decimal in_val(const QString& str, QChar point);
    // A channel currency code as the installation's (`installation_currency`, g_currency):
    // compared whole and in its letter case.
    static QString in_currency2currency(const QString& currency, const QString& installation_currency);
};

}  // namespace engines::sync
