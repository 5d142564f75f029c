#include "engine_fixture.h"

#include <algorithm>

namespace engine::testing {

void EngineFixture::SetUp() {
    Console::SetEcho(false);
    Console::ClearLines();
    Random::InitState(kSeed);
    engine_ = std::make_unique<Engine>(Settings());
}

void EngineFixture::TearDown() { engine_.reset(); }

GameObject* EngineFixture::MakeObject(std::string name, GameObject* parent) {
    if (parent != nullptr) return GameObject::Create(std::move(name), parent->transform());
    return GameObject::Create(std::move(name));
}

void EngineFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine_->Step(dt);
}

bool EngineFixture::StepUntil(const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        engine_->Step(dt);
        if (done()) return true;
    }
    return false;
}

std::vector<std::string> EngineFixture::Lines(LogLevel level, std::string_view needle) const {
    std::vector<std::string> out;
    for (const LogLine& line : Console::Lines()) {
        if (line.level == level && line.text.find(needle) != std::string::npos) out.push_back(line.text);
    }
    return out;
}

std::vector<std::string> EventLog::Matching(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}

std::size_t EventLog::Count(std::string_view event) const {
    return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
}

}  // namespace engine::testing
