/*
 * Walks UTF-8 text one code point at a time to search, cut, trim, split, pad and case-map it,
 * while callers give and receive positions in UTF-16 units. DecodeUtf8 is the base step: it yields
 * a code point and the bytes to advance, and an undecodable byte yields U+FFFD with length 1, so
 * the scanning loops move forward on bad input too. Index-based functions turn a unit index into a
 * byte offset, work on bytes, then count units again for the result. The split functions supply a
 * matcher to one shared loop, and the trim functions share two offset scans. No state is kept
 * between calls.
 */
#include "engine/base/text.h"

#include <algorithm>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points from U+10000 up need a surrogate pair in UTF-16, hence 2 units.
std::size_t Utf16Units(char32_t c) {
    return c >= 0x10000 ? 2 : 1;
}

// Byte offset of UTF-16 index `index`, or npos when it is past the end. An index that
// falls between the two units of a surrogate pair maps to the start of that character.
std::size_t ByteOffsetOfUnit(std::string_view text, std::size_t index) {
    std::size_t units = 0, pos = 0;
    while (pos < text.size() && units < index) {
        DecodedChar d = DecodeUtf8(text, pos);
        if (units + Utf16Units(d.codePoint) > index) return pos;
        units += Utf16Units(d.codePoint);
        pos += d.length;
    }
    // The loop also ends when the text runs out; units is then still below index, which marks an
    // index past the end.
    return units == index ? pos : std::string_view::npos;
}

// Turns a byte offset back into a UTF-16 index. The offset must be a character boundary: a
// sequence cut in half would be counted as one unit per leftover byte.
std::size_t UnitsBefore(std::string_view text, std::size_t bytes) {
    return Utf16Length(text.substr(0, bytes));
}

bool InList(char32_t c, std::string_view list) {
    for (std::size_t i = 0; i < list.size();) {
        DecodedChar d = DecodeUtf8(list, i);
        if (d.codePoint == c) return true;
        i += d.length;
    }
    return false;
}

// `trimChars` empty means white space.
bool IsTrimmed(char32_t c, std::string_view trimChars) {
    return trimChars.empty() ? IsWhiteSpace(c) : InList(c, trimChars);
}

// Returns the byte offset of the first character to keep, or text.size() when every character is
// trimmed or the text is empty.
std::size_t TrimStartOffset(std::string_view text, std::string_view trimChars) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        DecodedChar d = DecodeUtf8(text, pos);
        if (!IsTrimmed(d.codePoint, trimChars)) break;
        pos += d.length;
    }
    return pos;
}

// Scans forward because DecodeUtf8 can only read from a character's start. Each kept character
// moves the end past itself, so for "a b  " it becomes 1, then 3, and the trailing blanks leave it
// at 3. With nothing to keep it stays 0.
std::size_t TrimEndOffset(std::string_view text, std::string_view trimChars) {
    std::size_t end = 0, pos = 0;
    while (pos < text.size()) {
        DecodedChar d = DecodeUtf8(text, pos);
        pos += d.length;
        if (!IsTrimmed(d.codePoint, trimChars)) end = pos;
    }
    return end;
}

// Pairs where the upper case is the even code point (U+0100 A-macron and its a-macron).
bool InEvenUpperRange(char32_t c) {
    return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) ||
           (c >= 0x014A && c <= 0x0177) || (c >= 0x01A0 && c <= 0x01A1) ||
           (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF);
}

// Pairs where the upper case is the odd code point.
bool InOddUpperRange(char32_t c) {
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) ||
           (c >= 0x01AF && c <= 0x01B0);
}

void Push(std::vector<std::string>& out, std::string_view piece, SplitOptions options) {
    if (options == SplitOptions::RemoveEmptyEntries && piece.empty()) return;
    out.emplace_back(piece);
}

// Splits wherever `match` reports a separator length at a byte offset (0 for none).
template <class Match>
std::vector<std::string> SplitWith(std::string_view text, SplitOptions options, Match match) {
    std::vector<std::string> out;
    std::size_t start = 0, pos = 0;
    while (pos < text.size()) {
        std::size_t len = match(pos);
        if (len > 0) {
            Push(out, text.substr(start, pos - start), options);
            pos += len;
            start = pos;
        } else {
            // Stepping by whole characters means a matcher is asked only at the starts of decoded
            // characters.
            pos += DecodeUtf8(text, pos).length;
        }
    }
    // Runs even when the text ends in a separator or is empty, and then adds an empty last piece
    // unless the options drop it.
    Push(out, text.substr(start), options);
    return out;
}

