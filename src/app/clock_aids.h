#pragma once
// The run aid --clock "yyyy-MM-dd HH:mm:ss" (a "T" in place of the blank is accepted too): the
// local zone becomes UTC and the wall clock starts at that time, then advances with the run's
// frame time, so daily rewards can be walked through a chosen midnight.
#include <optional>
#include <string_view>

#include "engine/base/base.h"

namespace kelvarin {

// The time of a --clock text; none for anything else.
std::optional<engine::DateTime> ParseClock(std::string_view text);

// Pins the local zone to UTC and starts the wall clock at `start`, moved on by the unscaled
// frame time of the engine.
void StartClock(engine::DateTime start);

}  // namespace kelvarin
