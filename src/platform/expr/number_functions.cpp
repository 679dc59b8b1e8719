// Number functions of the library; numbers are decimal, so ROUND(2.675, 2) is 2.68.
#include <cmath>

#include "platform/expr/builtin.h"
#include "platform/expr/context.h"
#include "platform/expr/operators.h"
#include "platform/expr/runtime_error.h"

namespace expr {

using xbase::decimal;
using xbase::value;
using args_t = std::span<const value>;

namespace {

// Gives the result the kind of the argument `like`, so ROUND, ABS and MOD of a currency value stay
// currency and of another number are plain numbers.
value same_kind(const value& like, const decimal& d)
{
    return like.type() == xbase::kind::currency ? value::currency(d) : value(d);
}

value f_str(context&, args_t a)
{
    // An omitted width is 10 and an omitted count of decimals is 0. Both are checked before
    // formatting starts.
    const decimal& n = fn::number(a, 0, "STR");
    const int width = a.size() > 1 ? fn::integer(a, 1, "STR") : 10;
    const int decimals = a.size() > 2 ? fn::integer(a, 2, "STR") : 0;
    if (width < 1 || width > 255 || decimals < 0 || decimals > 18)
        fn::bad_argument("STR");
    return xbase::str(n, width, decimals);
}

value f_val(context& c, args_t a) { return value(xbase::val(fn::text(a, 0, "VAL"), c.settings())); }
value f_int(context&, args_t a) { return value(fn::number(a, 0, "INT").truncate(0)); }

value f_round(context&, args_t a)
{
    // Negative places are accepted as well, down to -18; outside -18 to 18 the argument is
    // refused.
    const int d = fn::integer(a, 1, "ROUND");
    if (d < -18 || d > 18)
        fn::bad_argument("ROUND");
    return same_kind(a[0], fn::number(a, 0, "ROUND").round(d));
}

value f_abs(context&, args_t a) { return same_kind(a[0], fn::number(a, 0, "ABS").abs()); }
value f_ceiling(context&, args_t a) { return value(fn::number(a, 0, "CEILING").ceiling(0)); }
value f_floor(context&, args_t a) { return value(fn::number(a, 0, "FLOOR").floor(0)); }
value f_sign(context&, args_t a) { return value(decimal(fn::number(a, 0, "SIGN").sign())); }

value f_sqrt(context&, args_t a)
{
    const decimal& n = fn::number(a, 0, "SQRT");
    if (n.sign() < 0)
        fn::bad_argument("SQRT");
    if (n.is_zero())
        return value(decimal(0));
    // start from the binary root, then one decimal Newton step for the last digits
    decimal x = decimal::from_double(std::sqrt(n.to_double()), 12);
    // A root too small for twelve decimals has become zero by now, and the step below divides by
    // x. For n = 2 the step averages 1.414213562373 with 2 / 1.414213562373 and rounds to twelve
    // decimals again.
    if (!x.is_zero())
        x = ((x + n / x) / decimal(2)).round(12);
    return value(x.normalized());
}

value f_mod(context&, args_t a)
{
    const decimal& x = fn::number(a, 0, "MOD");
    const decimal& y = fn::number(a, 1, "MOD");
    if (y.is_zero())
        throw runtime_error(QStringLiteral("Division by zero"));
    // The first argument alone decides the kind here, whereas the % operator gives currency when
    // either operand is currency.
    return same_kind(a[0], x % y);
}

// Shared by MAX and MIN. Keeps the index of the best argument so far and compares each later one
// with it, so all arguments must be comparable with the current best. A date beside a datetime is
// refused, although the comparison operators accept that pair.
value extreme(args_t a, const char* f, bool want_max)
{
    size_t best = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        const value& x = a[i];
        const value& b = a[best];
        bool greater, less;
        if (x.is_numeric() && b.is_numeric()) {
            greater = x.number() > b.number();
            less = x.number() < b.number();
        } else if (x.is_text() && b.is_text()) {
            const int c = xbase::text_compare(x.text(), b.text());
            greater = c > 0;
            less = c < 0;
        } else if (x.is_date() && b.is_date()) {
            greater = x.as_date() > b.as_date();
            less = x.as_date() < b.as_date();
        } else if (x.is_datetime() && b.is_datetime()) {
            greater = x.as_datetime() > b.as_datetime();
            less = x.as_datetime() < b.as_datetime();
        } else if (x.is_logical() && b.is_logical()) {
            // True counts as greater than false.
            greater = x.logical() && !b.logical();
            less = !x.logical() && b.logical();
        } else {
            fn::bad_argument(f);
        }
        // The comparison is strict, so the earliest of equal arguments wins: in MAX(2, 5, 5) best
        // moves to index 1 and stays there.
        if (want_max ? greater : less)
            best = i;
    }
    // The loop refuses other kinds as soon as there is a second argument to compare; this check
    // covers a lone argument.
    if (!(a[0].is_numeric() || a[0].is_text() || a[0].is_date() || a[0].is_datetime() || a[0].is_logical()))
        fn::bad_argument(f);
    return a[best];
}

value f_max(context&, args_t a) { return extreme(a, "MAX", true); }
value f_min(context&, args_t a) { return extreme(a, "MIN", false); }

value f_transform(context& c, args_t a)
{
    const QString picture = a.size() > 1 ? fn::text(a, 1, "TRANSFORM") : QString();
    return xbase::transform(a[0], picture, c.settings());
}

value f_rgb(context&, args_t a)
{
    const int r = fn::integer(a, 0, "RGB");
    const int g = fn::integer(a, 1, "RGB");
    const int b = fn::integer(a, 2, "RGB");
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        fn::bad_argument("RGB");
    // Red is the lowest byte: RGB(255, 128, 0) is 255 + 32768 + 0 = 33023. The largest sum,
    // 16777215, fits an int.
    return value(decimal(static_cast<long long>(r + g * 256 + b * 65536)));
}

// BINTOC(n [, size]): the whole number as `size` (1, 2, 4 or 8) bytes of the stored code
// page, most significant first, sign bit flipped, so that the texts sort as the numbers do
// (index keys use it).
value f_bintoc(context& c, args_t a)
{
    const decimal& n = fn::number(a, 0, "BINTOC");
    const int size = a.size() > 1 ? fn::integer(a, 1, "BINTOC") : 4;
    if (size != 1 && size != 2 && size != 4 && size != 8)
        fn::bad_argument("BINTOC");
    // Drops the fraction before the range check, so only the whole part has to fit the size.
    const decimal whole = n.truncate(0);
    const int bits = size * 8;
    // The signed range of the size: -128 to 127 for one byte. 128-bit arithmetic is needed because
    // for eight bytes m - lo can reach 2^64 - 1, beyond a signed 64-bit integer.
    const __int128 lo = -(static_cast<__int128>(1) << (bits - 1));
    const __int128 hi = (static_cast<__int128>(1) << (bits - 1)) - 1;
    // At scale 0 the mantissa is the whole number itself.
    const __int128 m = whole.rescale(0).mantissa();
    if (m < lo || m > hi)
        fn::bad_argument("BINTOC");
    // Subtracting the lowest value maps the range onto 0 and up without changing the order. For
    // size 2 the number 1 becomes 1 + 32768 = 0x8001, written as the bytes 0x80 and 0x01.
    const unsigned __int128 u = static_cast<unsigned __int128>(m - lo);  // sign bit flipped
    QString out;
    for (int i = size - 1; i >= 0; --i)
        out += xbase::chr(static_cast<int>((u >> (i * 8)) & 0xff), c.settings());
    return out;
}

// The two counts in a row are the fewest and the most arguments. extreme() reads a[0] unchecked
// and relies on the minimum, while optional arguments are guarded by a.size() in the functions.
constexpr builtin items[] = {
    {"BINTOC", 1, 2, f_bintoc},
    {"STR", 1, 3, f_str},
    {"VAL", 1, 1, f_val},
    {"INT", 1, 1, f_int},
    {"ROUND", 2, 2, f_round},
    {"ABS", 1, 1, f_abs},
    {"MAX", 2, 255, f_max},
    {"MIN", 2, 255, f_min},
    {"MOD", 2, 2, f_mod},
    {"CEILING", 1, 1, f_ceiling},
    {"FLOOR", 1, 1, f_floor},
    {"SIGN", 1, 1, f_sign},
    {"SQRT", 1, 1, f_sqrt},
    {"TRANSFORM", 1, 2, f_transform, true},
    {"RGB", 3, 3, f_rgb},
};

}  // namespace

builtin_group number_functions()
{
    // The count comes from the array, so a new row needs no change here.
    return {items, static_cast<int>(std::size(items))};
}

}  // namespace expr
