/*
 * Checks calendar arithmetic, rounding, zone conversion and the stored forms of DateTime against
 * fixed tick counts and worked results. The fixture installs a +02:00 local zone before a test
 * body runs and restores both zone and clock after it, because these are static state shared by
 * the whole process. Tests that need another zone or a fixed time replace them midway and rely on
 * that teardown. The two TimeZone tests stand outside the fixture, since one of them must see the
 * zone the C library reports. Equality of dates ignores their Kind, so Kind is asserted separately
 * wherever it matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/base/base.h"

using namespace engine;

namespace {

// A tick is 100 ns, so this is 36,000,000,000 and needs 64 bits.
constexpr int64_t kHour = TimeSpan::TicksPerHour;

// Every test pins the local zone and the clock, so results do not depend on the machine.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override { UseZone(2); }
    // gtest runs this even when an assertion in the body has failed, so a zone or clock set by one
    // test does not leak into the next.
    void TearDown() override {
        TimeZoneInfo::ResetLocal();
        WallClock::Reset();
    }
    // Replaces the current local zone; negative hours lie west of UTC. A test may call it again to
    // look at the same value from another zone.
    static void UseZone(int hours) {
        TimeZoneInfo::SetLocal(TimeZoneInfo::CreateCustomTimeZone("Test", TimeSpan(hours, 0, 0)));
    }
};

}  // namespace

TEST_F(DateTimeTest, TicksOfKnownDates) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        int64_t ticks;
        DayOfWeek dow;
    };
    // Ticks count from midnight of 1 January of year 1, hence the zero in the first row. In the
    // 2009 row the trailing 170000 is the 17 ms at 10,000 ticks each.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, DayOfWeek::Monday},
        {1970, 1, 1, 0, 0, 0, 0, 621355968000000000, DayOfWeek::Thursday},
        {2000, 1, 1, 0, 0, 0, 0, 630822816000000000, DayOfWeek::Saturday},
        {2009, 6, 15, 13, 45, 30, 17, 633806703300170000, DayOfWeek::Monday},
        {2024, 2, 29, 23, 59, 59, 999, 638448479999990000, DayOfWeek::Thursday},
        {9999, 12, 31, 0, 0, 0, 0, 3155378112000000000, DayOfWeek::Friday},
    };
    for (const Case& c : cases) {
        DateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(date.Ticks(), c.ticks) << c.y;
        EXPECT_EQ(date.GetDayOfWeek(), c.dow) << c.y;
        // Components read back from the ticks.
        EXPECT_EQ(date.Year(), c.y);
        EXPECT_EQ(date.Month(), c.mo);
        EXPECT_EQ(date.Day(), c.d);
        EXPECT_EQ(date.Hour(), c.h);
        EXPECT_EQ(date.Minute(), c.mi);
        EXPECT_EQ(date.Second(), c.s);
        EXPECT_EQ(date.Millisecond(), c.ms);
    }
    // The last tick before year 10000: the final row above plus one day of 864,000,000,000 ticks,
    // minus 1.
    EXPECT_EQ(DateTime::MaxValue().Ticks(), 3155378975999999999);
    EXPECT_EQ(DateTime::MaxValue().Year(), 9999);
    EXPECT_EQ(DateTime::MaxValue().Day(), 31);
}

TEST_F(DateTimeTest, CalendarRules) {
    // Divisible by 100 but not by 400, so not a leap year; 2000 passes the 400 rule.
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_THROW(DateTime::DaysInMonth(2023, 13), std::out_of_range);
    EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
    // The count starts at 1: 31 + 28 + 1 = 60.
    EXPECT_EQ(DateTime(2023, 3, 1).DayOfYear(), 60);
    DateTime t(2009, 6, 15, 13, 45, 30, 17);
    EXPECT_EQ(t.Date(), DateTime(2009, 6, 15));
    EXPECT_EQ(t.TimeOfDay(), TimeSpan(0, 13, 45, 30, 17));
}

TEST_F(DateTimeTest, InvalidComponentsAreRejected) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // A row breaks a single field and keeps the others valid, so a failure points at one range
    // check. Hour 24 and second 60 are refused too; they do not roll over into the next day or
    // minute.
    const Case bad[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},       {10000, 1, 1, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},    {2024, 4, 31, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0},   {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0}};
    for (const Case& c : bad) {
        // Create reports bad input through an empty result, while the constructor throws. Both
        // must reject the same rows.
        EXPECT_FALSE(DateTime::Create(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms)) << c.y << "-" << c.mo;
        EXPECT_THROW(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::out_of_range);
    }
    EXPECT_TRUE(DateTime::Create(2024, 2, 29));
    // The one-argument constructor takes raw ticks; this is one below the range and the next line
    // one above it.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    EXPECT_FALSE(DateTime::FromTicks(-1));
}

TEST_F(DateTimeTest, AddMonthsClampsToTheEndOfTheMonthAndKeepsTime) {
    struct Case {
        DateTime from;
        int months;
        DateTime to;
    };
    // The day is cut to the length of the target month: 31 January plus one month gives 29
    // February in 2024 but 28 February in 2023. The -13 row crosses two year boundaries, from
    // January 2024 back to December 2022.
    const Case cases[] = {
        {DateTime(2024, 1, 31, 10, 20, 30), 1, DateTime(2024, 2, 29, 10, 20, 30)},
        {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
        {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
        {DateTime(2024, 1, 15), -13, DateTime(2022, 12, 15)},
        {DateTime(2024, 12, 31), 2, DateTime(2025, 2, 28)},
        {DateTime(2024, 5, 31), -12, DateTime(2023, 5, 31)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.from.ToString() << " + " << c.months;
    }
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    DateTime utc(2024, 1, 31, DateTimeKind::Utc);
    EXPECT_EQ(utc.AddMonths(1).Kind(), DateTimeKind::Utc);
    // Only the day is clamped. A result outside years 1 to 9999 throws.
    EXPECT_THROW(DateTime(1, 1, 15).AddMonths(-1), std::out_of_range);
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
    EXPECT_THROW(DateTime(2000, 1, 1).AddYears(10001), std::out_of_range);
}

TEST_F(DateTimeTest, DoubleAddersRoundToMilliseconds) {
    DateTime base(2024, 1, 1);
    constexpr int64_t kMs = TimeSpan::TicksPerMillisecond;
    // 1.0005 s is 1000.5 ms, and the half goes away from zero to 1001. The -0.5 ms case below
    // shows the same for negative amounts, where rounding upwards would give 0.
    EXPECT_EQ((base.AddSeconds(1.0005) - base).Ticks(), 1001 * kMs);
    EXPECT_EQ((base.AddMilliseconds(0.5) - base).Ticks(), 1 * kMs);
    EXPECT_EQ((base.AddMilliseconds(-0.5) - base).Ticks(), -1 * kMs);
    EXPECT_EQ((base.AddMilliseconds(0.4999) - base).Ticks(), 0);
    // Written in integers, -235 tenths of an hour, so the expected value has no rounding of its
    // own.
    EXPECT_EQ((base.AddHours(-23.5) - base).Ticks(), -235 * kHour / 10);
    EXPECT_EQ(base.AddDays(-1), DateTime(2023, 12, 31));
    EXPECT_EQ(base.AddMinutes(90), DateTime(2024, 1, 1, 1, 30, 0));
    // Ticks are added exactly, without the rounding to milliseconds.
    EXPECT_EQ(base.AddTicks(7).Ticks(), base.Ticks() + 7);
    // Neither NaN nor 1e20 days has a tick count in int64_t, and converting such a double to an
    // integer is undefined in C++, so these must end in an exception.
    EXPECT_THROW(base.AddDays(std::nan("")), std::out_of_range);
    EXPECT_THROW(base.AddDays(1e20), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue().AddMilliseconds(-1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue() - TimeSpan(1), std::out_of_range);
    // Subtracting a hugely negative span moves forward, far past the maximum, so this fails at the
    // upper end of the range.
    EXPECT_THROW(DateTime::MinValue() - TimeSpan::MinValue(), std::out_of_range);
}

TEST_F(DateTimeTest, ComparisonIgnoresKind) {
    DateTime utc(2024, 5, 1, 12, 0, 0, DateTimeKind::Utc);
    DateTime local(2024, 5, 1, 12, 0, 0, DateTimeKind::Local);
    // Only ticks are compared. In the +02:00 zone these two values are different instants, two
    // hours apart, yet they count as equal.
    EXPECT_EQ(utc, local);
    EXPECT_LT(local, utc.AddTicks(1));
    EXPECT_EQ(local - utc, TimeSpan::Zero());
    EXPECT_EQ(DateTime::SpecifyKind(utc, DateTimeKind::Local).Kind(), DateTimeKind::Local);
}

TEST_F(DateTimeTest, ZoneConversionsTreatUnspecifiedAsCSharpDoes) {
    DateTime noon(2024, 5, 1, 12, 0, 0);
    EXPECT_EQ(noon.ToUniversalTime().Hour(), 10);  // Unspecified counts as local
    EXPECT_EQ(noon.ToUniversalTime().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(noon.ToLocalTime().Hour(), 14);  // ...and as UTC the other way
    EXPECT_EQ(noon.ToLocalTime().Kind(), DateTimeKind::Local);
    // Relabels noon as UTC without shifting it, so converting to UTC again must change nothing.
    DateTime utc = DateTime::SpecifyKind(noon, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToUniversalTime(), utc);
    EXPECT_EQ(utc.ToLocalTime().ToUniversalTime(), utc);
    // Conversions clamp at the ends of the range.
    UseZone(-5);
    // At -05:00 this result would fall five hours before year 1, and the next one five hours after
    // the end of 9999. The +02:00 zone would not reach either limit in these directions.
    EXPECT_EQ(DateTime::SpecifyKind(DateTime::MinValue(), DateTimeKind::Utc).ToLocalTime(),
              DateTime::MinValue());
    EXPECT_EQ(DateTime::SpecifyKind(DateTime::MaxValue(), DateTimeKind::Local).ToUniversalTime(),
              DateTime::MaxValue());
}

TEST_F(DateTimeTest, BinaryFormOfUtcAndUnspecifiedIsKindBitsOverTicks) {
    DateTime utc(2000, 1, 1, DateTimeKind::Utc);
    DateTime plain(2000, 1, 1);
    // The UTC mark is bit 62: 630822816000000000 + 4611686018427387904. Unspecified adds no bits,
    // so the plain form below equals the ticks.
    EXPECT_EQ(utc.ToBinary(), 5242508834427387904);
    EXPECT_EQ(plain.ToBinary(), 630822816000000000);
    for (DateTime value : {utc, plain, DateTime::MinValue(), DateTime::MaxValue()}) {
        DateTime back = DateTime::FromBinary(value.ToBinary());
        EXPECT_EQ(back.Ticks(), value.Ticks());
        EXPECT_EQ(back.Kind(), value.Kind());
    }
}

TEST_F(DateTimeTest, BinaryFormOfLocalStoresUtcTicks) {
    DateTime local(2000, 1, 1, DateTimeKind::Local);  // zone +02:00
    // Bit 63 marks a local value, which makes the number negative. The lower bits hold 22:00 UTC
    // of the previous day: -2^63 + 630822744000000000.
    EXPECT_EQ(local.ToBinary(), -8592549292854775808);
    DateTime back = DateTime::FromBinary(local.ToBinary());
    EXPECT_EQ(back, local);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    // Read in another zone, the same instant shows that zone's local time.
    int64_t stored = local.ToBinary();
    UseZone(-5);
    // Midnight at +02:00 is 22:00 UTC, which is 17:00 at -05:00.
    EXPECT_EQ(DateTime::FromBinary(stored), DateTime(1999, 12, 31, 17, 0, 0));
}

TEST_F(DateTimeTest, BinaryFormOfLocalNearTheEndsOfTheRange) {
    // Local midnight of year 1 in a zone east of UTC lies before UTC tick 0: the writer wraps
    // it by 2^62 and the reader unwraps it.
    DateTime first = DateTime::SpecifyKind(DateTime::MinValue(), DateTimeKind::Local);
    int64_t stored = first.ToBinary();
    // The mask removes the two kind bits. What remains is -2 hours modulo 2^62.
    EXPECT_EQ(static_cast<uint64_t>(stored) & 0x3FFFFFFFFFFFFFFFULL,
              0x4000000000000000ULL - 2 * kHour);
    EXPECT_EQ(DateTime::FromBinary(stored), first);
    UseZone(-5);
    // In UTC this lies five hours past MaxTicks but still fits in 62 bits. The round trip
    // therefore restores it exactly, where ToUniversalTime would clamp.
    DateTime last = DateTime::SpecifyKind(DateTime::MaxValue(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::FromBinary(last.ToBinary()), last);
}

TEST_F(DateTimeTest, BadBinaryDataIsReported) {
    // Below 2^62, so the kind bits are clear and only the tick range is wrong.
    EXPECT_FALSE(DateTime::TryFromBinary(DateTime::MaxTicks + 1));
    EXPECT_FALSE(DateTime::TryFromBinary(0x3FFFFFFFFFFFFFFF));
    EXPECT_THROW(DateTime::FromBinary(0x7FFFFFFFFFFFFFFF), std::invalid_argument);
    // Zero is a valid value, the start of year 1 with Kind Unspecified, and must not be mistaken
    // for failure.
    EXPECT_TRUE(DateTime::TryFromBinary(0));
}

TEST_F(DateTimeTest, ClockAndZoneAreInjectable) {
    const int64_t utcTicks = DateTime(2024, 3, 10, 23, 30, 0).Ticks();
    // The lambda refers to a local variable, so the source must be reset before this test returns.
    WallClock::SetSource([&] { return utcTicks; });
    EXPECT_EQ(DateTime::UtcNow().Ticks(), utcTicks);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::Now(), DateTime(2024, 3, 11, 1, 30, 0));  // +02:00
    EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
    // The date comes from local time: 23:30 UTC on the 10th is already the 11th at +02:00.
    EXPECT_EQ(DateTime::Today(), DateTime(2024, 3, 11));
    EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);
    WallClock::Reset();
    // The system clock is somewhere after this code was written.
    EXPECT_GT(DateTime::UtcNow(), DateTime(2024, 1, 1));
}

TEST(TimeZone, MachineZoneComesFromTheCLibrary) {
    // Each test runs in its own process, so the machine zone is read for the first time here.
    setenv("TZ", "KLV-3", 1);
    tzset();
    EXPECT_EQ(TimeZoneInfo::Local().BaseUtcOffset(), TimeSpan(3, 0, 0));
    EXPECT_EQ(TimeZoneInfo::Local().DisplayName(), "KLV");
    TimeZoneInfo::SetLocal(TimeZoneInfo::CreateCustomTimeZone("X", TimeSpan(0, -30, 0)));
    EXPECT_EQ(TimeZoneInfo::Local().BaseUtcOffset(), TimeSpan(0, -30, 0));
    // Resetting returns to the machine's zone, not to UTC.
    TimeZoneInfo::ResetLocal();
    EXPECT_EQ(TimeZoneInfo::Local().BaseUtcOffset(), TimeSpan(3, 0, 0));
}

TEST(TimeZone, OffsetsMustBeWholeMinutesWithinFourteenHours) {
    // One minute over the limit; the next offset is well within it but has a seconds part.
    EXPECT_THROW(TimeZoneInfo("bad", TimeSpan(14, 1, 0)), std::out_of_range);
    EXPECT_THROW(TimeZoneInfo("bad", TimeSpan(0, 0, 30)), std::out_of_range);
    TimeZoneInfo india("India", TimeSpan(5, 30, 0));
    EXPECT_EQ(india.ConvertFromUtc(DateTime(2024, 1, 1, DateTimeKind::Utc)),
              DateTime(2024, 1, 1, 5, 30, 0));
    EXPECT_EQ(india.ConvertToUtc(DateTime(2024, 1, 1, 5, 30, 0)).Hour(), 0);
}

TEST_F(DateTimeTest, UnixAndFileTimes) {
    DateTime utc(2009, 6, 15, 13, 45, 30, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToUnixTimeSeconds(), 1245073530);
    EXPECT_EQ(utc.AddMilliseconds(250).ToUnixTimeMilliseconds(), 1245073530250);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(1245073530), utc);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(-500),
              DateTime::UnixEpoch().AddMilliseconds(-500));
    // Before 1970 the counts floor rather than truncate.
    DateTime before = DateTime::UnixEpoch().AddMilliseconds(-500);
    // Half a second before the epoch floors to -1; truncation would give 0.
    EXPECT_EQ(before.ToUnixTimeSeconds(), -1);
    EXPECT_EQ(before.ToUnixTimeMilliseconds(), -500);
    // Local and Unspecified values count from their UTC instant.
    DateTime local(2009, 6, 15, 15, 45, 30, DateTimeKind::Local);
    EXPECT_EQ(local.ToUnixTimeSeconds(), 1245073530);
    EXPECT_EQ(DateTime(2009, 6, 15, 15, 45, 30).ToUnixTimeSeconds(), 1245073530);
    // This is the first second of year 10000.
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(253402300800), std::out_of_range);

    // File times count 100 ns ticks from 1601 in UTC: (1245073530 + 11644473600) * 10,000,000.
    EXPECT_EQ(utc.ToFileTimeUtc(), 128895471300000000);
    EXPECT_EQ(local.ToFileTime(), 128895471300000000);
    EXPECT_EQ(DateTime::FromFileTimeUtc(128895471300000000), utc);
    DateTime fromFile = DateTime::FromFileTime(128895471300000000);
    EXPECT_EQ(fromFile, local);
    EXPECT_EQ(fromFile.Kind(), DateTimeKind::Local);
    // The day before the file time epoch would need a negative count, which is refused in both
    // directions.
    EXPECT_THROW(DateTime(1600, 12, 31, DateTimeKind::Utc).ToFileTimeUtc(), std::out_of_range);
    EXPECT_THROW(DateTime::FromFileTimeUtc(-1), std::out_of_range);
}
