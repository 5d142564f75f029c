/*
 * Turns integers, floating-point values and decimals into text for a format and a culture. The
 * Append functions parse the format and then, unless a plain integer or hex layout writes the
 * digits straight out, load the value into a NumberBuffer, which stands for 0.digits times 10 to
 * the power scale; empty digits mean zero. A one-letter format goes through NumberToString and
 * other patterns through NumberToStringFormat. Both round the buffer first and lay it out
 * afterwards, because rounding can change the scale, clear the sign or empty the digits. The
 * buffer is altered on the way, so it serves for one output, which is appended to the caller's
 * string.
 */
#include "engine/base/format_number.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace engine::detail {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A standard format is one letter and at most two digits ("N0", "F2", "X8"); anything
// else is a custom pattern (letter 0). An empty format is the general format.
struct Spec {
    // Kept in the case it was written, since "x" and "X", or "e" and "E", print different letters.
    char letter;
    int digits;  // -1 when absent
};

// Parsing stops as soon as the number reaches 10, so a further digit leaves text over and makes
// the whole format a custom pattern: "F12" gives {'F', 12}, but "F123" is a pattern. Leading zeros
// do not count towards the limit, so "D005" gives 5.
Spec ParseSpec(std::string_view f) {
    if (f.empty()) return {'G', -1};
    if (IsAsciiLetter(f[0])) {
        std::size_t i = 1;
        int n = -1;
        if (i < f.size() && IsAsciiDigit(f[i])) {
            n = f[i++] - '0';
            while (i < f.size() && IsAsciiDigit(f[i])) {
                n = n * 10 + (f[i++] - '0');
                if (n >= 10) break;
            }
        }
        if (i == f.size()) return {f[0], n};
    }
    return {'\0', -1};
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Keeps `pos` significant digits, rounding half away from zero on the digit text. A value
// that rounds to nothing becomes an unsigned zero.
void RoundNumber(NumberBuffer& n, int pos) {
    // A negative `pos` matches no digit and so empties the buffer, while a `pos` beyond the last
    // digit only strips trailing zeros. "12345" with `pos` 3 becomes "123", and with `pos` 4
    // becomes "1235".
    int i = 0;
    while (i < pos && n.Digit(static_cast<std::size_t>(i)) != '\0') ++i;
    // A carry runs left over the nines, which are then cut off by the resize. If all kept digits
    // are nines, or none are kept, the result is a single 1 one place higher: "996" with scale 1
    // and `pos` 2 turns 9.96 into "1" with scale 2, which is 10.
    if (i == pos && n.Digit(static_cast<std::size_t>(i)) >= '5') {
        while (i > 0 && n.digits[static_cast<std::size_t>(i - 1)] == '9') --i;
        if (i > 0) {
            ++n.digits[static_cast<std::size_t>(i - 1)];
        } else {
            ++n.scale;
            n.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && n.digits[static_cast<std::size_t>(i - 1)] == '0') --i;
    }
    // Clearing the sign here is what makes -0.001 in "F2" print "0.00", because the callers look
    // at `negative` only after rounding.
    if (i == 0) {
        n.scale = 0;
        n.negative = false;
    }
    n.digits.resize(static_cast<std::size_t>(i));
}

// `minDigits` counts digits alone, so the caller writes a sign before calling. The value -1 of an
// absent precision simply adds no padding.
void AppendDigits(std::string& out, unsigned long long v, int minDigits) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    int len = static_cast<int>(r.ptr - buf);
    if (minDigits > len) out.append(static_cast<std::size_t>(minDigits - len), '0');
    out.append(buf, r.ptr);
}

void FormatExponent(std::string& out, const CultureInfo& info, int value, char expChar,
                    int minDigits, bool positiveSign) {
    out += expChar;
    if (value < 0) {
        out += info.negativeSign;
        value = -value;
    } else if (positiveSign) {
        out += info.positiveSign;
    }
    AppendDigits(out, static_cast<unsigned long long>(value), minDigits);
}

