/*
 * Turns text into integers, doubles, floats, decimals and bools, giving none when the text does
 * not fit. A number text first passes through Scanner, which splits it into a digit string, a
 * scale and a sign in a NumberBuffer; the value is 0.digits times ten to the scale. The number
 * parsers then read that buffer in their own way: integers check digit count and limit, doubles go
 * through std::from_chars, and decimals build a 96-bit value and round it themselves. Bools skip
 * the scanner and compare trimmed text. The buffer handed to a scan must be new, because digits
 * are appended to it.
 */
#include "engine/base/parse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/base/format_number.h"
#include "engine/base/text.h"

namespace engine {
namespace {

using detail::NumberBuffer;

// Set by a sign and also by an opening parenthesis, so a number takes one or the other and takes
// it once.
constexpr int kStateSign = 0x01;
// Set by "(" and cleared by ")"; if it is still set at the end, the parenthesis was not closed and
// the scan fails.
constexpr int kStateParens = 0x02;
constexpr int kStateDigits = 0x04;
// Set by the first digit other than 0. Zeros before it are not stored; after the decimal point
// they lower the scale instead.
constexpr int kStateNonZero = 0x08;
constexpr int kStateDecimal = 0x10;
constexpr int kStateCurrency = 0x20;

bool IsNumberWhite(char c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The runtime's number scanner: blanks, signs, parentheses and currency symbol as the
// styles allow, digits with group separators and one decimal point, an exponent. Digits
// are kept without leading zeros; trailing zeros are kept only for decimals, whose scale
// they set.
class Scanner {
public:
    Scanner(std::string_view s, NumberStyles styles, const CultureInfo& info, bool parseDecimal)
        : s_(s), styles_(styles), info_(info), parseDecimal_(parseDecimal) {}

    // Works in four passes over the text: prefix, digits, exponent, suffix. Each pass leaves p_ on
    // the first character it did not take and ch equal to that character, which the next pass
    // relies on. It resets scale and sign but not the digits, and it starts from the current p_,
    // so both the scanner and the buffer serve one scan.
    bool Scan(NumberBuffer& number) {
        std::string_view currency;
        std::string_view decSep = info_.numberDecimalSeparator;
        std::string_view groupSep = info_.numberGroupSeparator;
        bool parsingCurrency = Has(NumberStyles::AllowCurrencySymbol);
        if (parsingCurrency) {
            currency = info_.currencySymbol;
            decSep = info_.currencyDecimalSeparator;
            groupSep = info_.currencyGroupSeparator;
        }
        number.scale = 0;
        number.negative = false;
        int state = 0;
        std::size_t next = 0;
        char ch = At(p_);

        while (true) {
            // Blanks go before the sign, or after a sign that a currency symbol follows.
            if (!IsNumberWhite(ch) || !Has(NumberStyles::AllowLeadingWhite) ||
                ((state & kStateSign) != 0 && (state & kStateCurrency) == 0 &&
                 info_.numberNegativePattern != 2)) {
                if (Has(NumberStyles::AllowLeadingSign) && (state & kStateSign) == 0 &&
                    MatchSign(next, number)) {
                    state |= kStateSign;
                    // A match leaves next just past the symbol, and the step at the loop's end
                    // adds one, so p_ goes to the symbol's last character. Symbols of several
                    // characters work the same way.
                    p_ = next - 1;
                } else if (ch == '(' && Has(NumberStyles::AllowParentheses) &&
                           (state & kStateSign) == 0) {
                    // Marking the sign as seen as well makes "(-5)" fail: the minus is no longer
                    // taken, and the digit pass then finds no digit.
                    state |= kStateSign | kStateParens;
                    number.negative = true;
                } else if (Match(currency, next)) {
                    state |= kStateCurrency;
                    // An empty view does not match, so the symbol is accepted once, either here or
                    // in the suffix pass.
                    currency = {};
                    p_ = next - 1;
                } else {
                    break;
                }
            }
            ch = At(++p_);
        }

        // digCount counts the stored digits, while digEnd is where the last one worth keeping
        // ends. For "1200" as an integer the digits shrink to "12" while the scale stays 4, so the
        // value is still 0.12 * 10^4.
        int digCount = 0, digEnd = 0;
        bool hex = Has(NumberStyles::AllowHexSpecifier);
        while (true) {
            if (IsDigit(ch) || (hex && IsHexDigit(ch))) {
                state |= kStateDigits;
                // For "0.05" the first zero is dropped, the zero after the point takes the scale
                // to -1, and the 5 is stored: 0.5 * 10^-1.
                if (ch != '0' || (state & kStateNonZero) != 0) {
                    number.digits += ch;
                    ++digCount;
                    if (ch != '0' || parseDecimal_) digEnd = digCount;
                    if ((state & kStateDecimal) == 0) ++number.scale;
                    state |= kStateNonZero;
                } else if ((state & kStateDecimal) != 0) {
                    --number.scale;
                }
            } else if (Has(NumberStyles::AllowDecimalPoint) && (state & kStateDecimal) == 0 &&
                       (Match(decSep, next) || (parsingCurrency && (state & kStateCurrency) == 0 &&
                                                Match(info_.numberDecimalSeparator, next)))) {
                // From here on stored digits no longer raise the scale, and a second point or a
                // group separator ends the digits. While a currency symbol is allowed but not yet
                // seen, the plain number separators are accepted beside the currency ones.
                state |= kStateDecimal;
                p_ = next - 1;
            } else if (Has(NumberStyles::AllowThousands) && (state & kStateDigits) != 0 &&
                       (state & kStateDecimal) == 0 &&
                       (Match(groupSep, next) ||
                        (parsingCurrency && (state & kStateCurrency) == 0 &&
                         Match(info_.numberGroupSeparator, next)))) {
                // Separators are skipped without checking group sizes, so "1,2,3" reads as 123.
                // One must follow a digit and come before the decimal point.
                p_ = next - 1;
            } else {
                break;
            }
            ch = At(++p_);
        }
        number.digits.resize(static_cast<std::size_t>(digEnd));
        number.precision = digEnd;

        // A sign, currency symbol or decimal point without any digit is not a number.
        if ((state & kStateDigits) == 0) return false;
        if ((ch == 'E' || ch == 'e') && Has(NumberStyles::AllowExponent)) {
            // Remembers where the "e" stands, so that the scan can go back to it if no digit
            // follows.
            std::size_t mark = p_;
            bool negExp = false;
            ch = At(++p_);
            if (Match(info_.positiveSign, next)) {
                // No step of one back here, unlike in the loops: ch is read directly from the new
                // position.
                p_ = next;
                ch = At(p_);
            } else if (Match(info_.negativeSign, next)) {
                p_ = next;
                ch = At(p_);
                negExp = true;
            }
            if (IsDigit(ch)) {
                int exp = 0;
                do {
                    exp = exp * 10 + (ch - '0');
                    ch = At(++p_);
                    // Past 1000 the exponent is pinned to 9999 and its other digits are skipped,
                    // so a long exponent cannot overflow the int yet stays far outside the range
                    // of the number types.
                    if (exp > 1000) {
                        exp = 9999;
                        while (IsDigit(ch)) ch = At(++p_);
                    }
                } while (IsDigit(ch));
                // The exponent only moves the decimal point: "1.5e3" has digits "15" and scale 1,
                // which becomes 4, giving 0.15 * 10^4 = 1500.
                number.scale += negExp ? -exp : exp;
            } else {
                p_ = mark;  // an "e" without digits is not part of the number
                ch = At(p_);
            }
        }
        while (true) {
            if (!IsNumberWhite(ch) || !Has(NumberStyles::AllowTrailingWhite)) {
                // A trailing sign counts only if no sign or parenthesis came before, so "-5-"
                // stops here and fails on the leftover character.
                if (Has(NumberStyles::AllowTrailingSign) && (state & kStateSign) == 0 &&
                    MatchSign(next, number)) {
                    state |= kStateSign;
                    p_ = next - 1;
                } else if (ch == ')' && (state & kStateParens) != 0) {
                    state &= ~kStateParens;
                } else if (Match(currency, next)) {
                    currency = {};
                    p_ = next - 1;
                } else {
                    break;
                }
            }
            ch = At(++p_);
        }
        if ((state & kStateParens) != 0) return false;
        // For a text of zeros the integer and double parsers need scale 0, or "0.00" with its
        // scale of -2 would look like a fraction to Magnitude. Decimals keep the scale to know the
        // written places. The sign goes unless there was a decimal point, so "-0" is plain zero
        // while "-0.0" stays negative.
        if ((state & kStateNonZero) == 0) {
            if (!parseDecimal_) number.scale = 0;
            if ((state & kStateDecimal) == 0) number.negative = false;
        }
        // Only NUL characters may follow.
        for (std::size_t i = p_; i < s_.size(); ++i) {
            if (s_[i] != '\0') return false;
        }
        return true;
    }

private:
    // Reading past the end gives NUL, which is no blank, digit or bracket, so the loops stop there
    // without bounds checks of their own.
    char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
    bool Has(NumberStyles flag) const { return HasStyle(styles_, flag); }

    bool Match(std::string_view what, std::size_t& next) const {
        // An empty symbol must not match: next would equal p_, and the loops would step back and
        // forward on the same character forever. The size check keeps substr from throwing when p_
        // is past the end.
        if (what.empty() || p_ > s_.size() || !s_.substr(p_).starts_with(what)) return false;
        next = p_ + what.size();
        return true;
    }

    // Sets the sign flag only for a minus; a plus leaves the false that Scan put there.
    bool MatchSign(std::size_t& next, NumberBuffer& number) const {
        if (Match(info_.positiveSign, next)) return true;
        if (Match(info_.negativeSign, next)) {
            number.negative = true;
            return true;
        }
        return false;
    }

    std::string_view s_;
    NumberStyles styles_;
    // Held by reference, as the text is held by view, so both must outlive the scanner; ScanNumber
    // uses it within a single expression.
    const CultureInfo& info_;
    bool parseDecimal_;
    std::size_t p_ = 0;
};

// Makes a fresh Scanner for each text. On false the buffer may be partly filled and must not be
// used.
bool ScanNumber(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                bool parseDecimal, NumberBuffer& number) {
    return Scanner(text, styles, culture, parseDecimal).Scan(number);
}

// The magnitude of an integer text: no digits after the decimal point, at most
// `maxDigits` digits, no more than `limit`.
std::optional<std::uint64_t> Magnitude(const NumberBuffer& n, int maxDigits, std::uint64_t limit) {
    int i = n.scale;
    // The scale counts the digits before the point and precision the kept ones, so a scale below
    // precision means a fraction other than zero: "12.5" has scale 2 and precision 3 and fails,
    // while "12.0" keeps just "12" and passes.
    if (i > maxDigits || i < n.precision) return std::nullopt;
    // Wider than the limit on purpose: v is at most 2^64 - 1 before each step, so v * 10 + 9
    // cannot wrap before the check sees it.
    unsigned __int128 v = 0;
    for (int k = 0; k < i; ++k) {
        // Places without a stored digit count as zeros, which brings back the trailing zeros the
        // scan cut off: "1e3" has one digit and scale 4 and yields 1000.
        v = v * 10 + (n.Digit(static_cast<std::size_t>(k)) != '\0'
                          ? static_cast<unsigned>(n.digits[static_cast<std::size_t>(k)] - '0')
                          : 0u);
        if (v > limit) return std::nullopt;
    }
    return static_cast<std::uint64_t>(v);
}

// Needs no limit, because maxDigits is two per byte of the target type and so the value fits by
// its length. Leading zeros are not counted, as the scan does not store them.
std::optional<std::uint64_t> HexMagnitude(const NumberBuffer& n, int maxDigits) {
    int i = n.scale;
    if (i > maxDigits || i < n.precision) return std::nullopt;
    std::uint64_t v = 0;
    for (int k = 0; k < i; ++k) {
        char c = n.Digit(static_cast<std::size_t>(k));
        // Setting bit 0x20 turns "A" to "F" into lower case, so one subtraction serves both cases:
        // "1F" gives 1 * 16 + 15 = 31.
        unsigned d = c == '\0'    ? 0u
                     : IsDigit(c) ? static_cast<unsigned>(c - '0')
                                  : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        v = (v << 4) | d;
    }
    return v;
}

// Reads the magnitude first and applies the sign last. Hexadecimal text is taken as the raw bits
// of the type, with no sign handling.
template <class T>
std::optional<T> ParseSigned(std::string_view text, NumberStyles styles, const CultureInfo& c) {
    NumberBuffer n;
    if (!ScanNumber(text, styles, c, false, n)) return std::nullopt;
    using U = std::make_unsigned_t<T>;
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        auto raw = HexMagnitude(n, static_cast<int>(sizeof(T) * 2));
        if (!raw) return std::nullopt;
        return static_cast<T>(static_cast<U>(*raw));
    }
    // The negative side reaches one further: for 32 bits 2147483648 is accepted after a minus but
    // not without one.
    std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (n.negative ? 1 : 0);
    // digits10 is the count of digits that always fit, so the longest value has one more: 10
    // digits for 32 bits, 19 for signed 64.
    auto m = Magnitude(n, std::numeric_limits<T>::digits10 + 1, limit);
    if (!m) return std::nullopt;
    // Negated as unsigned, where wrapping is defined; negating the smallest value's magnitude as a
    // signed number would overflow.
    return n.negative ? static_cast<T>(U(0) - static_cast<U>(*m)) : static_cast<T>(*m);
}

template <class T>
std::optional<T> ParseUnsigned(std::string_view text, NumberStyles styles, const CultureInfo& c) {
    NumberBuffer n;
    if (!ScanNumber(text, styles, c, false, n)) return std::nullopt;
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        auto raw = HexMagnitude(n, static_cast<int>(sizeof(T) * 2));
        if (!raw) return std::nullopt;
        return static_cast<T>(*raw);
    }
    // "-0" still passes, since the scan has already cleared the sign of a zero written without a
    // decimal point.
    if (n.negative) return std::nullopt;
    auto m = Magnitude(n, std::numeric_limits<T>::digits10 + 1, std::numeric_limits<T>::max());
    if (!m) return std::nullopt;
    return static_cast<T>(*m);
}

// Correctly rounded; none when the magnitude is beyond the double range.
std::optional<double> NumberToDouble(const NumberBuffer& n) {
    double value = 0;
    if (!n.digits.empty()) {
        // Written out again in a plain form that from_chars reads whatever the culture or locale:
        // digits "15" with scale 4 become "0.15e4".
        std::string text = "0." + n.digits + "e" + std::to_string(n.scale);
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec == std::errc::result_out_of_range) {
            // The first digit is never 0, so with a positive scale the value is at least 1 and can
            // only have been too large. Otherwise it was too small and becomes 0, with its sign
            // kept below.
            if (n.scale > 0) return std::nullopt;
            value = 0;
        }
    }
    return n.negative ? -value : value;
}

