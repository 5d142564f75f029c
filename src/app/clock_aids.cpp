/*
 * Parses the chosen start time and makes the wall clock a function of frame time, so a run's dates
 * follow its steps.
 */
#include "app/clock_aids.h"

#include <string>
#include <vector>

#include "engine/time/time.h"

namespace kelvarin {

std::optional<engine::DateTime> ParseClock(std::string_view text) {
    static const std::vector<std::string> formats = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss"};
    return engine::DateTime::TryParseExact(text, formats);
}

void StartClock(engine::DateTime start) {
    engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Utc());
    const int64_t startTicks = start.Ticks();
    // Captured by value because the source outlives this call; 1.5 unscaled seconds add one and a
    // half times TicksPerSecond.
    engine::WallClock::SetSource([startTicks] {
        const double seconds = engine::Time::unscaledTime();
        return startTicks + static_cast<int64_t>(seconds * static_cast<double>(engine::TimeSpan::TicksPerSecond));
    });
}

}  // namespace kelvarin
