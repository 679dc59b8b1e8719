/*
 * Answers from one stored date-time while that is valid, otherwise from the system clock; set
 * replaces the stored value for all later calls.
 */
#include "platform/os/clock.h"

namespace os {

namespace {
QDateTime& fixed()
{
    static QDateTime t;
    return t;
}
}  // namespace

QDateTime clock::now()
{
    const QDateTime& f = fixed();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

xbase::date clock::today()
{
    return xbase::date::from_qdate(now().date());
}

clock::day_hour clock::today_and_hour()
{
    const QDateTime& f = fixed();
    if (f.isValid())
        return {xbase::date::from_qdate(f.date()), f.time().hour()};
    static zone_offsets zone([](int64_t utc) { return QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime).offsetFromUtc(); });
    return zone.at(QDateTime::currentMSecsSinceEpoch());
}

xbase::datetime clock::now_value()
{
    return xbase::datetime::from_qdatetime(now());
}

xbase::date clock::hotel_day(int hotelday_seconds)
{
    // With 18000 seconds, 04:59 on the 2nd becomes 23:59 on the 1st, so the 1st still counts;
    // 05:00 gives the 2nd.
    return xbase::date::from_qdate(now().addSecs(-hotelday_seconds).date());
}

void clock::set(const QDateTime& t)
{
    fixed() = t;
}

}  // namespace os