void FormatGeneral(std::string& out, const NumberBuffer& n, int maxDigits, const CultureInfo& info,
                   char expChar, bool suppressScientific) {
    // Scientific form is used when the integer part needs more digits than the precision, or when
    // more than three zeros follow the point. With scale -3 the value prints as "0.0001"; with
    // scale -4 it prints as "1E-05".
    int digPos = n.scale;
    bool scientific = false;
    if (!suppressScientific && (digPos > maxDigits || digPos < -3)) {
        digPos = 1;
        scientific = true;
    }
    std::size_t cur = 0;
    if (digPos > 0) {
        do {
            out += n.Digit(cur) != '\0' ? n.digits[cur++] : '0';
        } while (--digPos > 0);
    } else {
        out += '0';
    }
    // The second condition matters for a decimal zero that has a scale: it has no digits, yet
    // scale -2 must still give the point and two zeros, "0.00".
    if (n.Digit(cur) != '\0' || digPos < 0) {
        out += info.numberDecimalSeparator;
        for (; digPos < 0; ++digPos) out += '0';
        while (n.Digit(cur) != '\0') out += n.digits[cur++];
    }
    if (scientific) FormatExponent(out, info, n.scale - 1, expChar, 2, true);
}

void FormatScientific(std::string& out, const NumberBuffer& n, int maxDigits,
                      const CultureInfo& info, char expChar) {
    // `maxDigits` includes the digit before the point, so the caller passes one more than the
    // format's precision. 1234.5 in "E2" arrives as "123" with scale 4 and prints "1.23E+003".
    std::size_t cur = 0;
    out += n.Digit(cur) != '\0' ? n.digits[cur++] : '0';
    if (maxDigits != 1) out += info.numberDecimalSeparator;  // "E0" prints no point
    while (--maxDigits > 0) out += n.Digit(cur) != '\0' ? n.digits[cur++] : '0';
    // The buffer of a zero has scale 0, which would otherwise show as an exponent of -1.
    int e = n.digits.empty() ? 0 : n.scale - 1;
    FormatExponent(out, info, e, expChar, 3, true);
}

// Integer part (grouped when `groups` is given), then `maxDigits` decimals.
void FormatFixed(std::string& out, const NumberBuffer& n, int maxDigits,
                 const std::vector<int>* groups, const std::string& decimalSep,
                 const std::string& groupSep) {
    // The number must already be rounded to `maxDigits` decimals, since digits beyond them are
    // dropped here without rounding. Places past the end of the stored digits print as zeros, so
    // "12" with scale 4 gives 1200.
    int digPos = n.scale;
    std::size_t cur = 0;
    if (digPos > 0) {
        std::string whole;
        whole.reserve(static_cast<std::size_t>(digPos));
        for (int i = 0; i < digPos; ++i) whole += n.Digit(cur) != '\0' ? n.digits[cur++] : '0';
        if (groups == nullptr || groups->empty() || (*groups)[0] == 0) {
            out += whole;
        } else {
            // Separators from the decimal point leftwards; the last size repeats and a
            // size of 0 leaves the rest ungrouped.
            std::vector<std::size_t> cuts;  // counted from the right
            // Each cut is the number of digits to its right. For "1234567", sizes {3} give cuts 3
            // and 6 and so "1,234,567"; sizes {3, 2} give 3 and 5 and so "12,34,567"; sizes {3, 0}
            // stop after the first cut and give "1234,567".
            std::size_t index = 0, total = static_cast<std::size_t>((*groups)[0]);
            while (whole.size() > total) {
                cuts.push_back(total);
                if (index + 1 < groups->size()) ++index;
                int size = (*groups)[index];
                if (size == 0) break;
                total += static_cast<std::size_t>(size);
            }
            std::size_t pos = 0;
            for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
                std::size_t end = whole.size() - *it;
                out.append(whole, pos, end - pos);
                out += groupSep;
                pos = end;
            }
            out.append(whole, pos, std::string::npos);
        }
    } else {
        out += '0';
    }
    if (maxDigits > 0) {
        out += decimalSep;
        // A negative scale means zeros between the point and the first digit, and they use up
        // decimals. With scale -2, digits "1" and three decimals, two zeros are written and one
        // place is left, giving "0.001".
        if (digPos < 0) {
            int zeroes = std::min(-digPos, maxDigits);
            out.append(static_cast<std::size_t>(zeroes), '0');
            maxDigits -= zeroes;
        }
        for (; maxDigits > 0; --maxDigits) out += n.Digit(cur) != '\0' ? n.digits[cur++] : '0';
    }
}

