/*
 * Converts between calendar dates, Julian day numbers and Qt's date types, and does range-checked
 * arithmetic on date-times. Calendar parts become a day number in jdn_of once from_ymd has
 * accepted them; year, month and day are worked out again by ymd_of on each call. A date-time is
 * the day number times 86400 plus the second of the day, which to_date and seconds_of_day split
 * apart. Empty input gives empty or zero, while add_seconds throws when a sum leaves the supported
 * days.
 */
#include "platform/xbase/date.h"

#include "platform/xbase/decimal.h"

namespace xbase {

namespace {

constexpr int64_t seconds_per_day = 86400;

// Proleptic Gregorian calendar to Julian day number (2000-01-01 = 2451545).
int64_t jdn_of(int y, int m, int d)
{
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the year's end. For 2000-01-01: a = 1, yy = 6799, mm = 10.
    const int64_t a = (14 - m) / 12;
    const int64_t yy = int64_t(y) + 4800 - a;
    const int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct ymd {
    int y, m, d;
};

ymd ymd_of(int64_t jdn)
{
    const int64_t a = jdn + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;
    // m counts from March = 0, so m / 10 is 1 just for January and February and moves them into
    // the next year.
    return {int(100 * b + d - 4800 + m / 10), int(m + 3 - 12 * (m / 10)), int(e - (153 * m + 2) / 5 + 1)};
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

}  // namespace

namespace {

[[noreturn]] void out_of_range() { throw numeric_error("date out of range"); }

}  // namespace

// Defined here so that the inline add_days can throw without the header needing numeric_error.
void date::out_of_range() { xbase::out_of_range(); }

datetime datetime::add_seconds(int64_t n) const
{
    if (empty())
        return *this;
    int64_t r;
    // The upper bound is exclusive at the day after last_jdn, which keeps 23:59:59 of the last day
    // valid.
    if (__builtin_add_overflow(s_, n, &r) || r < date::first_jdn * seconds_per_day
        || r >= (date::last_jdn + 1) * seconds_per_day)
        out_of_range();
    return from_seconds(r);
}

date date::from_ymd(int y, int m, int d)
{
    // The month is tested before days_in_month uses it as a table index.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m))
        return {};
    return from_jdn(jdn_of(y, m, d));
}

date date::from_qdate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return from_ymd(d.year(), d.month(), d.day());
}

date date::from_dtos(const QString& s)
{
    const QString t = s.trimmed();
    if (t.size() != 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const QChar c = t[i];
        // An explicit range, since other Unicode digits would not give 0..9 below.
        if (c < u'0' || c > u'9')
            return {};
        v[i] = c.unicode() - '0';
    }
    return from_ymd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

int date::year() const { return empty() ? 0 : ymd_of(jdn_).y; }
int date::month() const { return empty() ? 0 : ymd_of(jdn_).m; }
int date::day() const { return empty() ? 0 : ymd_of(jdn_).d; }

int date::dow() const
{
    if (empty())
        return 0;
    // JDN 0 was a Monday; (jdn + 1) mod 7 counts from Sunday.
    const int64_t r = ((jdn_ + 1) % 7 + 7) % 7;
    return int(r) + 1;
}

QDate date::to_qdate() const
{
    if (empty())
        return {};
    const ymd p = ymd_of(jdn_);
    return QDate(p.y, p.m, p.d);
}

datetime datetime::from_parts(const date& d, int h, int mi, int sec)
{
    if (d.empty())
        return {};
    return from_seconds(d.jdn() * seconds_per_day + int64_t(h) * 3600 + int64_t(mi) * 60 + sec);
}

datetime datetime::from_qdatetime(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QDateTime local = dt.toLocalTime();
    const QTime t = local.time();
    return from_parts(date::from_qdate(local.date()), t.hour(), t.minute(), t.second());
}

date datetime::to_date() const
{
    if (empty())
        return {};
    // Division truncates toward zero, so negative seconds need a step down: -1 gives 0, then day
    // -1.
    int64_t days = s_ / seconds_per_day;
    if (s_ % seconds_per_day < 0)
        --days;
    return date::from_jdn(days);
}

int datetime::seconds_of_day() const
{
    if (empty())
        return 0;
    return int(((s_ % seconds_per_day) + seconds_per_day) % seconds_per_day);
}

int datetime::hour() const { return seconds_of_day() / 3600; }
int datetime::minute() const { return seconds_of_day() / 60 % 60; }
int datetime::second() const { return seconds_of_day() % 60; }

QDateTime datetime::to_qdatetime() const
{
    if (empty())
        return {};
    return QDateTime(to_date().to_qdate(), QTime::fromMSecsSinceStartOfDay(seconds_of_day() * 1000));
}

}  // namespace xbase
