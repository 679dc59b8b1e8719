/*
 * Converts values in both directions by column kind: to_mirror() produces what a statement binds,
 * and from_mirror() rebuilds the local value from what the query returned. Dates, times and
 * amounts travel as text, so the formats written by mydat() and mytim() have to match the fixed
 * positions that date_of() and datetime_of() read.
 */
#include "platform/mirror/mirror_values.h"

#include <vector>


#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace mirror {

QString mydat(const xbase::date& d)
{
    if (d.empty())
        return QStringLiteral("0000-00-00");
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'));
}

QString mytim(const xbase::datetime& t)
{
    if (t.empty())
        return QStringLiteral("0000-00-00 00:00:00");
    return mydat(t.to_date()) + QStringLiteral(" %1:%2:%3")
                                    .arg(t.hour(), 2, 10, QChar(u'0'))
                                    .arg(t.minute(), 2, 10, QChar(u'0'))
                                    .arg(t.second(), 2, 10, QChar(u'0'));
}

QVariant to_mirror(const xbase::value& v, column_kind kind)
{
    switch (kind) {
    case column_kind::text:
    // The empty literal matters: a null QString would be bound as NULL, which a NOT NULL text
    // column refuses.
    case column_kind::memo:
        // an absent value goes as an empty text, never as NULL
        return v.is_text() ? v.text() : (v.is_null() ? QStringLiteral("") : xbase::to_text(v));
    case column_kind::date:
        // A date-time loses its time here, and a value of any other type becomes the empty date.
        return mydat(v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date());
    case column_kind::datetime:
        // A plain date is accepted as well and turned into a date-time.
        return mytim(v.is_datetime() ? v.as_datetime() : v.is_date() ? xbase::datetime::from_parts(v.as_date()) : xbase::datetime());
    case column_kind::logical:
        return QString(v.is_logical() && v.logical() ? u'X' : u'O');
    case column_kind::whole:
        return v.is_numeric() ? qlonglong(v.number().round(0).to_int()) : qlonglong(0);
    case column_kind::amount:
        return v.is_numeric() ? v.number().rescale(2).to_qstring() : QStringLiteral("0.00");
    }
    return {};
}

namespace {

// Digits of `s` from `at`, `n` of them; -1 when one is not a digit.
int digits(const QString& s, int at, int n)
{
    // A text that is too short gives -1, which also keeps at() within bounds. digits("2024-03-05",
    // 5, 2) gives 3.
    if (s.size() < at + n)
        return -1;
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const QChar c = s.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "YYYY-MM-DD" read by hand: the calendar alone, no zone and no locale (the pull reads
// hundreds of thousands of them). "0000-00-00" and anything else invalid give the empty date.
xbase::date date_of(const QString& s)
{
    const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    // Zero is refused along with -1, which is how "0000-00-00" ends up as the empty date.
    if (y <= 0 || m <= 0 || d <= 0)
        return {};
    return xbase::date::from_ymd(y, m, d);
}

xbase::datetime datetime_of(const QString& s)
{
    const xbase::date d = date_of(s);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    // Hours, minutes and seconds may be zero, so only -1 is refused; a text holding just a date
    // fails here and gives the empty date-time.
    if (d.empty() || h < 0 || mi < 0 || sec < 0)
        return {};
    return xbase::datetime::from_parts(d, h, mi, sec);
}

}  // namespace

namespace {

// The blanks of a width, made once: a pull's empty texts share them.
const QString& blanks(int width)
{
    // One list per thread, so no lock is needed. Slot n holds n blanks and is filled on first use;
    // a wider request may move the strings, so the reference is to be copied before the next call.
    thread_local std::vector<QString> made;
    if (width < 0)
        width = 0;
    if (size_t(width) >= made.size())
        made.resize(size_t(width) + 1);
    QString& b = made[size_t(width)];
    if (b.size() != width)
        b = QString(width, u' ');
    return b;
}

}  // namespace

xbase::value from_mirror(const QVariant& v, const column& c)
{
    switch (c.kind) {
    case column_kind::text: {
        const QString text = v.toString();
        // The server's text may be shorter than the local field, so it is padded to the full
        // width; a NULL reads as empty and becomes all blanks.
        return xbase::value(text.isEmpty() ? blanks(c.width) : xbase::padr(text, c.width));
    }
    case column_kind::memo:
        return xbase::value::memo(v.toString());
    case column_kind::date:
        return xbase::value(date_of(v.toString()));
    case column_kind::datetime:
        return xbase::value(datetime_of(v.toString()));
    case column_kind::logical:
        return xbase::value(v.toString() == QStringLiteral("X"));
    case column_kind::whole:
        return xbase::value(v.toLongLong());
    case column_kind::amount: {
        // A NULL or a text that does not parse as a number becomes zero.
        const auto d = xbase::decimal::parse(v.toString().toStdString());
        return xbase::value(d ? d->rescale(2) : xbase::decimal(0));
    }
    }
    return {};
}

}  // namespace mirror