std::vector<std::string> SplitAtWhiteSpace(std::string_view text, SplitOptions options) {
    return SplitWith(text, options, [&](std::size_t pos) -> std::size_t {
        DecodedChar d = DecodeUtf8(text, pos);
        return IsWhiteSpace(d.codePoint) ? d.length : 0;
    });
}

}  // namespace

// The lead byte fixes the sequence length and supplies the top bits; each continuation byte adds
// six more. For C3 A9, the lead leaves 3, and (3 << 6) | 0x29 is U+00E9. Failures consume just one
// byte, so a valid character right after a broken sequence is still found.
DecodedChar DecodeUtf8(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};
    std::size_t len;
    // `min` is the smallest code point that needs this length. It exposes overlong forms, such as
    // C0 80 for zero, after the bits are assembled.
    char32_t cp, min;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        // Reached by a continuation byte with no lead before it and by bytes from F8 up.
        return {kReplacement, 1};
    }
    if (pos + len > text.size()) return {kReplacement, 1};
    for (std::size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return {kReplacement, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    // Well-formed bits can still encode something forbidden: an overlong form, a value above the
    // Unicode limit, or a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, 1};
    return {cp, len};
}

void AppendUtf8(std::string& out, char32_t c) {
    // Replacing invalid values first keeps the output valid UTF-8 whatever is passed in, and
    // guarantees that the last branch fits in four bytes.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result, since no decoded sequence produces more units than it has
    // bytes.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar d = DecodeUtf8(text, pos);
        pos += d.length;
        if (d.codePoint >= 0x10000) {
            // The 20 bits left after subtracting 0x10000 are split in half. U+1F600 leaves 0xF600,
            // giving the high unit D83D and the low unit DE00.
            char32_t v = d.codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(d.codePoint);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in ToUtf16: D83D DE00 becomes 0x10000 + 0xF400 + 0x200, which is
            // U+1F600. The extra increment skips the low unit already used.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar d = DecodeUtf8(text, pos);
        pos += d.length;
        units += Utf16Units(d.codePoint);
    }
    return units;
}

bool IsWhiteSpace(char32_t c) {
    if (c <= 0xFF) return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsRegexSpace(char32_t c) {
    return IsWhiteSpace(c);
}

char32_t ToUpperInvariant(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if (c <= 0xFF) {
        // U+00F7 is the division sign and sits in the middle of the letters, so it must not be
        // shifted. U+00DF lies below the range and stays as it is.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
        if (c == 0xFF) return 0x0178;
        // The micro sign maps to Greek capital mu. This is one-way: lower-casing U+039C gives
        // U+03BC, not U+00B5.
        if (c == 0xB5) return 0x039C;
        return c;
    }
    // In these pairs the letters differ only in the lowest bit, so clearing it gives the upper
    // case: U+0111 becomes U+0110. An upper-case input is unchanged.
    if (InEvenUpperRange(c)) return c & ~char32_t{1};
    if (InOddUpperRange(c)) return (c & 1) ? c : c - 1;
    // Final sigma U+03C2 needs its own answer, because subtracting 0x20 would give the unassigned
    // U+03A2. Both small sigmas therefore map to U+03A3.
    if (c >= 0x03B1 && c <= 0x03C9) return c == 0x03C2 ? 0x03A3 : c - 0x20;
    if (c == 0x03AC) return 0x0386;
    // Accented Greek vowels do not keep the 0x20 distance of the plain letters, so each group has
    // its own offset; U+03AD becomes U+0388.
    if (c >= 0x03AD && c <= 0x03AF) return c - 0x25;
    if (c == 0x03CC) return 0x038C;
    if (c >= 0x03CD && c <= 0x03CE) return c - 0x3F;
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
    return c;
}

char32_t ToLowerInvariant(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c <= 0xFF) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    if (c == 0x0178) return 0xFF;
    if (InEvenUpperRange(c)) return c | 1;
    if (InOddUpperRange(c)) return (c & 1) ? c + 1 : c;
    // U+03A2 is an unassigned gap among the capitals. Capital sigma becomes U+03C3 wherever it
    // stands in a word, since no context is examined.
    if ((c >= 0x0391 && c <= 0x03A9) && c != 0x03A2) return c + 0x20;
    if (c == 0x0386) return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A) return c + 0x25;
    if (c == 0x038C) return 0x03CC;
    if (c >= 0x038E && c <= 0x038F) return c + 0x3F;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    return c;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar d = DecodeUtf8(text, pos);
        // Length 1 separates a byte that failed to decode from a real U+FFFD in the text, which
        // takes three bytes and goes through the normal path.
        if (d.codePoint == kReplacement && d.length == 1 &&
            static_cast<unsigned char>(text[pos]) >= 0x80) {
            out += text[pos];  // keep undecodable bytes as they are
        } else {
            AppendUtf8(out, ToUpperInvariant(d.codePoint));
        }
        pos += d.length;
    }
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar d = DecodeUtf8(text, pos);
        if (d.codePoint == kReplacement && d.length == 1 &&
            static_cast<unsigned char>(text[pos]) >= 0x80) {
            out += text[pos];
        } else {
            AppendUtf8(out, ToLowerInvariant(d.codePoint));
        }
        pos += d.length;
    }
    return out;
}

