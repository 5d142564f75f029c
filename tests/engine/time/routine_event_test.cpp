// Routine events: fire and resume, owners, waiters switched off, copies.
#include <functional>
#include <memory>
#include <string>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

EventLog* g_log = nullptr;

class Host : public Behaviour {
    ENGINE_BEHAVIOUR(Host, Behaviour)
};

class Boss : public Behaviour {
    ENGINE_BEHAVIOUR(Boss, Behaviour)

public:
    // Passing this makes the component the event's owner, and the owner's end stops the routines
    // that wait on the event.
    RoutineEvent defeated{this};
};

// Fires `event` `fires` times in its next Update; logs its LateUpdate.
class Firer : public Behaviour {
    ENGINE_BEHAVIOUR(Firer, Behaviour)
    void Update() override {
        // Counts down to zero, so one setting of fires is used up in a single Update. The test has
        // to set event first, because the loop dereferences it.
        for (; fires > 0; --fires) {
            g_log->Add("fire");
            event->Fire();
            g_log->Add("fired");
        }
    }
    void LateUpdate() override { g_log->Add("late"); }

public:
    RoutineEvent* event = nullptr;
    int fires = 0;
};

class RoutineEventTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
        host = MakeWith<Host>("Host");
    }
    EventLog log;
    Host* host = nullptr;
};

// The name is taken by value because a coroutine keeps its parameters in its own frame across
// suspensions. The event and the log are plain pointers and must outlive the wait.
Routine Waiter(RoutineEvent* event, EventLog* log, std::string name, int times) {
    for (int i = 0; i < times; ++i) {
        co_await event->Wait();
        log->Add(name + " " + std::to_string(Time::frameCount()));
    }
}

// Frames are counted through the whole test: two idle ones, the double fire in frame 3, three idle
// ones, and the last fire in frame 7, which ends both waiters after their two rounds.
TEST_F(RoutineEventTest, FireResumesEveryWaiterOnceInTheNextRoutinesPhase) {
    Boss* boss = MakeWith<Boss>("Boss");
    Firer* firer = MakeWith<Firer>("Firer");
    firer->event = &boss->defeated;
    Host* other = MakeWith<Host>("Other");

    boss->defeated.Fire();  // nobody waits: lost
    RoutineHandle a = host->StartRoutine(Waiter(&boss->defeated, &log, "a", 2));
    RoutineHandle b = other->StartRoutine(Waiter(&boss->defeated, &log, "b", 2));
    Step(2);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"late", "late"}));

    log.Clear();
    firer->fires = 2;
    Step();
    // The second fire finds nobody waiting, since the first has already released both routines and
    // they run only after Update. That is why a and b log once each.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"fire", "fired", "fire", "fired", "a 3", "b 3", "late"}))
        << "not inside Fire, once each, in the Routines phase after the fire";

    log.Clear();
    Step(3);
    EXPECT_EQ(log.Count("late"), 3u);
    EXPECT_EQ(log.events().size(), 3u) << "waiting again waits for the next fire";
    firer->fires = 1;
    Step();
    EXPECT_EQ(log.Matching("a "), std::vector<std::string>{"a 7"});
    EXPECT_EQ(log.Matching("b "), std::vector<std::string>{"b 7"});
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    EXPECT_EQ(ErrorCount(), 0u);
}

Routine FireNextFrame(RoutineEvent* event, EventLog* log) {
    // Gives up the first run inside StartRoutine, so that the fire happens within the routines
    // pass of the next frame.
    co_await nullptr;
    log->Add("fire " + std::to_string(Time::frameCount()));
    event->Fire();
}

TEST_F(RoutineEventTest, AFireInsideTheRoutinesPhaseResumesItsWaitersInTheNextFrame) {
    Boss* boss = MakeWith<Boss>("Boss");
    // One waiter the pass has already gone by when the fire comes, one it has not reached yet.
    host->StartRoutine(Waiter(&boss->defeated, &log, "before", 1));
    host->StartRoutine(FireNextFrame(&boss->defeated, &log));
    host->StartRoutine(Waiter(&boss->defeated, &log, "after", 1));
    Step(2);
    // The fire comes in frame 1, and both waiters resume in frame 2, whichever side of the firing
    // routine they stand on.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"fire 1", "before 2", "after 2"}));
}

// Its destructor runs when the coroutine's locals are destroyed, whether the routine finished or
// was stopped while suspended. It thus shows the moment of the stop from outside.
struct Guard {
    bool* gone;
    ~Guard() { *gone = true; }
};

// The two flags tell the endings apart: gone without resumed means stopped at the wait, both set
// means the wait ended normally. They belong to the caller and must outlive the routine.
Routine GuardedWaiter(RoutineEvent* event, bool* gone, bool* resumed) {
    Guard guard{gone};
    co_await event->Wait();
    *resumed = true;
}

