// Dates and date-times of the xBase values. Both have an empty value that sorts
// before every real one. A date is held as its Julian day number (0 = empty).
#pragma once

#include <compare>
#include <cstdint>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace xbase {

class date {
public:
    constexpr date() = default;
    static date from_jdn(int64_t jdn) { date d; d.jdn_ = jdn; return d; }
    static date from_ymd(int y, int m, int d);  // empty when not a valid date
    static date from_qdate(const QDate& d);     // invalid QDate -> empty
    // "yyyymmdd" (DTOS form); blanks or an invalid date give the empty date.
    static date from_dtos(const QString& s);

    bool empty() const { return jdn_ == 0; }
    int64_t jdn() const { return jdn_; }
    int year() const;   // 0 for the empty date
    int month() const;
    int day() const;
    int dow() const;    // 1 = Sunday .. 7 = Saturday (DOW with its default); 0 for empty
    QDate to_qdate() const;  // invalid for the empty date

    // Dates stay in 0001-01-01..9999-12-31; a sum that leaves it raises numeric_error.
    static constexpr int64_t first_jdn = 1721426;  // 0001-01-01
    static constexpr int64_t last_jdn = 5373484;   // 9999-12-31
    date add_days(int64_t n) const
    {
        if (empty())
            return *this;
        int64_t r;
        if (__builtin_add_overflow(jdn_, n, &r) || r < first_jdn || r > last_jdn) [[unlikely]]
            out_of_range();
        return from_jdn(r);
    }
    friend int64_t operator-(const date& a, const date& b) { return a.jdn_ - b.jdn_; }
    friend auto operator<=>(const date&, const date&) = default;

private:
    [[noreturn]] static void out_of_range();
    int64_t jdn_ = 0;
};

// Date-time to the second; 0 = empty. Held as seconds since the start of Julian day 0.
class datetime {
public:
    constexpr datetime() = default;
    static datetime from_seconds(int64_t s) { datetime t; t.s_ = s; return t; }
    static datetime from_parts(const date& d, int h = 0, int mi = 0, int sec = 0);
    static datetime from_qdatetime(const QDateTime& dt);  // local wall time; invalid -> empty

    bool empty() const { return s_ == 0; }
    int64_t seconds() const { return s_; }
    date to_date() const;
    int hour() const;
    int minute() const;
    int second() const;
    int seconds_of_day() const;
    QDateTime to_qdatetime() const;  // invalid for the empty date-time

    // Within the days of date; numeric_error outside them.
    datetime add_seconds(int64_t n) const;
    friend int64_t operator-(const datetime& a, const datetime& b) { return a.s_ - b.s_; }
    friend auto operator<=>(const datetime&, const datetime&) = default;

private:
    int64_t s_ = 0;
};

}  // namespace xbase
