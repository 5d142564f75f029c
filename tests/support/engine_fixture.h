#pragma once
// The shared test fixture: a fresh engine on a manual clock, a seeded random source, a fresh
// in-memory preference store, captured log lines and helpers to build objects, load templates
// and scenes from content, and step frames.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/object/object.h"
#include "engine/time/time.h"

namespace engine::testing {

class EngineFixture : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kSeed = 12345;

protected:
    void SetUp() override;
    void TearDown() override;

    Engine& engine() { return *engine_; }

    // A new active object at the root of the active scene, or under `parent`.
    GameObject* MakeObject(std::string name, GameObject* parent = nullptr);
    // A new object with one component of type T added (Awake/OnEnable run at once).
    template <class T, class... Args>
    T* MakeWith(std::string name, GameObject* parent = nullptr, Args&&... args) {
        return MakeObject(std::move(name), parent)->template AddComponent<T>(std::forward<Args>(args)...);
    }

    // The object template at resource path `path` (its prototype, to Instantiate). A template
    // that is missing or does not load fails the test with the logged error and gives null.
    GameObject* LoadTemplate(std::string_view path);
    // Replaces the loaded scenes with scene `name` from content, at once (call it between
    // frames). A scene that is missing or does not load fails the test and gives null; else
    // the new active scene. Its objects have had Awake/OnEnable; Start comes with the next Step.
    Scene* LoadScene(std::string_view name);

    // Steps `frames` frames of `dt` real seconds each.
    void Step(int frames = 1, double dt = kFrame);
    // Steps until `done` holds (checked after each frame); false when maxFrames ran out.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600, double dt = kFrame);

    // Captured log lines of a level containing `needle` (empty: all of that level).
    std::vector<std::string> Lines(LogLevel level, std::string_view needle = {}) const;
    std::size_t ErrorCount(std::string_view needle = {}) const { return Console::Count(LogLevel::Error, needle); }

    // Replace in a subclass to change fixed step, frame cap etc.
    virtual EngineSettings Settings() const { return {}; }

private:
    std::unique_ptr<Engine> engine_;
};

// Records lifecycle steps and other events as text, in the order they happen.
class EventLog {
public:
    void Add(std::string event) { events_.push_back(std::move(event)); }
    const std::vector<std::string>& events() const { return events_; }
    void Clear() { events_.clear(); }
    // Events that start with `prefix`, in order.
    std::vector<std::string> Matching(std::string_view prefix) const;
    std::size_t Count(std::string_view event) const;

private:
    std::vector<std::string> events_;
};

}  // namespace engine::testing
