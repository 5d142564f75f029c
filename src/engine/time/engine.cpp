// The frame loop and the game clock.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/object/world.h"
#include "engine/time/scheduler.h"
#include "engine/time/time.h"

namespace engine {

namespace {

Engine* g_current = nullptr;
detail::TimeState g_idleTime;  // read while no engine exists

// Profiling only: phase durations are measured, never fed into game time.
double ProfileNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace detail {
// Points at g_idleTime whenever no engine is current, so it is never null.
TimeState* g_currentTime = &g_idleTime;
}  // namespace detail

// Engine and clock change together, so time reads always belong to the engine that Current()
// returns.
void Engine::MakeCurrent(Engine* engine) {
    g_current = engine;
    detail::g_currentTime = engine ? &engine->time_ : &g_idleTime;
}

// ---- Time setters

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negation so that NaN is rejected too.
    if (!(seconds > 0.0f)) {
        Debug::LogError("Time::SetFixedDeltaTime needs a positive step");
        return;
    }
    detail::CurrentTime().fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    // Zero is allowed: scaled time then stands still while unscaled time and realtime go on. NaN
    // fails the first test, infinity the second.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Debug::LogError("Time scale must be a finite number >= 0");
        return;
    }
    detail::CurrentTime().timeScale = scale;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) return;
    detail::CurrentTime().maximumDeltaTime = seconds;
}

void Time::SetTargetFrameRate(int fps) { detail::CurrentTime().targetFrameRate = fps; }

std::string_view PhaseName(Phase phase) {
    // Indexed by the enum's value, so the names must keep the order of Phase; a value past the end
    // gives "?".
    static constexpr std::string_view kNames[] = {
        "Input",      "EarlyUpdate", "Start",      "FixedUpdate", "Physics", "Triggers",
        "WaitForFixedUpdate", "Update", "Routines", "Invokes", "Animation", "LateUpdate",
        "Tweens",     "EndOfFrame",  "Destroy",    "SceneChange", "Render",  "Audio"};
    const auto i = static_cast<std::size_t>(phase);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// ---- Engine

Engine::Engine(EngineSettings settings) : settings_(settings), previous_(g_current) {
    // Zero or negative settings fall back to a 0.02 s step and a 1/3 s limit on the frame's delta.
    time_.fixedDeltaTime = settings.fixedDeltaTime > 0.0 ? settings.fixedDeltaTime : 0.02;
    time_.maximumDeltaTime = settings.maximumDeltaTime > 0.0 ? settings.maximumDeltaTime : 1.0 / 3.0;
    time_.targetFrameRate = settings.targetFrameRate;
    // Comes before the scheduler and world are made, so anything they look up while being built
    // finds this engine and its clock.
    MakeCurrent(this);
    routines_ = std::make_unique<detail::RoutineScheduler>(time_);
    world_ = std::make_unique<detail::World>(time_, *routines_);
}

Engine::~Engine() {
    Engine* self = g_current;
    MakeCurrent(this);  // destroy steps run with this engine current
    // The world goes first, while systems can still be looked up by destroy steps. Systems then go
    // newest first, so a later one may rely on an earlier one until its end.
    world_->Shutdown();
    world_.reset();
    // Nothing finds a system once they start going.
    std::fill(systemSlots_.begin(), systemSlots_.end(), nullptr);
    while (!systems_.empty()) systems_.pop_back();
    // Last, because the world was built with a reference to the scheduler.
    routines_.reset();
    // If this engine was current, the one before it returns; otherwise whichever was current stays
    // so.
    MakeCurrent(self == this ? previous_ : self);
}

Engine* Engine::Current() { return g_current; }

// One counter for the whole process, so numbers never repeat and all engines share them. An
// engine's slot table can therefore have null gaps.
std::size_t detail::NextSystemSlot() {
    static std::size_t next = 0;
    return next++;
}

// systems_ owns the objects in creation order, while systemSlots_ holds plain pointers for lookup.
// For a slot already filled, the first system is kept and returned, and the new one is destroyed
// on return.
EngineSystem& Engine::KeepSystem(std::size_t slot, std::unique_ptr<EngineSystem> system) {
    if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
    if (systemSlots_[slot] != nullptr) {
        Debug::LogError("Engine::AddSystem: the engine already has a system of this class");
        return *systemSlots_[slot];
    }
    systemSlots_[slot] = system.get();
    systems_.push_back(std::move(system));
    return *systemSlots_[slot];
}

bool Engine::isInFrame() const { return inFrame_; }

Engine::HookId Engine::AddPhaseHook(Phase phase, PhaseHook hook, int order) {
    const HookId id = nextHookId_++;
    Hook h{id, phase, order, std::move(hook)};
    // upper_bound places a hook after those of equal phase and order, so ties run in the order
    // added. In Render, trail sampling and canvas drawing both have order -100, and trails run
    // first because they were added first.
    auto it = std::upper_bound(hooks_.begin(), hooks_.end(), h, [](const Hook& a, const Hook& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return a.order < b.order;
    });
    hooks_.insert(it, std::move(h));
    return id;
}

void Engine::RemovePhaseHook(HookId id) {
    for (Hook& h : hooks_) {
        if (h.id == id) h.fn = nullptr;  // erased after the phase that may be running it
    }
}

void Engine::RunHooks(Phase phase) {
    // Snapshot ids: hooks added during the phase run from the next frame on.
    std::vector<HookId> ids;
    for (const Hook& h : hooks_) {
        if (h.phase == phase && h.fn) ids.push_back(h.id);
    }
    for (HookId id : ids) {
        // Searched by id each time, since an earlier hook may have inserted into hooks_, which
        // invalidates iterators, or removed this one.
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [&](const Hook& h) { return h.id == id; });
        if (it == hooks_.end() || !it->fn) continue;
        PhaseHook fn = it->fn;  // the hook may remove itself
        SafeCall(nullptr, std::string("phase hook ") + std::string(PhaseName(phase)), [&] { fn(*this); });
    }
}

