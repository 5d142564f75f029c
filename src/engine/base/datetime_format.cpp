// DateTime formatting and parsing in the invariant culture.
#include <array>
#include <cctype>

#include "engine/base/datetime.h"
#include "engine/base/datetime_internal.h"

namespace engine {

namespace {

using datetime_detail::DateToTicks;
using datetime_detail::SplitDate;
using datetime_detail::TimeToTicks;

// Turns DateTime values into text and text back into values, both driven by the same pattern
// language. For output, ToString swaps a one-letter format for its pattern, and FormatCustom walks
// that pattern token by token, appending to one string. For input, ParsePattern trims the text,
// ExactParser walks the pattern and the text together to fill a Fields record, and Build turns the
// record into a value with defaults and a kind. Formatting reports a bad pattern by throwing,
// while the parsing steps return false or nullopt, and only ParseExact and Parse turn that into a
// FormatError. TryParse tries a fixed list of patterns in order through the exact parser.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
// Entry k abbreviates entry k of kDayNames. Both tables start at Sunday because they are indexed
// with the DayOfWeek value, and the parser stores the matched index as the day of the week.
constexpr std::array<const char*, 7> kDayAbbrev = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Zero-based, so formatting reads month - 1 and parsing stores the index + 1.
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbrev = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

[[noreturn]] void BadFormat() {
    throw FormatError("input string was not in a correct format");
}

// Gives the length of the run of equal characters starting at `pos`, which is the token length.
// For "yyyy-MM" at 0 it is 4. It is at least 1 for a valid position, so the pattern loops always
// advance.
int RepeatCount(std::string_view format, size_t pos) {
    size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

// The width is a minimum and never cuts digits: 5 at width 2 gives "05", 123 at width 2 gives
// "123". Zeros would land before a minus sign, so callers pass non-negative values.
void AppendPadded(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value);
    // The comparison must come first, because `width - digits.size()` is unsigned and would wrap
    // to a huge count for a longer number.
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// The pattern behind a one-letter standard format, or empty when the letter is not one.
// 'u' and 'r' also mark the text as UTC when parsed (see `impliesUtc`).
std::string_view StandardPattern(char letter) {
    switch (letter) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'm':
        case 'M':
            return "MMMM dd";
        case 'o':
        case 'O':
            // Separators are quoted here so that they are read as plain text, whatever meaning a
            // character may have in a pattern. The closing K prints "Z", an offset or nothing
            // depending on the kind, which is how this form carries the kind.
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'r':
        case 'R':
            return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'U':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            return {};
    }
}

// The offset that "z" and "K" print: zero for Utc values, the local zone's otherwise.
TimeSpan OffsetFor(const DateTime& value) {
    // Unspecified values are treated like Local ones here. K never reaches this with an
    // Unspecified value, but "z" does and prints the local offset.
    if (value.Kind() == DateTimeKind::Utc) return TimeSpan::Zero();
    return TimeZoneInfo::Local().GetUtcOffset(value);
}

// Prints the sign, then hours, and minutes only from three letters on. For -5:30 the lengths 1, 2
// and 3 give "-5", "-05" and "-05:30".
void AppendOffset(std::string& out, TimeSpan offset, int tokenLen) {
    int64_t minutes = offset.Ticks() / TimeSpan::TicksPerMinute;
    // The sign is taken from the total minutes before they are made positive. Taking it from the
    // hours would lose it for offsets under an hour, such as -00:30.
    out += minutes < 0 ? '-' : '+';
    if (minutes < 0) minutes = -minutes;
    if (tokenLen <= 1) {
        out += std::to_string(minutes / 60);
    } else {
        AppendPadded(out, minutes / 60, 2);
        if (tokenLen >= 3) {
            out += ':';
            AppendPadded(out, minutes % 60, 2);
        }
    }
}

// Reads the quoted literal whose opening quote is at `pos` into `out`; returns its length
// including both quotes, or nullopt when it is not closed.
std::optional<size_t> ReadQuoted(std::string_view format, size_t pos, std::string& out) {
    char quote = format[pos];
    size_t i = pos + 1;
    while (i < format.size() && format[i] != quote) {
        // A backslash takes the next character literally, even the quote itself: 'a\'b' yields a'b
        // with length 6. A backslash at the very end leaves nothing to escape and fails.
        if (format[i] == '\\') {
            if (++i >= format.size()) return std::nullopt;
        }
        out += format[i++];
    }
    if (i >= format.size()) return std::nullopt;
    // The length counts pattern characters, not literal ones, so callers can step over the token
    // even when escapes made the literal shorter. On failure `out` may already hold part of the
    // text.
    return i - pos + 1;
}

// The formatting side of ReadQuoted: an unclosed quote throws here, while the parser calls
// ReadQuoted directly and just fails the match.
size_t AppendQuoted(std::string_view format, size_t pos, std::string& out) {
    auto length = ReadQuoted(format, pos, out);
    if (!length) BadFormat();
    return *length;
}

// Each case appends its text and sets `n` to the number of pattern characters it used; the end of
// the loop advances by `n`. Cases that leave `n` at 1, such as K and plain characters, handle one
// character at a time, so repeated ones are printed repeatedly.
void FormatCustom(const DateTime& value, std::string_view format, std::string& out) {
    int year, month, day;
    SplitDate(value.Ticks(), &year, &month, &day, nullptr);
    size_t i = 0;
    while (i < format.size()) {
        char ch = format[i];
        int n = 1;
        switch (ch) {
            case 'g':
                n = RepeatCount(format, i);
                out += "A.D.";
                break;
            case 'h': {
                n = RepeatCount(format, i);
                // On a 12-hour clock both midnight and noon are written 12, so a remainder of 0 is
                // replaced: hour 0 and hour 12 print "12", hour 13 prints "1".
                int hour = value.Hour() % 12;
                AppendPadded(out, hour == 0 ? 12 : hour, n > 2 ? 2 : n);
                break;
            }
            case 'H':
                n = RepeatCount(format, i);
                AppendPadded(out, value.Hour(), n > 2 ? 2 : n);
                break;
            case 'm':
                n = RepeatCount(format, i);
                AppendPadded(out, value.Minute(), n > 2 ? 2 : n);
                break;
            case 's':
                n = RepeatCount(format, i);
                AppendPadded(out, value.Second(), n > 2 ? 2 : n);
                break;
            case 'f':
            case 'F': {
                n = RepeatCount(format, i);
                if (n > 7) BadFormat();
                int64_t fraction = value.Ticks() % TimeSpan::TicksPerSecond;
                // Drops the digits beyond the requested count by truncation, not rounding. A
                // fraction of 1234567 ticks with "fff" is divided four times and leaves 123.
                for (int k = n; k < 7; ++k) fraction /= 10;
                if (ch == 'f') {
                    AppendPadded(out, fraction, n);
                } else {
                    int digits = n;
                    // Strips trailing zeros and shrinks the width with each one, so leading zeros
                    // survive. For .050 with "FFF" the fraction is 50, becomes 5 with two digits
                    // left, and prints "05".
                    while (digits > 0 && fraction % 10 == 0) {
                        fraction /= 10;
                        --digits;
                    }
                    if (digits > 0) {
                        AppendPadded(out, fraction, digits);
                    } else if (!out.empty() && out.back() == '.') {
                        out.pop_back();  // "ss.FFF" on a whole second prints no dot
                    }
                }
                break;
            }
            case 't':
                n = RepeatCount(format, i);
                out += value.Hour() < 12 ? (n == 1 ? "A" : "AM") : (n == 1 ? "P" : "PM");
                break;
            case 'd':
                n = RepeatCount(format, i);
                if (n <= 2) {
                    AppendPadded(out, day, n);
                } else {
                    int dow = static_cast<int>(value.GetDayOfWeek());
                    out += n == 3 ? kDayAbbrev[dow] : kDayNames[dow];
                }
                break;
            case 'M':
                n = RepeatCount(format, i);
                if (n <= 2) {
                    AppendPadded(out, month, n);
                } else {
                    out += n == 3 ? kMonthAbbrev[month - 1] : kMonthNames[month - 1];
                }
                break;
            case 'y':
                n = RepeatCount(format, i);
                // One or two letters print the year within its century, so 2005 gives "5" for "y"
                // and "05" for "yy". Longer runs print the full year padded to the run length.
                AppendPadded(out, n <= 2 ? year % 100 : year, n);
                break;
            case 'z':
                n = RepeatCount(format, i);
                AppendOffset(out, OffsetFor(value), n);
                break;
            case 'K':
                if (value.Kind() == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (value.Kind() == DateTimeKind::Local) {
                    // A Local value always gets the full "+hh:mm" form. An Unspecified value falls
                    // through both branches and prints nothing.
                    AppendOffset(out, OffsetFor(value), 3);
                }
                break;
            case '\'':
            case '"':
                n = static_cast<int>(AppendQuoted(format, i, out));
                break;
            case '%':
                // The percent sign lets a single letter be used as a custom token, since a format
                // of length one is otherwise looked up as a standard one. Refusing "%%" also keeps
                // the recursion below to one level.
                if (i + 1 >= format.size() || format[i + 1] == '%') BadFormat();
                // Only one character is passed on, so the run is not counted: "%dd" on the 5th
                // prints "5" twice. The same `out` is shared, which lets "%F" still remove a dot
                // printed before it.
                FormatCustom(value, format.substr(i + 1, 1), out);
                n = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) BadFormat();
                out += format[i + 1];
                n = 2;
                break;
            default:
                out += ch;  // ':' and '/' are the invariant separators themselves
                break;
        }
        i += static_cast<size_t>(n);
    }
}

}  // namespace

std::string DateTime::ToString() const {
    return ToString("G");
}

// A format of exactly one character is always a standard letter and throws if it is unknown;
// anything longer is a custom pattern. An empty format means "G".
std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    std::string out;
    if (format.size() == 1) {
        std::string_view pattern = StandardPattern(format[0]);
        if (pattern.empty()) BadFormat();
        // "U" shares its pattern with "F" and differs only in this conversion to UTC before the
        // fields are split.
        DateTime value = format[0] == 'U' ? ToUniversalTime() : *this;
        FormatCustom(value, pattern, out);
        return out;
    }
    FormatCustom(*this, format, out);
    return out;
}

