#include "platform/xbase/decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace xbase {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 i128_max = i128(~u128(0) >> 1);
constexpr u128 u128_max = ~u128(0);

// 10^0 .. 10^38 (10^38 still fits in 127 bits).
struct pow10_table {
    u128 v[39];
    constexpr pow10_table() : v{}
    {
        v[0] = 1;
        for (int i = 1; i < 39; ++i)
            v[i] = v[i - 1] * 10;
    }
};
constexpr pow10_table pow10s;

constexpr u128 pow10(int k) { return pow10s.v[k]; }

u128 magnitude(i128 m) { return m < 0 ? u128(0) - u128(m) : u128(m); }

[[noreturn]] void overflow() { throw numeric_error("numeric overflow"); }

i128 signed_result(u128 mag, bool negative)
{
    if (mag > u128(i128_max))
        overflow();
    return negative ? -i128(mag) : i128(mag);
}

// Unsigned 256-bit integer, enough for a product or a scaled dividend of two mantissas.
struct u256 {
    uint64_t w[4] = {0, 0, 0, 0};  // little-endian limbs

    static u256 from(u128 v)
    {
        u256 r;
        r.w[0] = uint64_t(v);
        r.w[1] = uint64_t(v >> 64);
        return r;
    }
    bool fits_u128() const { return w[2] == 0 && w[3] == 0; }
    u128 low() const { return (u128(w[1]) << 64) | w[0]; }
    bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    void set_bit(int i) { w[i / 64] |= uint64_t(1) << (i % 64); }
    int top_bit() const
    {
        for (int i = 3; i >= 0; --i)
            if (w[i])
                return i * 64 + 63 - __builtin_clzll(w[i]);
        return -1;
    }
};

u256 mul(u128 a, u128 b)
{
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64);
    const uint64_t b0 = uint64_t(b), b1 = uint64_t(b >> 64);
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    u256 r;
    r.w[0] = uint64_t(p00);
    u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    r.w[1] = uint64_t(mid);
    u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
    r.w[2] = uint64_t(high);
    r.w[3] = uint64_t((high >> 64) + (p11 >> 64));
    return r;
}

// x /= d, returns the remainder.
uint64_t divmod_small(u256& x, uint64_t d)
{
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 cur = (rem << 64) | x.w[i];
        x.w[i] = uint64_t(cur / d);
        rem = cur % d;
    }
    return uint64_t(rem);
}

// x / d truncated, for d < 2^127.
u256 div_wide(const u256& x, u128 d)
{
    if (x.fits_u128())
        return u256::from(x.low() / d);
    u256 q;
    u128 rem = 0;
    for (int i = x.top_bit(); i >= 0; --i) {
        rem = (rem << 1) | u128(x.bit(i));
        if (rem >= d) {
            rem -= d;
            q.set_bit(i);
        }
    }
    return q;
}

// x / 10^k truncated, k >= 0.
void div_pow10(u256& x, int k)
{
    while (k > 0) {
        const int step = k > 19 ? 19 : k;
        divmod_small(x, uint64_t(pow10(step)));
        k -= step;
    }
}

// x / 10^k rounded half away from zero (on the magnitude).
u256 div_pow10_half_up(u256 x, int k)
{
    if (k <= 0)
        return x;
    div_pow10(x, k - 1);
    const uint64_t digit = divmod_small(x, 10);
    if (digit >= 5) {
        for (auto& limb : x.w)
            if (++limb != 0)
                break;
    }
    return x;
}

enum class round_mode { half_away, toward_zero, floor, ceiling };

