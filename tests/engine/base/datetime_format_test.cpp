/*
 * Checks how dates are written from format patterns and read back, both strictly with a given
 * pattern and leniently without one. The fixture replaces the process-wide time zone and clock,
 * because zone suffixes, conversions to local time and texts without a date depend on them. Most
 * cases are tables of text, pattern and expected value built around one sample moment. The last
 * test feeds random text and patterns to the date and time-span code to show that only the
 * expected error type gets out.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/base/base.h"

using namespace engine;

namespace {

// A fixed zone (+02:00) and a fixed "now" (2024-03-10 23:30 UTC, so local today is
// 2024-03-11) make formats with zones and parses without a date deterministic.
class DateFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimeZoneInfo::SetLocal(TimeZoneInfo::CreateCustomTimeZone("Test", TimeSpan(2, 0, 0)));
        WallClock::SetSource([] { return DateTime(2024, 3, 10, 23, 30, 0).Ticks(); });
    }
    void TearDown() override {
        // The zone and the clock are global, so both are put back for the tests that run
        // afterwards.
        TimeZoneInfo::ResetLocal();
        WallClock::Reset();
    }
    // 2009-06-15 13:45:30.0175 (a Monday).
    static DateTime Sample(DateTimeKind kind = DateTimeKind::Unspecified) {
        // A tick is 100 ns, so 5000 ticks add half a millisecond to the 17 ms. This gives the
        // fraction a fourth digit, which the millisecond argument cannot express.
        return DateTime(2009, 6, 15, 13, 45, 30, 17, kind).AddTicks(5000);
    }
};

}  // namespace

TEST_F(DateFormatTest, CustomPatterns) {
    struct Case {
        const char* format;
        const char* text;
    };
    // A lone letter would be read as a standard format, so "%d" asks for the day number where "d"
    // would give the whole date. Lower-case f truncates, so .0175 in three digits is 017, and
    // upper-case F drops trailing zeros. Doubling a quote does not produce an apostrophe: it
    // closes one quoted piece and opens the next.
    const Case cases[] = {
        {"HH:mm:ss", "13:45:30"},
        {"yyyy-MM-dd", "2009-06-15"},
        {"dd/MM/yyyy", "15/06/2009"},
        {"MM/dd/yyyy", "06/15/2009"},
        {"yyyy-MM-dd HH:mm:ss", "2009-06-15 13:45:30"},
        {"HH:mm", "13:45"},
        {"mm:ss", "45:30"},
        {"hh:mm tt", "01:45 PM"},
        {"h:mm t", "1:45 P"},
        {"%d", "15"},
        {"dd", "15"},
        {"ddd", "Mon"},
        {"dddd", "Monday"},
        {"MMM", "Jun"},
        {"MMMM", "June"},
        {"%M", "6"},
        {"fff", "017"},
        {"ffff", "0175"},
        {"fffffff", "0175000"},
        {"FFFFFFF", "0175"},
        {"yy", "09"},
        {"%y", "9"},
        {"yyyyy", "02009"},
        {"'Day:' dd", "Day: 15"},
        {"\"at\" HH", "at 13"},
        {"\\H\\H HH", "HH 13"},
        {"'it''s'", "its"},
        {"HH 'o''clock'", "13 oclock"},
        {"yyyy gg", "2009 A.D."},
    };
    for (const Case& c : cases) EXPECT_EQ(Sample().ToString(c.format), c.text) << c.format;
    DateTime midnight(2024, 1, 1);
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(midnight.ToString("hh:mm tt"), "12:00 AM");
    EXPECT_EQ(midnight.ToString("HH:mm:ss.FFF"), "00:00:00");  // an empty fraction drops its dot
    EXPECT_EQ(DateTime(5, 1, 1).ToString("yyyy"), "0005");
}

TEST_F(DateFormatTest, StandardFormatsAndDefault) {
    struct Case {
        DateTime value;
        const char* format;
        const char* text;
    };
    // "u" and "r" add their Z or GMT without shifting the time, whereas "U" treats the unspecified
    // sample as local and takes off the two hours. For an unspecified kind, "o" and "K" write no
    // zone at all.
    const Case cases[] = {
        {Sample(DateTimeKind::Utc), "o", "2009-06-15T13:45:30.0175000Z"},
        {Sample(), "O", "2009-06-15T13:45:30.0175000"},
        {Sample(DateTimeKind::Local), "o", "2009-06-15T13:45:30.0175000+02:00"},
        {Sample(), "s", "2009-06-15T13:45:30"},
        {Sample(), "u", "2009-06-15 13:45:30Z"},
        {Sample(), "r", "Mon, 15 Jun 2009 13:45:30 GMT"},
        {Sample(), "d", "06/15/2009"},
        {Sample(), "D", "Monday, 15 June 2009"},
        {Sample(), "f", "Monday, 15 June 2009 13:45"},
        {Sample(), "F", "Monday, 15 June 2009 13:45:30"},
        {Sample(), "g", "06/15/2009 13:45"},
        {Sample(), "G", "06/15/2009 13:45:30"},
        {Sample(), "M", "June 15"},
        {Sample(), "t", "13:45"},
        {Sample(), "T", "13:45:30"},
        {Sample(), "U", "Monday, 15 June 2009 11:45:30"},  // converted to UTC
        {Sample(), "y", "2009 June"},
        {Sample(DateTimeKind::Local), "zzz", "+02:00"},
        {Sample(DateTimeKind::Local), "%z", "+2"},
        {Sample(DateTimeKind::Utc), "zz", "+00"},
        {Sample(), "HH:mm%K", "13:45"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.ToString(c.format), c.text) << c.format;
    EXPECT_EQ(Sample().ToString(), "06/15/2009 13:45:30");
}

TEST_F(DateFormatTest, MalformedPatternsThrow) {
    // The rows are an unknown single letter, an unclosed quote, a trailing backslash, too many
    // fraction digits, a percent sign with nothing usable after it, and another unknown letter.
    for (const char* bad : {"q", "'open", "HH\\", "ffffffff", "%", "%%", "X"}) {
        EXPECT_THROW(Sample().ToString(bad), FormatError) << bad;
    }
}

TEST_F(DateFormatTest, ParseExactAcceptsMatchingText) {
    struct Case {
        const char* text;
        const char* format;
        DateTime expected;
    };
    // Fields absent from the pattern get defaults. With no date at all the local today,
    // 2024-03-11, is used, but once a year is given the month and day fall back to 1. A missing
    // hour is 0. Two-digit years 30 to 99 belong to the 1900s, so 45 means 1945 while 09 means
    // 2009.
    const Case cases[] = {
        {"2030-02-01", "yyyy-MM-dd", DateTime(2030, 2, 1)},
        {"01/02/2030", "dd/MM/yyyy", DateTime(2030, 2, 1)},  // day first
        {"02/01/2030", "MM/dd/yyyy", DateTime(2030, 2, 1)},
        {"2009-06-15 13:45:30", "yyyy-MM-dd HH:mm:ss", DateTime(2009, 6, 15, 13, 45, 30)},
        {"06/15/2009 13:45:30", "G", DateTime(2009, 6, 15, 13, 45, 30)},
        {"1/2/2030", "d/M/yyyy", DateTime(2030, 2, 1)},
        {"Jun 15 2009", "MMM dd yyyy", DateTime(2009, 6, 15)},
        {"june 15, 2009", "MMMM d, yyyy", DateTime(2009, 6, 15)},
        {"Monday 15/06/09", "dddd dd/MM/yy", DateTime(2009, 6, 15)},
        {"15/06/45", "dd/MM/yy", DateTime(1945, 6, 15)},  // two-digit years end at 2029
        {"13:45:30.0175", "HH:mm:ss.ffff", DateTime(2024, 3, 11, 13, 45, 30, 17).AddTicks(5000)},
        {"13:45:30", "HH:mm:ss.FFF", DateTime(2024, 3, 11, 13, 45, 30)},
        {"01:45 PM", "hh:mm tt", DateTime(2024, 3, 11, 13, 45, 0)},  // today's date
        {"12:05 AM", "hh:mm tt", DateTime(2024, 3, 11, 0, 5, 0)},
        {"45:30", "mm:ss", DateTime(2024, 3, 11, 0, 45, 30)},
        {"2009 at 7", "yyyy 'at' H", DateTime(2009, 1, 1, 7, 0, 0)},
        {"2009-06-15T13:45:30", "s", DateTime(2009, 6, 15, 13, 45, 30)},
    };
    for (const Case& c : cases) {
        auto value = DateTime::TryParseExact(c.text, c.format);
        ASSERT_TRUE(value.has_value()) << c.text << " / " << c.format;
        // Ticks and kind are compared separately so that a wrong kind is reported by itself.
        EXPECT_EQ(value->Ticks(), c.expected.Ticks()) << c.text << " / " << c.format;
        EXPECT_EQ(value->Kind(), DateTimeKind::Unspecified) << c.text;
    }
}

TEST_F(DateFormatTest, ParseExactRejectsEverythingElse) {
    struct Case {
        const char* text;
        const char* format;
    };
    // Doubled letters demand two digits, and surrounding spaces count as a mismatch. Values must
    // also agree with one another: 30 February does not exist, hour 13 does not fit "hh", and "05
    // 06" gives two different days. A malformed pattern yields no value here instead of throwing.
    const Case cases[] = {
        {"2030-2-01", "yyyy-MM-dd"},
        {"2030-02-30", "yyyy-MM-dd"},
        {"2030-02-01 ", "yyyy-MM-dd"},
        {" 2030-02-01", "yyyy-MM-dd"},
        {"20300201", "yyyy-MM-dd"},
        {"", "yyyy-MM-dd"},
        {"2030-13-01", "yyyy-MM-dd"},
        {"2030-00-01", "yyyy-MM-dd"},
        {"030-02-01", "yyyy-MM-dd"},
        {"1/2/2030", "dd/MM/yyyy"},
        {"31/04/2030", "dd/MM/yyyy"},
        {"01-02-2030", "dd/MM/yyyy"},
        {"2030-02-01", "q"},
        {"2030-02-01", ""},
        {"2030", "'open"},
        {"25:00", "HH:mm"},
        {"13:45 XM", "hh:mm tt"},
        {"13:45 PM", "hh:mm tt"},
        {"Tue, 15 Jun 2009 13:45:30 GMT", "r"},  // the named day is not that date's
        {"13:45:30.01", "HH:mm:ss.fff"},
        {"05 06", "dd d"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DateTime::TryParseExact(c.text, c.format)) << c.text << " / " << c.format;
    }
    // The non-Try form reports the same failure by throwing.
    EXPECT_THROW(DateTime::ParseExact("2030-02-30", "yyyy-MM-dd"), FormatError);
    // With this style the outer spaces refused in the table above are accepted.
    EXPECT_TRUE(
        DateTime::TryParseExact(" 2030-02-01 ", "yyyy-MM-dd", DateTimeStyles::AllowWhiteSpaces));
    // Several patterns may be given, and a match with the second is enough.
    EXPECT_TRUE(DateTime::TryParseExact("2030-02-01", {std::string("dd/MM/yyyy"), "yyyy-MM-dd"}));
}

TEST_F(DateFormatTest, ZonesInParsedTextFollowTheStyles) {
    const char* utcText = "2009-06-15T13:45:30.0175000Z";
    auto local = DateTime::TryParseExact(utcText, "o");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Kind(), DateTimeKind::Local);
    // By default a text with a zone is converted to local time, so 13:45 UTC becomes 15:45 at
    // +02:00.
    EXPECT_EQ(*local, Sample().AddHours(2));

    // This style keeps the kind written in the text, so nothing is shifted.
    auto utc = DateTime::TryParseExact(utcText, "o", DateTimeStyles::RoundtripKind);
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->Kind(), DateTimeKind::Utc);
    EXPECT_EQ(*utc, Sample());

    auto offset = DateTime::TryParseExact("2009-06-15T13:45:30.0175000-03:00", "o",
                                          DateTimeStyles::AdjustToUniversal);
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->Kind(), DateTimeKind::Utc);
    // A time at -03:00 is three hours behind UTC, so the universal value is 16:45:30.
    EXPECT_EQ(*offset, Sample().AddHours(3));

    // Offsets in their short and long forms.
    struct Zoned {
        const char* text;
        const char* format;
        int offsetMinutes;
    };
    // With "zzz" the colon between hours and minutes is optional, and the hour may have one digit.
    const Zoned zoned[] = {
        {"2009-06-15 13:45 +5", "yyyy-MM-dd HH:mm z", 300},
        {"2009-06-15 13:45 -05", "yyyy-MM-dd HH:mm zz", -300},
        {"2009-06-15 13:45 +0530", "yyyy-MM-dd HH:mm zzz", 330},
        {"2009-06-15 13:45 +5:30", "yyyy-MM-dd HH:mm zzz", 330},
    };
    for (const Zoned& z : zoned) {
        auto value = DateTime::TryParseExact(z.text, z.format, DateTimeStyles::AdjustToUniversal);
        ASSERT_TRUE(value) << z.text;
        // UTC is the written time minus the offset: 13:45 at +5 is 08:45.
        EXPECT_EQ(*value, DateTime(2009, 6, 15, 13, 45, 0).AddMinutes(-z.offsetMinutes)) << z.text;
    }
    // "zz" takes hours only, so the minutes are left over and the match fails. The second text has
    // no sign, which is required.
    for (const char* bad : {"2009-06-15 13:45 +05:30", "2009-06-15 13:45 5"}) {
        EXPECT_FALSE(DateTime::TryParseExact(bad, "yyyy-MM-dd HH:mm zz")) << bad;
    }
    // Well formed, but fifteen hours is beyond the accepted range of offsets.
    EXPECT_FALSE(DateTime::TryParseExact("2009-06-15 13:45 +15:00", "yyyy-MM-dd HH:mm zzz"));

    // The literal GMT of the "r" pattern marks the text as UTC, so the result is converted to
    // local time like one ending in Z.
    auto rfc = DateTime::TryParseExact("Mon, 15 Jun 2009 13:45:30 GMT", "r");
    ASSERT_TRUE(rfc);
    EXPECT_EQ(rfc->Kind(), DateTimeKind::Local);
    EXPECT_EQ(*rfc, DateTime(2009, 6, 15, 15, 45, 30));

    // The style supplies the zone that the text lacks, and the result stays in UTC instead of
    // being converted to local time.
    auto assumed =
        DateTime::TryParseExact("2009-06-15", "yyyy-MM-dd", DateTimeStyles::AssumeUniversal);
    ASSERT_TRUE(assumed);
    EXPECT_EQ(assumed->Kind(), DateTimeKind::Utc);

    // Round trips through the round-trip form keep ticks and kind.
    for (DateTimeKind kind : {DateTimeKind::Utc, DateTimeKind::Local, DateTimeKind::Unspecified}) {
        // For the local kind this also depends on the fixture's zone: "+02:00" is written and must
        // be recognised as local when read back.
        DateTime value = Sample(kind);
        auto back =
            DateTime::TryParseExact(value.ToString("o"), "o", DateTimeStyles::RoundtripKind);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Ticks(), value.Ticks());
        EXPECT_EQ(back->Kind(), kind);
    }
}

TEST_F(DateFormatTest, LenientParseOfInvariantForms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    // Without a pattern, slashes mean month first unless the four-digit year leads. Outer spaces
    // and a leading day name are accepted, and ".5" means 500 ms.
    const Case cases[] = {
        {"2030-02-01", DateTime(2030, 2, 1)},
        {"06/15/2009 13:45:30", DateTime(2009, 6, 15, 13, 45, 30)},
        {"6/15/2009 1:45 PM", DateTime(2009, 6, 15, 13, 45, 0)},
        {"  2009-06-15 13:45 ", DateTime(2009, 6, 15, 13, 45, 0)},
        {"2009-06-15T13:45:30.5", DateTime(2009, 6, 15, 13, 45, 30, 500)},
        {"2009/06/15", DateTime(2009, 6, 15)},
        {"15 June 2009", DateTime(2009, 6, 15)},
        {"Monday, 15 June 2009", DateTime(2009, 6, 15)},
        {"13:45", DateTime(2024, 3, 11, 13, 45, 0)},
    };
    for (const Case& c : cases) {
        auto value = DateTime::TryParse(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
    auto zoned = DateTime::TryParse("2009-06-15T13:45:30Z");
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->Kind(), DateTimeKind::Local);
    EXPECT_EQ(*zoned, DateTime(2009, 6, 15, 15, 45, 30));
    // "r" labelled the unshifted time as GMT, so reading it back as local gives a value two hours
    // later than the sample.
    auto gmt = DateTime::TryParse(Sample().ToString("r"));
    ASSERT_TRUE(gmt);
    EXPECT_EQ(*gmt, DateTime(2009, 6, 15, 15, 45, 30));
    // "13/15/2009" fails because the month comes first and the order is not swapped to make the
    // text fit.
    for (const char* bad : {"", "not a date", "2009-13-45", "13/15/2009", "2009-06-15T25:00",
                            "2009-06-15 13:45 XM"}) {
        EXPECT_FALSE(DateTime::TryParse(bad)) << bad;
    }
    EXPECT_THROW(DateTime::Parse("soon"), FormatError);
    // The default text stops at seconds, so a value with no fraction is used; the sample would
    // lose its .0175.
    DateTime whole(2009, 6, 15, 13, 45, 30);
    EXPECT_EQ(DateTime::Parse(whole.ToString()), whole);
}

TEST_F(DateFormatTest, ParsersSurviveGarbage) {
    std::mt19937 rng(1234);
    // Mostly pattern letters, separators and digits, so that many strings get well into the
    // parsers, plus a control byte and 0xFF, which is not valid UTF-8.
    const std::string alphabet = "yMdhHmsfFtzKg:/.'\"\\% -+TZ0123456789AMPamp,\x01\xff";
    auto randomText = [&](size_t maxLen) {
        // Lengths run from 0 to maxLen inclusive, so empty text and empty patterns occur too.
        std::string s(rng() % (maxLen + 1), ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        // Text and pattern are drawn independently and the results are discarded. The test passes
        // if the Try functions return at all, whatever they return.
        std::string text = randomText(24);
        std::string format = randomText(12);
        (void)DateTime::TryParseExact(text, format, DateTimeStyles::AllowWhiteSpaces);
        (void)DateTime::TryParse(text);
        (void)TimeSpan::TryParse(text);
        // A bad pattern may throw FormatError when formatting; an exception of another type is not
        // caught here and fails the test.
        try {
            (void)Sample().ToString(format);
        } catch (const FormatError&) {
        }
        try {
            (void)TimeSpan(123456789).ToString(format);
        } catch (const FormatError&) {
        }
    }
}