// ---- Parsing ------------------------------------------------------------------------------

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Compares byte by byte. The cast to unsigned char is needed because std::tolower has undefined
// behaviour for negative char values, which non-ASCII text can produce.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// What the tokens of one parse attempt have found. -1 means "not given", which Build must be able
// to tell from a real 0, for example to choose between a default date and a written one.
struct Fields {
    int year = -1, month = -1, day = -1;
    int hour = -1, minute = -1, second = -1;
    int64_t fraction = -1;  // ticks within the second
    int dayOfWeek = -1;
    int timeMark = 0;  // 0 none, 1 AM, 2 PM
    bool twoDigitYear = false;
    bool hour12 = false;
    bool hasZone = false;
    bool zoneIsZ = false;  // "Z" or "GMT" rather than a numeric offset
    int64_t offsetTicks = 0;
};

// C# fails a parse that gives one field two different values ("dd d" with 05 6).
bool SetOnce(int& field, int value) {
    if (field != -1 && field != value) return false;
    field = value;
    return true;
}

// Matches text against a pattern from left to right without backtracking. `pos_` only moves
// forward and is not restored after a failure, so each attempt needs a new parser and a new
// Fields. It holds a view, so the text must outlive it.
class ExactParser {
public:
    ExactParser(std::string_view text, DateTimeStyles styles) : text_(text), styles_(styles) {}