void FormatNumberPattern(std::string& out, const NumberBuffer& n, int maxDigits,
                         const CultureInfo& info) {
    // In the pattern strings '#' stands for the number, '-' for the culture's negative sign and
    // other characters for themselves. A culture value outside the table falls back to "-#", so
    // the index cannot run past the array.
    static constexpr const char* kNegative[] = {"(#)", "-#", "- #", "#-", "# -"};
    int pattern = info.numberNegativePattern;
    const char* fmt = n.negative ? kNegative[(pattern >= 0 && pattern <= 4) ? pattern : 1] : "#";
    for (const char* p = fmt; *p; ++p) {
        if (*p == '#') {
            FormatFixed(out, n, maxDigits, &info.numberGroupSizes, info.numberDecimalSeparator,
                        info.numberGroupSeparator);
        } else if (*p == '-') {
            out += info.negativeSign;
        } else {
            out += *p;
        }
    }
}

void FormatCurrency(std::string& out, const NumberBuffer& n, int maxDigits,
                    const CultureInfo& info) {
    static constexpr const char* kPositive[] = {"$#", "#$", "$ #", "# $"};
    static constexpr const char* kNegative[] = {"($#)", "-$#",  "$-#",   "$#-",  "(#$)", "-#$",
                                                "#-$",  "#$-",  "-# $",  "-$ #", "# $-", "$ #-",
                                                "$ -#", "#- $", "($ #)", "(# $)"};
    int pos = info.currencyPositivePattern, neg = info.currencyNegativePattern;
    const char* fmt = n.negative ? kNegative[(neg >= 0 && neg <= 15) ? neg : 0]
                                 : kPositive[(pos >= 0 && pos <= 3) ? pos : 0];
    for (const char* p = fmt; *p; ++p) {
        if (*p == '#') {
            FormatFixed(out, n, maxDigits, &info.currencyGroupSizes, info.currencyDecimalSeparator,
                        info.currencyGroupSeparator);
        } else if (*p == '-') {
            out += info.negativeSign;
        } else if (*p == '$') {
            out += info.currencySymbol;
        } else {
            out += *p;
        }
    }
}

void FormatPercent(std::string& out, const NumberBuffer& n, int maxDigits,
                   const CultureInfo& info) {
    static constexpr const char* kPositive[] = {"# %", "#%", "%#", "% #"};
    static constexpr const char* kNegative[] = {"-# %", "-#%",  "-%#",  "%-#",  "%#-",  "#-%",
                                                "#%-",  "-% #", "# %-", "% #-", "% -#", "#- %"};
    int pos = info.percentPositivePattern, neg = info.percentNegativePattern;
    const char* fmt = n.negative ? kNegative[(neg >= 0 && neg <= 11) ? neg : 0]
                                 : kPositive[(pos >= 0 && pos <= 3) ? pos : 0];
    for (const char* p = fmt; *p; ++p) {
        if (*p == '#') {
            FormatFixed(out, n, maxDigits, &info.percentGroupSizes, info.percentDecimalSeparator,
                        info.percentGroupSeparator);
        } else if (*p == '-') {
            out += info.negativeSign;
        } else if (*p == '%') {
            out += info.percentSymbol;
        } else {
            out += *p;
        }
    }
}

