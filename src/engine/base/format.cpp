/*
 * Turns typed values and enums into text, parses enum text back, and expands patterns such as
 * "{0,5:F2}". A FormatArg pairs a kind with the field that kind uses, and AppendTo switches on the
 * kind to choose a formatter. FormatInto walks a pattern and calls AppendTo for each item; its two
 * wrappers differ only in how they report failure. The enum functions work on raw 64-bit values
 * and an EnumTable, and flag output relies on the ascending order that SortEnumTable gives.
 */
#include "engine/base/format.h"

#include <algorithm>
#include <charconv>

#include "engine/base/format_number.h"
#include "engine/base/log.h"

namespace engine {

// ---- Arguments ------------------------------------------------------------------------

FormatArg FormatArg::Signed(std::int64_t value, int bits) {
    FormatArg a;
    a.kind_ = Kind::Signed;
    a.signed_ = value;
    // The 64-bit field no longer tells how wide the source type was, so the width travels beside
    // the value to AppendInteger.
    a.bits_ = static_cast<std::uint8_t>(bits);
    return a;
}

FormatArg FormatArg::Unsigned(std::uint64_t value, int bits) {
    FormatArg a;
    a.kind_ = Kind::Unsigned;
    a.unsigned_ = value;
    a.bits_ = static_cast<std::uint8_t>(bits);
    return a;
}

FormatArg FormatArg::Single(float value) {
    FormatArg a;
    a.kind_ = Kind::Single;
    // Widening a float to double is exact. The separate kind is what lets AppendTo tell
    // AppendFloating that the value began as a float.
    a.double_ = value;
    return a;
}

FormatArg FormatArg::Double(double value) {
    FormatArg a;
    a.kind_ = Kind::Double;
    a.double_ = value;
    return a;
}

FormatArg FormatArg::Dec(const Decimal& value) {
    FormatArg a;
    a.kind_ = Kind::Decimal;
    a.decimal_ = value;
    return a;
}

FormatArg FormatArg::Boolean(bool value) {
    FormatArg a;
    a.kind_ = Kind::Boolean;
    a.unsigned_ = value ? 1 : 0;
    return a;
}

FormatArg FormatArg::Char(char32_t value) {
    FormatArg a;
    a.kind_ = Kind::Char;
    a.unsigned_ = value;
    return a;
}

FormatArg FormatArg::Text(std::string_view text) {
    FormatArg a;
    a.kind_ = Kind::Text;
    a.text_ = text;
    return a;
}

FormatArg FormatArg::Object(const void* object, Appender appender) {
    FormatArg a;
    a.kind_ = Kind::Object;
    // Only the pointer is kept, so the object must stay alive until the last AppendTo on this
    // argument.
    a.object_ = object;
    a.appender_ = appender;
    return a;
}

// Returns false when the chosen formatter refuses the format. A null appends nothing and succeeds,
// so FormatInto still pads it to the item's width. Booleans, characters and text ignore the
// format.
bool FormatArg::AppendTo(std::string& out, std::string_view format,
                         const CultureInfo& culture) const {
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Signed: {
            bool negative = signed_ < 0;
            // Negating in unsigned arithmetic keeps the lowest value valid: -2^63 gives the
            // magnitude 2^63, which a signed negation could not hold.
            std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(signed_)
                                               : static_cast<std::uint64_t>(signed_);
            return detail::AppendInteger(out, magnitude, negative, bits_, true, format, culture);
        }
        case Kind::Unsigned:
            return detail::AppendInteger(out, unsigned_, false, bits_, false, format, culture);
        case Kind::Single:
            return detail::AppendFloating(out, double_, true, format, culture);
        case Kind::Double:
            return detail::AppendFloating(out, double_, false, format, culture);
        case Kind::Decimal:
            return detail::AppendDecimal(out, decimal_, format, culture);
        case Kind::Boolean:
            // bool takes no format in C#: any format prints the same.
            out += unsigned_ != 0 ? "True" : "False";
            return true;
        case Kind::Char:
            AppendUtf8(out, static_cast<char32_t>(unsigned_));
            return true;
        case Kind::Text:
            out += text_;
            return true;
        case Kind::Object: {
            // The appender writes to a scratch string, so a failure halfway leaves nothing of the
            // object in out.
            std::string piece;
            if (!appender_(object_, piece, format, culture)) return false;
            out += piece;
            return true;
        }
    }
    return false;
}

