// Routines: waits, stopping, hosts, nesting, asynchronous operations, exceptions.
#include <stdexcept>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

// Lets components and member routines, which are not handed a log, write to the running test's
// one. SetUp points it at the fixture's log before a test creates them.
EventLog* g_log = nullptr;

class Host : public Behaviour {
    ENGINE_BEHAVIOUR(Host, Behaviour)
};

class LateLogger : public Behaviour {
    ENGINE_BEHAVIOUR(LateLogger, Behaviour)
    void LateUpdate() override { g_log->Add("late"); }
};

class TimeRoutinesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
        host = MakeWith<Host>("Host");
    }
    EventLog log;
    Host* host = nullptr;
};

// Records the frame in which the wait ended. The vector belongs to the caller and must live until
// then.
Routine WaitThenMark(std::vector<int>* marks, float seconds, bool realtime) {
    if (realtime) {
        co_await WaitForSecondsRealtime(seconds);
    } else {
        co_await WaitForSeconds(seconds);
    }
    marks->push_back(Time::frameCount());
}

TEST_F(TimeRoutinesTest, SecondWaitsResumeInTheFirstLaterFrameThatReachesThem) {
    struct Case {
        float seconds;
        int startFrames;  // frames stepped before starting
        int expectedFrame;
    };
    // At 1/60 s per frame: 0 resumes next frame, 0.5 s after 30 frames.
    for (const Case& k : {Case{0.0f, 0, 1}, Case{0.0f, 3, 4}, Case{0.5f, 0, 30}, Case{0.5f, 10, 40},
                          Case{0.01f, 0, 1}, Case{1.0f / 60.0f, 0, 1}}) {
        std::vector<int> marks;
        Step(k.startFrames);
        const int base = Time::frameCount();
        host->StartRoutine(WaitThenMark(&marks, k.seconds, false));
        Step(60);
        ASSERT_EQ(marks.size(), 1u) << k.seconds;
        // The cases share one engine, so frame numbers keep growing; subtracting base makes them
        // relative. For 0.5 s started after 10 frames, the mark lies 30 frames past base, and 30 +
        // 10 gives 40.
        EXPECT_EQ(marks[0] - base + k.startFrames, k.expectedFrame) << k.seconds << " started at " << base;
    }
}

// Suspends before marking, so nothing is recorded in the frame of the start. It has no end of its
// own and runs until it or its host is stopped.
Routine Ticker(std::vector<int>* marks) {
    for (;;) {
        co_await nullptr;
        marks->push_back(Time::frameCount());
    }
}

TEST_F(TimeRoutinesTest, TimeScaleZeroFreezesScaledTimeAndWaitsButNotUnscaledOnes) {
    std::vector<int> scaled, realtime, frames;
    MakeWith<LateLogger>("Late");
    host->StartRoutine(WaitThenMark(&scaled, 0.5f, false));
    host->StartRoutine(WaitThenMark(&realtime, 0.5f, true));
    host->StartRoutine(Ticker(&frames));
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_TRUE(scaled.empty());
    // At scale 0 the realtime wait still ends after 30 frames of 1/60 s.
    EXPECT_EQ(realtime, std::vector<int>{30});
    EXPECT_EQ(frames.size(), 60u) << "frames still run";
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(log.Count("late"), 60u);
    Time::SetTimeScale(1.0f);
    Step(30);
    // The scaled wait made no progress in the first 60 frames and needs its full 0.5 s afterwards:
    // 60 + 30 = 90.
    EXPECT_EQ(scaled, std::vector<int>{90});
}

// Marks before it waits, so the first mark is made inside StartRoutine, before a frame has run.
Routine Forever(std::vector<int>* marks) {
    for (;;) {
        marks->push_back(Time::frameCount());
        co_await WaitForSeconds(0.0f);
    }
}