// mag / 10^k with the given rounding of a value whose sign is `negative`.
u128 div_pow10_rounded(u128 mag, int k, bool negative, round_mode mode)
{
    if (k <= 0)
        return mag;
    u128 q, r;
    u128 half_unit;  // 10^k / 2, only used when k <= 38
    if ((mag >> 64) == 0 && k <= 19) {
        // the common case (amounts to the cent) in 64-bit arithmetic
        const uint64_t m = uint64_t(mag), p = uint64_t(pow10(k));
        q = m / p;
        r = m % p;
        half_unit = p / 2;
    } else if (k > 38) {
        q = 0;
        r = mag;
        half_unit = u128_max;  // nothing reaches half of 10^k > 2^127
    } else {
        q = mag / pow10(k);
        r = mag % pow10(k);
        half_unit = pow10(k) / 2;
    }
    bool up = false;
    switch (mode) {
    case round_mode::half_away:
        up = k <= 38 && r >= half_unit;
        break;
    case round_mode::toward_zero:
        break;
    case round_mode::floor:
        up = negative && r != 0;
        break;
    case round_mode::ceiling:
        up = !negative && r != 0;
        break;
    }
    return up ? q + 1 : q;
}

int clamp_scale(int s) { return s < 0 ? 0 : (s > decimal::max_scale ? decimal::max_scale : s); }

}  // namespace

decimal decimal::from_raw(mantissa_t mantissa, int scale)
{
    decimal d;
    if (scale < 0) {
        const bool neg = mantissa < 0;
        u128 mag = magnitude(mantissa);
        if (-scale > 38 && mag != 0)
            overflow();
        if (mag != 0 && mag > u128(i128_max) / pow10(-scale))
            overflow();
        d.m_ = signed_result(mag * pow10(-scale), neg);
        d.scale_ = 0;
        return d;
    }
    if (scale > max_scale) {
        const bool neg = mantissa < 0;
        d.m_ = signed_result(div_pow10_rounded(magnitude(mantissa), scale - max_scale, neg, round_mode::half_away), neg);
        d.scale_ = max_scale;
        return d;
    }
    if (mantissa == -i128_max - 1)
        overflow();
    d.m_ = mantissa;
    d.scale_ = int8_t(scale);
    return d;
}

namespace {

// Digits with an optional point and exponent into (mantissa, scale); nullopt when malformed
// or too large.
std::optional<decimal> parse_number(std::string_view s, bool allow_exponent)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    u128 mag = 0;
    int digits = 0, frac = 0;
    bool point = false, round_up = false, dropped = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c == '.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        if (point && frac >= decimal::max_scale) {
            // Further decimals only decide the rounding of the last kept one.
            if (!dropped)
                round_up = c >= '5';
            dropped = true;
            continue;
        }
        if (mag > (u128(i128_max) - u128(c - '0')) / 10)
            return std::nullopt;
        mag = mag * 10 + u128(c - '0');
        if (point)
            ++frac;
    }
    if (digits == 0)
        return std::nullopt;
    int exponent = 0;
    if (i < n && allow_exponent && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            eneg = s[i++] == '-';
        if (i >= n)
            return std::nullopt;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            exponent = exponent * 10 + (s[i] - '0');
            if (exponent > 400)
                return std::nullopt;
        }
        if (eneg)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    if (round_up)
        ++mag;
    int scale = frac - exponent;
    if (scale < 0) {
        if (mag != 0 && (-scale > 38 || mag > u128(i128_max) / pow10(-scale)))
            return std::nullopt;
        if (mag != 0)
            mag *= pow10(-scale);
        scale = 0;
    } else if (scale > decimal::max_scale) {
        mag = div_pow10_rounded(mag, scale - decimal::max_scale, neg, round_mode::half_away);
        scale = decimal::max_scale;
    }
    if (mag > u128(i128_max))
        return std::nullopt;
    return decimal::from_raw(neg ? -i128(mag) : i128(mag), scale);
}

}  // namespace

decimal decimal::from_double(double d, int scale)
{
    if (!std::isfinite(d))
        throw numeric_error("number is not finite");
    char buf[64];
    // The shortest text that reads back as d is the decimal the writer meant (2.675, not
    // 2.67499999...), so it is rounded from there.
    // Scientific form: the plain form writes every binary digit of a number above 10^16.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const auto parsed = parse_number(std::string_view(buf, size_t(res.ptr - buf)), true);
    if (!parsed)
        overflow();
    return parsed->round(clamp_scale(scale)).normalized();
}

std::optional<decimal> decimal::parse(std::string_view text)
{
    return parse_number(text, false);
}

std::optional<decimal> decimal::parse(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray latin = text.toLatin1();
    return parse(std::string_view(latin.constData(), size_t(latin.size())));
}