namespace detail {

void LogBadFormatSpecifier(std::string_view format) {
    std::string line = "Format specifier was invalid: \"";
    line += format;
    line += '"';
    Debug::LogError(line);
}

// ---- Enums ----------------------------------------------------------------------------

void SortEnumTable(EnumTable& table) {
    // The sort must be stable: entries with equal values keep their declared order, and the exact
    // match in AppendEnum takes the first one as the name.
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

namespace {

// Keeps the low t.bits bits, so a sign-extended and a zero-extended form of one value compare
// equal: an 8-bit -1 becomes 0xFF either way. The 64-bit case is split off because shifting a
// 64-bit number by 64 is undefined.
std::uint64_t Mask(const EnumTable& t, std::uint64_t raw) {
    return t.bits >= 64 ? raw : raw & ((std::uint64_t(1) << t.bits) - 1);
}

// For a signed enum, raw must arrive sign-extended, because the cast reads all 64 bits: all ones
// prints -1, while 0xFF would print 255.
void AppendEnumNumber(std::string& out, std::uint64_t raw, const EnumTable& t) {
    FormatArg arg = t.isSigned ? FormatArg::Signed(static_cast<std::int64_t>(raw), t.bits)
                               : FormatArg::Unsigned(raw, t.bits);
    arg.AppendTo(out, {}, CultureInfo::InvariantCulture());
}

// "A, B" for a combination of flags, largest first taken, printed smallest first.
bool AppendFlags(std::string& out, std::uint64_t raw, const EnumTable& t) {
    std::uint64_t value = Mask(t, raw);
    // Zero contains no flags, so only an entry for zero itself can name it. In a sorted table of
    // non-negative values that entry is at the front.
    if (value == 0) {
        if (!t.entries.empty() && Mask(t, t.entries.front().first) == 0) {
            out += t.entries.front().second;
            return true;
        }
        return false;
    }
    std::vector<std::string_view> names;
    std::uint64_t rest = value;
    for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
        std::uint64_t flag = Mask(t, it->first);
        // A zero entry is contained in every value and would otherwise add its name to every
        // combination.
        if (flag == 0) continue;
        // An entry counts only if all its bits are still unclaimed. With A=1, B=2, AB=3 and C=4,
        // the value 7 gives up 4 to C and 3 to AB, and prints "AB, C".
        if ((rest & flag) == flag) {
            rest -= flag;
            names.push_back(it->second);
        }
    }
    // Some bits have no name. Nothing has been written to out yet, so the caller can print the
    // number instead.
    if (rest != 0) return false;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) out += ", ";
        out += *it;
    }
    return true;
}

}  // namespace