TEST_F(TimeRoutinesTest, RoutinesStopWithTheirHostAndSurviveTheStarter) {
    std::vector<int> ownMarks, hostedMarks;
    Host* starter = MakeWith<Host>("Starter");
    RoutineHandle own = starter->StartRoutine(Forever(&ownMarks));
    RoutineHandle hosted = host->StartRoutine(Forever(&hostedMarks));  // started by the starter's code
    Step(2);
    starter->gameObject()->SetActive(false);
    Step(2);
    // One mark from the start and two from the two frames; the frames after switching off add
    // none.
    EXPECT_EQ(ownMarks.size(), 3u) << "stops when its object is switched off";
    EXPECT_FALSE(own.IsRunning());
    starter->gameObject()->SetActive(true);
    Step(1);
    EXPECT_EQ(ownMarks.size(), 3u) << "and does not come back";
    EXPECT_TRUE(hosted.IsRunning());

    host->SetEnabled(false);
    EXPECT_FALSE(hosted.IsRunning()) << "switching the behaviour off stops it too";

    host->SetEnabled(true);
    RoutineHandle again = host->StartRoutine(Forever(&hostedMarks));
    Destroy(host->gameObject());
    // The handle reports the stop right after Destroy, without waiting for the end of the frame.
    EXPECT_FALSE(again.IsRunning()) << "destroying stops it";
    const std::size_t before = hostedMarks.size();
    Step(3);
    EXPECT_EQ(hostedMarks.size(), before);
}

// Routines that stop themselves, directly by handle or through a helper. A running coroutine
// cannot be cut off in the middle, so the stop takes effect at its next co_await.
class SelfStopper : public Behaviour {
    ENGINE_BEHAVIOUR(SelfStopper, Behaviour)
    Routine ByHandle() {
        g_log->Add("a1");
        co_await nullptr;
        StopRoutine(self);
        g_log->Add("a2");  // runs on to the next suspension
        co_await nullptr;
        g_log->Add("never");
    }
    Routine ThroughCall() {
        g_log->Add("b1");
        co_await nullptr;
        Helper();
        co_await nullptr;
        g_log->Add("never");
    }
    void Helper() { StopAllRoutines(); }
    Routine Named() {
        for (;;) {
            g_log->Add("n");
            co_await nullptr;
        }
    }
    // Set from StartRoutine's result, which arrives after the first part of ByHandle has run. The
    // routine must therefore not read it before its first co_await.
    RoutineHandle self;
};

TEST_F(TimeRoutinesTest, StoppingFromInsideEndsAtTheNextSuspension) {
    auto* s = MakeWith<SelfStopper>("S");
    s->self = s->StartRoutine(s->ByHandle());
    s->StartRoutine(s->ThroughCall());
    Step(4);
    // Both start lines come from StartRoutine. In frame 1 ByHandle stops itself and still logs a2,
    // ThroughCall stops everything through Helper, and neither gets past its next wait.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(log.Count("never"), 0u);

    log.Clear();
    s->StartRoutine("spin", s->Named());
    Step(2);
    s->StopRoutine("spin");
    Step(2);
    // One entry at the start and one in each of the two frames; after the stop by name the count
    // stands still.
    EXPECT_EQ(log.Count("n"), 3u);
}

Routine Inner(EventLog* log) {
    log->Add("inner start");
    co_await WaitForSeconds(0.1f);
    log->Add("inner end");
}

// The operation is held by shared_ptr in the coroutine's frame, which keeps it alive for as long
// as a routine waits on it.
Routine Outer(EventLog* log, std::shared_ptr<AsyncOperation> op) {
    log->Add("outer start");
    co_await Inner(log);
    log->Add("outer after inner");
    co_await op;
    log->Add("outer after op");
}

Routine AlsoWaits(EventLog* log, std::shared_ptr<AsyncOperation> op) {
    co_await op;
    log->Add("second after op " + std::to_string(op->progress()));
}

TEST_F(TimeRoutinesTest, NestedRoutinesAndSharedAsyncOperation) {
    auto op = std::make_shared<AsyncOperation>();
    host->StartRoutine(Outer(&log, op));
    host->StartRoutine(AlsoWaits(&log, op));
    // Logged before the first Step: awaiting Inner runs it at once, up to its own wait.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"outer start", "inner start"}));
    Step(6);  // 0.1 s
    // Inner's 0.1 s is over after 6 frames, and Outer goes on in that same frame.
    EXPECT_EQ(log.events().back(), "outer after inner");
    op->SetProgress(0.5f);
    Step(3);
    EXPECT_EQ(log.Count("outer after op"), 0u);
    // Progress alone released nobody. Complete releases both waiting routines and sets the
    // progress to 1, which to_string prints as 1.000000.
    op->Complete();
    Step(1);
    EXPECT_EQ(log.Count("outer after op"), 1u);
    EXPECT_EQ(log.Count("second after op 1.000000"), 1u);
}

