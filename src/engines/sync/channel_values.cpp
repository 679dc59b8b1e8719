#include "engines/sync/channel_values.h"

#include <QDate>
#include <QDateTime>

#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"

namespace engines::sync {

namespace {

xbase::value empty_date() { return xbase::value(xbase::date()); }

xbase::decimal number_of(const QString& s)
{
    try {
        return xbase::val(s);
    } catch (const std::exception&) {
        return {};
    }
}

xbase::value from_text(const QString& s)
{
    if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
        bool y_ok = false, m_ok = false, d_ok = false;
        const int y = s.left(4).toInt(&y_ok), m = s.mid(5, 2).toInt(&m_ok), d = s.mid(8, 2).toInt(&d_ok);
        if (!y_ok || !m_ok || !d_ok)
            return empty_date();
        return xbase::value(xbase::date::from_ymd(y, m, d));
    }
    if (s.isEmpty())
        return empty_date();
    const xbase::decimal whole = number_of(s);
    if (whole == number_of(s.left(s.size() - 1)))
        return empty_date();
    // seconds since the epoch, counted as they stand (no time zone)
    long long seconds = 0;
    try {
        seconds = whole.to_int();
    } catch (const std::exception&) {
        return empty_date();
    }
    const QDate day = QDate(1970, 1, 1).addDays(seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400));
    return xbase::value(xbase::date::from_qdate(day));
}

}  // namespace

xbase::value channel_values::in_date2date(const xbase::value& in_date)
{
    if (in_date.is_date() || in_date.is_datetime())
        return in_date;
    if (in_date.is_text())
        return from_text(in_date.text());
    return empty_date();
}

xbase::value channel_values::in_date2date(const QVariant& in_date)
{
    switch (in_date.typeId()) {
    case QMetaType::QDate:
        return xbase::value(xbase::date::from_qdate(in_date.toDate()));
    case QMetaType::QDateTime:
        return xbase::value(xbase::datetime::from_qdatetime(in_date.toDateTime()));
    case QMetaType::QString:
        return from_text(in_date.toString());
    default:
        return empty_date();
    }
}

xbase::decimal channel_values::in_val(const QString& str, QChar point)
{
    QString s = str;
    s.replace(u'.', point);
    xbase::settings set = xbase::settings::defaults();
    set.point = point;
    try {
        return xbase::val(s, set);
    } catch (const std::exception&) {
        return {};
    }
}

QString channel_values::in_currency2currency(const QString& currency, const QString& installation_currency)
{
    if (installation_currency == u"EEK " || installation_currency == u"EUR ")
        return currency;
    if (currency == u"USD")
        return QStringLiteral("$   ");
    if (currency == u"DM" || currency == u"DEM")
        return QStringLiteral("DM");
    if (currency == u"EUR" || currency == u"EURO")
        return QStringLiteral("EURO");
    return currency;
}

}  // namespace engines::sync