std::optional<double> SpecialSymbol(std::string_view text, const CultureInfo& c) {
    std::string trimmed = Trim(text);
    if (trimmed == c.positiveInfinitySymbol) return std::numeric_limits<double>::infinity();
    if (trimmed == c.negativeInfinitySymbol) return -std::numeric_limits<double>::infinity();
    if (trimmed == c.nanSymbol) return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

}  // namespace

// This and the next three functions only choose the type, which in turn sets the digit count and
// the limit.
std::optional<std::int32_t> ParseInt32(std::string_view text, NumberStyles styles,
                                       const CultureInfo& culture) {
    return ParseSigned<std::int32_t>(text, styles, culture);
}

std::optional<std::int64_t> ParseInt64(std::string_view text, NumberStyles styles,
                                       const CultureInfo& culture) {
    return ParseSigned<std::int64_t>(text, styles, culture);
}

std::optional<std::uint32_t> ParseUInt32(std::string_view text, NumberStyles styles,
                                         const CultureInfo& culture) {
    return ParseUnsigned<std::uint32_t>(text, styles, culture);
}

std::optional<std::uint64_t> ParseUInt64(std::string_view text, NumberStyles styles,
                                         const CultureInfo& culture) {
    return ParseUnsigned<std::uint64_t>(text, styles, culture);
}