bool IsNullOrWhiteSpace(std::string_view text) {
    // Also true for empty text, where both sides are 0.
    return TrimStartOffset(text, {}) == text.size();
}

bool Contains(std::string_view text, std::string_view value) {
    return text.find(value) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view value) {
    return text.starts_with(value);
}

bool EndsWith(std::string_view text, std::string_view value) {
    return text.ends_with(value);
}

// Each side has its own cursor because equal characters may take different byte counts: a bad byte
// and a real U+FFFD compare equal but advance by 1 and 3. Both small sigmas match too, as they
// share one capital.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        DecodedChar x = DecodeUtf8(a, i), y = DecodeUtf8(b, j);
        if (ToUpperInvariant(x.codePoint) != ToUpperInvariant(y.codePoint)) return false;
        i += x.length;
        j += y.length;
    }
    // A text that is merely a prefix of the other leaves one cursor short of its end and so is not
    // equal.
    return i == a.size() && j == b.size();
}

int IndexOf(std::string_view text, std::string_view value, int startIndex) {
    if (startIndex < 0) return -1;
    std::size_t from = ByteOffsetOfUnit(text, static_cast<std::size_t>(startIndex));
    if (from == std::string_view::npos) return -1;
    // The search runs on bytes and only its result is converted. In "Đạt", "t" is found at byte 5,
    // and the two characters before it make the answer 2.
    std::size_t at = text.find(value, from);
    return at == std::string_view::npos ? -1 : static_cast<int>(UnitsBefore(text, at));
}

int LastIndexOf(std::string_view text, std::string_view value) {
    // An empty value is found at the very end, so the result is then the UTF-16 length of the
    // text.
    std::size_t at = text.rfind(value);
    return at == std::string_view::npos ? -1 : static_cast<int>(UnitsBefore(text, at));
}

std::optional<std::string> Substring(std::string_view text, int startIndex) {
    if (startIndex < 0) return std::nullopt;
    std::size_t from = ByteOffsetOfUnit(text, static_cast<std::size_t>(startIndex));
    if (from == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(from));
}

std::optional<std::string> Substring(std::string_view text, int startIndex, int length) {
    if (startIndex < 0 || length < 0) return std::nullopt;
    std::size_t from = ByteOffsetOfUnit(text, static_cast<std::size_t>(startIndex));
    // The sum is formed in size_t because two large int values could overflow int. An end inside a
    // surrogate pair moves back to that character's start, just as the beginning does.
    std::size_t to = ByteOffsetOfUnit(
        text, static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length));
    if (from == std::string_view::npos || to == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(from, to - from));
}

std::string Trim(std::string_view text) {
    return Trim(text, {});
}
std::string TrimStart(std::string_view text) {
    return TrimStart(text, {});
}
std::string TrimEnd(std::string_view text) {
    return TrimEnd(text, {});
}

