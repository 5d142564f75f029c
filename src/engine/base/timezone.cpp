// Fixed-offset time zones and the process's local zone.
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "engine/base/datetime.h"

namespace engine {

namespace {

// The limit is shared: the constructor rejects offsets beyond it, while the machine's own offset
// is clamped to it.
constexpr int64_t kMaxOffsetTicks = 14 * TimeSpan::TicksPerHour;

std::string FormatOffsetName(TimeSpan offset) {
    // "UTC+05:30" style, used when the C library gives no abbreviation.
    int64_t minutes = offset.Ticks() / TimeSpan::TicksPerMinute;
    char sign = minutes < 0 ? '-' : '+';
    // Dropping the sign first keeps both the quotient and the remainder positive, so -330 minutes
    // prints as "UTC-05:30".
    if (minutes < 0) minutes = -minutes;
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", sign, static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return text;
}

// The machine's zone: its offset from UTC at the moment of the first call, as the C library
// reports it for the current TZ setting.
TimeZoneInfo ReadMachineZone() {
    // Ticks count from DateTime's own origin, so the Unix epoch is subtracted before scaling down
    // to the seconds that time_t holds.
    int64_t unixSeconds =
        (WallClock::SystemUtcTicks() - DateTime::UnixEpoch().Ticks()) / TimeSpan::TicksPerSecond;
    std::time_t now = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    // If the C library cannot convert the time, the process falls back to UTC.
    if (localtime_r(&now, &parts) == nullptr) return TimeZoneInfo::Utc();
    // Whole minutes within ±14 h, as every zone in use today is.
    int64_t minutes = static_cast<int64_t>(parts.tm_gmtoff) / 60;
    int64_t ticks = minutes * TimeSpan::TicksPerMinute;
    // The constructor throws beyond this limit, so clamping lets an odd TZ setting still produce a
    // zone.
    if (ticks > kMaxOffsetTicks) ticks = kMaxOffsetTicks;
    if (ticks < -kMaxOffsetTicks) ticks = -kMaxOffsetTicks;
    TimeSpan offset(ticks);
    std::string name = parts.tm_zone != nullptr ? parts.tm_zone : "";
    if (name.empty()) name = FormatOffsetName(offset);
    return TimeZoneInfo("Local", offset, name);
}

// Read once and kept for the life of the process, so a later change of TZ or of daylight saving
// time does not alter it.
const TimeZoneInfo& MachineZone() {
    static const TimeZoneInfo zone = ReadMachineZone();
    return zone;
}

// Holds the zone set by SetLocal; null means that Local() falls back to the machine's zone.
std::unique_ptr<TimeZoneInfo>& InjectedZone() {
    static std::unique_ptr<TimeZoneInfo> zone;
    return zone;
}

int64_t Clamp(int64_t ticks) {
    if (ticks < DateTime::MinTicks) return DateTime::MinTicks;
    if (ticks > DateTime::MaxTicks) return DateTime::MaxTicks;
    return ticks;
}

}  // namespace

TimeZoneInfo::TimeZoneInfo(std::string id, TimeSpan baseUtcOffset, std::string displayName)
    : id_(std::move(id)), displayName_(std::move(displayName)), offset_(baseUtcOffset) {
    int64_t ticks = baseUtcOffset.Ticks();
    if (ticks % TimeSpan::TicksPerMinute != 0 || ticks > kMaxOffsetTicks ||
        ticks < -kMaxOffsetTicks) {
        throw std::out_of_range("a zone offset must be whole minutes within 14 hours of UTC");
    }
    // An empty display name falls back to the id, and to the formatted offset if that is empty as
    // well.
    if (displayName_.empty()) displayName_ = id_.empty() ? FormatOffsetName(offset_) : id_;
}

TimeZoneInfo TimeZoneInfo::CreateCustomTimeZone(std::string id, TimeSpan baseUtcOffset,
                                                std::string displayName) {
    return TimeZoneInfo(std::move(id), baseUtcOffset, std::move(displayName));
}

const TimeZoneInfo& TimeZoneInfo::Utc() {
    static const TimeZoneInfo utc;
    return utc;
}

const TimeZoneInfo& TimeZoneInfo::Local() {
    const auto& injected = InjectedZone();
    return injected ? *injected : MachineZone();
}

void TimeZoneInfo::SetLocal(const TimeZoneInfo& zone) {
    // The copy is made before the old zone is destroyed, so passing the result of Local() works.
    // References obtained earlier to a previously injected zone end here, as they do in
    // ResetLocal.
    InjectedZone() = std::make_unique<TimeZoneInfo>(zone);
}

void TimeZoneInfo::ResetLocal() {
    InjectedZone().reset();
}

DateTime TimeZoneInfo::ConvertFromUtc(DateTime utc) const {
    const TimeZoneInfo& local = Local();
    // A copy of the local zone counts as local too: id and offset decide, and the display name is
    // ignored.
    bool isLocal = this == &local || (id_ == local.id_ && offset_ == local.offset_);
    DateTimeKind kind = isLocal ? DateTimeKind::Local : DateTimeKind::Unspecified;
    // Clamping keeps a time near either end of the DateTime range at the limit when the offset
    // would push it beyond.
    return DateTime(Clamp(utc.Ticks() + offset_.Ticks()), kind);
}

DateTime TimeZoneInfo::ConvertToUtc(DateTime local) const {
    // Only a time already marked Utc is left alone; Local and Unspecified times are both read as
    // being in this zone, whichever zone that is.
    if (local.Kind() == DateTimeKind::Utc) return local;
    return DateTime(Clamp(local.Ticks() - offset_.Ticks()), DateTimeKind::Utc);
}

}  // namespace engine