double decimal::to_double() const
{
    // Through the text so that 0.1 becomes the double nearest to 0.1.
    const std::string s = to_string();
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

long long decimal::to_int() const
{
    const i128 q = scale_ == 0 ? m_ : m_ / i128(pow10(scale_));  // whole numbers without a division
    if (q > std::numeric_limits<long long>::max() || q < std::numeric_limits<long long>::min())
        overflow();
    return static_cast<long long>(q);
}

namespace {

decimal round_to(const decimal& x, int decimals, round_mode mode)
{
    const int scale = x.scale();
    if (decimals >= scale) {
        const int target = clamp_scale(decimals);
        if (target == scale)
            return x;
        const u128 mag = magnitude(x.mantissa());
        if (mag != 0 && mag > u128(i128_max) / pow10(target - scale))
            return x;  // more digits than fit: the value is already exact
        return decimal::from_raw(x.mantissa() * i128(pow10(target - scale)), target);
    }
    const bool neg = x.mantissa() < 0;
    const int kept = decimals < 0 ? 0 : decimals;
    u128 q = div_pow10_rounded(magnitude(x.mantissa()), scale - decimals, neg, mode);
    if (decimals < 0) {
        if (q != 0 && (-decimals > 38 || q > u128(i128_max) / pow10(-decimals)))
            overflow();
        if (q != 0)
            q *= pow10(-decimals);
    }
    return decimal::from_raw(signed_result(q, neg), kept);
}

}  // namespace

decimal decimal::round(int decimals) const { return round_to(*this, decimals, round_mode::half_away); }
decimal decimal::truncate(int decimals) const { return round_to(*this, decimals, round_mode::toward_zero); }
decimal decimal::floor(int decimals) const { return round_to(*this, decimals, round_mode::floor); }
decimal decimal::ceiling(int decimals) const { return round_to(*this, decimals, round_mode::ceiling); }

decimal decimal::abs() const { return m_ < 0 ? -*this : *this; }

decimal decimal::rescale(int scale) const
{
    scale = clamp_scale(scale);
    if (scale == scale_)
        return *this;
    if (scale > scale_) {
        const u128 mag = magnitude(m_);
        if (mag != 0 && mag > u128(i128_max) / pow10(scale - scale_))
            overflow();
        return from_raw(m_ * i128(pow10(scale - scale_)), scale);
    }
    return round(scale);
}

decimal decimal::normalized() const
{
    decimal r = *this;
    if (r.m_ == 0) {
        r.scale_ = 0;
        return r;
    }
    // most mantissas fit in 64 bits, where a division is a fraction of a 128-bit one's cost
    if (r.m_ >= std::numeric_limits<long long>::min() && r.m_ <= std::numeric_limits<long long>::max()) {
        long long m = static_cast<long long>(r.m_);
        while (r.scale_ > 0 && m % 10 == 0) {
            m /= 10;
            --r.scale_;
        }
        r.m_ = m;
        return r;
    }
    while (r.scale_ > 0 && r.m_ % 10 == 0) {
        r.m_ /= 10;
        --r.scale_;
    }
    return r;
}

decimal decimal::operator-() const
{
    decimal r = *this;
    r.m_ = -m_;  // from_raw never holds the one value without a negation
    return r;
}

namespace {

// Both mantissas at the larger of the two scales; false when one does not fit there.
bool align_exact(const decimal& a, const decimal& b, i128& ma, i128& mb, int& s)
{
    s = a.scale() > b.scale() ? a.scale() : b.scale();
    ma = a.mantissa();
    mb = b.mantissa();
    if (a.scale() < s && __builtin_mul_overflow(ma, i128(pow10(s - a.scale())), &ma))
        return false;
    if (b.scale() < s && __builtin_mul_overflow(mb, i128(pow10(s - b.scale())), &mb))
        return false;
    return true;
}

u256 add(const u256& x, const u256& y)
{
    u256 r;
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const u128 t = u128(x.w[i]) + y.w[i] + carry;
        r.w[i] = uint64_t(t);
        carry = uint64_t(t >> 64);
    }
    return r;
}

u256 sub(const u256& x, const u256& y)  // x >= y
{
    u256 r;
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const u128 t = u128(x.w[i]) - y.w[i] - borrow;
        r.w[i] = uint64_t(t);
        borrow = (t >> 64) != 0 ? 1 : 0;
    }
    return r;
}