std::string Trim(std::string_view text, std::string_view trimChars) {
    std::size_t start = TrimStartOffset(text, trimChars);
    std::string_view rest = text.substr(start);
    // The end is measured on what is left after the start was cut. Measured on the full text, an
    // all-blank input would give an end of 0, before the start.
    return std::string(rest.substr(0, TrimEndOffset(rest, trimChars)));
}

std::string TrimStart(std::string_view text, std::string_view trimChars) {
    return std::string(text.substr(TrimStartOffset(text, trimChars)));
}

std::string TrimEnd(std::string_view text, std::string_view trimChars) {
    return std::string(text.substr(0, TrimEndOffset(text, trimChars)));
}

std::string RemoveWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar d = DecodeUtf8(text, pos);
        // Copies the original bytes instead of re-encoding, so undecodable bytes pass through
        // unchanged.
        if (!IsRegexSpace(d.codePoint)) out.append(text.substr(pos, d.length));
        pos += d.length;
    }
    return out;
}

std::string Replace(std::string_view text, std::string_view oldValue, std::string_view newValue) {
    // Without this return the loop would never end: an empty value is found at every position and
    // would not advance `pos`.
    if (oldValue.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = text.find(oldValue, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(newValue);
        // Continues after the match and never looks at inserted text, so replacing "aa" by "b" in
        // "aaa" gives "ba".
        pos = at + oldValue.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string PadLeft(std::string_view text, int totalWidth, char32_t padding) {
    std::size_t length = Utf16Length(text);
    // The sign is tested before the cast, since a negative width would turn into a huge unsigned
    // number.
    if (totalWidth < 0 || length >= static_cast<std::size_t>(totalWidth)) return std::string(text);
    std::string out;
    for (std::size_t i = length; i < static_cast<std::size_t>(totalWidth);
         i += Utf16Units(padding)) {
        AppendUtf8(out, padding);
    }
    out.append(text);
    return out;
}

std::string PadRight(std::string_view text, int totalWidth, char32_t padding) {
    std::size_t length = Utf16Length(text);
    std::string out(text);
    // Only the negative case needs a return; for text that is already wide enough the loop does
    // not run.
    if (totalWidth < 0) return out;
    for (std::size_t i = length; i < static_cast<std::size_t>(totalWidth);
         i += Utf16Units(padding)) {
        AppendUtf8(out, padding);
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, char32_t separator, SplitOptions options) {
    return SplitWith(text, options, [&](std::size_t pos) -> std::size_t {
        DecodedChar d = DecodeUtf8(text, pos);
        return d.codePoint == separator ? d.length : 0;
    });
}

std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               SplitOptions options) {
    if (separator.empty()) return SplitAtWhiteSpace(text, options);
    return SplitWith(text, options, [&](std::size_t pos) -> std::size_t {
        // Compares raw bytes, so the separator must match exactly, without case folding or
        // normalization.
        return text.substr(pos).starts_with(separator) ? separator.size() : 0;
    });
}

std::vector<std::string> SplitOnChars(std::string_view text, std::string_view separators,
                                      SplitOptions options) {
    if (separators.empty()) return SplitAtWhiteSpace(text, options);
    return SplitWith(text, options, [&](std::size_t pos) -> std::size_t {
        DecodedChar d = DecodeUtf8(text, pos);
        return InList(d.codePoint, separators) ? d.length : 0;
    });
}

std::vector<std::string> SplitOnStrings(std::string_view text,
                                        std::initializer_list<std::string_view> separators,
                                        SplitOptions options) {
    // Empty separators are ignored when others exist; white space is used only if the list is
    // empty or holds nothing but empty strings.
    bool any = std::any_of(separators.begin(), separators.end(),
                           [](std::string_view s) { return !s.empty(); });
    if (!any) return SplitAtWhiteSpace(text, options);
    return SplitWith(text, options, [&](std::size_t pos) -> std::size_t {
        // List order decides between overlapping separators. "a--b" with "-" before "--" gives
        // "a", "", "b"; with "--" first it gives "a", "b".
        for (std::string_view s : separators) {
            if (!s.empty() && text.substr(pos).starts_with(s)) return s.size();
        }
        return 0;
    });
}

}  // namespace engine