    bool Run(std::string_view format, Fields& f) {
        size_t i = 0;
        while (i < format.size()) {
            // White space is skipped before each pattern token, not inside one, so "10 : 20"
            // matches "H:m" but digits of one number cannot be split.
            if (HasStyle(styles_, DateTimeStyles::AllowInnerWhite)) SkipWhite();
            size_t used = 0;
            if (!Token(format, i, f, &used)) return false;
            i += used;
        }
        return true;
    }

    bool AtEnd() const { return pos_ == text_.size(); }
    void SkipWhite() {
        while (pos_ < text_.size() && IsWhite(text_[pos_])) ++pos_;
    }

private:
    // 1 digit format: one or two digits; n digits: exactly n.
    bool Digits(int tokenLen, int* value) {
        int minLen = tokenLen == 1 ? 1 : tokenLen;
        int maxLen = tokenLen == 1 ? 2 : tokenLen;
        int v = 0, len = 0;
        while (len < maxLen && pos_ < text_.size() &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            // Reading stops at the maximum length even if more digits follow, so adjacent fields
            // work: "MMdd" reads "0305" as 03 and 05. A single-letter token takes two digits when
            // it can.
            v = v * 10 + (text_[pos_] - '0');
            ++pos_;
            ++len;
        }
        *value = v;
        return len >= minLen;
    }