// The standard formats shared by every number type. False for a letter the type lacks.
bool NumberToString(std::string& out, NumberBuffer& n, char format, int maxDigits,
                    const CultureInfo& info, bool isDecimal) {
    switch (format) {
        case 'C':
        case 'c':
            if (maxDigits < 0) maxDigits = info.currencyDecimalDigits;
            // Adding the scale turns a count of decimals into a count of significant digits.
            // 12.345 has scale 2, so two decimals keep four digits, "1235". For a value below 0.1
            // the sum can be zero or negative, which RoundNumber accepts.
            RoundNumber(n, n.scale + maxDigits);
            FormatCurrency(out, n, maxDigits, info);
            return true;
        case 'F':
        case 'f':
            if (maxDigits < 0) maxDigits = info.numberDecimalDigits;
            RoundNumber(n, n.scale + maxDigits);
            if (n.negative) out += info.negativeSign;
            FormatFixed(out, n, maxDigits, nullptr, info.numberDecimalSeparator, {});
            return true;
        case 'N':
        case 'n':
            if (maxDigits < 0) maxDigits = info.numberDecimalDigits;
            RoundNumber(n, n.scale + maxDigits);
            FormatNumberPattern(out, n, maxDigits, info);
            return true;
        case 'E':
        case 'e':
            if (maxDigits < 0) maxDigits = 6;
            ++maxDigits;
            RoundNumber(n, maxDigits);
            if (n.negative) out += info.negativeSign;
            FormatScientific(out, n, maxDigits, info, format);
            return true;
        case 'G':
        case 'g': {
            char expChar = format == 'G' ? 'E' : 'e';
            // A decimal's plain "G" keeps every digit of its scale and never goes
            // scientific; every other case rounds to the precision.
            if (maxDigits < 1 && isDecimal && maxDigits == -1) {
                if (n.negative && !n.digits.empty()) out += info.negativeSign;
                FormatGeneral(out, n, maxDigits, info, expChar, true);
                return true;
            }
            // A decimal with "G0" also comes here, and rounding strips its trailing zeros: 1.50
            // prints "1.50" with "G" but "1.5" with "G0".
            if (maxDigits < 1) maxDigits = n.precision;
            RoundNumber(n, maxDigits);
            if (n.negative) out += info.negativeSign;
            FormatGeneral(out, n, maxDigits, info, expChar, false);
            return true;
        }
        case 'P':
        case 'p':
            if (maxDigits < 0) maxDigits = info.percentDecimalDigits;
            // Multiplies by a hundred without touching the digits. It must come before the
            // rounding so that the decimals are counted on the percentage: 0.1234 in "P1" has
            // scale 2 afterwards and keeps "123", which is 12.3.
            n.scale += 2;
            RoundNumber(n, n.scale + maxDigits);
            FormatPercent(out, n, maxDigits, info);
            return true;
        default:
            return false;
    }
}

// Skips a quoted run or an escaped character that starts at format[i - 1]; returns the new
// index. Quotes and backslashes are ASCII, so UTF-8 text inside passes through untouched.
std::size_t SkipLiteral(std::string_view f, std::size_t i, char ch) {
    // An unclosed quote runs to the end of the format. After a backslash only one byte is skipped,
    // which is enough for scanning, because the remaining bytes of a UTF-8 character match none of
    // the pattern characters.
    if (ch == '\'' || ch == '"') {
        while (i < f.size() && f[i++] != ch) {
        }
    } else if (ch == '\\') {
        if (i < f.size()) ++i;
    }
    return i;
}

// Start of section `section` (0 positive, 1 negative, 2 zero) of a ";"-separated pattern;
// a missing or empty section falls back to the first.
std::size_t FindSection(std::string_view f, int section) {
    // The result 0 means either that the first section was asked for or that the wanted one is
    // absent. The caller relies on this to decide whether it has to write the minus sign itself.
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < f.size()) {
        char ch = f[src++];
        if (ch == '\'' || ch == '"' || ch == '\\') {
            src = SkipLiteral(f, src, ch);
        } else if (ch == ';') {
            // Semicolons inside quotes or after a backslash never get here. In "0.0;;none" section
            // 1 is empty and yields 0, while section 2 starts at "none".
            if (--section != 0) continue;
            if (src < f.size() && f[src] != ';') return src;
            return 0;
        }
    }
    return 0;
}

bool StartsPerMille(std::string_view f, std::size_t i) {
    return f.substr(i, 3) == "\u2030";
}

