#pragma once
// String helpers with C#'s semantics on UTF-8 text. Positions and lengths (Substring,
// IndexOf, PadLeft, Length) count UTF-16 code units, as C# strings do, so "Đạt" has
// length 3 and a character outside the Basic Multilingual Plane counts 2 (a position
// between its two units moves to the character's start, since UTF-8 cannot hold half of
// it). Invalid UTF-8 bytes read as U+FFFD. Comparisons are ordinal.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ---- Code points ----------------------------------------------------------------------

struct DecodedChar {
    char32_t codePoint;
    std::size_t length;  // bytes used, at least 1
};

// The code point starting at byte `pos` (which must be inside `text`).
DecodedChar DecodeUtf8(std::string_view text, std::size_t pos);
void AppendUtf8(std::string& out, char32_t codePoint);

std::u16string ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view text);
// C#'s string.Length of the text.
std::size_t Utf16Length(std::string_view text);

// Char.IsWhiteSpace: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000. (Number parsing uses a narrower set; see parse.h.)
bool IsWhiteSpace(char32_t c);
// The regular-expression class \s, which .NET defines as the same set.
bool IsRegexSpace(char32_t c);

// Invariant case mapping, one code point to one: ASCII, Latin-1, Latin Extended-A, the
// Vietnamese letters of Latin Extended-B and Latin Extended Additional, Greek and Cyrillic
// basic letters. Everything else is returned unchanged, including the Turkish dotted and
// dotless i and letters whose mapping needs more than one character (ß stays ß).
char32_t ToUpperInvariant(char32_t c);
char32_t ToLowerInvariant(char32_t c);
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);

// ---- Queries --------------------------------------------------------------------------

inline bool IsNullOrEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}
inline bool IsNullOrEmpty(std::string_view text) {
    return text.empty();
}
bool IsNullOrWhiteSpace(std::string_view text);

bool Contains(std::string_view text, std::string_view value);
bool StartsWith(std::string_view text, std::string_view value);
bool EndsWith(std::string_view text, std::string_view value);
// OrdinalIgnoreCase: equal after invariant upper-casing.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// UTF-16 index of the first (last) occurrence at or after `startIndex`, or -1. An empty
// value is found at `startIndex`.
int IndexOf(std::string_view text, std::string_view value, int startIndex = 0);
int LastIndexOf(std::string_view text, std::string_view value);

// ---- Pieces ---------------------------------------------------------------------------

// C#'s Substring: none when startIndex is negative or past the end, or the length runs
// past the end (C# throws there). A start equal to the length gives "".
std::optional<std::string> Substring(std::string_view text, int startIndex);
std::optional<std::string> Substring(std::string_view text, int startIndex, int length);

// Trim, TrimStart, TrimEnd: without characters they remove Char.IsWhiteSpace characters;
// otherwise every code point of `trimChars` (an empty list also means white space).
std::string Trim(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);
std::string Trim(std::string_view text, std::string_view trimChars);
std::string TrimStart(std::string_view text, std::string_view trimChars);
std::string TrimEnd(std::string_view text, std::string_view trimChars);

// Every \s character removed (what replacing "\s+" by nothing does).
std::string RemoveWhiteSpace(std::string_view text);

// Ordinal replacement of every occurrence, left to right, not overlapping. An empty
// `oldValue` (an error in C#) returns the text unchanged.
std::string Replace(std::string_view text, std::string_view oldValue, std::string_view newValue);

// Pads with `padding` to `totalWidth` UTF-16 units; a text already that long, or a
// negative width, is returned unchanged.
std::string PadLeft(std::string_view text, int totalWidth, char32_t padding = U' ');
std::string PadRight(std::string_view text, int totalWidth, char32_t padding = U' ');

enum class SplitOptions { None, RemoveEmptyEntries };

// string.Split. An empty text gives one empty entry unless empty entries are removed.
std::vector<std::string> Split(std::string_view text, char32_t separator,
                               SplitOptions options = SplitOptions::None);
// Split at a whole string; an empty separator splits at white space.
std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               SplitOptions options = SplitOptions::None);
// Split at any code point of `separators`; an empty list splits at white space.
std::vector<std::string> SplitOnChars(std::string_view text, std::string_view separators,
                                      SplitOptions options = SplitOptions::None);
// Split at any of several strings; at each position the first listed that matches wins.
std::vector<std::string> SplitOnStrings(std::string_view text,
                                        std::initializer_list<std::string_view> separators,
                                        SplitOptions options = SplitOptions::None);

}  // namespace engine
