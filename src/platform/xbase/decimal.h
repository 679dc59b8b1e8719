// Decimal numbers of the xBase values: a 128-bit integer mantissa with a decimal
// scale (digits after the point, 0..max_scale). Money arithmetic is exact; only
// division and square roots round, to div_scale digits, half away from zero.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

namespace xbase {

// Raised when a result does not fit the mantissa, or on division by zero.
struct numeric_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class decimal {
public:
    using mantissa_t = __int128;
    static constexpr int max_scale = 18;  // most digits kept after the point
    static constexpr int div_scale = 12;  // digits kept by a division (at least the operands')

    constexpr decimal() = default;
    constexpr decimal(int v) : m_(v) {}
    constexpr decimal(long v) : m_(v) {}
    constexpr decimal(long long v) : m_(v) {}

    static decimal from_raw(mantissa_t mantissa, int scale);
    // Nearest decimal to a double, rounded to `scale` digits (for values computed in
    // binary, such as shares of rooms, once they are snapped). Starts from the shortest
    // text that reads back as d, so 2.675 rounds to 2.68; trailing zeros are dropped.
    static decimal from_double(double d, int scale = 8);
    // "12", "-3.50", "+.5", " 7 " (blanks around are allowed); nothing else.
    static std::optional<decimal> parse(std::string_view text);
    static std::optional<decimal> parse(const QString& text);

    mantissa_t mantissa() const { return m_; }
    int scale() const { return scale_; }
    bool is_zero() const { return m_ == 0; }
    int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }

    double to_double() const;
    long long to_int() const;  // truncated toward zero; numeric_error if out of range

    // Rounding to `decimals` digits after the point (negative: tens, hundreds, ...).
    decimal round(int decimals) const;      // half away from zero
    decimal truncate(int decimals) const;   // toward zero ("round down to the cent")
    decimal floor(int decimals = 0) const;  // toward minus infinity
    decimal ceiling(int decimals = 0) const;
    decimal abs() const;
    decimal rescale(int scale) const;       // to exactly `scale` digits, rounding half away
    decimal normalized() const;             // trailing zeros after the point removed

    decimal operator-() const;
    friend decimal operator+(const decimal& a, const decimal& b);
    friend decimal operator-(const decimal& a, const decimal& b);
    friend decimal operator*(const decimal& a, const decimal& b);
    friend decimal operator/(const decimal& a, const decimal& b);
    friend decimal operator%(const decimal& a, const decimal& b);  // sign of the divisor (MOD)
    decimal& operator+=(const decimal& b) { return *this = *this + b; }
    decimal& operator-=(const decimal& b) { return *this = *this - b; }
    decimal& operator*=(const decimal& b) { return *this = *this * b; }
    decimal& operator/=(const decimal& b) { return *this = *this / b; }

    friend std::strong_ordering operator<=>(const decimal& a, const decimal& b);
    friend bool operator==(const decimal& a, const decimal& b) { return (a <=> b) == 0; }

    // Plain text: "-12.50" with exactly scale() digits after the point, no grouping.
    std::string to_string() const;
    QString to_qstring() const;

private:
    mantissa_t m_ = 0;
    int8_t scale_ = 0;
};

}  // namespace xbase
