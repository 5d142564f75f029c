#pragma once
// Shared inside the platform module: the call log and answers deferred to a later Pump().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine::platform_detail {

void Record(std::string name, std::vector<std::string> args);

// Runs `answer` inside a later Platform::Pump(), `serviceAnswerPumps` pumps from now.
void Defer(std::function<void()> answer);
// Runs `answer` inside the `pumps`-th Platform::Pump() from now (at least the next).
void DeferBy(int pumps, std::function<void()> answer);
// Runs `answer` inside the first later Platform::Pump() at which the ad clock has reached
// `adClockSeconds`.
void DeferUntil(double adClockSeconds, std::function<void()> answer);

// The run's ad mode, if one is set (any thread).
std::optional<AdNetworks::RunMode> AdRunMode();
// Tells the mobile-ads worker that the ad clock moved.
void WakeMobileAds();

}  // namespace engine::platform_detail