    bool Match(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Longest case-insensitive match among names; returns the index or -1.
    template <size_t N>
    int MatchName(const std::array<const char*, N>& names) {
        int best = -1;
        size_t bestLen = 0;
        for (size_t k = 0; k < N; ++k) {
            std::string_view name = names[k];
            // The length is tested before the text is compared, so a name running past the end of
            // the text cannot match. When nothing matches, `bestLen` stays 0 and the position does
            // not move.
            if (name.size() > bestLen && pos_ + name.size() <= text_.size() &&
                EqualsIgnoreCase(text_.substr(pos_, name.size()), name)) {
                best = static_cast<int>(k);
                bestLen = name.size();
            }
        }
        pos_ += bestLen;
        return best;
    }

    bool Offset(int tokenLen, Fields& f) {
        bool negative;
        if (Match('+')) {
            negative = false;
        } else if (Match('-')) {
            negative = true;
        } else {
            return false;
        }
        // "z" and "zz" read hours only; "zzz" (and "K") one or two hour digits, an optional
        // ":" and two minute digits.
        int hours = 0, minutes = 0;
        if (tokenLen < 3) {
            if (!Digits(tokenLen, &hours)) return false;
        } else {
            // The hours take two digits where possible. "+0530" reads 05 and then 30, while "+530"
            // reads 53, finds only one digit for the minutes and fails.
            if (!Digits(1, &hours)) return false;
            Match(':');
            if (!Digits(2, &minutes)) return false;
        }
        if (minutes > 59) return false;
        int64_t ticks =
            int64_t{hours} * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute;
        // The same ±14 hour limit as TimeZoneInfo, checked on the total, so 14:00 passes and 14:01
        // fails.
        if (ticks > 14 * TimeSpan::TicksPerHour) return false;
        int64_t offset = negative ? -ticks : ticks;
        // A second zone must agree with the first, including the zero offset preset by a pattern
        // that names UTC.
        if (f.hasZone && f.offsetTicks != offset) return false;
        f.hasZone = true;
        f.offsetTicks = offset;
        return true;
    }

    // Matches the one pattern token at `i`, moves the text position past it and records its value.
    // `used` receives the number of pattern characters consumed and matters only when the result
    // is true.
    bool Token(std::string_view format, size_t i, Fields& f, size_t* used) {
        char ch = format[i];
        int n = RepeatCount(format, i);
        *used = 1;
        int value = 0;
        switch (ch) {
            case 'y':
                *used = n;
                if (n <= 2) f.twoDigitYear = true;
                return Digits(n, &value) && SetOnce(f.year, value);
            case 'M':
                *used = n;
                // Only the lower bound is checked here. Upper bounds depend on the whole date and
                // are left to DateToTicks in Build.
                if (n <= 2) return Digits(n, &value) && value >= 1 && SetOnce(f.month, value);
                value = n == 3 ? MatchName(kMonthAbbrev) : MatchName(kMonthNames);
                return value >= 0 && SetOnce(f.month, value + 1);
            case 'd':
                *used = n;
                if (n <= 2) return Digits(n, &value) && value >= 1 && SetOnce(f.day, value);
                value = n == 3 ? MatchName(kDayAbbrev) : MatchName(kDayNames);
                return value >= 0 && SetOnce(f.dayOfWeek, value);
            case 'h':
                *used = n;
                f.hour12 = true;
                return Digits(n < 2 ? 1 : 2, &value) && value <= 12 && SetOnce(f.hour, value);
            case 'H':
                *used = n;
                return Digits(n < 2 ? 1 : 2, &value) && value <= 23 && SetOnce(f.hour, value);
            case 'm':
                *used = n;
                return Digits(n < 2 ? 1 : 2, &value) && value <= 59 && SetOnce(f.minute, value);
            case 's':
                *used = n;
                return Digits(n < 2 ? 1 : 2, &value) && value <= 59 && SetOnce(f.second, value);
            case 'f':
            case 'F': {
                *used = n;
                if (n > 7) return false;
                int64_t digits = 0;
                int len = 0;
                while (len < n && pos_ < text_.size() &&
                       std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                    digits = digits * 10 + (text_[pos_++] - '0');
                    ++len;
                }
                // "f" demands exactly n digits, while "F" accepts from none to n.
                if (ch == 'f' && len != n) return false;
                if (len == 0) return true;  // an optional fraction that is absent
                // Scales the digits read to ticks, so that ".5" becomes 5000000 and ".05" becomes
                // 500000. Without this the value would depend on how many digits were written.
                for (int k = len; k < 7; ++k) digits *= 10;
                if (f.fraction != -1 && f.fraction != digits) return false;
                f.fraction = digits;
                return true;
            }
            case 't': {
                *used = n;
                int mark = 0;
                if (n == 1) {
                    if (pos_ < text_.size()) {
                        char c = static_cast<char>(
                            std::toupper(static_cast<unsigned char>(text_[pos_])));
                        mark = c == 'A' ? 1 : c == 'P' ? 2 : 0;
                        if (mark) ++pos_;
                    }
                } else if (pos_ + 2 <= text_.size()) {
                    std::string_view two = text_.substr(pos_, 2);
                    mark = EqualsIgnoreCase(two, "AM") ? 1 : EqualsIgnoreCase(two, "PM") ? 2 : 0;
                    if (mark) pos_ += 2;
                }
                // A missing AM or PM is a failure, not a default. This keeps TryParse's "tt" forms
                // from matching a text without a mark.
                if (mark == 0 || (f.timeMark != 0 && f.timeMark != mark)) return false;
                f.timeMark = mark;
                return true;
            }
            case 'g': {
                *used = n;
                for (std::string_view era : {"A.D.", "AD"}) {
                    if (pos_ + era.size() <= text_.size() &&
                        EqualsIgnoreCase(text_.substr(pos_, era.size()), era)) {
                        pos_ += era.size();
                        return true;
                    }
                }
                return false;
            }
            case 'z':
                *used = n;
                return Offset(n, f);
            case 'K':
                // Only a capital Z is accepted. With neither Z nor a sign next, K matches nothing
                // and still succeeds, so one pattern covers texts with and without a zone.
                if (Match('Z')) {
                    if (f.hasZone && f.offsetTicks != 0) return false;
                    f.hasZone = true;
                    f.zoneIsZ = true;
                    return true;
                }
                if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                    return Offset(3, f);
                }
                return true;
            case '\'':
            case '"': {
                std::string literal;
                auto length = ReadQuoted(format, i, literal);
                if (!length) return false;
                *used = *length;
                // Literals are compared with case, unlike month, day, era and AM/PM names. Near
                // the end of the text substr returns a shorter piece, which then simply differs.
                if (text_.substr(pos_, literal.size()) != literal) return false;
                pos_ += literal.size();
                return true;
            }
            case '%': {
                if (i + 1 >= format.size() || format[i + 1] == '%') return false;
                *used = 2;
                size_t inner = 0;
                // The inner token sees a one-character pattern, and its own count is dropped
                // because "%x" always uses two characters.
                return Token(format.substr(i + 1, 1), 0, f, &inner);
            }
            case '\\':
                if (i + 1 >= format.size()) return false;
                *used = 2;
                return Match(format[i + 1]);
            case '.':
                // If the dot is there, the following F token reads the digits. If it is not, the F
                // run has to be skipped with it, otherwise digits after a missing dot would be
                // taken as a fraction.
                if (Match('.')) return true;
                // ".FFF" with neither dot nor digits: the whole optional fraction is absent.
                if (i + 1 < format.size() && format[i + 1] == 'F') {
                    *used = 1 + RepeatCount(format, i + 1);
                    return true;
                }
                return false;
            case ' ':
                // Run has already skipped any white space at this point, so a pattern blank then
                // matches any amount of it, including none.
                if (HasStyle(styles_, DateTimeStyles::AllowInnerWhite)) return true;
                return Match(' ');
            default:
                return Match(ch);
        }
    }