// An empty format means G, and anything longer than one character is refused. G tries an exact
// name, then a combination if the table is marked as flags, then the number. F tries a combination
// even when the table is not marked.
bool AppendEnum(std::string& out, std::uint64_t raw, const EnumTable& t, std::string_view format) {
    char f = format.empty() ? 'G' : (format.size() == 1 ? format[0] : '\0');
    switch (f) {
        case 'G':
        case 'g':
            for (const auto& e : t.entries) {
                if (Mask(t, e.first) == Mask(t, raw)) {
                    out += e.second;
                    return true;
                }
            }
            if (t.isFlags && AppendFlags(out, raw, t)) return true;
            AppendEnumNumber(out, raw, t);
            return true;
        case 'F':
        case 'f':
            if (!AppendFlags(out, raw, t)) AppendEnumNumber(out, raw, t);
            return true;
        case 'D':
        case 'd':
            AppendEnumNumber(out, raw, t);
            return true;
        case 'X':
        case 'x': {
            // The underlying type's full width in upper-case digits, whatever the letter.
            char buf[24];
            // Masking first keeps a negative value to its own width: an 8-bit -1 gives two digits,
            // not sixteen. At most 16 digits are written, so the buffer is large enough.
            auto r = std::to_chars(buf, buf + sizeof buf, Mask(t, raw), 16);
            int width = t.bits / 4;
            int len = static_cast<int>(r.ptr - buf);
            // to_chars writes no leading zeros. A 32-bit 10 comes out as one digit, so seven zeros
            // go before it: "0000000A".
            if (len < width) out.append(static_cast<std::size_t>(width - len), '0');
            for (char* p = buf; p != r.ptr; ++p) {
                out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
            }
            return true;
        }
        default:
            return false;
    }
}

