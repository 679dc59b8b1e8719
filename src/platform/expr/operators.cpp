/*
 * Carries out the operators on values by testing the kinds of both operands and taking the first
 * rule that fits; a pair that fits none ends in mismatch(). Null operands are handled before the
 * kinds are looked at, so null with a value of any kind gives null and no error. Arithmetic
 * failures inside arithmetic() are rethrown as runtime_error with the position in the text.
 * Comparisons reduce to a three-way order, except for text equality and containment, which have
 * rules of their own.
 */
#include "platform/expr/operators.h"

#include <cmath>
#include <limits>

#include "platform/expr/builtin.h"
#include "platform/expr/runtime_error.h"

namespace expr {

using xbase::decimal;
using xbase::kind;
using xbase::value;

namespace {

bool is_currency(const value& v) { return v.type() == kind::currency; }

// One currency operand is enough to make the result currency, for multiplication and division too.
value numeric_result(const value& a, const value& b, const decimal& r)
{
    if (is_currency(a) || is_currency(b))
        return value::currency(r);
    return value(r);
}

int64_t whole(const decimal& d) { return d.to_int(); }

// -n for a count of days or seconds; the one count without a negation is out of every range.
int64_t negated(int64_t n)
{
    if (n == std::numeric_limits<int64_t>::min())
        throw xbase::numeric_error("date out of range");
    return -n;
}

// Three-way order of two values of comparable kinds; throws on a mismatch.
int order(const value& a, const value& b, const xbase::settings& set, int position)
{
    if (a.is_numeric() && b.is_numeric()) {
        const auto c = a.number() <=> b.number();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.is_text() && b.is_text())
        return xbase::text_order(a.text(), b.text(), set);
    if (a.is_date() && b.is_date()) {
        const auto c = a.as_date() <=> b.as_date();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // In a mixed pair the date is first turned into a datetime, so the two can be ordered. Two
    // plain dates were handled above.
    if ((a.is_date() || a.is_datetime()) && (b.is_date() || b.is_datetime())) {
        const xbase::datetime x = a.is_date() ? xbase::datetime::from_parts(a.as_date()) : a.as_datetime();
        const xbase::datetime y = b.is_date() ? xbase::datetime::from_parts(b.as_date()) : b.as_datetime();
        const auto c = x <=> y;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // False is 0 and true is 1, so false sorts before true.
    if (a.is_logical() && b.is_logical())
        return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    operators::mismatch(position);
}

}  // namespace

void operators::mismatch(int position)
{
    throw runtime_error(QStringLiteral("Operator/operand type mismatch"), position);
}

// Reports overflow as xbase::numeric_error without a position. arithmetic() turns that into a
// runtime_error; a direct caller has to handle it itself.
value operators::power(const decimal& base, const decimal& exponent)
{
    // A whole exponent is worked out in decimals by repeated squaring, even if it is written with
    // a scale, such as 2.0.
    if (exponent.scale() == 0 || exponent == exponent.truncate(0)) {
        // The limit keeps the conversion to an integer in range and the loop to 13 rounds at most,
        // as 4096 has 13 binary digits.
        if (exponent.abs() > decimal(4096))
            throw xbase::numeric_error("Numeric overflow");
        int64_t n = whole(exponent);
        const bool negative = n < 0;
        if (negative)
            n = -n;
        decimal r(1);
        decimal x = base;
        // Each binary digit of n that is set multiplies the matching square into r. For 3 to the
        // power 5 (binary 101), r becomes 3, x goes to 9 and then 81, and r ends as 3 * 81 = 243.
        while (n > 0) {
            if (n & 1)
                r = (r * x).round(decimal::max_scale);
            n >>= 1;
            // Skips the squaring after the last digit: its result would not be used, yet it could
            // overflow.
            if (n)
                x = (x * x).round(decimal::max_scale);
        }
        // A negative exponent gives the reciprocal: 2 to the power -2 is 1 / 4.
        return value(negative ? decimal(1) / r : r);
    }
    // Fractional exponents go through binary floating point and keep twelve decimals. std::pow
    // gives NaN for a negative base and infinity for a result too large; both are reported as
    // overflow.
    const double r = std::pow(base.to_double(), exponent.to_double());
    if (!std::isfinite(r))
        throw xbase::numeric_error("Numeric overflow");
    return value(decimal::from_double(r, 12));
}

value operators::arithmetic(op o, const value& a, const value& b, int position)
{
    if (a.is_null() || b.is_null())
        return value::null();
    try {
        if (a.is_numeric() && b.is_numeric()) {
            const decimal& x = a.number();
            const decimal& y = b.number();
            switch (o) {
            case op::add: return numeric_result(a, b, x + y);
            case op::sub: return numeric_result(a, b, x - y);
            case op::mul: return numeric_result(a, b, x * y);
            case op::div:
                if (y.is_zero())
                    throw runtime_error(QStringLiteral("Division by zero"), position);
                return numeric_result(a, b, x / y);
            case op::mod:
                if (y.is_zero())
                    throw runtime_error(QStringLiteral("Division by zero"), position);
                return numeric_result(a, b, x % y);
            case op::pow: return power(x, y);
            default: break;
            }
            mismatch(position);
        }
        if (a.is_text() && b.is_text()) {
            const QString& x = a.text();
            const QString& y = b.text();
            if (o != op::add && o != op::sub)
                mismatch(position);
            // The length is checked before the result is built. Both operators give a text of
            // exactly this length.
            fn::check_size(x.size() + y.size());
            // The result is a memo if either text is one.
            const bool memo = a.type() == kind::memo || b.type() == kind::memo;
            QString r;
            if (o == op::add) {
                r = x + y;
            } else {
                // "-" moves the trailing blanks of the left text to the end of the result
                qsizetype n = x.size();
                // Finds the length of the left text without its trailing blanks: "ab  " - "c" has
                // n = 2 and gives "abc  ", five characters as with "+".
                while (n > 0 && x[n - 1] == u' ')
                    --n;
                r.reserve(x.size() + y.size());
                r += QStringView(x).left(n);
                r += y;
                r += QString(x.size() - n, u' ');
            }
            return memo ? value::memo(r) : value(std::move(r));
        }
        // A number may be added to or taken from a date. With the number on the left only addition
        // fits, so 5 - date ends in the mismatch.
        if (a.is_date() && b.is_numeric() && (o == op::add || o == op::sub)) {
            const int64_t n = whole(b.number());
            return value(a.as_date().add_days(o == op::add ? n : negated(n)));
        }
        if (a.is_numeric() && b.is_date() && o == op::add)
            return value(b.as_date().add_days(whole(a.number())));
        // Both sides must be dates. A date and a datetime can be compared but not subtracted from
        // each other.
        if (a.is_date() && b.is_date() && o == op::sub) {
            if (a.as_date().empty() || b.as_date().empty())
                return value(decimal(0));  // no count of days to or from an empty date
            return value(decimal(static_cast<long long>(a.as_date() - b.as_date())));
        }
        if (a.is_datetime() && b.is_numeric() && (o == op::add || o == op::sub)) {
            const int64_t n = whole(b.number());
            return value(a.as_datetime().add_seconds(o == op::add ? n : negated(n)));
        }
        if (a.is_numeric() && b.is_datetime() && o == op::add)
            return value(b.as_datetime().add_seconds(whole(a.number())));
        if (a.is_datetime() && b.is_datetime() && o == op::sub) {
            // Same rule as for dates: a difference with an empty side is 0.
            if (a.as_datetime().empty() || b.as_datetime().empty())
                return value(decimal(0));
            return value(decimal(static_cast<long long>(a.as_datetime() - b.as_datetime())));
        }
    } catch (const xbase::numeric_error& e) {
        // The decimal and date types know nothing of the text, so the position is added here.
        throw runtime_error(QString::fromUtf8(e.what()), position);
    }
    mismatch(position);
}

value operators::compare(op o, const value& a, const value& b, const xbase::settings& set, int position)
{
    if (a.is_null() || b.is_null())
        return value::null();
    // Tests whether the left text occurs in the right one. An empty left text is never contained,
    // whatever the right one holds.
    if (o == op::contains) {
        if (!a.is_text() || !b.is_text())
            mismatch(position);
        return value(!a.text().isEmpty() && fn::find_first(b.text(), a.text()) >= 0);
    }
    // Text equality has its own functions, and only eq and ne follow set.exact; ne is the plain
    // negation of eq, so the two cannot both hold. The ordering operators leave the switch and go
    // on to order().
    if (a.is_text() && b.is_text()) {
        switch (o) {
        case op::eq: return value(xbase::text_equal(a.text(), b.text(), set.exact));
        case op::exact_eq: return value(xbase::text_exact_equal(a.text(), b.text()));
        case op::ne: return value(!xbase::text_equal(a.text(), b.text(), set.exact));
        default: break;
        }
    }
    const int c = order(a, b, set, position);
    switch (o) {
    case op::eq:
    case op::exact_eq: return value(c == 0);
    case op::ne: return value(c != 0);
    case op::lt: return value(c < 0);
    case op::gt: return value(c > 0);
    case op::le: return value(c <= 0);
    case op::ge: return value(c >= 0);
    default: break;
    }
    // Reached when the kinds can be ordered but the operator is not a comparison.
    mismatch(position);
}

bool operators::foldable(op, const value& a, const value& b)
{
    // Judges by the kinds alone: any text operand rules folding out, even for exact_eq and
    // contains, which do not read the settings.
    return !a.is_text() && !b.is_text();
}

value operators::negate(const value& a, int position)
{
    if (a.is_null())
        return a;
    if (!a.is_numeric())
        mismatch(position);
    // Negation keeps currency as currency.
    const decimal r = -a.number();
    return is_currency(a) ? value::currency(r) : value(r);
}

value operators::logical_not(const value& a, int position)
{
    if (a.is_null())
        return a;
    if (!a.is_logical())
        mismatch(position);
    return value(!a.logical());
}

bool operators::truth(const value& a, int position)
{
    if (a.is_logical())
        return a.logical();
    // Since logical_not() leaves null as null, a condition and its negation both count as false
    // when the value is null.
    if (a.is_null())
        return false;
    throw runtime_error(QStringLiteral("A condition must be logical"), position);
}

int operators::array_index(const value& v, int position)
{
    if (!v.is_numeric())
        throw runtime_error(QStringLiteral("An array index must be a number"), position);
    const xbase::decimal& d = v.number();
    // The range is checked on the decimal, before the conversion, so the cast to int cannot
    // overflow: 1e9 is below the int limit of 2147483647. Negative numbers pass here.
    if (d < xbase::decimal(-1'000'000'000) || d > xbase::decimal(1'000'000'000))
        throw runtime_error(QStringLiteral("Array index out of range"), position);
    return static_cast<int>(d.to_int());
}

}  // namespace expr
