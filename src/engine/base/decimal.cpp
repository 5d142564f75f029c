/*
 * Implements a decimal number held as a 96-bit coefficient, a scale from 0 to 28 and a sign, along
 * with its conversions, comparison and rounding. Arithmetic widens the coefficients into a 320-bit
 * integer, computes there exactly or with a known remainder, and brings the result back to 96 bits
 * with halves going to even. The Try functions report failure as an empty optional, and the
 * operators call them and turn that into exceptions. Results are built through one checked factory
 * that also keeps zero from carrying a minus sign. The rounding functions for double at the end
 * work in binary floating point and do not use the wide integer.
 */
#include "engine/base/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/base/format.h"

namespace engine {
namespace {

using U128 = unsigned __int128;

// The first value too large for a coefficient.
constexpr U128 kLimit96 = U128(1) << 96;

// An unsigned integer wide enough for every intermediate of decimal arithmetic: a 96-bit
// coefficient times 10^56 (division at the largest scales) needs 283 bits.
struct Wide {
    static constexpr int kLimbs = 10;
    // Least significant limb first; the loops that carry run upward and those that divide or
    // compare run downward.
    std::uint32_t limb[kLimbs] = {};

    static Wide From(U128 v) {
        Wide w;
        for (int i = 0; i < 4; ++i) {
            w.limb[i] = static_cast<std::uint32_t>(v);
            v >>= 32;
        }
        return w;
    }

    bool IsZero() const {
        for (std::uint32_t l : limb) {
            if (l != 0) return false;
        }
        return true;
    }

    // True when the value is below 2^96.
    bool Fits96() const {
        for (int i = 3; i < kLimbs; ++i) {
            if (limb[i] != 0) return false;
        }
        return true;
    }

    U128 Low128() const {
        U128 v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 32) | limb[i];
        return v;
    }

    // The product of two 32-bit values plus a 32-bit carry still fits 64 bits. A carry out of the
    // top limb is dropped, so callers must stay within 320 bits.
    void MulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (std::uint32_t& l : limb) {
            std::uint64_t t = std::uint64_t(l) * m + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }

    void MulPow10(int power) {
        // 10^9 is the largest power of ten that fits a limb, so large powers go in steps of nine:
        // 10^56 takes six such steps and then a factor of 100.
        for (; power >= 9; power -= 9) MulSmall(1000000000u);
        static constexpr std::uint32_t kSmall[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};
        if (power > 0) MulSmall(kSmall[power]);
    }