// Reads either one number or a comma-separated list of names and returns the raw bits. A number
// need not match an entry, but one unknown name makes the whole result none.
std::optional<std::uint64_t> ParseEnum(std::string_view text, const EnumTable& t, bool ignoreCase) {
    std::string trimmed = Trim(text);
    if (trimmed.empty()) return std::nullopt;
    char first = trimmed[0];
    if ((first >= '0' && first <= '9') || first == '-' || first == '+') {
        if (t.isSigned) {
            auto v = ParseInt64(trimmed, NumberStyles::Integer, CultureInfo::InvariantCulture());
            if (!v) return std::nullopt;
            // The cast keeps the sign extension that AppendEnumNumber needs: "-1" becomes all
            // ones.
            return static_cast<std::uint64_t>(*v);
        }
        return ParseUInt64(trimmed, NumberStyles::Integer, CultureInfo::InvariantCulture());
    }
    std::uint64_t result = 0;
    for (const std::string& piece : Split(trimmed, U',')) {
        std::string name = Trim(piece);
        bool found = false;
        for (const auto& e : t.entries) {
            if (ignoreCase ? EqualsIgnoreCase(e.second, name) : e.second == name) {
                // Names combine by OR whether or not the table is marked as flags, so names for 1
                // and 2 give 3.
                result |= e.first;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return result;
}

}  // namespace detail

// ---- Composite formatting -------------------------------------------------------------

namespace {

constexpr int kLimit = 1000000;  // indexes and widths stop growing here, as in the runtime

// The runtime's parser, item by item. Returns false with a reason on a malformed string.
bool FormatInto(std::string& out, const CultureInfo& culture, std::string_view format,
                std::span<const FormatArg> args, const char*& reason) {
    static constexpr const char* kBadFormat = "Input string was not in a correct format.";
    std::size_t pos = 0;
    const std::size_t len = format.size();
    char ch = '\0';
    while (true) {
        while (pos < len) {
            ch = format[pos++];
            if (ch == '}') {
                if (pos < len && format[pos] == '}') {
                    ++pos;
                } else {
                    reason = kBadFormat;
                    return false;
                }
            } else if (ch == '{') {
                if (pos < len && format[pos] == '{') {
                    ++pos;
                } else {
                    // Steps back onto the brace so that pos == len below can only mean the literal
                    // text ran out. A lone '{' at the very end therefore still reaches the error
                    // check.
                    --pos;
                    break;
                }
            }
            out += ch;
        }
        if (pos == len) return true;
        ++pos;  // past '{'
        // A digit must follow the brace directly; "{ 0}" is malformed.
        if (pos == len || (ch = format[pos]) < '0' || ch > '9') {
            reason = kBadFormat;
            return false;
        }
        int index = 0;
        // The limit is tested before another digit is taken, so the index can reach at most
        // 9,999,999 and cannot overflow an int.
        do {
            index = index * 10 + (ch - '0');
            ++pos;
            if (pos == len) {
                reason = kBadFormat;
                return false;
            }
            ch = format[pos];
        } while (ch >= '0' && ch <= '9' && index < kLimit);
        if (index >= static_cast<int>(args.size())) {
            reason =
                "Index (zero based) must be greater than or equal to zero and less than the size "
                "of the argument list.";
            return false;
        }
        while (pos < len && (ch = format[pos]) == ' ') ++pos;
        bool leftJustify = false;
        int width = 0;
        if (ch == ',') {
            ++pos;
            while (pos < len && format[pos] == ' ') ++pos;
            if (pos == len) {
                reason = kBadFormat;
                return false;
            }
            ch = format[pos];
            if (ch == '-') {
                leftJustify = true;
                ++pos;
                if (pos == len) {
                    reason = kBadFormat;
                    return false;
                }
                ch = format[pos];
            }
            if (ch < '0' || ch > '9') {
                reason = kBadFormat;
                return false;
            }
            // Stops like the index loop. A digit left over after the limit is not consumed and
            // fails the closing brace test below.
            do {
                width = width * 10 + (ch - '0');
                ++pos;
                if (pos == len) {
                    reason = kBadFormat;
                    return false;
                }
                ch = format[pos];
            } while (ch >= '0' && ch <= '9' && width < kLimit);
        }
        while (pos < len && (ch = format[pos]) == ' ') ++pos;
        // Stays empty when the item has no colon, which asks AppendTo for the default format.
        std::string itemFormat;
        if (ch == ':') {
            ++pos;
            while (true) {
                if (pos == len) {
                    reason = kBadFormat;
                    return false;
                }
                ch = format[pos++];
                if (ch == '{') {
                    if (pos < len && format[pos] == '{') {
                        ++pos;
                    } else {
                        reason = kBadFormat;
                        return false;
                    }
                } else if (ch == '}') {
                    if (pos < len && format[pos] == '}') {
                        ++pos;
                    } else {
                        // Leaves pos on the closing brace with ch holding it, the same state as an
                        // item without a format, so one check below serves both.
                        --pos;
                        break;
                    }
                }
                itemFormat += ch;
            }
        }
        // Catches stray characters after the index or width, as in "{0 x}".
        if (ch != '}') {
            reason = kBadFormat;
            return false;
        }
        ++pos;
        std::string text;
        if (!args[static_cast<std::size_t>(index)].AppendTo(text, itemFormat, culture)) {
            reason = "Format specifier was invalid.";
            return false;
        }
        // Width counts UTF-16 units as C# does, not the bytes of the UTF-8 text, so accented
        // letters do not upset the alignment.
        std::size_t shown = Utf16Length(text);
        // The comparison guards the unsigned subtraction: text longer than the width gets no
        // padding and is never cut. Width 5 with "1.50" gives one space.
        std::size_t pad =
            static_cast<std::size_t>(width) > shown ? static_cast<std::size_t>(width) - shown : 0;
        if (!leftJustify) out.append(pad, ' ');
        out += text;
        if (leftJustify) out.append(pad, ' ');
    }
}

}  // namespace

// Reports a bad pattern, index or specifier as none, without logging, and drops any text already
// built.
std::optional<std::string> TryFormatArgs(const CultureInfo& culture, std::string_view format,
                                         std::span<const FormatArg> args) {
    std::string out;
    const char* reason = nullptr;
    if (!FormatInto(out, culture, format, args, reason)) return std::nullopt;
    return out;
}

// Never fails towards the caller: on an error it logs the reason and returns the pattern itself,
// with its placeholders unexpanded. FormatInto sets reason before every false return, so it is not
// null when the line is built.
std::string FormatArgs(const CultureInfo& culture, std::string_view format,
                       std::span<const FormatArg> args) {
    std::string out;
    const char* reason = nullptr;
    if (FormatInto(out, culture, format, args, reason)) return out;
    std::string line = "Format error: ";
    line += reason;
    line += " Format: \"";
    line += format;
    line += '"';
    Debug::LogError(line);
    return std::string(format);
}

}  // namespace engine