int compare(const u256& x, const u256& y)
{
    for (int i = 3; i >= 0; --i)
        if (x.w[i] != y.w[i])
            return x.w[i] < y.w[i] ? -1 : 1;
    return 0;
}

u256 mod(const u256& x, const u256& d)  // d != 0
{
    u256 rem;
    for (int i = x.top_bit(); i >= 0; --i) {
        // rem = rem * 2 + bit; rem < d < 2^255 keeps it in range
        for (int k = 3; k > 0; --k)
            rem.w[k] = (rem.w[k] << 1) | (rem.w[k - 1] >> 63);
        rem.w[0] = (rem.w[0] << 1) | uint64_t(x.bit(i));
        if (compare(rem, d) >= 0)
            rem = sub(rem, d);
    }
    return rem;
}

// Magnitude of a mantissa at a larger scale, on 256 bits.
u256 widened(const decimal& x, int scale) { return mul(magnitude(x.mantissa()), pow10(scale - x.scale())); }

// A signed 256-bit result at `scale` as a decimal: trailing zeros give way before it counts
// as an overflow, so an exact result that fits is never refused.
decimal narrowed(u256 mag, bool negative, int scale)
{
    while ((!mag.fits_u128() || mag.low() > u128(i128_max)) && scale > 0) {
        u256 q = mag;
        if (divmod_small(q, 10) != 0)
            break;
        mag = q;
        --scale;
    }
    if (!mag.fits_u128())
        overflow();
    return decimal::from_raw(signed_result(mag.low(), negative && !mag.is_zero()), scale);
}

// a + b (or a - b) exactly on 256 bits, for when the aligned operands or their sum leave
// the mantissa although the result fits (2e37 - 16999999999999999999999999999999999999.9).
decimal wide_add(const decimal& a, const decimal& b, bool subtract)
{
    const int s = a.scale() > b.scale() ? a.scale() : b.scale();
    const u256 x = widened(a, s), y = widened(b, s);
    const bool nx = a.mantissa() < 0, ny = (b.mantissa() < 0) != subtract;
    if (nx == ny)
        return narrowed(add(x, y), nx, s);
    if (compare(x, y) >= 0)
        return narrowed(sub(x, y), nx, s);
    return narrowed(sub(y, x), ny, s);
}

// a + b or a - b: at the larger scale, else with the trailing zeros of both dropped, else
// on 256 bits.
decimal add_or_subtract(const decimal& a, const decimal& b, bool subtract)
{
    i128 ma, mb, r;
    int s;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool aligned = attempt == 0 ? align_exact(a, b, ma, mb, s)
                                          : align_exact(a.normalized(), b.normalized(), ma, mb, s);
        if (aligned && !(subtract ? __builtin_sub_overflow(ma, mb, &r) : __builtin_add_overflow(ma, mb, &r)))
            return decimal::from_raw(r, s);
    }
    return wide_add(a, b, subtract);
}

}  // namespace

decimal operator+(const decimal& a, const decimal& b) { return add_or_subtract(a, b, false); }
decimal operator-(const decimal& a, const decimal& b) { return add_or_subtract(a, b, true); }

decimal operator*(const decimal& a, const decimal& b)
{
    const bool neg = (a.mantissa() < 0) != (b.mantissa() < 0);
    const u128 ma = magnitude(a.mantissa()), mb = magnitude(b.mantissa());
    int s = a.scale() + b.scale();
    // Most products are of amounts and factors of a few digits: on 128 bits, without the
    // wide path's narrowing (which leaves such a product as it is).
    if ((ma >> 63) == 0 && (mb >> 63) == 0 && s <= decimal::max_scale) {
        const u128 p = ma * mb;  // below 2^126
        return decimal::from_raw(neg && p != 0 ? -i128(p) : i128(p), s);
    }
    u256 p = mul(ma, mb);
    if (s > decimal::max_scale) {
        p = div_pow10_half_up(p, s - decimal::max_scale);
        s = decimal::max_scale;
    }
    return narrowed(p, neg, s);  // trailing zeros give way before the product is called too large
}

