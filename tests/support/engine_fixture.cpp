/*
 * Gives each test its own engine and steps it by hand. SetUp puts the global state (console,
 * random source, preferences) into a known condition before the engine is built, and TearDown
 * destroys the engine before the cached resources. The load helpers turn a failed load into a test
 * failure that quotes the logged errors. EventLog is separate and only searches the texts a test
 * has recorded.
 */
#include "engine_fixture.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"

namespace engine::testing {

void EngineFixture::SetUp() {
    Console::SetEcho(false);
    Console::ClearLines();
    Random::InitState(kSeed);
    Prefs::Install(std::make_unique<MemoryPrefStore>());
    // Settings() is virtual and is called here, not in a constructor, so a subclass's override
    // takes effect.
    engine_ = std::make_unique<Engine>(Settings());
    AddEngineSystems(*engine_);
}

void EngineFixture::TearDown() {
    engine_.reset();
    // Cached data assets hold handles to the templates of the engine just gone; the next
    // test starts from files, as a new process would.
    Resources::UnloadAll();
}

GameObject* EngineFixture::MakeObject(std::string name, GameObject* parent) {
    if (parent != nullptr) return GameObject::Create(std::move(name), parent->transform());
    return GameObject::Create(std::move(name));
}

namespace {
// Collects every error line since SetUp cleared the console, not only those of the load that
// failed.
std::string Errors() {
    std::string out;
    for (const LogLine& line : Console::Lines()) {
        if (line.level == LogLevel::Error) out += "\n  " + line.text;
    }
    return out;
}
}  // namespace

GameObject* EngineFixture::LoadTemplate(std::string_view path) {
    GameObject* prototype = Resources::Load<GameObject>(path);
    if (prototype == nullptr) ADD_FAILURE() << "template \"" << path << "\" did not load:" << Errors();
    return prototype;
}

Scene* EngineFixture::LoadScene(std::string_view name) {
    if (!SceneManager::LoadScene(name)) {
        ADD_FAILURE() << "scene \"" << name << "\" did not load:" << Errors();
        return nullptr;
    }
    Scene* active = SceneManager::GetActiveScene();
    // A load can be accepted and still not be done, so the active scene's name is checked too;
    // otherwise the caller would get the old scene.
    if (active == nullptr || active->name() != name) {
        ADD_FAILURE() << "scene \"" << name << "\" was not loaded at once (called inside a frame?)";
        return nullptr;
    }
    return active;
}

void EngineFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine_->Step(dt);
}

// Steps before the first check, so even a condition that already holds costs one frame.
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
        // An event shorter than the prefix compares unequal, and an empty prefix matches
        // everything.
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}

// Counts whole texts, unlike Matching: "Start" does not count "Start A".
std::size_t EventLog::Count(std::string_view event) const {
    return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
}

}  // namespace engine::testing
