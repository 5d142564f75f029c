#pragma once
// Public header of the time module: the game clock (Time), the frame loop (Engine) with its
// named phases and hooks, routines (routine.h) and the events they wait for (routine_event.h).
//
// The clock is manual: the driver of the loop passes each frame's real elapsed seconds to
// Engine::Step (the window passes the wall clock's, tests and the headless runner 1/60), and
// nothing else reads a wall clock. All clock state lives in the Engine; the static Time
// accessors read the current engine's clock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/routine.h"
#include "engine/time/system.h"
#include "engine/time/routine_event.h"

namespace engine {

class Engine;

namespace detail {
class RoutineScheduler;
// The current engine's clock; the static Time accessors read it.
struct TimeState {
    double time = 0.0;               // scaled game time since start
    double unscaledTime = 0.0;       // sum of unscaled frame times
    double realtime = 0.0;           // real seconds since start (unclamped)
    double fixedTime = 0.0;          // scaled time at the latest fixed step
    double deltaTime = 0.0;          // scaled frame time
    double unscaledDeltaTime = 0.0;  // frame time, clamped to maximumDeltaTime
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    float timeScale = 1.0f;
    int frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
};
// Points at the current engine's clock, or at an idle one while no engine exists.
extern TimeState* g_currentTime;
inline TimeState& CurrentTime() {
    return *g_currentTime;
}
}  // namespace detail

// The game clock. Inside a fixed step deltaTime() reads fixedDeltaTime() and time() reads
// fixedTime(). Time scale 0 freezes scaled time, scaled waits and invokes, scaled tweens and
// physics steps; Update still runs every frame.
namespace Time {
inline float deltaTime() {
    const auto& t = detail::CurrentTime();
    return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
inline float unscaledDeltaTime() { return static_cast<float>(detail::CurrentTime().unscaledDeltaTime); }
inline float fixedDeltaTime() { return static_cast<float>(detail::CurrentTime().fixedDeltaTime); }
void SetFixedDeltaTime(float seconds);  // > 0
inline float time() {
    const auto& t = detail::CurrentTime();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
inline double timeAsDouble() { return detail::CurrentTime().time; }
inline float fixedTime() { return static_cast<float>(detail::CurrentTime().fixedTime); }
inline float unscaledTime() { return static_cast<float>(detail::CurrentTime().unscaledTime); }
inline float realtimeSinceStartup() { return static_cast<float>(detail::CurrentTime().realtime); }
inline float timeScale() { return detail::CurrentTime().timeScale; }
void SetTimeScale(float scale);  // negative is refused (error logged)
inline float maximumDeltaTime() { return static_cast<float>(detail::CurrentTime().maximumDeltaTime); }
void SetMaximumDeltaTime(float seconds);
// Frames stepped so far; the frame being stepped counts (1 during the first Step).
inline int frameCount() { return detail::CurrentTime().frameCount; }
inline bool inFixedTimeStep() { return detail::CurrentTime().inFixedStep; }
// A setting the window loop reads (-1: as fast as possible). Nothing in the engine paces itself.
inline int targetFrameRate() { return detail::CurrentTime().targetFrameRate; }
void SetTargetFrameRate(int fps);
}  // namespace Time

// The phases of one frame, in the order Engine::Step runs them. Phases marked (built-in)
// run the engine's own work first and then their hooks; the others are hooks only.
enum class Phase : std::uint8_t {
    Input,               // input, UI event system
    EarlyUpdate,         // HTTP pump, platform stand-ins, queues drained to the main thread
    Start,               // (built-in) pending Starts, before the fixed steps
    FixedUpdate,         // (built-in, per fixed step) FixedUpdate of behaviours
    Physics,             // per fixed step: the physics world step
    Triggers,            // per fixed step: trigger/collision dispatch
    WaitForFixedUpdate,  // (built-in, per fixed step) routines waiting for the fixed step
    Update,              // (built-in) pending Starts again, then Update of behaviours
    Routines,            // (built-in) routines whose wait is over
    Invokes,             // (built-in) due Invoke / InvokeRepeating calls
    Animation,           // animators
    LateUpdate,          // (built-in) LateUpdate of behaviours
    Tweens,              // tweens
    EndOfFrame,          // (built-in) routines waiting for the end of the frame
    Destroy,             // (built-in) delayed destroys now due, then deferred destroys
    SceneChange,         // scene loads and unloads requested during the frame
    Render,              // cameras and renderers
    Audio,               // audio sources and mixer
    Count
};
std::string_view PhaseName(Phase phase);

// Seconds spent in each phase during the latest Step (fixed-step phases summed).
struct FrameProfile {
    std::array<double, static_cast<std::size_t>(Phase::Count)> seconds{};
    int fixedSteps = 0;
    double total = 0.0;
};

struct EngineSettings {
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // longest frame the game clock accepts
    int maxFixedStepsPerFrame = 8;        // the rest of a backlog is dropped
    int targetFrameRate = 60;
};

using PhaseHook = std::function<void(Engine&)>;

// The runtime: objects, scenes, routines, invokes, the clock and the frame loop. One engine
// is current at a time (the latest constructed); static engine calls (GameObject::Find,
// Time::deltaTime, ...) use it. Destroying the engine unloads every scene (running destroy
// steps) and frees everything.
class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // Runs one frame of `realSeconds` real elapsed time (negative counts as 0). Must not be
    // called from inside a frame.
    void Step(double realSeconds);
    bool isInFrame() const;

    // Hooks run in (order, registration) order within their phase. Removing a hook during
    // its phase takes effect at once.
    using HookId = std::uint32_t;
    HookId AddPhaseHook(Phase phase, PhaseHook hook, int order = 0);
    void RemovePhaseHook(HookId id);

    const FrameProfile& profile() const { return profile_; }
    const EngineSettings& settings() const { return settings_; }

    // Sends OnApplicationPause / OnApplicationFocus to every live behaviour that has it, in
    // scene order (the platform module calls these).
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    detail::TimeState& clock() { return time_; }
    detail::World& world() { return *world_; }
    detail::RoutineScheduler& routines() { return *routines_; }

    // Makes and keeps a system of class T; it is destroyed after the scenes have unloaded,
    // systems in reverse order of their making. A second system of one class is refused (error
    // logged) and the first one returned.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        return static_cast<T&>(KeepSystem(detail::SystemSlot<T>(),
                                          std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // This engine's system of class T; null when it has none.
    template <class T>
    T* system() const {
        const std::size_t slot = detail::SystemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }
    // The current engine's system of class T; null without an engine or such a system.
    template <class T>
    static T* CurrentSystem() {
        const Engine* engine = Current();
        return engine ? engine->system<T>() : nullptr;
    }

private:
    // Sets the engine the static Time accessors and Current() read (null: none).
    static void MakeCurrent(Engine* engine);
    struct Hook {
        HookId id;
        Phase phase;
        int order;
        PhaseHook fn;
    };
    void RunPhase(Phase phase);
    void RunHooks(Phase phase);
    void RunFixedSteps();
    EngineSystem& KeepSystem(std::size_t slot, std::unique_ptr<EngineSystem> system);

    EngineSettings settings_;
    detail::TimeState time_;
    std::unique_ptr<detail::RoutineScheduler> routines_;
    std::unique_ptr<detail::World> world_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;  // in order of making
    std::vector<EngineSystem*> systemSlots_;              // by detail::SystemSlot
    std::vector<Hook> hooks_;
    HookId nextHookId_ = 1;
    FrameProfile profile_;
    double fixedAccumulator_ = 0.0;
    bool inFrame_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