Routine WaitForOther(EventLog* log, RoutineHandle other) {
    co_await other;
    log->Add("other ended at " + std::to_string(Time::frameCount()));
}

TEST_F(TimeRoutinesTest, AwaitingAnotherRoutinesHandleAndPredicates) {
    RoutineHandle inner = host->StartRoutine(Inner(&log));
    host->StartRoutine(WaitForOther(&log, inner));
    bool flag = false;
    // The lambda captures nothing and takes its pointers as parameters. Captures would live in the
    // closure, a temporary that is gone when this statement ends, while parameters are copied into
    // the coroutine's frame.
    host->StartRoutine([](bool* f, EventLog* l) -> Routine {
        co_await WaitUntil([f] { return *f; });
        l->Add("until");
        co_await WaitWhile([f] { return *f; });
        l->Add("while");
    }(&flag, &log));
    Step(10);
    // Inner's wait runs out in frame 6, and the routine waiting on its handle goes on within that
    // frame.
    EXPECT_EQ(log.Count("other ended at 6"), 1u);
    EXPECT_EQ(log.Count("until"), 0u);
    flag = true;
    Step(1);
    EXPECT_EQ(log.Count("until"), 1u);
    Step(3);
    EXPECT_EQ(log.Count("while"), 0u);
    flag = false;
    Step(1);
    EXPECT_EQ(log.Count("while"), 1u);
}

Routine EndOfFrame(EventLog* log) {
    co_await WaitForEndOfFrame();
    log->Add("end of frame");
    co_await WaitForFixedUpdate();
    // to_string turns the bool into 1 or 0, so "fixed 1" means the routine was resumed inside a
    // fixed step.
    log->Add("fixed " + std::to_string(Time::inFixedTimeStep()));
}

TEST_F(TimeRoutinesTest, EndOfFrameAndFixedUpdateWaits) {
    MakeWith<LateLogger>("Late");
    host->StartRoutine(EndOfFrame(&log));
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"late", "end of frame"}));
    // 1/60 s frames, 0.02 s fixed step: the first fixed step comes in frame 2.
    Step();
    // The fixed wait resumes ahead of LateUpdate, as fixed steps run earlier in the frame.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"late", "end of frame", "fixed 1", "late"}));
}

Routine EveryEndOfFrame(std::vector<int>* marks) {
    for (;;) {
        co_await WaitForEndOfFrame();
        marks->push_back(Time::frameCount());
    }
}

// Waits twice so that the marks show two separate steps, not one step that releases both waits.
Routine TwoFixedSteps(std::vector<int>* marks) {
    co_await WaitForFixedUpdate();
    marks->push_back(Time::frameCount());
    co_await WaitForFixedUpdate();
    marks->push_back(Time::frameCount());
}