decimal operator/(const decimal& a, const decimal& b)
{
    if (b.mantissa() == 0)
        throw numeric_error("division by zero");
    int rs = decimal::div_scale;
    rs = a.scale() > rs ? a.scale() : rs;
    rs = b.scale() > rs ? b.scale() : rs;
    rs = clamp_scale(rs);
    // q = a.m * 10^(rs - a.s + b.s) / b.m, one digit more for the rounding.
    const int e = rs - a.scale() + b.scale();
    const bool neg = (a.mantissa() < 0) != (b.mantissa() < 0);
    u256 n = mul(magnitude(a.mantissa()), pow10(e + 1));
    if (n.fits_u128()) {
        // one division of 128 bits, the digit of the rounding in 64 where it fits
        u128 q = n.low() / magnitude(b.mantissa());
        unsigned digit;
        if ((q >> 64) == 0) {
            const uint64_t q64 = uint64_t(q);
            digit = unsigned(q64 % 10);
            q = q64 / 10;
        } else {
            digit = unsigned(q % 10);
            q /= 10;
        }
        if (digit >= 5)
            ++q;
        return decimal::from_raw(signed_result(q, neg && q != 0), rs);
    }
    u256 q = div_wide(n, magnitude(b.mantissa()));
    q = div_pow10_half_up(q, 1);
    if (!q.fits_u128())
        overflow();
    return decimal::from_raw(signed_result(q.low(), neg && !q.is_zero()), rs);
}

decimal operator%(const decimal& a, const decimal& b)
{
    if (b.mantissa() == 0)
        throw numeric_error("division by zero");
    // On 256 bits: the dividend widened to the divisor's decimals may leave the mantissa
    // although the remainder is small (MOD(1e38, 0.3)).
    const int s = a.scale() > b.scale() ? a.scale() : b.scale();
    const u256 x = widened(a, s), y = widened(b, s);
    u256 r = mod(x, y);
    const bool na = a.mantissa() < 0, nb = b.mantissa() < 0;
    if (!r.is_zero() && na != nb)
        r = sub(y, r);  // the sign of the divisor
    return narrowed(r, nb, s);
}

std::strong_ordering operator<=>(const decimal& a, const decimal& b)
{
    const int sa = a.sign(), sb = b.sign();
    if (sa != sb)
        return sa <=> sb;
    if (sa == 0)
        return std::strong_ordering::equal;
    if (a.scale() == b.scale())
        return a.mantissa() <=> b.mantissa();
    // Integer parts, then the fractions at 18 digits: no scaling can overflow.
    const u128 ma = magnitude(a.mantissa()), mb = magnitude(b.mantissa());
    const u128 ia = ma / pow10(a.scale()), ib = mb / pow10(b.scale());
    const u128 fa = (ma % pow10(a.scale())) * pow10(decimal::max_scale - a.scale());
    const u128 fb = (mb % pow10(b.scale())) * pow10(decimal::max_scale - b.scale());
    std::strong_ordering mag = ia != ib ? (ia <=> ib) : (fa <=> fb);
    if (sa > 0)
        return mag;
    return mag == std::strong_ordering::less ? std::strong_ordering::greater
         : mag == std::strong_ordering::greater ? std::strong_ordering::less
                                                : std::strong_ordering::equal;
}

std::string decimal::to_string() const
{
    char buf[64];
    char* end = buf + sizeof buf;
    char* p = end;
    u128 mag = magnitude(m_);
    int digits = 0;
    do {
        *--p = char('0' + int(mag % 10));
        mag /= 10;
        ++digits;
        if (digits == scale_)
            *--p = '.';
    } while (mag != 0 || digits < scale_);
    if (*p == '.')
        *--p = '0';
    if (m_ < 0)
        *--p = '-';
    return std::string(p, size_t(end - p));
}

QString decimal::to_qstring() const
{
    return QString::fromLatin1(to_string());
}

}  // namespace xbase