void Engine::RunPhase(Phase phase) {
    const double start = ProfileNow();
    detail::World& w = *world_;
    switch (phase) {
        case Phase::Start: w.RunStartPass(); break;
        case Phase::FixedUpdate: w.DispatchFixedUpdate(); break;
        case Phase::WaitForFixedUpdate: routines_->ResumeFixedUpdateWaits(); break;
        case Phase::Update:
            // A second pass after the fixed steps, so behaviours that appeared during them are
            // started before their first Update.
            w.RunStartPass();
            w.DispatchUpdate();
            break;
        case Phase::Routines: routines_->ResumeRoutines(); break;
        case Phase::Invokes: w.RunInvokes(); break;
        case Phase::LateUpdate: w.DispatchLateUpdate(); break;
        case Phase::EndOfFrame: routines_->ResumeEndOfFrameWaits(); break;
        case Phase::Destroy: w.ProcessDestroys(); break;
        default: break;
    }
    // Hooks follow the built-in work of the phase. Phases without a case above, such as Input,
    // Physics and Render, consist of hooks alone.
    RunHooks(phase);
    // Added up rather than set, because the fixed-step phases can run several times a frame.
    profile_.seconds[static_cast<std::size_t>(phase)] += ProfileNow() - start;
}

void Engine::RunFixedSteps() {
    const double step = time_.fixedDeltaTime;
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With a 0.02 step and
    // 0.05 accumulated, two steps run and 0.01 carries over to the next frame.
    while (fixedAccumulator_ + 1e-9 >= step && steps < settings_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        RunPhase(Phase::FixedUpdate);
        RunPhase(Phase::Physics);
        RunPhase(Phase::Triggers);
        RunPhase(Phase::WaitForFixedUpdate);
        time_.inFixedStep = false;
        ++steps;
    }
    // Reached when the step limit cut the loop short: whole steps still owed are dropped and only
    // the remainder stays. A backlog of 0.07 with a 0.02 step leaves 0.01, so slow frames do not
    // pile up work.
    if (fixedAccumulator_ >= step) fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
    // The tolerance above can take the accumulator slightly below zero.
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    profile_.fixedSteps = steps;
}

void Engine::Step(double realSeconds) {
    if (inFrame_) {
        Debug::LogError("Engine::Step called from inside a frame; ignored");
        return;
    }
    Engine* outer = g_current;
    MakeCurrent(this);
    inFrame_ = true;
    const double frameStart = ProfileNow();
    profile_ = FrameProfile{};

    // Negative, NaN and infinite input counts as zero: the frame still runs, but no time passes.
    if (!(realSeconds > 0.0) || !std::isfinite(realSeconds)) realSeconds = 0.0;
    // The limit applies before scaling. For 0.5 real seconds, a limit of 1/3 and a scale of 2,
    // realtime grows by 0.5, unscaled time by 0.333 and game time by 0.667.
    const double clamped = std::min(realSeconds, time_.maximumDeltaTime);
    ++time_.frameCount;
    time_.realtime += realSeconds;
    time_.unscaledDeltaTime = clamped;
    time_.unscaledTime += clamped;
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;

    RunPhase(Phase::Input);
    RunPhase(Phase::EarlyUpdate);
    RunPhase(Phase::Start);
    // Uses the deltaTime just set, so a time scale changed later in this frame counts from the
    // next one.
    RunFixedSteps();
    RunPhase(Phase::Update);
    RunPhase(Phase::Routines);
    RunPhase(Phase::Invokes);
    RunPhase(Phase::Animation);
    RunPhase(Phase::LateUpdate);
    RunPhase(Phase::Tweens);
    RunPhase(Phase::EndOfFrame);
    RunPhase(Phase::Destroy);
    // After Destroy, so this frame's deferred destroys are done before scenes change, and before
    // Render, so a new scene is drawn in the frame that activates it.
    RunPhase(Phase::SceneChange);
    RunPhase(Phase::Render);
    RunPhase(Phase::Audio);

    // The safe point: no call into any object is running, so destroyed memory can go.
    world_->FlushGraveyard();
    // Hooks cleared by RemovePhaseHook are erased here, where no RunHooks loop of this frame is
    // still going.
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }), hooks_.end());
    profile_.total = ProfileNow() - frameStart;
    inFrame_ = false;
    // Restores the engine that was current before, which matters when one engine is stepped from
    // within another's frame.
    MakeCurrent(outer);
}

// Delivered during the call, not in a phase; the step mask limits it to behaviours flagged for
// this step.
void Engine::SendApplicationPause(bool paused) {
    world_->ForEachLiveBehaviour([paused](Behaviour* b) {
        if (detail::World::StepMaskOf(b) & kStepApplicationPause) {
            SafeCall(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
        }
    });
}

void Engine::SendApplicationFocus(bool focused) {
    world_->ForEachLiveBehaviour([focused](Behaviour* b) {
        if (detail::World::StepMaskOf(b) & kStepApplicationFocus) {
            SafeCall(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(focused); });
        }
    });
}

}  // namespace engine