TEST_F(RoutineEventTest, TheOwnersDestroyStopsTheWaitersItFinds) {
    struct Case {
        const char* name;
        bool memberOfOwner;  // a Boss's own event, else a free event owned by a plain object
        // Takes the unique_ptr by reference so that a case can destroy the event itself; the cases
        // with a Boss get an empty one.
        std::function<void(GameObject* owner, std::unique_ptr<RoutineEvent>& event)> end;
        bool stoppedAtOnce;  // else by the end of the frame
    };
    const Case cases[] = {
        {"owner destroyed at the end of the frame", true,
         [](GameObject* owner, std::unique_ptr<RoutineEvent>&) { Destroy(owner); }, false},
        {"owner destroyed now", true,
         [](GameObject* owner, std::unique_ptr<RoutineEvent>&) { DestroyImmediate(owner); }, true},
        {"event outlives its owner", false,
         [](GameObject* owner, std::unique_ptr<RoutineEvent>&) { DestroyImmediate(owner); }, true},
        {"event destroyed", false, [](GameObject*, std::unique_ptr<RoutineEvent>& event) { event.reset(); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* owner = MakeObject("Owner");
        std::unique_ptr<RoutineEvent> freeEvent;
        RoutineEvent* event = nullptr;
        if (k.memberOfOwner) {
            // This event lives inside the component and dies with it, so the pointer must not be
            // used after the case has ended the owner.
            event = &owner->AddComponent<Boss>()->defeated;
        } else {
            freeEvent = std::make_unique<RoutineEvent>(owner);
            event = freeEvent.get();
        }
        bool gone = false, resumed = false;
        RoutineHandle waiter = host->StartRoutine(GuardedWaiter(event, &gone, &resumed));
        Step();
        ASSERT_TRUE(waiter.IsRunning());

        k.end(owner, freeEvent);
        // Checked before the next Step: Destroy leaves the waiter alone until the end of the
        // frame, while the other three endings stop it within the call.
        EXPECT_EQ(gone, k.stoppedAtOnce);
        Step();
        EXPECT_TRUE(gone);
        EXPECT_FALSE(waiter.IsRunning());
        // Still set in just one case, the event that outlives its owner. Its owner reads as null
        // by then, and firing it has no waiter left to resume.
        if (freeEvent) {
            EXPECT_EQ(freeEvent->owner(), nullptr);
            freeEvent->Fire();
        }
        Step(2);
        EXPECT_FALSE(resumed);
    }

    // Waiting on an event whose owner is gone ends the routine at once.
    GameObject* owner = MakeObject("Gone");
    RoutineEvent orphan(owner);
    DestroyImmediate(owner);
    bool gone = false, resumed = false;
    // StartRoutine runs the body up to its first wait, so the guard is already built and destroyed
    // again when the handle comes back.
    EXPECT_FALSE(host->StartRoutine(GuardedWaiter(&orphan, &gone, &resumed)).IsRunning());
    EXPECT_TRUE(gone);

    // A waiter released by a fire resumes even when the owner dies before the next pass.
    Boss* boss = MakeWith<Boss>("Boss");
    gone = resumed = false;
    host->StartRoutine(GuardedWaiter(&boss->defeated, &gone, &resumed));
    boss->defeated.Fire();
    // The event is destroyed together with its Boss here, but Fire has already taken the waiter
    // out of its reach.
    DestroyImmediate(boss->gameObject());
    Step();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(RoutineEventTest, AWaiterWhoseBehaviourGoesOffIsStoppedAndTheEventGoesOn) {
    struct Case {
        const char* name;
        void (*off)(Host* waiterHost);
    };
    const Case cases[] = {
        {"behaviour switched off", [](Host* h) { h->SetEnabled(false); }},
        {"object switched off", [](Host* h) { h->gameObject()->SetActive(false); }},
        {"object destroyed", [](Host* h) { Destroy(h->gameObject()); }},
    };
    Boss* boss = MakeWith<Boss>("Boss");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Host* leaving = MakeWith<Host>("Leaving");
        bool gone = false, resumed = false, keptGone = false, keptResumed = false;
        leaving->StartRoutine(GuardedWaiter(&boss->defeated, &gone, &resumed));
        // A second waiter on the same event, hosted by an object that stays on, shows that
        // removing one waiter leaves the others in place.
        host->StartRoutine(GuardedWaiter(&boss->defeated, &keptGone, &keptResumed));
        Step();
        k.off(leaving);
        // Lets the destroyed object in the third case reach the end of its frame before the flag
        // is read.
        Step();
        EXPECT_TRUE(gone);
        boss->defeated.Fire();
        Step();
        EXPECT_FALSE(resumed);
        EXPECT_TRUE(keptResumed);
    }
}

// Each copy's event must name the copy as its owner. If it still named the original, destroying
// the copy would leave the copy's waiter suspended.
TEST_F(RoutineEventTest, InstantiatedCopiesOwnTheirOwnEvents) {
    Boss* original = MakeWith<Boss>("Boss");
    Boss* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(original->defeated.owner(), original);
    EXPECT_EQ(copy->defeated.owner(), copy);

    bool copyGone = false, copyResumed = false, originalGone = false, originalResumed = false;
    host->StartRoutine(GuardedWaiter(&copy->defeated, &copyGone, &copyResumed));
    host->StartRoutine(GuardedWaiter(&original->defeated, &originalGone, &originalResumed));
    Destroy(copy->gameObject());
    Step();
    EXPECT_TRUE(copyGone);
    EXPECT_FALSE(originalGone);
    original->defeated.Fire();
    Step();
    EXPECT_TRUE(originalResumed);
    EXPECT_FALSE(copyResumed);
}

}  // namespace
}  // namespace engine