    std::string_view text_;
    DateTimeStyles styles_;
    size_t pos_ = 0;
};

// Turns parsed fields into a value, with C#'s defaults and kind rules.
std::optional<DateTime> Build(Fields f, DateTimeStyles styles) {
    if (f.year != -1 && f.twoDigitYear) {
        // Two-digit years fall in 1930..2029.
        f.year = (f.year > 29 ? 1900 : 2000) + f.year % 100;
    }
    // The default date applies only when year, month and day are all missing. If some are given,
    // the gaps are filled one by one below: "MMMM dd" gets the current year, "yyyy MMMM" gets day
    // 1.
    if (f.year == -1 && f.month == -1 && f.day == -1) {
        if (HasStyle(styles, DateTimeStyles::NoCurrentDateDefault)) {
            f.year = f.month = f.day = 1;
        } else {
            // With a zone, "today" means today at that offset. At 23:30 UTC a text with +02:00
            // takes the next day's date, because the clock there already shows 01:30.
            DateTime now = f.hasZone ? DateTime::UtcNow().AddTicks(f.offsetTicks) : DateTime::Now();
            SplitDate(now.Ticks(), &f.year, &f.month, &f.day, nullptr);
        }
    }
    if (f.year == -1) f.year = DateTime::Now().Year();
    if (f.month == -1) f.month = 1;
    if (f.day == -1) f.day = 1;

    if (f.hour == -1) f.hour = 0;
    if (f.timeMark != 0) {
        // A mark only makes sense on a 12-hour value, so "13:00 PM" fails. 12 AM becomes 0, 12 PM
        // stays 12 and 3 PM becomes 15.
        if (f.hour > 12) return std::nullopt;
        if (f.timeMark == 1 && f.hour == 12) f.hour = 0;
        if (f.timeMark == 2 && f.hour < 12) f.hour += 12;
    }
    auto date = DateToTicks(f.year, f.month, f.day);
    auto time = TimeToTicks(f.hour, f.minute == -1 ? 0 : f.minute, f.second == -1 ? 0 : f.second);
    // This rejects impossible dates such as February 30, whose parts each pass the token checks.
    if (!date || !time) return std::nullopt;
    int64_t ticks = *date + *time + (f.fraction == -1 ? 0 : f.fraction);
    // A written weekday must agree with the date. Day 0, 0001-01-01, is a Monday, hence the + 1 to
    // line up with Sunday as 0.
    if (f.dayOfWeek != -1 && (ticks / TimeSpan::TicksPerDay + 1) % 7 != f.dayOfWeek) {
        return std::nullopt;
    }

    bool toUtc = HasStyle(styles, DateTimeStyles::AdjustToUniversal);
    if (f.hasZone) {
        // Local time minus offset gives UTC: 12:00+02:00 is 10:00 UTC. Near the ends of the
        // calendar this can leave the range, which fails the parse instead of clamping.
        int64_t utc = ticks - f.offsetTicks;
        auto instant = DateTime::FromTicks(utc, DateTimeKind::Utc);
        if (!instant) return std::nullopt;
        if (toUtc) return instant;
        // Only a text that names UTC keeps the Utc kind under RoundtripKind. A numeric offset,
        // even +00:00, goes on to become Local.
        if (HasStyle(styles, DateTimeStyles::RoundtripKind) && f.zoneIsZ) return instant;
        int64_t local = utc + TimeZoneInfo::Local().BaseUtcOffset().Ticks();
        return DateTime::FromTicks(local, DateTimeKind::Local);
    }
    if (HasStyle(styles, DateTimeStyles::AssumeUniversal)) {
        return DateTime(ticks, DateTimeKind::Utc);
    }
    if (HasStyle(styles, DateTimeStyles::AssumeLocal)) {
        DateTime local(ticks, DateTimeKind::Local);
        return toUtc ? local.ToUniversalTime() : local;
    }
    // Without a zone or an assumed one there is nothing to convert from, so the kind stays
    // Unspecified even with AdjustToUniversal.
    return DateTime(ticks, DateTimeKind::Unspecified);
}