std::optional<double> ParseDouble(std::string_view text, NumberStyles styles,
                                  const CultureInfo& culture) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) return std::nullopt;
    NumberBuffer n;
    // The symbols are tried only when the scan fails. A well-formed number that is out of range
    // goes through NumberToDouble and gives none without reaching them.
    if (!ScanNumber(text, styles, culture, false, n)) return SpecialSymbol(text, culture);
    return NumberToDouble(n);
}

// Narrows the result of ParseDouble. "1e39" fits a double but not a float and gives none, whereas
// the culture's infinity symbol is already infinite as a double and passes.
std::optional<float> ParseSingle(std::string_view text, NumberStyles styles,
                                 const CultureInfo& culture) {
    auto d = ParseDouble(text, styles, culture);
    if (!d) return std::nullopt;
    float f = static_cast<float>(*d);
    // Through the double as the runtime does; a finite text that overflows the float fails.
    if (std::isinf(f) && !std::isinf(*d)) return std::nullopt;
    return f;
}

std::optional<Decimal> ParseDecimal(std::string_view text, NumberStyles styles,
                                    const CultureInfo& culture) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) return std::nullopt;
    NumberBuffer n;
    if (!ScanNumber(text, styles, culture, true, n)) return std::nullopt;
    using U128 = unsigned __int128;
    // From here on e is the power of ten still owed to the value: positive while places before the
    // point are missing, negative once places after it are taken.
    int e = n.scale;
    if (n.digits.empty()) {
        // A zero keeps the places it was written with: "0.00" has scale 2.
        return Decimal::FromParts(0, 0, std::min(std::max(-e, 0), Decimal::kMaxScale), false);
    }
    // The largest decimal, 2^96 - 1, is about 7.9 * 10^28 and has 29 digits; with a first digit
    // other than 0, a scale of 30 or more cannot fit.
    if (e > 29) return std::nullopt;
    // floor((2^96 - 1) / 10): one more digit fits only below this (or at it, digit <= 5).
    const U128 kTenth = (U128(0x19999999u) << 64) | 0x9999999999999999ull;
    U128 value = 0;
    std::size_t p = 0;
    const std::size_t len = n.digits.size();
    // Takes digits while places before the point remain, or while there are digits left and room
    // in the scale, and stops early when another digit would pass 96 bits. "1.50" starts with e =
    // 1 and ends with value 150 and e = -2. Past the last digit, zeros are appended until e
    // reaches 0.
    while ((e > 0 || (p < len && e > -Decimal::kMaxScale)) &&
           (value < kTenth || (value == kTenth && (p >= len || n.digits[p] <= '5')))) {
        value *= 10;
        if (p < len) value += static_cast<unsigned>(n.digits[p++] - '0');
        --e;
    }
    if (-e > Decimal::kMaxScale) {
        // Every digit lies below the last place: a zero at the finest scale.
        return Decimal::FromParts(0, 0, Decimal::kMaxScale, false);
    }
    // The first digit left over decides the rounding. Only a 5 followed by nothing but zeros is a
    // tie: after an even value such as 2, "5" leaves 2 but "51" gives 3.
    if (p < len && n.digits[p] >= '5') {
        bool roundUp = true;
        if (n.digits[p] == '5') {
            bool exactHalf = true;
            for (std::size_t k = p + 1; k < len; ++k) {
                if (n.digits[k] != '0') exactHalf = false;
            }
            if (exactHalf && (value & 1) == 0) roundUp = false;  // halves to even
        }
        if (roundUp) {
            ++value;
            if (value >> 96) {
                value = kTenth + 1;  // 2^96 / 10, rounded up
                ++e;
            }
        }
    }
    // Places before the point are still missing, so the number is too large.
    // 79228162514264337593543950336, one above the maximum, stops before its last digit with e = 1
    // and ends here.
    if (e > 0) return std::nullopt;
    return Decimal::FromParts(static_cast<std::uint64_t>(value),
                              static_cast<std::uint32_t>(value >> 64), -e, n.negative);
}

// The set of blanks is built as UTF-8 on the first call and kept for later ones. Text that is
// empty after trimming matches neither word and gives none.
std::optional<bool> ParseBoolean(std::string_view text) {
    // Char.IsWhiteSpace characters and NUL.
    static const std::string kBlanksAndNul = [] {
        std::string s;
        for (char32_t c :
             {U'\t',     U'\n',     U'\v',     U'\f',     U'\r',     U' ',      U'\u0085',
              U'\u00A0', U'\u1680', U'\u2000', U'\u2001', U'\u2002', U'\u2003', U'\u2004',
              U'\u2005', U'\u2006', U'\u2007', U'\u2008', U'\u2009', U'\u200A', U'\u2028',
              U'\u2029', U'\u202F', U'\u205F', U'\u3000', U'\0'}) {
            AppendUtf8(s, c);
        }
        return s;
    }();
    std::string trimmed = Trim(text, kBlanksAndNul);
    if (EqualsIgnoreCase(trimmed, "True")) return true;
    if (EqualsIgnoreCase(trimmed, "False")) return false;
    return std::nullopt;
}

}  // namespace engine
