// TimeSpan text forms: the constant "c" form, "g"/"G" and custom patterns, and parsing.
#include <cctype>

#include "engine/base/datetime.h"

namespace engine {

namespace {

// The width is a minimum: 5 at width 2 gives "05", while 123 at width 2 stays "123". The value
// must not be negative, since the zeros would go in front of its minus sign.
void AppendPadded(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// The fields hold magnitudes and the sign sits in one flag, so the formatters can print the fields
// without sign handling.
struct Parts {
    bool negative;
    int64_t days;
    int64_t hours, minutes, seconds;
    int64_t fraction;  // ticks within the second
};

Parts Split(int64_t ticks) {
    Parts p{};
    int64_t days = ticks / TimeSpan::TicksPerDay;
    int64_t time = ticks % TimeSpan::TicksPerDay;
    p.negative = ticks < 0;
    // Division truncates toward zero, so for a negative span quotient and remainder are both zero
    // or negative and can be flipped separately. Negating ticks before dividing would overflow for
    // INT64_MIN.
    if (p.negative) {
        days = -days;
        time = -time;
    }
    p.days = days;
    p.hours = time / TimeSpan::TicksPerHour % 24;
    // Minutes are counted over the whole time of day and then reduced: 3725 seconds are 62
    // minutes, of which % 60 keeps 2.
    p.minutes = time / TimeSpan::TicksPerMinute % 60;
    p.seconds = time / TimeSpan::TicksPerSecond % 60;
    p.fraction = time % TimeSpan::TicksPerSecond;
    return p;
}

// Length of the run of equal characters starting at pos, so "hh:mm" at 0 gives 2. pos must lie
// inside the format.
int RepeatCount(std::string_view format, size_t pos) {
    size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

[[noreturn]] void BadFormat() {
    throw FormatError("input string was not in a correct format");
}

// Appends the text of a quoted literal starting at the quote at `pos`; returns its length
// including both quotes.
size_t AppendQuoted(std::string_view format, size_t pos, std::string& out) {
    char quote = format[pos];
    size_t i = pos + 1;
    while (i < format.size() && format[i] != quote) {
        // A backslash makes the next character literal, so an escaped quote does not end the text.
        if (format[i] == '\\') {
            if (++i >= format.size()) BadFormat();
        }
        out += format[i++];
    }
    // The end was reached without a closing quote.
    if (i >= format.size()) BadFormat();
    return i - pos + 1;
}

// Each case sets n to the number of pattern characters it used, and the loop advances by that. The
// sign is not written, and days appear through 'd' alone: one day and two hours under "hh" gives
// "02".
std::string FormatCustom(const Parts& p, std::string_view format) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char ch = format[i];
        int n = 0;
        switch (ch) {
            case 'h':
            case 'm':
            case 's': {
                n = RepeatCount(format, i);
                if (n > 2) BadFormat();
                int64_t value = ch == 'h' ? p.hours : ch == 'm' ? p.minutes : p.seconds;
                AppendPadded(out, value, n);
                break;
            }
            case 'd':
                n = RepeatCount(format, i);
                if (n > 8) BadFormat();
                AppendPadded(out, p.days, n);
                break;
            case 'f':
            case 'F': {
                n = RepeatCount(format, i);
                if (n > 7) BadFormat();
                int64_t fraction = p.fraction;
                // Cuts the seven fraction digits down to the first n without rounding: 1239999
                // with n = 3 becomes 123.
                for (int k = n; k < 7; ++k) fraction /= 10;
                if (ch == 'f') {
                    AppendPadded(out, fraction, n);
                } else {
                    int digits = n;
                    // 'F' also drops trailing zeros, and digits shrinks along so that leading
                    // zeros survive: 0500000 with n = 3 is 050, then 5 at width 2, written "05". A
                    // zero fraction writes nothing.
                    while (digits > 0 && fraction % 10 == 0) {
                        fraction /= 10;
                        --digits;
                    }
                    if (digits > 0) AppendPadded(out, fraction, digits);
                }
                break;
            }
            case '\'':
            case '"':
                n = static_cast<int>(AppendQuoted(format, i, out));
                break;
            case '%':
                if (i + 1 >= format.size() || format[i + 1] == '%') BadFormat();
                // The next character is formatted as a pattern of its own, so "%h" gives unpadded
                // hours. For five hours "%hh" gives "55", because the second h is read as a new
                // specifier.
                out += FormatCustom(p, format.substr(i + 1, 1));
                n = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) BadFormat();
                out += format[i + 1];
                n = 2;
                break;
            // Separators are not accepted bare; a colon has to be quoted or escaped, as in
            // hh':'mm.
            default:
                BadFormat();
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

std::string TimeSpan::ToString() const {
    return ToString("c");
}

// The standard letters are tried first and everything longer goes to FormatCustom. An empty format
// means the constant form.
std::string TimeSpan::ToString(std::string_view format) const {
    Parts p = Split(ticks_);
    std::string out;
    if (format.empty() || format == "c" || format == "t" || format == "T") {
        if (p.negative) out += '-';
        if (p.days != 0) {
            out += std::to_string(p.days);
            out += '.';
        }
        AppendPadded(out, p.hours, 2);
        out += ':';
        AppendPadded(out, p.minutes, 2);
        out += ':';
        AppendPadded(out, p.seconds, 2);
        if (p.fraction != 0) {
            out += '.';
            AppendPadded(out, p.fraction, 7);
        }
        return out;
    }
    if (format == "g" || format == "G") {
        bool full = format == "G";
        if (p.negative) out += '-';
        // "G" writes every field at full width and "g" leaves out what is zero: one hour is
        // "0:01:00:00.0000000" in "G" and "1:00:00" in "g".
        if (full || p.days != 0) {
            out += std::to_string(p.days);
            out += ':';
        }
        AppendPadded(out, p.hours, full ? 2 : 1);
        out += ':';
        AppendPadded(out, p.minutes, 2);
        out += ':';
        AppendPadded(out, p.seconds, 2);
        if (full) {
            out += '.';
            AppendPadded(out, p.fraction, 7);
        } else if (p.fraction != 0) {
            int64_t fraction = p.fraction;
            int digits = 7;
            // Ends because the fraction is nonzero here. 0500000 becomes 5 with digits 2, and the
            // padding restores ".05".
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            out += '.';
            AppendPadded(out, fraction, digits);
        }
        return out;
    }
    if (format.size() == 1) BadFormat();  // one-letter custom specifiers need "%"
    return FormatCustom(p, format);
}

namespace {

// A reader over the constant form, C#'s rules: any count of digits per field (leading zeros
// allowed) up to the field's maximum, at most seven fraction digits.
class SpanReader {
public:
    // Keeps a view, so the text must outlive the reader.
    explicit SpanReader(std::string_view text) : text_(text) {}

    std::optional<TimeSpan> Read() {
        SkipBlanks();
        bool negative = false;
        if (Peek() == '-') {
            negative = true;
            ++pos_;
        }
        int64_t time = 0;
        // Looks past the first digits to choose the form: "5:30" starts with hours, while "5" and
        // "5.01:00" start with days.
        if (NextNonDigit() == ':') {
            if (!ReadTime(&time)) return std::nullopt;
        } else {
            int64_t days;
            // This limit keeps the multiplication by TicksPerDay below from overflowing.
            if (!ReadInt(INT64_MAX / TimeSpan::TicksPerDay, &days)) return std::nullopt;
            time = days * TimeSpan::TicksPerDay;
            if (Peek() == '.') {
                ++pos_;
                int64_t rest;
                if (!ReadTime(&rest)) return std::nullopt;
                // The day limit was rounded down, so the largest day count plus a late time of day
                // can still pass INT64_MAX.
                if (__builtin_add_overflow(time, rest, &time)) return std::nullopt;
            }
        }
        SkipBlanks();
        // Anything left over makes the whole text invalid, including an eighth fraction digit that
        // ReadTime did not consume.
        if (pos_ < text_.size()) return std::nullopt;
        return TimeSpan(negative ? -time : time);
    }

private:
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    char NextNonDigit() const {
        size_t i = pos_;
        while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i;
        return i < text_.size() ? text_[i] : '\0';
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // Fails when there is no digit or the value passes max. Checking after each digit also keeps v
    // small, so a long run of digits cannot overflow it.
    bool ReadInt(int64_t max, int64_t* value) {
        int64_t v = 0;
        size_t start = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            v = v * 10 + (text_[pos_] - '0');
            if (v > max) return false;
            ++pos_;
        }
        *value = v;
        return pos_ > start;
    }

    // Reads hours and minutes, then optional seconds and fraction; *time is written on success
    // alone.
    bool ReadTime(int64_t* time) {
        int64_t unit;
        if (!ReadInt(23, &unit)) return false;
        int64_t t = unit * TimeSpan::TicksPerHour;
        if (Peek() != ':') return false;
        ++pos_;
        if (!ReadInt(59, &unit)) return false;
        t += unit * TimeSpan::TicksPerMinute;
        if (Peek() == ':') {
            ++pos_;
            // The seconds digits may be missing before a fraction, so "1:02:.5" is half a second
            // past 1:02.
            if (Peek() != '.') {
                if (!ReadInt(59, &unit)) return false;
                t += unit * TimeSpan::TicksPerSecond;
            }
            if (Peek() == '.') {
                ++pos_;
                // f is the tick value of the current digit place: ".25" adds 2 and then 5 times
                // the next smaller units. The loop stops once f is down to one tick.
                int64_t f = TimeSpan::TicksPerSecond;
                while (f > 1 && std::isdigit(static_cast<unsigned char>(Peek()))) {
                    f /= 10;
                    t += (Peek() - '0') * f;
                    ++pos_;
                }
            }
        }
        *time = t;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<TimeSpan> TimeSpan::TryParse(std::string_view text) {
    return SpanReader(text).Read();
}

// Malformed text and values out of range end in the same FormatError, as TryParse does not tell
// them apart.
TimeSpan TimeSpan::Parse(std::string_view text) {
    auto value = TryParse(text);
    if (!value) throw FormatError("string was not recognized as a valid TimeSpan");
    return *value;
}

}  // namespace engine
