#include "platform/mirror/mirror_values.h"

#include <QDate>
#include <QDateTime>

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
    case column_kind::memo:
        // an absent value goes as an empty text, never as NULL
        return v.is_text() ? v.text() : (v.is_null() ? QStringLiteral("") : xbase::to_text(v));
    case column_kind::date:
        return mydat(v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date());
    case column_kind::datetime:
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

xbase::date date_of(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return xbase::date::from_qdate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return xbase::date::from_qdate(v.toDateTime().date());
    return xbase::date::from_qdate(QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd")));
}

xbase::datetime datetime_of(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDateTime t;
    if (v.typeId() == QMetaType::QDateTime)
        t = v.toDateTime();
    else
        t = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        return {};  // "0000-00-00 00:00:00" and the like: an empty date-time
    return xbase::datetime::from_parts(xbase::date::from_qdate(t.date()), t.time().hour(), t.time().minute(), t.time().second());
}

}  // namespace

xbase::value from_mirror(const QVariant& v, const column& c)
{
    switch (c.kind) {
    case column_kind::text:
        return xbase::value(xbase::padr(v.toString(), c.width));
    case column_kind::memo:
        return xbase::value::memo(v.toString());
    case column_kind::date:
        return xbase::value(date_of(v));
    case column_kind::datetime:
        return xbase::value(datetime_of(v));
    case column_kind::logical:
        return xbase::value(v.toString() == QStringLiteral("X"));
    case column_kind::whole:
        return xbase::value(v.toLongLong());
    case column_kind::amount: {
        const auto d = xbase::decimal::parse(v.toString().toStdString());
        return xbase::value(d ? d->rescale(2) : xbase::decimal(0));
    }
    }
    return {};
}

}  // namespace mirror
