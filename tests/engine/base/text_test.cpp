/*
 * Checks the string helpers, which hold UTF-8 text but follow .NET string rules. Positions,
 * lengths and pad widths are counted in UTF-16 units, so the tests use multi-byte letters and an
 * emoji to expose any byte counting. A range outside the text gives an empty optional, and a
 * failed search gives -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/base.h"

using namespace engine;

using Pieces = std::vector<std::string>;

TEST(Text, WhiteSpaceIsTheDotNetSet) {
    for (char32_t c :
         {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
          U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(IsWhiteSpace(c)) << static_cast<unsigned>(c);
        EXPECT_TRUE(IsRegexSpace(c)) << static_cast<unsigned>(c);
    }
    // These look blank or sit next to blank characters, yet must stay in the text when it is
    // trimmed.
    for (char32_t c : {U'a', U'\0', U'\u200B', U'\u180E', U'\uFEFF', U'\u0008', U'\u001F'}) {
        EXPECT_FALSE(IsWhiteSpace(c)) << static_cast<unsigned>(c);
    }
}

TEST(Text, TrimRemovesWhiteSpaceOrTheGivenCharacters) {
    EXPECT_EQ(Trim("\xC2\xA0 hi there\t\xE3\x80\x80"), "hi there");
    EXPECT_EQ(TrimStart("  x  "), "x  ");
    EXPECT_EQ(TrimEnd("  x  "), "  x");
    EXPECT_EQ(Trim("\xE2\x80\x8Bhi"), "\xE2\x80\x8Bhi");  // zero-width space stays
    // The second argument is a set of characters, not a word: x and y are removed in any order
    // until another character is met.
    EXPECT_EQ(Trim("xxhixy", "xy"), "hi");
    // The literals are split because a hex escape takes in each hex digit that follows, and the
    // letter a is one.
    EXPECT_EQ(Trim("\xC4\x91"
                   "a\xC4\x91",
                   "\xC4\x91"),
              "a");  // a multi-byte trim character
    // An empty set falls back to white space.
    EXPECT_EQ(Trim(" a ", ""), "a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_TRUE(IsNullOrWhiteSpace(" \t"));
    EXPECT_FALSE(IsNullOrWhiteSpace(" a"));
    // The cast selects the pointer overload, where null counts as empty.
    EXPECT_TRUE(IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_EQ(RemoveWhiteSpace("3 , 0 ,\t4\r\n.\xC2\xA0"), "3,0,4.");
}

TEST(Text, SplitFollowsStringSplit) {
    EXPECT_EQ(Split("a,,b", U','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split("a,,b,", U',', SplitOptions::RemoveEmptyEntries), (Pieces{"a", "b"}));
    // Empty text is still one empty piece; only RemoveEmptyEntries brings it down to none.
    EXPECT_EQ(Split("", U','), (Pieces{""}));
    EXPECT_EQ(Split("", U',', SplitOptions::RemoveEmptyEntries), Pieces{});
    // The separator matches as a whole, so the single dash in b-c stays.
    EXPECT_EQ(Split("a--b-c", "--"), (Pieces{"a", "b-c"}));
    EXPECT_EQ(SplitOnChars("a,b;c", ",;"), (Pieces{"a", "b", "c"}));
    // With no characters given, the split is on white space.
    EXPECT_EQ(SplitOnChars("a b\tc", ""), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(SplitOnStrings("a\r\nb\nc", {"\r\n", "\n"}), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(Split("x\xC4\x91y", U'\u0111'), (Pieces{"x", "y"}));
}

TEST(Text, PositionsCountUtf16UnitsAndOutOfRangeFails) {
    const std::string dat = "\xC4\x90\xE1\xBA\xA1t";  // "Đạt"
    const std::string smile = "\xF0\x9F\x98\x80";     // one character, two UTF-16 units
    EXPECT_EQ(Utf16Length(dat), 3u);
    EXPECT_EQ(Utf16Length(smile + "a"), 3u);
    EXPECT_EQ(Substring(dat, 1), "\xE1\xBA\xA1t");
    EXPECT_EQ(Substring(dat, 0, 2), "\xC4\x90\xE1\xBA\xA1");
    // The emoji fills units 0 and 1, so the letter a starts at 2.
    EXPECT_EQ(Substring(smile + "a", 2), "a");
    // A start equal to the length is still valid and gives empty text; one further fails.
    EXPECT_EQ(Substring("abc", 3), "");
    EXPECT_EQ(Substring("abc", 4), std::nullopt);
    EXPECT_EQ(Substring("abc", -1), std::nullopt);
    EXPECT_EQ(Substring("abc", 1, 3), std::nullopt);
    EXPECT_EQ(Substring("abc", 1, -1), std::nullopt);
    // Three letters and a space come before x, giving 4, although its byte offset is 7.
    EXPECT_EQ(IndexOf(dat + " x", "x"), 4);
    // The search starts at 3, but the result still counts from the start of the text.
    EXPECT_EQ(IndexOf("abcabc", "c", 3), 5);
    EXPECT_EQ(IndexOf("abc", "z"), -1);
    EXPECT_EQ(IndexOf("abc", "", 2), 2);
    EXPECT_EQ(LastIndexOf("abcabc", "b"), 4);
    EXPECT_EQ(PadLeft("7", 3, U'0'), "007");
    // Three units need one space to reach 4. Counted as six bytes, the text would get none.
    EXPECT_EQ(PadLeft(dat, 4), " " + dat);
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
    EXPECT_EQ(FromUtf16(ToUtf16(dat + smile)), dat + smile);
    // A surrogate without its partner cannot be written in UTF-8, so U+FFFD takes its place.
    EXPECT_EQ(FromUtf16(u"a\xD800"
                        "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Text, InvariantCaseMappingAndOrdinalComparisons) {
    EXPECT_EQ(ToUpperInvariant("\xC4\x91\xE1\xBA\xA1t \xC3\xA0\xC3\xA9 abc"),
              "\xC4\x90\xE1\xBA\xA0T \xC3\x80\xC3\x89 ABC");  // đạt àé
    EXPECT_EQ(ToLowerInvariant("\xCE\xA3\xCE\xA9 \xD0\x96 \xC5\xB8"),
              "\xCF\x83\xCF\x89 \xD0\xB6 \xC3\xBF");                        // ΣΩ Ж Ÿ
    EXPECT_EQ(ToUpperInvariant("\xC3\x9F \xC4\xB1"), "\xC3\x9F \xC4\xB1");  // ß and ı stay
    EXPECT_EQ(ToUpperInvariant("\xC6\xA1\xC6\xB0"), "\xC6\xA0\xC6\xAF");    // ơư
    EXPECT_TRUE(EqualsIgnoreCase("Scout", "sCOUT"));
    EXPECT_FALSE(EqualsIgnoreCase("Scout", "Scouts"));
    EXPECT_TRUE(Contains("remove_ads_sale", "remove_ads"));
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_FALSE(EndsWith("abc", "B"));
    EXPECT_EQ(Replace("aaa", "a", "bb"), "bbbbbb");
    EXPECT_EQ(Replace("$0.99", "0", ""), "$.99");
    // An empty search text matches nothing and leaves the input as it was.
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
}