// A byte that cannot start a character counts as one, so the output loop always moves forward.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Custom patterns ("0.00", "#,##0", "0,000", "0.#", "0%", "0.0E+00", sections with ";"),
// following the runtime's algorithm step by step, including its quirks (a "," right before
// the decimal point divides by a thousand; repeated "." are printed once).
void NumberToStringFormat(std::string& out, NumberBuffer& number, std::string_view format,
                          const CultureInfo& info) {
    int digitCount, decimalPos, firstDigit, lastDigit, scaleAdjust, thousandPos, thousandCount;
    bool thousandSeps, scientific;
    // The section is picked from the value before rounding; the loop below picks again if rounding
    // leaves nothing.
    std::size_t section =
        FindSection(format, number.digits.empty() ? 2 : (number.negative ? 1 : 0));
    // The first scan measures the section without writing anything. It runs at most twice, because
    // a repeat happens only after the digits have become empty, and the next pass then takes the
    // branch that ends the loop.
    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scaleAdjust = 0;
        thousandPos = -1;
        thousandCount = 0;
        thousandSeps = false;
        scientific = false;
        std::size_t src = section;
        while (src < format.size() && format[src] != ';') {
            if (StartsPerMille(format, src)) {
                scaleAdjust += 3;
                src += 3;
                continue;
            }
            char ch = format[src++];
            switch (ch) {
                case '#':
                    ++digitCount;
                    break;
                case '0':
                    // `firstDigit` and `lastDigit` mark the span from the first '0' to the last
                    // one. Within that span a place prints a zero when the number has no digit for
                    // it, even where the pattern has '#'.
                    if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
                    ++digitCount;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) decimalPos = digitCount;
                    break;
                case ',':
                    // Whether a comma groups or scales depends on what follows, so only its
                    // position is noted. Commas at the same position are counted together; a comma
                    // at a later position proves that the earlier one was for grouping.
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            if (thousandPos == digitCount) {
                                ++thousandCount;
                                break;
                            }
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                        thousandCount = 1;
                    }
                    break;
                case '%':
                    scaleAdjust += 2;
                    break;
                case '\'':
                case '"':
                case '\\':
                    src = SkipLiteral(format, src, ch);
                    break;
                case 'E':
                case 'e':
                    // The exponent's zeros are skipped so that they are not counted as digit
                    // places. An E without a zero, or a sign and a zero, after it stays ordinary
                    // text.
                    if ((src < format.size() && format[src] == '0') ||
                        (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') &&
                         format[src + 1] == '0')) {
                        while (++src < format.size() && format[src] == '0') {
                        }
                        scientific = true;
                    }
                    break;
                default:
                    break;
            }
        }
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            // Commas directly before the point divide: "0,," has a count of 2 and lowers the scale
            // by 6, so 1234567 goes from scale 7 to scale 1 and prints "1".
            if (thousandPos == decimalPos) {
                scaleAdjust -= thousandCount * 3;
            } else {
                thousandSeps = true;
            }
        }
        if (!number.digits.empty()) {
            number.scale += scaleAdjust;
            // In scientific form each place holds a significant digit. Otherwise the digits kept
            // are the integer digits plus the places after the point: 12.345 in "0.00" gives 2 + 3
            // - 1 = 4.
            int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
            RoundNumber(number, pos);
            // A small value can round to zero and then belongs to the zero section: -0.001 in
            // "0.0;(0.0);none" prints "none". Without a third section it uses the first and prints
            // "0.0", with no sign.
            if (number.digits.empty()) {
                std::size_t zero = FindSection(format, 2);
                if (zero != section) {
                    section = zero;
                    continue;
                }
            }
        } else {
            number.negative = false;
            number.scale = 0;
        }
        break;
    }

    // From here both are measured from the point, as `digPos` is. `firstDigit` is the least number
    // of integer digits and `lastDigit` is minus the number of required decimals: "00.0#" gives 2
    // and -1, so 5 prints as "05.0".
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos, adjust;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        // `digPos` is the place about to be written, counting down to 1 for the units and to 0 for
        // the first decimal. `adjust` is positive for integer digits the pattern has no place for,
        // and negative for places that come before the number's first digit.
        digPos = number.scale > decimalPos ? number.scale : decimalPos;
        adjust = number.scale - decimalPos;
    }

    // Where the group separators go, counted in digits left of the decimal point.
    std::vector<int> sepPos;
    if (thousandSeps && !info.numberGroupSeparator.empty() && !info.numberGroupSizes.empty()) {
        const std::vector<int>& sizes = info.numberGroupSizes;
        std::size_t index = 0;
        int total = sizes[0];
        int size = total;
        // Forced zeros are grouped as well, so the larger of the real and the required digit count
        // decides. 5 in "0,000" has one real digit but four required ones, which gives a separator
        // at 3 and prints "0,005"; in "#,##0" it prints "5".
        int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        int numDigits = firstDigit > totalDigits ? firstDigit : totalDigits;
        while (numDigits > total && size != 0) {
            sepPos.push_back(total);
            if (index + 1 < sizes.size()) {
                ++index;
                size = sizes[index];
            }
            total += size;
        }
    }
    int sepIndex = static_cast<int>(sepPos.size()) - 1;
    // Must run after a digit is written and before `digPos` is lowered. With a separator at 3, it
    // fires just after the fourth digit from the point.
    auto maybeSeparator = [&] {
        if (thousandSeps && digPos > 1 && sepIndex >= 0 &&
            digPos == sepPos[static_cast<std::size_t>(sepIndex)] + 1) {
            out += info.numberGroupSeparator;
            --sepIndex;
        }
    };

    // A negative section of its own is expected to show the sign in its text, as "(0.0)" does, so
    // the sign is added only when the first section is in use.
    if (number.negative && section == 0) out += info.negativeSign;

    bool decimalWritten = false;
    std::size_t cur = 0;
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        if (StartsPerMille(format, src)) {
            out += info.perMilleSymbol;
            src += 3;
            continue;
        }
        char ch = format[src++];
        // 1234567 in "#,##0" has scale 7 against four places, so the first '#' writes "1,23" and
        // then its own "4,". The '.' is included so that a pattern such as ".00" still prints the
        // integer digits before the point.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than the pattern has places: they all go here.
            while (adjust > 0) {
                out += number.Digit(cur) != '\0' ? number.digits[cur++] : '0';
                maybeSeparator();
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char c;
                // The number has not started yet at this place, so no digit is consumed. 0.05 in
                // "0.00" begins with `adjust` -2: the first two places print zeros and the third
                // takes the 5.
                if (adjust < 0) {
                    ++adjust;
                    c = digPos <= firstDigit ? '0' : '\0';
                } else {
                    c = number.Digit(cur) != '\0' ? number.digits[cur++]
                                                  : (digPos > lastDigit ? '0' : '\0');
                }
                if (c != '\0') {
                    out += c;
                    maybeSeparator();
                }
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;
                // The point appears only if a decimal follows it, either a required one or a
                // remaining digit. In "0.#", 5 prints "5" and 5.5 prints "5.5".
                if (lastDigit < 0 || (decimalPos < digitCount && number.Digit(cur) != '\0')) {
                    out += info.numberDecimalSeparator;
                    decimalWritten = true;
                }
                break;
            case '%':
                out += info.percentSymbol;
                break;
            case ',':
                break;
            case '\'':
            case '"':
                while (src < format.size() && format[src] != ch) out += format[src++];
                if (src < format.size()) ++src;
                break;
            case '\\':
                // Copies the whole UTF-8 character, since a single byte would split it. A
                // backslash at the very end prints nothing.
                if (src < format.size()) {
                    std::size_t len = Utf8Length(static_cast<unsigned char>(format[src]));
                    out += format.substr(src, len);
                    src += len;
                }
                break;
            case 'E':
            case 'e': {
                bool positiveSign = false;
                int zeros = 0;
                if (scientific) {
                    if (src < format.size() && format[src] == '0') {
                        ++zeros;
                    } else if (src + 1 < format.size() && format[src] == '+' &&
                               format[src + 1] == '0') {
                        positiveSign = true;
                    } else if (src + 1 < format.size() && format[src] == '-' &&
                               format[src + 1] == '0') {
                        // "E-0": a sign only for negative exponents
                    } else {
                        out += ch;
                        break;
                    }
                    while (++src < format.size() && format[src] == '0') ++zeros;
                    if (zeros > 10) zeros = 10;
                    // The exponent allows for the integer places already printed: 1500 has scale
                    // 4, so "0.0E+00" gives "1.5E+03" and "00.0E0" gives "15.0E2".
                    int exp = number.digits.empty() ? 0 : number.scale - decimalPos;
                    FormatExponent(out, info, exp, ch, zeros, positiveSign);
                    // Only the first exponent is filled in; a later one in the same section is
                    // copied as text.
                    scientific = false;
                } else {
                    out += ch;
                    if (src < format.size() && (format[src] == '+' || format[src] == '-')) {
                        out += format[src++];
                    }
                    while (src < format.size() && format[src] == '0') out += format[src++];
                }
                break;
            }
            default:
                out += ch;
                break;
        }
    }
}