std::string_view Trim(std::string_view text, DateTimeStyles styles) {
    if (HasStyle(styles, DateTimeStyles::AllowLeadingWhite)) {
        while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    }
    if (HasStyle(styles, DateTimeStyles::AllowTrailingWhite)) {
        while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    }
    return text;
}

}  // namespace

namespace {

// `impliesUtc`: the pattern itself names UTC (a literal "Z" or "GMT" in the standard forms).
std::optional<DateTime> ParsePattern(std::string_view text, std::string_view pattern,
                                     DateTimeStyles styles, bool impliesUtc) {
    Fields f;
    // Presetting the zone with offset 0 makes Build treat the fields as UTC. It is needed because
    // the "Z" or "GMT" in these patterns is a quoted literal, which records nothing when matched.
    f.hasZone = impliesUtc;
    f.zoneIsZ = impliesUtc;
    ExactParser parser(Trim(text, styles), styles);
    if (!parser.Run(pattern, f)) return std::nullopt;
    // Run skips white space only before tokens, so what follows the last one is skipped here
    // before the end check.
    if (HasStyle(styles, DateTimeStyles::AllowInnerWhite)) parser.SkipWhite();
    if (!parser.AtEnd()) return std::nullopt;
    return Build(f, styles);
}

}  // namespace