TEST_F(TimeRoutinesTest, EndOfFrameAndFixedWaitsKeepWaitingAcrossFramesWithoutThem) {
    std::vector<int> ends, fixed;
    host->StartRoutine(EveryEndOfFrame(&ends));
    host->StartRoutine(TwoFixedSteps(&fixed));
    Time::SetTimeScale(0.0f);  // no fixed steps
    Step(3);
    EXPECT_TRUE(fixed.empty());
    Time::SetTimeScale(1.0f);
    Step(3);  // 1/60 s frames, 0.02 s steps: the first steps come in frames 5 and 6
    // Game time starts moving in frame 4: 0.017 s there is too short for a step, 0.033 s in frame
    // 5 allows the first, 0.05 s in frame 6 the second.
    EXPECT_EQ(fixed, (std::vector<int>{5, 6}));
    // Waits for the end of the frame do not depend on game time, so the three frames at scale 0
    // are marked too.
    EXPECT_EQ(ends, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

Routine Throws(EventLog* log) {
    log->Add("before");
    co_await nullptr;
    // Thrown after the first wait, so it comes up while the engine resumes the routine and not
    // inside the caller's StartRoutine.
    throw std::runtime_error("routine failed");
}

TEST_F(TimeRoutinesTest, ExceptionEndsOnlyThatRoutine) {
    std::vector<int> marks;
    RoutineHandle bad = host->StartRoutine(Throws(&log));
    host->StartRoutine(Ticker(&marks));
    Step(3);
    EXPECT_FALSE(bad.IsRunning());
    // The ticker on the same host keeps its mark in each of the three frames, including the one in
    // which the other routine threw.
    EXPECT_EQ(marks.size(), 3u);
    const auto errors = Lines(LogLevel::Error, "routine failed");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Host'"), std::string::npos);
}

// A reference parameter stays a reference in the coroutine's frame, so the wait object must live
// until the routine has finished with it.
Routine SharedWait(const WaitForSeconds& wait, std::vector<int>* marks) {
    co_await wait;
    marks->push_back(Time::frameCount());
}

TEST_F(TimeRoutinesTest, CachedWaitObjectIsSharedWithoutSharingState) {
    // Static, so it outlives the routines that refer to it.
    static const WaitForSeconds half(0.5f);
    std::vector<int> marks;
    host->StartRoutine(SharedWait(half, &marks));
    Step(10);
    host->StartRoutine(SharedWait(half, &marks));
    Step(40);
    // The waits start at frames 0 and 10 and take 30 frames each. If the object stored the
    // deadline itself, the second start would move the first one's end.
    EXPECT_EQ(marks, (std::vector<int>{30, 40}));
}

TEST_F(TimeRoutinesTest, StartingOnInactiveBehaviourIsRefused) {
    std::vector<int> marks;
    host->gameObject()->SetActive(false);
    RoutineHandle h = host->StartRoutine(Ticker(&marks));
    // The caller still gets a handle, one that is not running, along with a logged error.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(ErrorCount("couldn't be started"), 1u);
    Step(2);
    EXPECT_TRUE(marks.empty());
}

// Each frame logs its name; the first, in its second frame, stops the second and starts two
// more (one of them ending at once), so ended tasks' places are reused within the pass.
class Juggler : public Behaviour {
    ENGINE_BEHAVIOUR(Juggler, Behaviour)
public:
    // Logs before it suspends, so starting it from another routine writes its name at once, in the
    // middle of the current pass.
    Routine Tick(std::string name) {
        for (;;) {
            g_log->Add(name);
            co_await nullptr;
        }
    }
    // Has no wait, so it is over before StartRoutine returns. The co_return is what makes the
    // function a coroutine at all.
    Routine Once() {
        g_log->Add("once");
        co_return;
    }
    Routine Juggle() {
        g_log->Add("j");
        co_await nullptr;
        // Read after the first wait, which gives the test time to store the handle of a routine
        // started later than this one.
        StopRoutine(victim);
        StartRoutine(Once());
        StartRoutine(Tick("c"));
        for (;;) {
            g_log->Add("j");
            co_await nullptr;
        }
    }
    RoutineHandle victim;
};

TEST_F(TimeRoutinesTest, RoutinesEndedAndStartedInAPassKeepTheStartOrder) {
    auto* j = MakeWith<Juggler>("J");
    j->StartRoutine(j->Juggle());
    j->victim = j->StartRoutine(j->Tick("b"));
    RoutineHandle last = j->StartRoutine(j->Tick("d"));
    EXPECT_EQ(log.events(), (std::vector<std::string>{"j", "b", "d"}));
    log.Clear();
    Step(1);
    // The starts inside Juggle log "once" and "c" ahead of its own "j"; the stopped "b" is
    // missing. "c" appears once, so a routine started during a pass is not resumed again in that
    // pass.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"once", "c", "j", "d"}));
    log.Clear();
    Step(2);
    // "c" runs after "d" although the place of "b" had become free before it: the order follows
    // the start, not the storage.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"j", "d", "c", "j", "d", "c"}));
    EXPECT_FALSE(j->victim.IsRunning());
    EXPECT_TRUE(last.IsRunning());
}

}  // namespace
}  // namespace engine