// Zero keeps empty digits and no sign, the form the rest of the code tests for. Trailing zeros
// stay until a later rounding: 1200 is "1200" with scale 4.
NumberBuffer IntegerToNumber(std::uint64_t magnitude, bool negative, int precision) {
    NumberBuffer n;
    n.kind = NumberBuffer::Kind::Integer;
    n.precision = precision;
    if (magnitude != 0) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
        n.digits.assign(buf, r.ptr);
        n.scale = static_cast<int>(n.digits.size());
        n.negative = negative;
    }
    return n;
}

// The value's first `precision` significant digits, correctly rounded from its exact
// binary value, trailing zeros dropped.
NumberBuffer FloatingToNumber(double value, int precision) {
    NumberBuffer n;
    n.kind = NumberBuffer::Kind::Floating;
    n.precision = precision;
    n.negative = std::signbit(value);
    // A negative zero keeps its sign bit here; RoundNumber or the custom pattern code clears it
    // later, so it prints without a minus.
    if (value == 0) return n;
    char buf[64];
    // Scientific output has one digit before the point, hence `precision - 1` decimals. 1234.5 at
    // 15 digits gives "1.23450000000000e+03", which becomes "12345" with scale 4.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           precision - 1);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = text.find('e');
    for (char ch : text.substr(0, e)) {
        if (ch != '.') n.digits += ch;
    }
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    int exponent = 0;
    const char* p = text.data() + e + 1;
    // std::from_chars does not accept a leading plus sign, and std::to_chars writes one for
    // exponents that are not negative.
    if (*p == '+') ++p;
    std::from_chars(p, text.data() + text.size(), exponent);
    n.scale = exponent + 1;
    return n;
}