    // Divides in place and returns the remainder.
    std::uint32_t DivSmall(std::uint32_t d) {
        std::uint64_t rem = 0;
        for (int i = kLimbs - 1; i >= 0; --i) {
            // rem is below d, so the quotient of each step fits one limb.
            std::uint64_t cur = (rem << 32) | limb[i];
            limb[i] = static_cast<std::uint32_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint32_t>(rem);
    }

    void Add(const Wide& o) {
        std::uint64_t carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            std::uint64_t t = std::uint64_t(limb[i]) + o.limb[i] + carry;
            limb[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }

    // Requires *this >= o.
    void Sub(const Wide& o) {
        std::int64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            std::int64_t t = std::int64_t(limb[i]) - o.limb[i] - borrow;
            // A negative difference borrows 2^32 from the next limb, which the line below adds
            // back. With a smaller *this the last borrow would be lost.
            borrow = t < 0 ? 1 : 0;
            limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
        }
    }

    friend int Compare(const Wide& a, const Wide& b) {
        for (int i = kLimbs - 1; i >= 0; --i) {
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
        }
        return 0;
    }

    void ShiftLeft1() {
        for (int i = kLimbs - 1; i > 0; --i) limb[i] = (limb[i] << 1) | (limb[i - 1] >> 31);
        limb[0] <<= 1;
    }

    int BitLength() const {
        for (int i = kLimbs - 1; i >= 0; --i) {
            // The test for nonzero is needed because __builtin_clz is undefined for 0.
            if (limb[i] != 0) return i * 32 + 32 - __builtin_clz(limb[i]);
        }
        return 0;
    }

    bool Bit(int i) const { return (limb[i / 32] >> (i % 32)) & 1u; }

    // Long division by a nonzero divisor below 2^128; returns the quotient, leaves the
    // remainder in *this. Bitwise, which is plenty for the rare decimal division.
    Wide DivMod(const Wide& divisor) {
        Wide quotient, rem;
        // Brings down one bit at a time from the top. rem stays below the divisor, so after the
        // shift it is below twice the divisor and one subtraction is enough. 7 / 2 passes
        // remainders 1, 1, 1 and sets quotient bits 1 and 0, giving 3.
        for (int i = BitLength() - 1; i >= 0; --i) {
            rem.ShiftLeft1();
            rem.limb[0] |= Bit(i) ? 1u : 0u;
            if (Compare(rem, divisor) >= 0) {
                rem.Sub(divisor);
                quotient.limb[i / 32] |= 1u << (i % 32);
            }
        }
        *this = rem;
        return quotient;
    }
};

// Schoolbook multiplication, one row per limb of a. Product, stored limb and carry together are at
// most 2^64 - 1, so t cannot overflow.
Wide Multiply(U128 a, U128 b) {
    Wide r;
    std::uint32_t x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = static_cast<std::uint32_t>(a >> (32 * i));
        y[i] = static_cast<std::uint32_t>(b >> (32 * i));
    }
    for (int i = 0; i < 4; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < 4; ++j) {
            std::uint64_t t = std::uint64_t(x[i]) * y[j] + r.limb[i + j] + carry;
            r.limb[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        for (int k = i + 4; carry != 0 && k < Wide::kLimbs; ++k) {
            std::uint64_t t = std::uint64_t(r.limb[k]) + carry;
            r.limb[k] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    return r;
}

// The result fits 128 bits up to n = 38; callers here pass at most 28.
U128 Pow10(int n) {
    U128 v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

// Brings an exact magnitude at `scale` down to a 96-bit coefficient at scale <= 28,
// dropping digits with halves to even. `inexact` says nonzero digits were already lost
// below the value's last place (so a dropped 5 is more than half). None on overflow.
struct Scaled {
    U128 coefficient;
    int scale;
};
// Drops one digit per turn until both limits hold, remembering the last dropped digit and whether
// anything nonzero went before it. At scale 29, 25 becomes 2 and 35 becomes 4, both at scale 28;
// 251 at scale 30 becomes 3, since the 1 makes the dropped 5 more than half.
std::optional<Scaled> Reduce(Wide value, int scale, bool inexact = false) {
    std::uint32_t lastDropped = 0;
    bool dropped = false;
    bool sticky = inexact;
    while (scale > Decimal::kMaxScale || !value.Fits96()) {
        // No fractional digits are left to give up, so the whole part itself is too large.
        if (scale == 0) return std::nullopt;
        // Must run before the next division overwrites lastDropped.
        if (dropped && lastDropped != 0) sticky = true;
        lastDropped = value.DivSmall(10);
        dropped = true;
        --scale;
    }
    if (dropped) {
        bool roundUp = lastDropped > 5 || (lastDropped == 5 && (sticky || (value.limb[0] & 1u)));
        if (roundUp) {
            value.Add(Wide::From(1));
            if (!value.Fits96()) {
                // 99..9 rounded up to 10^k: one more place goes, exactly.
                if (scale == 0) return std::nullopt;
                value.DivSmall(10);
                --scale;
            }
        }
    }
    return Scaled{value.Low128(), scale};
}

U128 Coefficient(const Decimal& d) {
    return (U128(d.High32()) << 64) | d.Low64();
}

// The scale must be within 0 to 28, because the optional is dereferenced unchecked, and the
// coefficient below 2^96, because the cast drops higher bits.
Decimal Make(U128 coefficient, int scale, bool negative) {
    return *Decimal::FromParts(static_cast<std::uint64_t>(coefficient),
                               static_cast<std::uint32_t>(coefficient >> 64), scale, negative);
}

// Subtraction is addition with the sign of b flipped. Both coefficients are first brought to the
// larger scale, so 1.20 + 1.3 adds 120 and 130 and gives 2.50.
std::optional<Decimal> AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    int scale = std::max(a.Scale(), b.Scale());
    Wide x = Wide::From(Coefficient(a));
    Wide y = Wide::From(Coefficient(b));
    x.MulPow10(scale - a.Scale());
    y.MulPow10(scale - b.Scale());
    bool xNeg = a.IsNegative();
    bool yNeg = b.IsNegative() != negateB;
    bool negative;
    if (xNeg == yNeg) {
        x.Add(y);
        negative = xNeg;
    } else if (Compare(x, y) >= 0) {
        x.Sub(y);
        negative = xNeg;
    } else {
        y.Sub(x);
        x = y;
        negative = yNeg;
    }
    auto r = Reduce(x, scale);
    if (!r) return std::nullopt;
    return Make(r->coefficient, r->scale, negative);
}

[[noreturn]] void ThrowOverflow() {
    throw std::overflow_error("Value was either too large or too small for a Decimal.");
}

// Goes through decimal text so that binary noise beyond the wanted digits disappears. With 7
// digits, 1234.5 prints as 1.234500e+03: mantissa 1234500, power 3 - 6 = -3, and after stripping
// zeros 12345 with power -1, which is scale 1. NaN and infinities give nullopt.
std::optional<Decimal> FromSignificantDigits(double value, int digits) {
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0) return Decimal();
    // Scientific text with exactly `digits` significant digits, correctly rounded.
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t e = text.find('e');
    U128 mantissa = 0;
    int count = 0;
    for (char ch : text.substr(0, e)) {
        if (ch == '.') continue;
        mantissa = mantissa * 10 + static_cast<unsigned>(ch - '0');
        ++count;
    }
    int exponent = 0;
    // from_chars does not accept a leading plus sign, so it is skipped; a minus is parsed.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    int power = exponent - (count - 1);  // value = mantissa * 10^power
    // Stripping zeros keeps the scale minimal, so 0.1 becomes 1 at scale 1 and not 100000000000000
    // at scale 15.
    while (mantissa % 10 == 0 && mantissa != 0) {
        mantissa /= 10;
        ++power;
    }
    if (power >= 0) {
        // The mantissa is at least 1 and 10^29 is already above 2^96.
        if (power > 28) return std::nullopt;
        Wide w = Wide::From(mantissa);
        w.MulPow10(power);
        if (!w.Fits96()) return std::nullopt;
        return Make(w.Low128(), 0, negative);
    }
    // Values too small for scale 28 do not fail here: Reduce rounds them, so 1e-30 becomes zero.
    auto r = Reduce(Wide::From(mantissa), -power);
    if (!r) return std::nullopt;
    return Make(r->coefficient, r->scale, negative);
}

}  // namespace

std::optional<Decimal> Decimal::FromParts(std::uint64_t low, std::uint32_t high, int scale,
                                          bool negative) {
    if (scale < 0 || scale > kMaxScale) return std::nullopt;
    Decimal d;
    d.low_ = low;
    d.high_ = high;
    d.scale_ = static_cast<std::uint8_t>(scale);
    // Zero is stored without a sign, whatever the caller passes.
    d.negative_ = negative && (low != 0 || high != 0);
    return d;
}

std::optional<Decimal> Decimal::FromDouble(double value) {
    return FromSignificantDigits(value, 15);
}

// Widening a float is exact and would expose its binary error; seven digits turn 0.1f back into
// 0.1.
std::optional<Decimal> Decimal::FromSingle(float value) {
    return FromSignificantDigits(static_cast<double>(value), 7);
}

// NaN and infinities throw the same overflow error as values out of range.
Decimal::Decimal(double value) {
    auto d = FromDouble(value);
    if (!d) ThrowOverflow();
    *this = *d;
}

Decimal::Decimal(float value) {
    auto d = FromSingle(value);
    if (!d) ThrowOverflow();
    *this = *d;
}

// All 96 coefficient bits set at scale 0, that is 2^96 - 1.
Decimal Decimal::MaxValue() {
    return *FromParts(~0ull, ~0u, 0, false);
}
Decimal Decimal::MinValue() {
    return *FromParts(~0ull, ~0u, 0, true);
}

double Decimal::ToDouble() const {
    static constexpr double kTwo64 = 18446744073709551616.0;
    double magnitude =
        (static_cast<double>(low_) + static_cast<double>(high_) * kTwo64) / std::pow(10.0, scale_);
    return negative_ ? -magnitude : magnitude;
}

float Decimal::ToSingle() const {
    return static_cast<float>(ToDouble());
}

// Drops the fraction, so -2.9 gives -2, and returns nullopt when the whole part is out of range.
std::optional<std::int64_t> Decimal::ToInt64() const {
    U128 whole = Coefficient(*this) / Pow10(scale_);
    if (negative_) {
        // The negative side reaches one further, to 2^63. Negating in unsigned arithmetic avoids
        // signed overflow for that value.
        if (whole > (U128(1) << 63)) return std::nullopt;
        return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(whole));
    }
    if (whole > U128(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// The range check comes after truncation, so 2147483647.9 still converts.
std::optional<std::int32_t> Decimal::ToInt32() const {
    auto v = ToInt64();
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::string Decimal::ToString() const {
    // The qualification is needed because the plain name would find this member and hide the free
    // function.
    return engine::ToString(*this);
}

std::optional<Decimal> Decimal::TryAdd(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, false);
}

std::optional<Decimal> Decimal::TrySubtract(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, true);
}

std::optional<Decimal> Decimal::TryMultiply(const Decimal& a, const Decimal& b) {
    // The product is exact and its scale may reach 56; Reduce brings it back to 28 or less.
    auto r = Reduce(Multiply(Coefficient(a), Coefficient(b)), a.Scale() + b.Scale());
    if (!r) return std::nullopt;
    return Make(r->coefficient, r->scale, a.IsNegative() != b.IsNegative());
}

// Divides once at scale 28, rounding from the remainder. An exact quotient then loses trailing
// zeros down to the natural scale: 1 / 4 ends as 0.25, and 6.00 / 2 as 3.00. A zero divisor and an
// overflow both return nullopt.
std::optional<Decimal> Decimal::TryDivide(const Decimal& a, const Decimal& b) {
    if (b.IsZero()) return std::nullopt;
    bool negative = a.IsNegative() != b.IsNegative();
    // The natural scale of the quotient; an exact quotient keeps no more places than this.
    int natural = std::max(a.Scale() - b.Scale(), 0);
    if (a.IsZero()) return Make(0, natural, false);
    Wide divisor = Wide::From(Coefficient(b));
    auto quotientAt = [&](int scale, Wide& remainder) {
        remainder = Wide::From(Coefficient(a));
        remainder.MulPow10(scale - a.Scale() + b.Scale());  // not negative: scale >= natural
        return remainder.DivMod(divisor);
    };
    // One division at the finest scale; a quotient too wide for 96 bits then loses its
    // last digits with the remainder counted in the rounding.
    int scale = kMaxScale;
    Wide rem;
    Wide q = quotientAt(scale, rem);
    while (!rem.IsZero() && q.Fits96()) {
        Wide twice = rem;
        twice.ShiftLeft1();
        // Comparing twice the remainder with the divisor tells whether the lost part is below, at
        // or above half, without a further division.
        int cmp = Compare(twice, divisor);
        U128 c = q.Low128();
        if (cmp > 0 || (cmp == 0 && (c & 1) != 0)) ++c;
        if (c < kLimit96) return Make(c, scale, negative);
        // Rounded up to 2^96: the same quotient one place coarser.
        q = quotientAt(--scale, rem);
    }
    if (rem.IsZero()) {
        while (scale > natural) {
            Wide shorter = q;
            // Divides a copy, so q is still intact when the digit turns out to be nonzero.
            if (shorter.DivSmall(10) != 0) break;
            q = shorter;
            --scale;
        }
    }
    // A remainder left at this point belongs to a quotient wider than 96 bits. Passing it as
    // inexact keeps a dropped 5 from being taken for an exact half.
    auto r = Reduce(q, scale, !rem.IsZero());
    if (!r) return std::nullopt;
    return Make(r->coefficient, r->scale, negative);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    auto r = Decimal::TryAdd(a, b);
    if (!r) ThrowOverflow();
    return *r;
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    auto r = Decimal::TrySubtract(a, b);
    if (!r) ThrowOverflow();
    return *r;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    auto r = Decimal::TryMultiply(a, b);
    if (!r) ThrowOverflow();
    return *r;
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    // Checked first because TryDivide gives the same empty result for a zero divisor as for
    // overflow.
    if (b.IsZero()) throw std::domain_error("Attempted to divide by zero.");
    auto r = Decimal::TryDivide(a, b);
    if (!r) ThrowOverflow();
    return *r;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    // Keeps zero unsigned, as FromParts does.
    d.negative_ = !negative_ && !IsZero();
    return d;
}

// Compares by value, so 1.0 and 1.00 are equal although their scales differ.
bool operator==(const Decimal& a, const Decimal& b) {
    return (a <=> b) == 0;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.IsZero() && b.IsZero()) return std::strong_ordering::equal;
    if (a.IsNegative() != b.IsNegative()) {
        return a.IsNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    int scale = std::max(a.Scale(), b.Scale());
    Wide x = Wide::From(Coefficient(a));
    Wide y = Wide::From(Coefficient(b));
    x.MulPow10(scale - a.Scale());
    y.MulPow10(scale - b.Scale());
    int c = Compare(x, y);
    // For two negative numbers the larger magnitude is the smaller value.
    if (a.IsNegative()) c = -c;
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal Decimal::Round(const Decimal& value, int decimals, MidpointRounding mode) {
    if (decimals < 0 || decimals > kMaxScale) {
        throw std::out_of_range("Decimal can only round to between 0 and 28 digits of precision.");
    }
    // Rounding does not add places: 1.5 rounded to 3 decimals stays 1.5.
    if (value.Scale() <= decimals) return value;
    U128 c = Coefficient(value);
    U128 divisor = Pow10(value.Scale() - decimals);
    U128 q = c / divisor;
    U128 rem = c % divisor;
    // The divisor is a power of ten of at least 10, so half is exact. 2.345 to 2 decimals gives q
    // = 234 and rem = 5, a tie: to even keeps 2.34, away from zero gives 2.35.
    U128 half = divisor / 2;
    if (rem > half || (rem == half && (mode == MidpointRounding::AwayFromZero || (q & 1) != 0))) {
        ++q;
    }
    return Make(q, decimals, value.IsNegative());
}

namespace Math {

double Round(double value) {
    double r = std::round(value);  // halves away from zero
    // On an exact half, rounding half the value and doubling it lands on the even neighbour: 2.5
    // gives 1.25, then 1, then 2, and 3.5 gives 1.75, then 2, then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) r = 2.0 * std::round(value / 2.0);
    return r;
}

double Round(double value, MidpointRounding mode) {
    return mode == MidpointRounding::ToEven ? Round(value) : std::round(value);
}

double Round(double value, int digits) {
    return Round(value, digits, MidpointRounding::ToEven);
}

// Scales up, rounds to a whole number and scales back: 1.25 to 1 digit becomes 12.5, then 12 to
// even or 13 away from zero, and so 1.2 or 1.3.
double Round(double value, int digits, MidpointRounding mode) {
    if (digits < 0 || digits > 15) {
        throw std::out_of_range("Rounding digits must be between 0 and 15, inclusive.");
    }
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Above 1e16 every double is already whole.
    if (std::fabs(value) < 1e16) {
        double power = kPowers[digits];
        value *= power;
        if (mode == MidpointRounding::ToEven) {
            value = Round(value);
        } else {
            double whole;
            double fraction = std::modf(value, &whole);
            // modf gives the fraction the sign of the value, so the step goes away from zero on
            // both sides.
            if (std::fabs(fraction) >= 0.5) whole += fraction < 0 ? -1.0 : 1.0;
            value = whole;
        }
        value /= power;
    }
    // Magnitudes from 1e16 up, infinities and NaN fail the comparison above and come back
    // unchanged.
    return value;
}

// These overloads forward to Decimal::Round, with 0 decimals and halves to even as the defaults.
Decimal Round(const Decimal& value) {
    return Decimal::Round(value, 0, MidpointRounding::ToEven);
}
Decimal Round(const Decimal& value, MidpointRounding mode) {
    return Decimal::Round(value, 0, mode);
}
Decimal Round(const Decimal& value, int decimals) {
    return Decimal::Round(value, decimals, MidpointRounding::ToEven);
}
Decimal Round(const Decimal& value, int decimals, MidpointRounding mode) {
    return Decimal::Round(value, decimals, mode);
}

}  // namespace Math

}  // namespace engine
