// The wall clock: the one place that reads the system's time of day.
#include <chrono>
#include <utility>

#include "engine/base/datetime.h"

namespace engine {

namespace {

WallClock::Source& source() {
    static WallClock::Source s;
    return s;
}

}  // namespace

int64_t WallClock::SystemUtcTicks() {
    using namespace std::chrono;
    // system_clock counts from 1970-01-01 UTC; ticks count from 0001-01-01.
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime::UnixEpoch().Ticks() + since1970 / 100;
}

void WallClock::SetSource(Source s) {
    source() = std::move(s);
}

void WallClock::Reset() {
    source() = nullptr;
}

int64_t WallClock::UtcTicks() {
    const Source& s = source();
    return s ? s() : SystemUtcTicks();
}

}  // namespace engine
