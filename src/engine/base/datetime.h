#pragma once
// Dates, durations, the local time zone and the wall clock, with the value semantics of C#'s
// System.DateTime and System.TimeSpan (Gregorian calendar, invariant culture). Stored files
// keep dates as C#'s 64-bit binary form and game rules compare tick counts, so every value
// here is exact to the tick and every rounding rule follows C#.
//
// Error model, one rule everywhere:
//  - Operations that C# rejects with an exception throw the matching std exception:
//    std::out_of_range for a value outside the representable range (C#'s
//    ArgumentOutOfRangeException), std::overflow_error for TimeSpan overflow,
//    std::invalid_argument for a NaN or bad binary data, and FormatError for a malformed
//    format pattern or unparsable text.
//  - Every operation that may meet bad outside input has a non-throwing form returning
//    std::optional: DateTime::Create, TryFromBinary, TryParse, TryParseExact,
//    TimeSpan::TryParse. Parsers never read past their input and never crash.
//
// Threading: the local zone and the wall clock source are process-wide settings meant to be
// set once at start-up (or by a test); reading them is safe from any thread only while no one
// changes them.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A malformed format pattern, or text that does not match the format it is parsed with.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A signed duration in 100-nanosecond ticks.
class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // Component constructors; throw std::out_of_range when the total leaves the range.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }

    // The double factories round to the nearest whole millisecond, halves away from zero
    // (FromSeconds(1.0005) is 1.001 s). NaN throws std::invalid_argument, a result outside
    // the range std::overflow_error.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }

    constexpr int64_t Ticks() const { return ticks_; }
    // Components truncate toward zero; a negative span has negative components.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const {
        return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000);
    }
    double TotalDays() const;
    double TotalHours() const;
    double TotalMinutes() const;
    double TotalSeconds() const;
    double TotalMilliseconds() const;

    // Arithmetic throws std::overflow_error where C# does (including -MinValue).
    TimeSpan Add(TimeSpan other) const;
    TimeSpan Subtract(TimeSpan other) const;
    TimeSpan Negate() const;
    TimeSpan Duration() const;  // absolute value
    TimeSpan operator+(TimeSpan other) const { return Add(other); }
    TimeSpan operator-(TimeSpan other) const { return Subtract(other); }
    TimeSpan operator-() const { return Negate(); }
    TimeSpan& operator+=(TimeSpan other) { return *this = Add(other); }
    TimeSpan& operator-=(TimeSpan other) { return *this = Subtract(other); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]", the fraction only when not zero.
    std::string ToString() const;
    // C# TimeSpan formats: "c", "g", "G", or a custom pattern of d..dddddddd, h, hh, m, mm,
    // s, ss, f..fffffff, F..FFFFFFF, quoted literals, "\x" escapes and "%x". Any other
    // character must be quoted or escaped (write "hh\\:mm\\:ss"). Throws FormatError.
    std::string ToString(std::string_view format) const;

    // The constant ("c") form: [ws][-]{ d | [d.]h:m[:s[.f]] }[ws]. nullopt on bad text.
    static std::optional<TimeSpan> TryParse(std::string_view text);
    static TimeSpan Parse(std::string_view text);  // throws FormatError

private:
    int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// Parsing options, a subset of C#'s DateTimeStyles with the same meanings.
