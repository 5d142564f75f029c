// The frame loop: clock accounting, fixed steps, phase order, hooks and dispatch helpers.
#include <algorithm>
#include <stdexcept>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

// Components are created by type, without arguments, so they reach the running test's log through
// this pointer. The fixture's SetUp has to set it before a Stepper gets its first callback.
EventLog* g_log = nullptr;

class Stepper : public Behaviour {
    ENGINE_BEHAVIOUR(Stepper, Behaviour)
    void FixedUpdate() override {
        ++fixed;
        // Time::deltaTime() depends on the caller's phase: the fixed step length here, the scaled
        // frame length in Update. Both are kept so that the test can compare them.
        fixedDelta = Time::deltaTime();
        g_log->Add("FixedUpdate");
    }
    void Update() override {
        updateDelta = Time::deltaTime();
        g_log->Add("Update");
    }
    void LateUpdate() override { g_log->Add("LateUpdate"); }
    void OnApplicationPause(bool paused) override { g_log->Add(paused ? "paused" : "resumed"); }
    int fixed = 0;
    float fixedDelta = 0.0f;
    float updateDelta = 0.0f;
};

class TimeFrameTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
    }
    EventLog log;
};

// Runs one clock through normal, slowed and overlong frames; the totals carry over from one part
// to the next, so a changed step count shifts the later numbers.
TEST_F(TimeFrameTest, ClockAndFixedSteps) {
    Stepper* s = MakeWith<Stepper>("S");
    Step(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5f);
    EXPECT_EQ(s->fixed, 50) << "1 s of 0.02 s steps";
    EXPECT_FLOAT_EQ(s->fixedDelta, 0.02f) << "deltaTime inside a fixed step";
    EXPECT_FLOAT_EQ(s->updateDelta, 1.0f / 60.0f);

    Time::SetTimeScale(0.5f);
    Step(60);
    EXPECT_NEAR(Time::time(), 1.5f, 1e-5f);
    // 60 frames at half speed add 0.5 s of game time, which is 25 more steps of 0.02 s on top of
    // the first 50.
    EXPECT_EQ(s->fixed, 75);
    EXPECT_FLOAT_EQ(s->updateDelta, 0.5f / 60.0f);

    // A long frame is clamped for game time but counts fully in real time.
    Time::SetTimeScale(1.0f);
    Step(1, 2.0);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f);
    // Real time ignores the scale: 1 s and 1 s from the two runs of 60 frames, plus the full 2 s
    // of the long frame, although its delta was cut to 1/3 s.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 4.0f, 1e-4f);
    EXPECT_LE(s->fixed, 75 + EngineSettings{}.maxFixedStepsPerFrame);

    Time::SetTimeScale(-1.0f);
    // A negative scale is refused with one error, and the value set before it stays.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ErrorCount("Time scale"), 1u);
}

TEST_F(TimeFrameTest, PhasesRunInTheDocumentedOrder) {
    MakeWith<Stepper>("S");
    for (Phase p : {Phase::Input, Phase::EarlyUpdate, Phase::Physics, Phase::Triggers, Phase::Update,
                    Phase::Animation, Phase::Tweens, Phase::Destroy, Phase::SceneChange, Phase::Render,
                    Phase::Audio}) {
        engine().AddPhaseHook(p, [p](Engine&) { g_log->Add(std::string(PhaseName(p))); });
    }
    // Hook order within a phase: by order, then registration.
    engine().AddPhaseHook(Phase::Input, [](Engine&) { g_log->Add("Input first"); }, -1);
    Step(2);  // the second frame has one fixed step
    log.Clear();
    Step(1);
    // Frame 3 brings game time to 0.05 s, enough for a second 0.02 s step, hence one FixedUpdate.
    // "Update" appears twice because the hook and the Stepper log the same word; their order
    // cannot be told apart here.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Input first", "Input", "EarlyUpdate", "FixedUpdate",
                                                      "Physics", "Triggers", "Update", "Update", "Animation",
                                                      "LateUpdate", "Tweens", "Destroy", "SceneChange", "Render",
                                                      "Audio"}));
    EXPECT_GE(engine().profile().total, 0.0);
    EXPECT_EQ(engine().profile().fixedSteps, 1);
}

TEST_F(TimeFrameTest, HooksCanBeRemovedAndTheirExceptionsAreContained) {
    Engine::HookId id = 0;
    int calls = 0;
    // The hook captures id by reference, since its value is known only after AddPhaseHook returns.
    // It removes itself while running, so three frames give one call.
    id = engine().AddPhaseHook(Phase::Tweens, [&](Engine& e) {
        ++calls;
        e.RemovePhaseHook(id);
    });
    // A throwing hook stays registered: it logs one error in each of the three frames, and the
    // frames still finish.
    engine().AddPhaseHook(Phase::Render, [](Engine&) { throw std::runtime_error("render broke"); });
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ErrorCount("render broke"), 3u);
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(TimeFrameTest, ApplicationPauseAndForEachBehaviourReachOnlyLiveBehaviours) {
    Stepper* on = MakeWith<Stepper>("On");
    Stepper* off = MakeWith<Stepper>("Off");
    off->SetEnabled(false);
    engine().SendApplicationPause(true);
    engine().SendApplicationPause(false);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"paused", "resumed"}));

    int reached = 0;
    ForEachBehaviour(off->gameObject(), kStepApplicationPause, "test", [&](Behaviour&) { ++reached; });
    EXPECT_EQ(reached, 0);
    // The last argument widens the call to behaviours that are switched off; without it the same
    // call above reached none.
    ForEachBehaviour(off->gameObject(), kStepApplicationPause, "test", [&](Behaviour&) { ++reached; }, true);
    EXPECT_EQ(reached, 1);
    ForEachBehaviour(on->gameObject(), kStepTriggerEnter2D, "test", [&](Behaviour&) { ++reached; });
    EXPECT_EQ(reached, 1) << "Stepper does not override OnTriggerEnter2D";

    // SafeCall turns the exception into a false result and an error that carries the object's name
    // in quotes.
    EXPECT_FALSE(SafeCall(on, "callback", [] { throw std::runtime_error("oops"); }));
    EXPECT_EQ(ErrorCount("'On'"), 1u);
}

TEST_F(TimeFrameTest, ForEachBehaviourCallsTheBehavioursItFoundFirstInComponentOrder) {
    // More behaviours than the dispatcher keeps on the stack; the first call adds one (not
    // called) and destroys a later one (skipped).
    Stepper* first = MakeWith<Stepper>("Crowd");
    GameObject* go = first->gameObject();
    std::vector<Stepper*> steppers{first};
    for (int i = 1; i < 12; ++i) steppers.push_back(go->AddComponent<Stepper>());
    std::vector<int> order;
    ForEachBehaviour(go, kStepApplicationPause, "test", [&](Behaviour& b) {
        // The position in steppers serves as the behaviour's number. The one added during the call
        // is not in the vector, so it would show up as 12 if it were reached.
        const auto at = std::find(steppers.begin(), steppers.end(), &b);
        order.push_back(static_cast<int>(at - steppers.begin()));
        if (&b == first) {
            go->AddComponent<Stepper>();
            Object::DestroyImmediate(steppers[9]);
        }
    });
    // Twelve behaviours were found at the start; number 9 was destroyed before its turn and drops
    // out, leaving eleven calls.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
}

}  // namespace
}  // namespace engine
