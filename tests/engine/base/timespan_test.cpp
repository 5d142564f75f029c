/*
 * Fixes the behaviour of a time span stored as a 64-bit count of ticks. Factories taking a double
 * round to whole milliseconds, while arithmetic works on exact ticks and throws instead of
 * wrapping round. The text tests cover the default form, the standard and custom patterns, and
 * parsing, which must read back what the default form prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/base.h"

using namespace engine;

namespace {
constexpr int64_t kMs = TimeSpan::TicksPerMillisecond;
}

TEST(TimeSpan, DoubleFactoriesRoundToWholeMillisecondsAwayFromZero) {
    struct Case {
        // A function pointer lets one table drive the different factories.
        TimeSpan (*factory)(double);
        double value;
        int64_t ticks;
    };
    // 1.0005 s is 1000.5 ms and rounds to 1001, while 1.0004 s is 1000.4 ms and gives 1000. Halves
    // move away from zero on both sides, so -1.5 ms becomes -2.
    const Case cases[] = {
        {&TimeSpan::FromSeconds, 1.0005, 1001 * kMs},
        {&TimeSpan::FromSeconds, 1.0004, 1000 * kMs},
        {&TimeSpan::FromMilliseconds, 1.5, 2 * kMs},
        {&TimeSpan::FromMilliseconds, -1.5, -2 * kMs},
        {&TimeSpan::FromMilliseconds, 0.4999, 0},
        {&TimeSpan::FromHours, 23.5, 84600000 * kMs},
        {&TimeSpan::FromDays, 1.0 / 3.0, 28800000 * kMs},
        {&TimeSpan::FromMinutes, -0.5, -30000 * kMs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.factory(c.value).Ticks(), c.ticks) << c.value;
    }
}

TEST(TimeSpan, FactoriesRejectNaNAndOverflow) {
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::invalid_argument);
    EXPECT_THROW(TimeSpan::FromDays(1e300), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromDays(-1e300), std::overflow_error);
    // The largest span is a little over 10675199 days, so INT32_MAX days cannot be held in ticks.
    EXPECT_THROW(TimeSpan(INT32_MAX, 0, 0, 0, 0), std::out_of_range);
}

TEST(TimeSpan, ComponentsAndTotalsOfNegativeSpans) {
    TimeSpan span(1, 2, 3, 4, 5);
    // Negation shows in each component, not just in the days.
    TimeSpan neg = -span;
    EXPECT_EQ(neg.Days(), -1);
    EXPECT_EQ(neg.Hours(), -2);
    EXPECT_EQ(neg.Minutes(), -3);
    EXPECT_EQ(neg.Seconds(), -4);
    EXPECT_EQ(neg.Milliseconds(), -5);
    EXPECT_DOUBLE_EQ(TimeSpan(36, 0, 0).TotalDays(), 1.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(90).TotalHours(), 1.5);
    EXPECT_DOUBLE_EQ(TimeSpan(0, 0, 90).TotalMinutes(), 1.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromMilliseconds(1500).TotalSeconds(), 1.5);
    EXPECT_EQ(neg.Duration(), span);
    // TotalMilliseconds saturates at the millisecond range rather than growing past it.
    EXPECT_DOUBLE_EQ(TimeSpan::MaxValue().TotalMilliseconds(), 922337203685477.0);
}

TEST(TimeSpan, ArithmeticOverflowThrows) {
    // A single argument counts ticks, so this goes one tick past the end.
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), std::overflow_error);
    EXPECT_THROW(TimeSpan::MinValue() - TimeSpan(1), std::overflow_error);
    // The negative range reaches one tick further than the positive one, so the smallest span has
    // no opposite. Duration() needs that opposite too and fails the same way.
    EXPECT_THROW(-TimeSpan::MinValue(), std::overflow_error);
    EXPECT_THROW(TimeSpan::MinValue().Duration(), std::overflow_error);
    EXPECT_EQ((TimeSpan(0, 0, 1) - TimeSpan(0, 0, 3)).Ticks(), -2 * TimeSpan::TicksPerSecond);
    EXPECT_LT(TimeSpan(-1), TimeSpan::Zero());
}

TEST(TimeSpan, DefaultTextForm) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // Days and the fraction appear only when they are not zero, and the fraction then has seven
    // digits: 5 ms is 50000 ticks, printed as .0050000.
    const Case cases[] = {
        {TimeSpan::Zero(), "00:00:00"},
        {TimeSpan(1, 2, 3, 4, 5), "1.02:03:04.0050000"},
        {-TimeSpan(1, 2, 3, 4, 5), "-1.02:03:04.0050000"},
        {TimeSpan(1), "00:00:00.0000001"},
        {TimeSpan(23, 59, 59), "23:59:59"},
        {TimeSpan::MaxValue(), "10675199.02:48:05.4775807"},
        {TimeSpan::MinValue(), "-10675199.02:48:05.4775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.span.ToString(), c.text);
}

TEST(TimeSpan, StandardAndCustomFormats) {
    TimeSpan span(1, 2, 3, 4, 5);
    TimeSpan clock(5, 3, 9);
    // The short form drops trailing zeros of the fraction and leaves the hours unpadded; the long
    // form keeps both.
    EXPECT_EQ(span.ToString("g"), "1:2:03:04.005");
    EXPECT_EQ(span.ToString("G"), "1:02:03:04.0050000");
    EXPECT_EQ(clock.ToString("g"), "5:03:09");
    EXPECT_EQ(clock.ToString("hh\\:mm\\:ss"), "05:03:09");
    // The percent sign marks a lone letter as a custom pattern; without it, h is rejected below.
    EXPECT_EQ(clock.ToString("%h"), "5");
    EXPECT_EQ(clock.ToString("h':'m':'s"), "5:3:9");
    EXPECT_EQ(span.ToString("d\\.hh\\:mm\\:ss\\.fff"), "1.02:03:04.005");
    EXPECT_EQ(span.ToString("ss\\.FFF"), "04.005");
    EXPECT_EQ((-span).ToString("dd"), "01");  // custom patterns never print a sign
    // Literal characters need a backslash or quotes, which is why the plain colon in hh:mm fails.
    // The others are unknown or overlong specifiers, an unclosed quote, and an escape or percent
    // sign with nothing after it.
    for (const char* bad : {"HH:mm:ss", "hh:mm", "h", "hhh", "fffffffff", "'open", "\\", "%"}) {
        EXPECT_THROW(clock.ToString(bad), FormatError) << bad;
    }
}

TEST(TimeSpan, ParsesConstantFormAndRejectsBadText) {
    struct Good {
        const char* text;
        int64_t ticks;
    };
    // A lone number means days, two fields mean hours and minutes, and .5 is a fraction of a
    // second, so 500 ms.
    const Good good[] = {
        {"1.02:03:04.5", TimeSpan(1, 2, 3, 4, 500).Ticks()},
        {"02:03", TimeSpan(2, 3, 0).Ticks()},
        {"-1", -TimeSpan::TicksPerDay},
        {" 5 ", 5 * TimeSpan::TicksPerDay},
        {"00:00:00.1234567", 1234567},
        {"1:2:3", TimeSpan(1, 2, 3).Ticks()},
        {"10675199.02:48:05.4775807", INT64_MAX},
        {"-00:00:01", -TimeSpan::TicksPerSecond},
    };
    for (const Good& g : good) {
        auto span = TimeSpan::TryParse(g.text);
        // Must stop the test here, since the next line reads the optional's value.
        ASSERT_TRUE(span.has_value()) << g.text;
        EXPECT_EQ(span->Ticks(), g.ticks) << g.text;
    }
    // Out-of-range fields are refused, not carried over: 1:60 does not become two hours. Eight
    // fraction digits are finer than a tick, and 10675200 days is just past the largest span.
    for (const char* bad : {"", " ", "-", "abc", "1:60", "24:00", "1.2", "1:", ":1",
                            "1:2:3.12345678", "1:2:3x", "99999999999999999999", "10675200"}) {
        EXPECT_FALSE(TimeSpan::TryParse(bad).has_value()) << bad;
    }
    EXPECT_THROW(TimeSpan::Parse("1:99"), FormatError);
    for (TimeSpan span : {TimeSpan::MaxValue(), TimeSpan(1, 2, 3, 4, 5), TimeSpan(-7)}) {
        EXPECT_EQ(TimeSpan::Parse(span.ToString()), span);
    }
}