// Rebuilds the value from its digits and compares. If the rounded digits overflow, as those of the
// largest double do at 15 digits, std::from_chars leaves `back` at 0 and the comparison fails, so
// the caller takes more digits.
bool RoundTrips(const NumberBuffer& n, double value, bool isSingle) {
    std::string text = "0." + n.digits + "e" + std::to_string(n.scale);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (n.negative) back = -back;
    if (isSingle) return static_cast<float>(back) == static_cast<float>(value);
    return back == value;
}

}  // namespace

NumberBuffer DecimalToNumber(const Decimal& value) {
    NumberBuffer n;
    n.kind = NumberBuffer::Kind::Decimal;
    n.precision = 29;
    // Joins the 96-bit coefficient in one integer, at most 29 decimal digits. They come out lowest
    // first and are reversed afterwards.
    unsigned __int128 c = (static_cast<unsigned __int128>(value.High32()) << 64) | value.Low64();
    char buf[40];
    int len = 0;
    while (c != 0) {
        buf[len++] = static_cast<char>('0' + static_cast<int>(c % 10));
        c /= 10;
    }
    for (int i = len - 1; i >= 0; --i) n.digits += buf[i];
    // Trailing zeros are kept, so 1.50 is "150" with scale 1. A zero with two decimals has no
    // digits and scale -2, from which plain "G" prints "0.00".
    n.scale = len - value.Scale();
    n.negative = value.IsNegative();
    return n;
}