// Follows ToString's rule for one-letter formats, but an empty format fails here and does not mean
// "G". Writing "%d" is the way to parse with a single custom letter.
std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view format,
                                                DateTimeStyles styles) {
    if (format.empty()) return std::nullopt;
    if (format.size() == 1) {
        std::string_view pattern = StandardPattern(format[0]);
        if (pattern.empty()) return std::nullopt;
        bool utc = format[0] == 'u' || format[0] == 'r' || format[0] == 'R';
        return ParsePattern(text, pattern, styles, utc);
    }
    return ParsePattern(text, format, styles, false);
}

std::optional<DateTime> DateTime::TryParseExact(std::string_view text,
                                                const std::vector<std::string>& formats,
                                                DateTimeStyles styles) {
    // The first format that matches wins, so the order of the list decides ambiguous texts. An
    // empty list gives nullopt.
    for (const std::string& format : formats) {
        if (auto value = TryParseExact(text, format, styles)) return value;
    }
    return std::nullopt;
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format,
                              DateTimeStyles styles) {
    auto value = TryParseExact(text, format, styles);
    if (!value) throw FormatError("string was not recognized as a valid DateTime");
    return *value;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text, DateTimeStyles styles) {
    // Every form the invariant culture prints, with one- or two-digit fields, an optional
    // fraction and an optional zone. Order matters only where two forms could both match.
    static const std::vector<std::string> kForms = [] {
        // Built once, on the first call, and reused. Three dates with nine shapes each, four bare
        // times and five forms with month names give 36 patterns. The blank between date and time
        // is exactly one space unless the caller allows inner white space.
        std::vector<std::string> forms;
        const char* dates[] = {"yyyy-M-d", "yyyy/M/d", "M/d/yyyy"};
        const char* times[] = {"H:m", "H:m:s.FFFFFFF", "h:m tt", "h:m:s.FFFFFFF tt"};
        for (const char* date : dates) {
            forms.push_back(std::string(date) + "K");
            for (const char* time : times) {
                forms.push_back(std::string(date) + "'T'" + time + "K");
                forms.push_back(std::string(date) + " " + time + "K");
            }
        }
        for (const char* time : times) forms.push_back(std::string(time) + "K");
        forms.push_back("d MMM yyyy");
        forms.push_back("d MMMM yyyy");
        forms.push_back("MMMM d, yyyy");
        forms.push_back("dddd, d MMMM yyyy");
        forms.push_back("dddd, d MMMM yyyy H:m:s");
        return forms;
    }();
    DateTimeStyles lenient =
        styles | DateTimeStyles::AllowLeadingWhite | DateTimeStyles::AllowTrailingWhite;
    // Each form starts afresh. For "1/2/2024 3:04 PM" the "H:m" form stops before " PM" and fails
    // the end check, then "h:m tt" matches and gives 15:04 on January 2.
    for (const std::string& form : kForms) {
        if (auto value = TryParseExact(text, form, lenient)) {
            return value;
        }
    }
    // The RFC 1123 form names UTC.
    return ParsePattern(text, "ddd, d MMM yyyy H:m:s 'GMT'", lenient, true);
}

DateTime DateTime::Parse(std::string_view text, DateTimeStyles styles) {
    auto value = TryParse(text, styles);
    if (!value) throw FormatError("string was not recognized as a valid DateTime");
    return *value;
}

}  // namespace engine