enum class DateTimeStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowInnerWhite = 4,
    AllowWhiteSpaces = 7,
    NoCurrentDateDefault = 8,  // a text without a date part gives 0001-01-01, not today
    AdjustToUniversal = 16,    // results become Utc
    AssumeLocal = 32,          // a text without zone information is Local
    AssumeUniversal = 64,      // a text without zone information is Utc
    RoundtripKind = 128,       // "Z" gives Utc, an offset gives Local, nothing Unspecified
};
constexpr DateTimeStyles operator|(DateTimeStyles a, DateTimeStyles b) {
    return static_cast<DateTimeStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasStyle(DateTimeStyles set, DateTimeStyles flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// A point in time: ticks since 0001-01-01 00:00 plus a kind that says how to read them.
// Ordering and equality compare ticks only, whatever the kinds (as C# does).
class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;
    // Throw std::out_of_range on ticks outside [MinTicks, MaxTicks] or an invalid date.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    // The same checks without throwing.
    static std::optional<DateTime> Create(int year, int month, int day, int hour = 0,
                                          int minute = 0, int second = 0, int millisecond = 0,
                                          DateTimeKind kind = DateTimeKind::Unspecified);
    static std::optional<DateTime> FromTicks(int64_t ticks,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(Raw{}, MinTicks); }
    static constexpr DateTime MaxValue() { return DateTime(Raw{}, MaxTicks); }

    // The wall clock (see WallClock) read as Local, Utc, and Local midnight.
    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today();

    static bool IsLeapYear(int year);             // throws std::out_of_range outside 1..9999
    static int DaysInMonth(int year, int month);  // throws std::out_of_range on a bad month

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const {
        return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000);
    }
    DayOfWeek GetDayOfWeek() const {
        return static_cast<DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
    }
    int DayOfYear() const;
    DateTime Date() const;       // midnight of the same day, same kind
    TimeSpan TimeOfDay() const;  // time since midnight

    // All adders keep the kind and throw std::out_of_range when the result leaves the range.
    // The double adders round value × unit to whole milliseconds, halves away from zero.
    DateTime Add(TimeSpan value) const { return AddTicks(value.Ticks()); }
    DateTime Subtract(TimeSpan value) const;
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clamped to the last day of the target month (Jan 31 + 1 month = Feb 28/29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan value) const { return Add(value); }
    DateTime operator-(TimeSpan value) const { return Subtract(value); }
    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = Subtract(value); }
    bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    auto operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    // Conversions through the local zone. Unspecified counts as Local for ToUniversalTime
    // and as Utc for ToLocalTime; results past either end clamp to MinValue / MaxValue.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);

    // C#'s 64-bit binary form: kind in bits 62-63 (0 unspecified, 1 utc, 2 local), ticks in
    // bits 0-61. A Local value stores its UTC ticks (local ticks minus the current offset,
    // plus 2^62 when negative), so reading it back in another zone gives that zone's local
    // time of the same instant.
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);  // throws std::invalid_argument on bad data
    static std::optional<DateTime> TryFromBinary(int64_t data);

    // Windows file time: 100-ns intervals since 1601-01-01 UTC. ToFileTimeUtc takes
    // Unspecified as UTC, ToFileTime as local (as C#). Both throw std::out_of_range before
    // 1601. FromFileTime gives Local, FromFileTimeUtc Utc.
    int64_t ToFileTime() const;
    int64_t ToFileTimeUtc() const;
    static DateTime FromFileTime(int64_t fileTime);
    static DateTime FromFileTimeUtc(int64_t fileTime);

    // Unix time. To*: the instant of this value (Unspecified counts as local, as C#'s
    // DateTimeOffset does) floored to whole seconds or milliseconds since 1970-01-01 UTC.
    // From*: a Utc value; throws std::out_of_range outside years 1..9999.
    static constexpr DateTime UnixEpoch() {  // 1970-01-01 00:00 Utc
        return DateTime(Raw{}, 621355968000000000, DateTimeKind::Utc);
    }
    int64_t ToUnixTimeSeconds() const;
    int64_t ToUnixTimeMilliseconds() const;
    static DateTime FromUnixTimeSeconds(int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);

    // Invariant-culture formatting. The default is "G" ("MM/dd/yyyy HH:mm:ss"). Accepts the
    // standard one-letter formats d D f F g G m M o O r R s t T u U y Y and custom patterns of
    // d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh H HH, m mm, s ss, f..fffffff,
    // F..FFFFFFF, t tt, z zz zzz, K, g, ":" "/", 'quoted' or "quoted" text, \x escapes and %x.
    // Throws FormatError on a malformed pattern.
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    // Strict parsing against one exact format (standard or custom, as for ToString), in the
    // invariant culture. A text without a date part takes today's date; without a year, the
    // current year. Zone information ("Z", "K", "zzz") converts to Local unless the styles say
    // otherwise.
    static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view format,
                                                 DateTimeStyles styles = DateTimeStyles::None);
    static std::optional<DateTime> TryParseExact(std::string_view text,
                                                 const std::vector<std::string>& formats,
                                                 DateTimeStyles styles = DateTimeStyles::None);
    static DateTime ParseExact(std::string_view text, std::string_view format,
                               DateTimeStyles styles = DateTimeStyles::None);  // FormatError

    // Lenient invariant parsing of the common forms: the round-trip and sortable ISO forms
    // (date, "T" or blank, time with optional fraction, optional "Z" or offset), the invariant
    // "M/d/yyyy[ H:mm[:ss]]" form with optional AM/PM, the RFC 1123 form and a bare time.
    // Leading and trailing white space is allowed.
    static std::optional<DateTime> TryParse(std::string_view text,
                                            DateTimeStyles styles = DateTimeStyles::None);
    static DateTime Parse(std::string_view text,
                          DateTimeStyles styles = DateTimeStyles::None);  // FormatError

private:
    struct Raw {};
    constexpr DateTime(Raw, int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks), kind_(kind) {}

    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// A time zone with a fixed offset from UTC and an optional name. The process's local zone is
// injectable: by default it is the machine's zone as the C library reports it (its offset
// now, read once on first use); tests and tools set a fixed zone.
class TimeZoneInfo {
public:
    TimeZoneInfo() = default;
    // Throws std::out_of_range unless the offset is whole minutes within ±14 hours.
    TimeZoneInfo(std::string id, TimeSpan baseUtcOffset, std::string displayName = {});

    static TimeZoneInfo CreateCustomTimeZone(std::string id, TimeSpan baseUtcOffset,
                                             std::string displayName = {});
    static const TimeZoneInfo& Utc();
    static const TimeZoneInfo& Local();
    static void SetLocal(const TimeZoneInfo& zone);
    static void ResetLocal();  // back to the machine's zone

    const std::string& Id() const { return id_; }
    const std::string& DisplayName() const { return displayName_; }
    TimeSpan BaseUtcOffset() const { return offset_; }
    // Fixed zones have one offset at every instant.
    TimeSpan GetUtcOffset(DateTime) const { return offset_; }

    // Instant conversions that clamp at the ends of the range, as C# does.
    DateTime ConvertFromUtc(DateTime utc) const;  // result kind Local for the local zone,
                                                  // Unspecified for any other zone
    DateTime ConvertToUtc(DateTime local) const;  // Utc input is returned unchanged

private:
    std::string id_ = "UTC";
    std::string displayName_ = "UTC";
    TimeSpan offset_;
};

// The process's one source of "now". Everything that needs the current date or time asks
// here (through DateTime::Now/UtcNow/Today), so tests and the headless runner can pin it.
class WallClock {
public:
    using Source = std::function<int64_t()>;  // returns UTC ticks since 0001-01-01

    static void SetSource(Source source);
    static void Reset();  // back to the system clock
    static int64_t UtcTicks();

    // The system clock's current UTC ticks, whatever source is set.
    static int64_t SystemUtcTicks();
};

}  // namespace engine
