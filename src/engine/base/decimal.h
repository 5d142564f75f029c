#pragma once
// A decimal number as C#'s decimal: a 96-bit unsigned coefficient, a sign and a scale of
// 0..28 decimal places. The scale is part of the value's text: 1.50 and 1.5 compare equal
// but print differently. Results that need more than 96 bits are rounded to fewer decimal
// places (halves to even); results that cannot fit at scale 0 overflow.
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class MidpointRounding { ToEven, AwayFromZero };

class Decimal {
public:
    static constexpr int kMaxScale = 28;

    constexpr Decimal() = default;

    // Every integer converts exactly, as in C#.
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Decimal(
        T value)  // NOLINT: implicit like C#'s integer-to-decimal conversion
        : negative_(value < 0) {
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        low_ = magnitude;
    }

    // C#'s explicit conversions: a double keeps 15 significant digits, a float 7, trailing
    // zeros dropped ((decimal)0.1 is 0.1, (decimal)100.0 is 100). NaN, infinities and
    // magnitudes of 2^96 or more throw std::overflow_error; FromDouble reports them as none.
    explicit Decimal(double value);
    explicit Decimal(float value);
    static std::optional<Decimal> FromDouble(double value);
    static std::optional<Decimal> FromSingle(float value);

    // The raw parts; none when the scale is above 28. A zero never keeps its sign.
    static std::optional<Decimal> FromParts(std::uint64_t low, std::uint32_t high, int scale,
                                            bool negative);

    std::uint64_t Low64() const { return low_; }
    std::uint32_t High32() const { return high_; }
    int Scale() const { return scale_; }
    bool IsNegative() const { return negative_; }
    bool IsZero() const { return low_ == 0 && high_ == 0; }

    static Decimal MaxValue();
    static Decimal MinValue();

    // C#'s conversions to binary floating point (the coefficient over a power of ten in
    // double precision; a float goes through the double).
    double ToDouble() const;
    float ToSingle() const;
    explicit operator double() const { return ToDouble(); }
    explicit operator float() const { return ToSingle(); }
    // The integer part (truncated toward zero); none when it does not fit.
    std::optional<std::int64_t> ToInt64() const;
    std::optional<std::int32_t> ToInt32() const;

    // The default text in the current culture: every digit of the scale, so 1.50 prints
    // "1.50" and 0.00 prints "0.00". Formats and other cultures: engine::ToString.
    std::string ToString() const;

    // Arithmetic as C#'s decimal. The operators throw std::overflow_error when the result
    // does not fit and std::domain_error on division by zero; the Try forms return none.
    static std::optional<Decimal> TryAdd(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> TrySubtract(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> TryMultiply(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> TryDivide(const Decimal& a, const Decimal& b);

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    Decimal& operator/=(const Decimal& b) { return *this = *this / b; }

    // Compares values, not texts: 1.5 == 1.50.
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    // Math.Round with a number of decimal places (0..28; others throw std::out_of_range).
    // A value with no more places than asked is returned unchanged, scale included.
    static Decimal Round(const Decimal& value, int decimals, MidpointRounding mode);

private:
    std::uint64_t low_ = 0;
    std::uint32_t high_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

// C#'s Math.Round. Without a mode, halves go to the even neighbour (2.5 -> 2, -2.5 -> -2).
// With decimal places (0..15 for double, others throw std::out_of_range) a double is
// scaled by the power of ten, rounded and scaled back in double precision, exactly as the
// runtime does, so 1.005 with two places gives 1 (1.005 * 100 is just below 100.5), while
// the "F2" format, which rounds 15-digit text, prints "1.01".
namespace Math {
double Round(double value);
double Round(double value, MidpointRounding mode);
double Round(double value, int digits);
double Round(double value, int digits, MidpointRounding mode);
Decimal Round(const Decimal& value);
Decimal Round(const Decimal& value, MidpointRounding mode);
Decimal Round(const Decimal& value, int decimals);
Decimal Round(const Decimal& value, int decimals, MidpointRounding mode);
}  // namespace Math

}  // namespace engine