bool AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, int bits,
                   bool isSigned, std::string_view format, const CultureInfo& culture) {
    Spec spec = ParseSpec(format);
    char upper = Upper(spec.letter);
    if (spec.letter != '\0' && ((upper == 'G' && spec.digits < 1) || upper == 'D')) {
        // The sign is written before the padding, so -5 in "D3" prints "-005".
        if (negative && magnitude != 0) out += culture.negativeSign;
        AppendDigits(out, magnitude, spec.digits);
        return true;
    }
    if (spec.letter != '\0' && upper == 'X') {
        // Negative values print their two's complement at the type's width (32 bits for
        // int, 64 for long, 16 for short, 8 for sbyte).
        std::uint64_t raw = negative ? 0 - magnitude : magnitude;
        // Sixteen-bit -1 becomes all ones in 64 bits and is cut to "FFFF". The 64-bit case skips
        // the mask because shifting by the full width is undefined.
        if (bits < 64) raw &= (std::uint64_t(1) << bits) - 1;
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, raw, 16);
        int len = static_cast<int>(r.ptr - buf);
        if (spec.digits > len) out.append(static_cast<std::size_t>(spec.digits - len), '0');
        for (char* p = buf; p != r.ptr; ++p) out += spec.letter == 'X' ? Upper(*p) : *p;
        return true;
    }
    int precision = bits == 64 ? (isSigned ? 19 : 20) : (bits == 32 ? 10 : (bits == 16 ? 5 : 3));
    NumberBuffer n = IntegerToNumber(magnitude, negative, precision);
    if (spec.letter == '\0') {
        NumberToStringFormat(out, n, format, culture);
        return true;
    }
    return NumberToString(out, n, spec.letter, spec.digits, culture, false);
}

bool AppendFloating(std::string& out, double value, bool isSingle, std::string_view format,
                    const CultureInfo& culture) {
    // NaN and the infinities are answered before the format is parsed, so for them every format
    // succeeds and is ignored.
    if (std::isnan(value)) {
        out += culture.nanSymbol;
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? culture.negativeInfinitySymbol : culture.positiveInfinitySymbol;
        return true;
    }
    Spec spec = ParseSpec(format);
    // The runtime this mirrors prints 15 significant digits for a double and 7 for a float
    // by default; more only when a format asks for them ("R", "G17", "E15").
    int precision = isSingle ? 7 : 15;
    int wide = isSingle ? 9 : 17;
    switch (spec.letter) {
        case 'R':
        case 'r': {
            // Tries the short form first: 0.1 comes back exactly from 15 digits and prints "0.1",
            // while 0.1 + 0.2 does not and prints "0.30000000000000004" from 17.
            NumberBuffer n = FloatingToNumber(value, precision);
            if (!RoundTrips(n, value, isSingle)) {
                n = FloatingToNumber(value, wide);
                precision = wide;
            }
            return NumberToString(out, n, 'G', precision, culture, false);
        }
        case 'E':
        case 'e':
            // "E14" needs 15 digits in all and still fits a double's default; "E15" needs 16, so
            // 17 are produced and NumberToString rounds them down.
            if (spec.digits > precision - 1) precision = wide;
            break;
        case 'G':
        case 'g':
            if (spec.digits > precision) precision = wide;
            break;
        default:
            break;
    }
    // Later rounding works on these decimal digits and not on the binary value. The double 1.005
    // lies slightly below that number, but its 15 digits are "1005", so "F2" gives "1.01". Places
    // beyond the precision are zeros: 1.0 / 3 in "F17" prints "0.33333333333333300".
    NumberBuffer n = FloatingToNumber(value, precision);
    if (spec.letter == '\0') {
        NumberToStringFormat(out, n, format, culture);
        return true;
    }
    return NumberToString(out, n, spec.letter, spec.digits, culture, false);
}

bool AppendDecimal(std::string& out, const Decimal& value, std::string_view format,
                   const CultureInfo& culture) {
    Spec spec = ParseSpec(format);
    // The digits are exact, so unlike a double no precision has to be chosen first. The last
    // argument of NumberToString below is what lets plain "G" keep the trailing zeros.
    NumberBuffer n = DecimalToNumber(value);
    if (spec.letter == '\0') {
        NumberToStringFormat(out, n, format, culture);
        return true;
    }
    return NumberToString(out, n, spec.letter, spec.digits, culture, true);
}

}  // namespace engine::detail
