// The --clock run aid: the texts it takes, and a wall clock in UTC that starts at the given
// time and moves on with the frames.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/clock_aids.h"
#include "support/engine_fixture.h"

namespace {

using engine::DateTime;

// Both separators must give the same time, and the seconds are required. 2025-02-30 has the right
// shape but is no calendar day, so matching the digits alone would not be enough.
TEST(ClockAid, TakesTheDateAndTimeWithABlankOrAT) {
    struct Case {
        const char* text;
        std::optional<DateTime> time;
    };
    for (const Case& c : {Case{"2025-03-14 23:59:00", DateTime(2025, 3, 14, 23, 59, 0)},
                          Case{"2025-03-14T23:59:00", DateTime(2025, 3, 14, 23, 59, 0)},
                          Case{"2025-03-14", std::nullopt}, Case{"2025-03-14 23:59", std::nullopt},
                          Case{"2025-02-30 10:00:00", std::nullopt}, Case{"", std::nullopt},
                          Case{"14/03/2025 23:59:00", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> parsed = kelvarin::ParseClock(c.text);
        // Stops the test when only one side holds a time, so a parsed value guarantees that c.time
        // can be dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.time.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.time);
        }
    }
}

class ClockAidRun : public engine::testing::EngineFixture {
protected:
    // StartClock changes the clock and the local zone for the whole process, not just this engine,
    // so both are reset here to keep them from leaking into later tests.
    void TearDown() override {
        EngineFixture::TearDown();
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
    }
};

TEST_F(ClockAidRun, TheWallClockStartsThereInUtcAndMovesOnWithTheFrames) {
    const DateTime start(2025, 3, 14, 23, 59, 0);
    kelvarin::StartClock(start);
    EXPECT_EQ(engine::TimeZoneInfo::Local().Id(), "UTC");
    EXPECT_EQ(DateTime::Now(), start);
    Step(3600);  // a minute of frames
    // At 60 frames a second, 3600 frames take 23:59:00 exactly to midnight. A clock even slightly
    // short of the full minute would still say day 14, which the tolerance on the next line would
    // let through.
    EXPECT_EQ(DateTime::Now().Day(), 15);
    EXPECT_NEAR((DateTime::Now() - start).TotalSeconds(), 60.0, 0.01);
}

}  // namespace
