#pragma once
// Shared inside the platform module: the call log and answers deferred to a later Pump().
#include <functional>
#include <string>
#include <vector>

namespace engine::platform_detail {

void Record(std::string name, std::vector<std::string> args);

// Runs `answer` inside a later Platform::Pump(), `serviceAnswerPumps` pumps from now.
void Defer(std::function<void()> answer);
// Runs `answer` inside the `pumps`-th Platform::Pump() from now (at least the next).
void DeferBy(int pumps, std::function<void()> answer);

}  // namespace engine::platform_detail
