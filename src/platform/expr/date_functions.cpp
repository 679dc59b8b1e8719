// Date and time functions of the library. DATE(), DATETIME() and TIME() read the
// context's clock, so tests and the hotel day can set it.
#include "platform/expr/builtin.h"
#include "platform/expr/context.h"
#include "platform/expr/runtime_error.h"

namespace expr {

using xbase::date;
using xbase::datetime;
using xbase::decimal;
using xbase::value;
using args_t = std::span<const value>;

namespace {

value number(long long n) { return value(decimal(n)); }

datetime now_of(context& c)
{
    return datetime::from_qdatetime(c.now());
}

// Reads year, month and day from the first three arguments without checking the count, so callers
// must make sure there are three. An impossible day such as February 30 raises an error here and
// does not travel on as an empty date.
date make_date(args_t a, const char* f)
{
    const date d = date::from_ymd(fn::integer(a, 0, f), fn::integer(a, 1, f), fn::integer(a, 2, f));
    if (d.empty())
        throw runtime_error(QStringLiteral("%1() gives no valid date").arg(QLatin1String(f)));
    return d;
}

value f_date(context& c, args_t a)
{
    if (a.empty())
        return value(now_of(c).to_date());
    // The table lets one or two arguments through, but a date needs none or all three.
    if (a.size() != 3)
        fn::bad_argument("DATE");
    return value(make_date(a, "DATE"));
}

value f_datetime(context& c, args_t a)
{
    if (a.empty())
        return value(now_of(c));
    if (a.size() < 3)
        fn::bad_argument("DATETIME");
    const date d = make_date(a, "DATETIME");
    // Time parts left out count as zero: DATETIME(2024, 5, 6, 14) is 14:00:00 on that day.
    const int h = a.size() > 3 ? fn::integer(a, 3, "DATETIME") : 0;
    const int mi = a.size() > 4 ? fn::integer(a, 4, "DATETIME") : 0;
    const int s = a.size() > 5 ? fn::integer(a, 5, "DATETIME") : 0;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        fn::bad_argument("DATETIME");
    return value(datetime::from_parts(d, h, mi, s));
}

// Pads to two digits with a leading zero: 7 gives "07".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

value f_time(context& c, args_t)
{
    // The clock is read once, so hour, minute and second belong to the same moment even when the
    // minute turns during the call.
    const datetime t = now_of(c);
    return two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

value f_day(context&, args_t a) { return number(fn::date_of(a, 0, "DAY").day()); }
value f_month(context&, args_t a) { return number(fn::date_of(a, 0, "MONTH").month()); }
value f_year(context&, args_t a) { return number(fn::date_of(a, 0, "YEAR").year()); }

// DOW(d [, first day of the week]): 1 = the first day (Sunday unless given).
value f_dow(context&, args_t a)
{
    const date d = fn::date_of(a, 0, "DOW");
    int first = a.size() > 1 ? fn::integer(a, 1, "DOW") : 1;
    // 0 stands for the default, as if the argument had been left out.
    if (first == 0)
        first = 1;
    if (first < 1 || first > 7)
        fn::bad_argument("DOW");
    if (d.empty())
        return number(0);
    // dow() counts from Sunday = 1. For a Wednesday (4) in weeks starting on Monday (2): (4 - 2 +
    // 7) % 7 + 1 = 3. Adding 7 keeps the left side of % from going negative, as for a Sunday: (1 -
    // 2 + 7) % 7 + 1 = 7.
    return number((d.dow() - first + 7) % 7 + 1);
}

value f_cdow(context&, args_t a)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const date d = fn::date_of(a, 0, "CDOW");
    // Emptiness is tested before the day is used as an index, since an empty date has no weekday
    // to look up.
    return d.empty() ? QString() : QString::fromLatin1(names[d.dow() - 1]);
}

value f_cmonth(context&, args_t a)
{
    static const char* const names[] = {"January", "February", "March", "April", "May", "June",
                                        "July", "August", "September", "October", "November", "December"};
    const date d = fn::date_of(a, 0, "CMONTH");
    return d.empty() ? QString() : QString::fromLatin1(names[d.month() - 1]);
}

int days_in_month(int y, int m)
{
    return QDate(y, m, 1).daysInMonth();
}

// GOMONTH(d, n): the same day n months on, or the month's last day when it is shorter
// (January 31 + 1 month = February 28 or 29).
value f_gomonth(context&, args_t a)
{
    const date d = fn::date_of(a, 0, "GOMONTH");
    const int n = fn::integer(a, 1, "GOMONTH");
    if (d.empty())
        return value(d);
    // Counts months from year 0 with January as 0, so that division and remainder give the new
    // year and month. January 31, 2024 plus 1: 24288 + 0 + 1 = 24289, which is year 2024,
    // remainder 1, February; the day is then cut from 31 to 29. The sum is a long long so that a
    // large n cannot overflow.
    long long months = static_cast<long long>(d.year()) * 12 + (d.month() - 1) + n;
    const int y = static_cast<int>(months / 12);
    const int m = static_cast<int>(months % 12) + 1;
    // Also catches a negative month count, whose quotient is 0 or less, before the then
    // meaningless month is used.
    if (y < 1 || y > 9999)
        fn::bad_argument("GOMONTH");
    return value(date::from_ymd(y, m, std::min(d.day(), days_in_month(y, m))));
}

value f_dtoc(context& c, args_t a)
{
    const date d = fn::date_of(a, 0, "DTOC");
    // Only a second argument of 1 picks the fixed form; other numbers fall through to the date
    // settings.
    if (a.size() > 1 && fn::integer(a, 1, "DTOC") == 1)
        return xbase::dtoc1(d);
    return xbase::dtoc(d, c.settings());
}

value f_dtos(context&, args_t a) { return xbase::dtos(fn::date_of(a, 0, "DTOS")); }
value f_ctod(context& c, args_t a) { return value(xbase::ctod(fn::text(a, 0, "CTOD"), c.settings())); }

// Accepts a datetime as it is and widens a date. An empty date becomes an empty datetime, and a
// text is refused, not converted.
datetime datetime_of(args_t a, int i, const char* f)
{
    if (a[i].is_datetime())
        return a[i].as_datetime();
    if (a[i].is_date())
        return a[i].as_date().empty() ? datetime() : datetime::from_parts(a[i].as_date());
    fn::bad_argument(f);
}

// TTOC(t): by the date settings; TTOC(t, 1): "yyyymmddhhmmss"; TTOC(t, 2): the time part;
// TTOC(t, 3): "yyyy-mm-ddThh:mm:ss".
value f_ttoc(context& c, args_t a)
{
    const datetime t = datetime_of(a, 0, "TTOC");
    const int form = a.size() > 1 ? fn::integer(a, 1, "TTOC") : 0;
    switch (form) {
    case 0: return xbase::ttoc(t, c.settings());
    case 1: return xbase::ttoc1(t);
    case 2: {
        const QString s = xbase::ttoc(t, c.settings());
        const qsizetype sp = s.indexOf(u' ');
        return sp < 0 ? s : s.mid(sp + 1);
    }
    case 3: {
        // Blanks as many as the filled form has characters, so the width stays 19.
        if (t.empty())
            return QString(19, u' ');
        const date d = t.to_date();
        return QStringLiteral("%1-%2-%3T%4:%5:%6")
            .arg(d.year(), 4, 10, QChar(u'0'))
            .arg(two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
    }
    default: fn::bad_argument("TTOC");
    }
}

value f_ctot(context& c, args_t a) { return value(xbase::ctot(fn::text(a, 0, "CTOT"), c.settings())); }
value f_ttod(context&, args_t a) { return value(datetime_of(a, 0, "TTOD").to_date()); }
value f_dtot(context&, args_t a) { return value(datetime_of(a, 0, "DTOT")); }

// WEEK(d [, first week [, first day]]): first week 1 = the week holding January 1st (the
// default), 2 = the first with four days of the year, 3 = the first whole week; first day
// 1 = Sunday (the default) .. 7 = Saturday.
value f_week(context&, args_t a)
{
    const date d = fn::date_of(a, 0, "WEEK");
    int rule = a.size() > 1 ? fn::integer(a, 1, "WEEK") : 1;
    int first = a.size() > 2 ? fn::integer(a, 2, "WEEK") : 1;
    if (rule == 0)
        rule = 1;
    if (first == 0)
        first = 1;
    if (rule < 1 || rule > 3 || first < 1 || first > 7)
        fn::bad_argument("WEEK");
    if (d.empty())
        return number(0);
    // The fewest days of its first week that must lie in the year for that week to count as week
    // 1.
    const int min_days = rule == 1 ? 1 : (rule == 2 ? 4 : 7);
    // start of week 1 of a year
    auto week_one = [&](int y) {
        const date jan1 = date::from_ymd(y, 1, 1);
        // January 1, 2024 is a Monday (2); with weeks from Sunday (1) the offset is 1, so its week
        // starts on December 31 and has 6 days in 2024. Rules 1 and 2 accept it; rule 3 needs 7
        // and moves the start to January 7.
        const int offset = (jan1.dow() - first + 7) % 7;  // days of jan1's week before jan1
        date start = jan1.add_days(-offset);
        if (7 - offset < min_days)
            start = start.add_days(7);
        return start;
    };
    int y = d.year();
    date start = week_one(y);
    // Days before week 1 belong to the last week of the year before. Under rule 3, January 1, 2024
    // counts from January 1, 2023: 365 / 7 + 1 = week 53.
    if (d < start) {
        start = week_one(y - 1);
    } else {
        // The last days of December may already lie in week 1 of the next year. By default
        // December 31, 2024 does, as that week starts on December 29.
        const date next = week_one(y + 1);  // empty after 9999
        if (!next.empty() && !(d < next))
            start = next;
    }
    return number((d - start) / 7 + 1);
}

// Each row gives the name, the least and most arguments, and the function. The functions read
// their required arguments without testing the count, so a lower minimum needs a check in the
// function as well.
constexpr builtin items[] = {
    {"DATE", 0, 3, f_date},
    {"DATETIME", 0, 6, f_datetime},
    {"TIME", 0, 1, f_time},
    {"DAY", 1, 1, f_day},
    {"MONTH", 1, 1, f_month},
    {"YEAR", 1, 1, f_year},
    {"DOW", 1, 2, f_dow},
    {"CDOW", 1, 1, f_cdow},
    {"CMONTH", 1, 1, f_cmonth},
    {"GOMONTH", 2, 2, f_gomonth},
    {"DTOC", 1, 2, f_dtoc},
    {"DTOS", 1, 1, f_dtos},
    {"CTOD", 1, 1, f_ctod},
    {"TTOC", 1, 2, f_ttoc},
    {"CTOT", 1, 1, f_ctot},
    {"TTOD", 1, 1, f_ttod},
    {"DTOT", 1, 1, f_dtot},
    {"WEEK", 1, 3, f_week},
};

}  // namespace

builtin_group date_functions()
{
    // The length is taken from the array, so a new row is counted without further change.
    return {items, static_cast<int>(std::size(items))};
}

}  // namespace expr
