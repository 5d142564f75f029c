// TimeSpan and DateTime arithmetic, calendar and binary forms.
#include <cmath>
#include <limits>

#include "engine/base/datetime.h"
#include "engine/base/datetime_internal.h"

namespace engine {

namespace {

// The division truncates towards zero, so multiplying any millisecond count between these two
// limits by TicksPerMillisecond cannot overflow.
constexpr int64_t kMaxMillisecondsSpan = INT64_MAX / TimeSpan::TicksPerMillisecond;
constexpr int64_t kMinMillisecondsSpan = INT64_MIN / TimeSpan::TicksPerMillisecond;
// The exclusive upper bound of the millisecond offsets the double adders accept: the whole
// calendar, 0001-01-01 to 10000-01-01.
constexpr int64_t kMaxMillisecondsDate = 3652059LL * 86400000LL;

// C# multiplies by these reciprocals; dividing instead can differ in the last bit.
constexpr double kMillisecondsPerTick = 1.0 / TimeSpan::TicksPerMillisecond;
constexpr double kSecondsPerTick = 1.0 / TimeSpan::TicksPerSecond;
constexpr double kMinutesPerTick = 1.0 / TimeSpan::TicksPerMinute;
constexpr double kHoursPerTick = 1.0 / TimeSpan::TicksPerHour;
constexpr double kDaysPerTick = 1.0 / TimeSpan::TicksPerDay;

// Days before each month, with the year's total as a thirteenth entry. Entry month - 1 is where a
// month starts and entry month is where it ends, so their difference is its length.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// The low 62 bits of the binary form hold ticks; local values wrap modulo 2^62.
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;
// Bit 63 marks a local value; bit 62 marks UTC when bit 63 is clear.
constexpr uint64_t kLocalMask = 0x8000000000000000ULL;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;
// File time 0 is 1601-01-01.
constexpr int64_t kFileTimeOffset = 584388LL * TimeSpan::TicksPerDay;

// Rounds to whole milliseconds, halves away from zero: FromSeconds(0.0016) is 1.6 + 0.5 = 2.1,
// truncated to 2 ms, and -0.0016 gives -2 ms.
TimeSpan Interval(double value, double scale) {
    if (std::isnan(value)) throw std::invalid_argument("TimeSpan does not accept NaN");
    double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Tested while still a double, because casting an out-of-range double to an integer is
    // undefined. NaN would pass both comparisons, hence the separate check above.
    if (millis > static_cast<double>(kMaxMillisecondsSpan) ||
        millis < static_cast<double>(kMinMillisecondsSpan)) {
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    }
    return TimeSpan(static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}

// Takes no date: one base offset serves every conversion, so shifting to UTC and back cancels out
// except where ClampTicks cuts in.
int64_t LocalOffsetTicks() {
    return TimeZoneInfo::Local().BaseUtcOffset().Ticks();
}

// Zone shifts near either end of the calendar stop at the limit instead of failing.
int64_t ClampTicks(int64_t ticks) {
    if (ticks < DateTime::MinTicks) return DateTime::MinTicks;
    if (ticks > DateTime::MaxTicks) return DateTime::MaxTicks;
    return ticks;
}

}  // namespace

namespace datetime_detail {

bool IsLeap(int year) {
    // 2024 and 2000 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month indexes the table unchecked, so callers must have verified 1..12. February 2024 is 60
// - 31 = 29.
int MonthDays(int year, int month) {
    const int* days = IsLeap(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

std::optional<int64_t> DateToTicks(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > MonthDays(year, month)) return std::nullopt;
    const int* days = IsLeap(year) ? kDaysToMonth366 : kDaysToMonth365;
    int64_t n = year - 1;
    // Counts the days since 0001-01-01: n full years, their leap days, then the days within the
    // year. For 1970-01-01, n is 1969 and the total is 718685 + 492 - 19 + 4 = 719162.
    int64_t total = n * 365 + n / 4 - n / 100 + n / 400 + days[month - 1] + day - 1;
    return total * TimeSpan::TicksPerDay;
}

std::optional<int64_t> TimeToTicks(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return (int64_t{hour} * 3600 + int64_t{minute} * 60 + second) * TimeSpan::TicksPerSecond;
}

// Reverses DateToTicks by peeling off cycles of 400, 100, 4 and 1 years, which last 146097, 36524,
// 1461 and 365 days. Callers pass null for parts they do not need; ticks must not be negative.
void SplitDate(int64_t ticks, int* year, int* month, int* day, int* dayOfYear) {
    int n = static_cast<int>(ticks / TimeSpan::TicksPerDay);
    int y400 = n / 146097;
    n -= y400 * 146097;
    int y100 = n / 36524;
    // The last day of a 400-year cycle (n = 146096) divides to 4, although it still belongs to the
    // fourth century.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int y4 = n / 1461;
    n -= y4 * 1461;
    int y1 = n / 365;
    // Likewise the last day of a leap year: day 1460 of a four-year group divides to 4 but lies in
    // its fourth year.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    if (year) *year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    if (dayOfYear) *dayOfYear = n + 1;
    if (!month && !day) return;
    // The fourth year of a group is leap unless it ends a century, except the fourth century of
    // the cycle. 1900 has y4 = 24 and y100 = 2, so it is not leap; 2000 has y100 = 3, so it is.
    bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* days = leap ? kDaysToMonth366 : kDaysToMonth365;
    // No month exceeds 31 days, so n / 32 never overshoots and the loop only steps forward. Day 59
    // of a common year starts at month 2, steps to 3 and gives 1 March.
    int m = (n >> 5) + 1;
    while (n >= days[m]) ++m;
    if (month) *month = m;
    if (day) *day = n - days[m - 1] + 1;
}

}  // namespace datetime_detail

using namespace datetime_detail;

// ---- TimeSpan ----------------------------------------------------------------------------

TimeSpan::TimeSpan(int hours, int minutes, int seconds) {
    // Widened to 64 bits before multiplying, since large int arguments would overflow 32 bits.
    int64_t total = int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
    if (total > INT64_MAX / TicksPerSecond || total < INT64_MIN / TicksPerSecond) {
        throw std::out_of_range("TimeSpan too long");
    }
    ticks_ = total * TicksPerSecond;
}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Parts may be negative or exceed their usual range and simply add up: 1 day and -1 hour is 23
    // hours. Even extreme int arguments fit the 64-bit sum, so the range test can follow it.
    int64_t total =
        (int64_t{days} * 86400 + int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds) * 1000 +
        milliseconds;
    if (total > kMaxMillisecondsSpan || total < kMinMillisecondsSpan) {
        throw std::out_of_range("TimeSpan too long");
    }
    ticks_ = total * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double value) {
    return Interval(value, 86400000.0);
}
TimeSpan TimeSpan::FromHours(double value) {
    return Interval(value, 3600000.0);
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return Interval(value, 60000.0);
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return Interval(value, 1000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double value) {
    return Interval(value, 1.0);
}

double TimeSpan::TotalDays() const {
    return static_cast<double>(ticks_) * kDaysPerTick;
}
double TimeSpan::TotalHours() const {
    return static_cast<double>(ticks_) * kHoursPerTick;
}
double TimeSpan::TotalMinutes() const {
    return static_cast<double>(ticks_) * kMinutesPerTick;
}
double TimeSpan::TotalSeconds() const {
    return static_cast<double>(ticks_) * kSecondsPerTick;
}
double TimeSpan::TotalMilliseconds() const {
    double ms = static_cast<double>(ticks_) * kMillisecondsPerTick;
    // The largest span is a fraction over the whole-millisecond limit, so both ends are cut to
    // that limit.
    if (ms > static_cast<double>(kMaxMillisecondsSpan)) {
        return static_cast<double>(kMaxMillisecondsSpan);
    }
    if (ms < static_cast<double>(kMinMillisecondsSpan)) {
        return static_cast<double>(kMinMillisecondsSpan);
    }
    return ms;
}

TimeSpan TimeSpan::Add(TimeSpan other) const {
    int64_t result;
    // The builtin reports overflow instead of running into undefined signed arithmetic.
    if (__builtin_add_overflow(ticks_, other.ticks_, &result)) {
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    }
    return TimeSpan(result);
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const {
    int64_t result;
    if (__builtin_sub_overflow(ticks_, other.ticks_, &result)) {
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    }
    return TimeSpan(result);
}

TimeSpan TimeSpan::Negate() const {
    // INT64_MIN has no positive counterpart in 64 bits; Duration has the same exception.
    if (ticks_ == INT64_MIN) throw std::overflow_error("the negation of MinValue overflows");
    return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::Duration() const {
    if (ticks_ == INT64_MIN) throw std::overflow_error("the duration of MinValue overflows");
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

// ---- DateTime: construction and calendar --------------------------------------------------

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (ticks < MinTicks || ticks > MaxTicks) throw std::out_of_range("ticks out of range");
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
    // Create holds the validation for all calendar constructors; this one only turns an empty
    // result into an exception.
    auto value = Create(year, month, day, hour, minute, second, millisecond, kind);
    if (!value) throw std::out_of_range("year, month, day or time out of range");
    *this = *value;
}

std::optional<DateTime> DateTime::Create(int year, int month, int day, int hour, int minute,
                                         int second, int millisecond, DateTimeKind kind) {
    auto date = DateToTicks(year, month, day);
    auto time = TimeToTicks(hour, minute, second);
    // With each part checked, the sum cannot pass the last tick of year 9999 and needs no range
    // test of its own.
    if (!date || !time || millisecond < 0 || millisecond > 999) return std::nullopt;
    return DateTime(Raw{}, *date + *time + int64_t{millisecond} * TimeSpan::TicksPerMillisecond,
                    kind);
}

std::optional<DateTime> DateTime::FromTicks(int64_t ticks, DateTimeKind kind) {
    if (ticks < MinTicks || ticks > MaxTicks) return std::nullopt;
    return DateTime(Raw{}, ticks, kind);
}

bool DateTime::IsLeapYear(int year) {
    if (year < 1 || year > 9999) throw std::out_of_range("year out of range");
    return IsLeap(year);
}

int DateTime::DaysInMonth(int year, int month) {
    // Must precede MonthDays, which would otherwise index outside its table.
    if (month < 1 || month > 12) throw std::out_of_range("month out of range");
    if (year < 1 || year > 9999) throw std::out_of_range("year out of range");
    return MonthDays(year, month);
}

int DateTime::Year() const {
    int y;
    SplitDate(ticks_, &y, nullptr, nullptr, nullptr);
    return y;
}

int DateTime::Month() const {
    int m;
    SplitDate(ticks_, nullptr, &m, nullptr, nullptr);
    return m;
}

int DateTime::Day() const {
    int d;
    SplitDate(ticks_, nullptr, nullptr, &d, nullptr);
    return d;
}

int DateTime::DayOfYear() const {
    int n;
    SplitDate(ticks_, nullptr, nullptr, nullptr, &n);
    return n;
}

DateTime DateTime::Date() const {
    // Ticks are never negative, so removing the remainder always goes back to midnight of the same
    // day. The kind is kept.
    return DateTime(Raw{}, ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_);
}

TimeSpan DateTime::TimeOfDay() const {
    return TimeSpan(ticks_ % TimeSpan::TicksPerDay);
}

// ---- DateTime: arithmetic -----------------------------------------------------------------

DateTime DateTime::AddTicks(int64_t value) const {
    // Compares against the room left on each side rather than testing the sum, which could itself
    // overflow.
    if (value > MaxTicks - ticks_ || value < -ticks_) {
        throw std::out_of_range("the added or subtracted value results in an unrepresentable date");
    }
    return DateTime(Raw{}, ticks_ + value, kind_);
}

DateTime DateTime::Subtract(TimeSpan value) const {
    int64_t ticks = value.Ticks();
    // A negative span moves the date forward, so the lower limit is the distance to MaxTicks and
    // the upper limit the distance back to zero.
    if (ticks == INT64_MIN || ticks < ticks_ - MaxTicks || ticks > ticks_) {
        throw std::out_of_range("the added or subtracted value results in an unrepresentable date");
    }
    return DateTime(Raw{}, ticks_ - ticks, kind_);
}

namespace {
DateTime AddScaled(const DateTime& date, double value, double scale) {
    // Rounds to whole milliseconds like Interval, so adding 0.0004 seconds changes nothing.
    double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Written as a negated range test so that NaN is rejected too.
    if (!(millis > -static_cast<double>(kMaxMillisecondsDate) &&
          millis < static_cast<double>(kMaxMillisecondsDate))) {
        throw std::out_of_range("the added or subtracted value results in an unrepresentable date");
    }
    // The range test keeps this product within 64 bits; AddTicks then checks that the resulting
    // date exists.
    return date.AddTicks(static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}
}  // namespace

DateTime DateTime::AddMilliseconds(double value) const {
    return AddScaled(*this, value, 1.0);
}
DateTime DateTime::AddSeconds(double value) const {
    return AddScaled(*this, value, 1000.0);
}
DateTime DateTime::AddMinutes(double value) const {
    return AddScaled(*this, value, 60000.0);
}
DateTime DateTime::AddHours(double value) const {
    return AddScaled(*this, value, 3600000.0);
}
DateTime DateTime::AddDays(double value) const {
    return AddScaled(*this, value, 86400000.0);
}

DateTime DateTime::AddMonths(int months) const {
    // Bounding the argument to 10000 years also keeps the month sum below from overflowing.
    if (months < -120000 || months > 120000) throw std::out_of_range("months out of range");
    int y, m, d;
    SplitDate(ticks_, &y, &m, &d, nullptr);
    // Months counted from January of year y; negative means an earlier year.
    int i = m - 1 + months;
    if (i >= 0) {
        m = i % 12 + 1;
        y += i / 12;
    } else {
        // C++ division truncates towards zero, hence the shifted terms. March minus 5 months has i
        // = -3: the month is 12 + (-2 % 12) = 10 and the year changes by -14 / 12 = -1, so October
        // of the year before.
        m = 12 + (i + 1) % 12;
        y += (i - 11) / 12;
    }
    if (y < 1 || y > 9999) {
        throw std::out_of_range("the added or subtracted value results in an unrepresentable date");
    }
    int days = MonthDays(y, m);
    // 31 January plus one month becomes 28 or 29 February, so adding and then subtracting months
    // may not return to the same day.
    if (d > days) d = days;
    // The date parts are valid by now, so the optional holds a value. The time of day carries over
    // unchanged.
    return DateTime(Raw{}, *DateToTicks(y, m, d) + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // Checked before the multiplication, which could overflow int. 29 February plus one year
    // becomes 28 February through AddMonths.
    if (years < -10000 || years > 10000) throw std::out_of_range("years out of range");
    return AddMonths(years * 12);
}

// ---- DateTime: kinds and zones ------------------------------------------------------------

DateTime DateTime::ToUniversalTime() const {
    // Only UTC values pass through; an Unspecified one is taken as local and shifted.
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(Raw{}, ClampTicks(ticks_ - LocalOffsetTicks()), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    // Here an Unspecified value is taken as UTC, the opposite of ToUniversalTime, so calling
    // either method on it shifts it.
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(Raw{}, ClampTicks(ticks_ + LocalOffsetTicks()), DateTimeKind::Local);
}

DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) {
    // Relabels the value without shifting its ticks.
    return DateTime(Raw{}, value.ticks_, kind);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::UtcNow() {
    return DateTime(Raw{}, ClampTicks(WallClock::UtcTicks()), DateTimeKind::Utc);
}

DateTime DateTime::Today() {
    return Now().Date();
}

// ---- DateTime: binary, file and Unix forms ------------------------------------------------

int64_t DateTime::ToBinary() const {
    if (kind_ == DateTimeKind::Local) {
        // Local values are stored as UTC, so a reader in another zone recovers the same instant.
        int64_t stored = ticks_ - LocalOffsetTicks();
        // Early on 0001-01-01 with a positive offset, UTC falls below zero. Adding 2^62 keeps the
        // number in the low 62 bits, clear of the flag.
        if (stored < 0) stored += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(stored) | kLocalMask);
    }
    uint64_t kindBits = kind_ == DateTimeKind::Utc ? 1 : 0;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks_) | (kindBits << 62));
}

std::optional<DateTime> DateTime::TryFromBinary(int64_t data) {
    uint64_t bits = static_cast<uint64_t>(data);
    // Drops both flag bits. Valid dates end well below 2^62, so a local value within a day of that
    // ceiling can only be a wrapped negative, which the branch below unwraps.
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if ((bits & kLocalMask) != 0) {
        // Local: the stored ticks are UTC, possibly wrapped below zero by the writer.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        // Uses the reader's offset, which may differ from the writer's.
        ticks += LocalOffsetTicks();
        // A smaller offset than the writer's can leave the result before the calendar starts;
        // moving it up one day keeps the time of day.
        if (ticks < 0) ticks += TimeSpan::TicksPerDay;
        if (ticks < MinTicks || ticks > MaxTicks) return std::nullopt;
        return DateTime(Raw{}, ticks, DateTimeKind::Local);
    }
    if (ticks < MinTicks || ticks > MaxTicks) return std::nullopt;
    // Bit 63 is clear here, so the shift yields only 0 or 1.
    DateTimeKind kind = (bits >> 62) == 1 ? DateTimeKind::Utc : DateTimeKind::Unspecified;
    return DateTime(Raw{}, ticks, kind);
}

DateTime DateTime::FromBinary(int64_t data) {
    auto value = TryFromBinary(data);
    if (!value) throw std::invalid_argument("bad binary date data");
    return *value;
}

int64_t DateTime::ToFileTimeUtc() const {
    // Only Local values are converted; an Unspecified one counts as UTC here, whereas ToFileTime
    // takes it as local.
    int64_t ticks = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
    ticks -= kFileTimeOffset;
    if (ticks < 0) throw std::out_of_range("not a valid Win32 file time");
    return ticks;
}

int64_t DateTime::ToFileTime() const {
    return ToUniversalTime().ToFileTimeUtc();
}

DateTime DateTime::FromFileTimeUtc(int64_t fileTime) {
    // The offset is subtracted from the limit rather than added to the argument, which could
    // overflow.
    if (fileTime < 0 || fileTime > MaxTicks - kFileTimeOffset) {
        throw std::out_of_range("not a valid Win32 file time");
    }
    return DateTime(Raw{}, fileTime + kFileTimeOffset, DateTimeKind::Utc);
}

DateTime DateTime::FromFileTime(int64_t fileTime) {
    return FromFileTimeUtc(fileTime).ToLocalTime();
}

namespace {
// Rounds down for a positive b, where plain division would round towards zero. With seconds, 1.5 s
// before 1970 is -15000000 ticks and gives -2, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
}  // namespace

int64_t DateTime::ToUnixTimeSeconds() const {
    // The kind is resolved first, so an Unspecified value is read as local time.
    return FloorDiv(ToUniversalTime().ticks_ - UnixEpoch().ticks_, TimeSpan::TicksPerSecond);
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
    return FloorDiv(ToUniversalTime().ticks_ - UnixEpoch().ticks_, TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds) {
    constexpr int64_t kMin = -62135596800LL;  // 0001-01-01
    constexpr int64_t kMax = 253402300799LL;  // 9999-12-31 23:59:59
    // Checked before scaling: inside these bounds neither the product nor the sum can overflow or
    // leave the calendar. The lower bound is 719162 days of 86400 seconds before 1970.
    if (seconds < kMin || seconds > kMax) throw std::out_of_range("Unix time out of range");
    return DateTime(Raw{}, UnixEpoch().ticks_ + seconds * TimeSpan::TicksPerSecond,
                    DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds) {
    constexpr int64_t kMin = -62135596800000LL;
    // The same calendar limits in milliseconds; the upper one includes the last 999 ms of year
    // 9999.
    constexpr int64_t kMax = 253402300799999LL;
    if (milliseconds < kMin || milliseconds > kMax)
        throw std::out_of_range("Unix time out of range");
    return DateTime(Raw{}, UnixEpoch().ticks_ + milliseconds * TimeSpan::TicksPerMillisecond,
                    DateTimeKind::Utc);
}

}  // namespace engine
