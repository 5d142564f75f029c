// Calls by name: SendMessage, CallMethod, Invoke and InvokeRepeating.
#include <stdexcept>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

// Receivers write here because the engine makes them and calls them by name; SetUp points it at
// the current test's log before any receiver exists.
EventLog* g_log = nullptr;

// Each method logs the object's name, its own name and the argument it got, so a log line shows
// who was called and how the argument arrived. DeclareMethods ties the strings used by callers to
// member functions.
class Receiver : public Behaviour {
    ENGINE_BEHAVIOUR(Receiver, Behaviour)
    void Ping() { g_log->Add(name() + ":Ping"); }
    void Damage(int amount) { g_log->Add(name() + ":Damage:" + std::to_string(amount)); }
    void Say(const std::string& text) { g_log->Add(name() + ":Say:" + text); }
    // Logs "none" for a null argument instead of reading a name through it.
    void Hit(GameObject* by) { g_log->Add(name() + ":Hit:" + (by ? by->name() : "none")); }
    void Fail() { throw std::runtime_error("bad call"); }
    // Waits one frame before logging, so a test can tell starting the routine from finishing it.
    Routine Later() {
        co_await NextFrame{};
        g_log->Add(name() + ":Later");
    }

private:
    // Private is fine: the macro reads it from inside the class.
    static void DeclareMethods(MethodRegistrar<Receiver>& m) {
        m("Ping", &Receiver::Ping);
        m("Damage", &Receiver::Damage);
        m("Say", &Receiver::Say);
        m("Hit", &Receiver::Hit);
        m("Fail", &Receiver::Fail);
        m("Later", &Receiver::Later);
    }
};

// Inherits Receiver's table and adds its own.
class LoudReceiver : public Receiver {
    ENGINE_BEHAVIOUR(LoudReceiver, Receiver)
    void Shout() { g_log->Add(name() + ":Shout"); }
    // Lists only the new method; Receiver's names stay reachable through the base class, so they
    // are not repeated.
    static void DeclareMethods(MethodRegistrar<LoudReceiver>& m) {
        m("Shout", &LoudReceiver::Shout);
    }
};

// Declares no methods of its own: it answers to Receiver's.
class QuietReceiver : public Receiver {
    ENGINE_BEHAVIOUR(QuietReceiver, Receiver)
};

class ObjectMessagesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
    }
    EventLog log;
};

TEST_F(ObjectMessagesTest, SendMessageReachesEveryBehaviourThatHasTheMethod) {
    GameObject* go = MakeObject("Go");
    go->AddComponent<Receiver>();
    // Stays disabled for the whole test, yet messages still reach it. Only an inactive object
    // blocks them.
    go->AddComponent<LoudReceiver>()->SetEnabled(false);
    GameObject* child = MakeObject("Kid", go);
    child->AddComponent<Receiver>();
    GameObject* quiet = MakeObject("Quiet");
    auto* quietReceiver = quiet->AddComponent<QuietReceiver>();

    go->SendMessage("Ping");
    go->SendMessage("Shout");
    go->SendMessage("Damage", 5);
    go->SendMessage("Say", std::string("hi"));
    // Sent as a handle to the general Object type, while Hit takes a GameObject pointer, so the
    // argument must be converted on the way.
    go->SendMessage("Hit", Ref<Object>(child));
    go->SendMessage("Nobody");  // no receiver is no error
    // Go carries two receivers, so the inherited methods are logged twice and Shout once. The
    // child has a receiver too but logs nothing, since SendMessage does not go down the hierarchy.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Go:Ping", "Go:Ping", "Go:Shout",
                                                      "Go:Damage:5", "Go:Damage:5", "Go:Say:hi",
                                                      "Go:Say:hi", "Go:Hit:Kid", "Go:Hit:Kid"}));
    log.Clear();
    go->BroadcastMessage("Ping");
    EXPECT_EQ(log.Count("Kid:Ping"), 1u);
    child->SetActive(false);
    // The child is inactive now and keeps its count of 1, while Go's two receivers answer both
    // broadcasts and reach 4.
    go->BroadcastMessage("Ping");
    child->SendMessage("Ping");
    EXPECT_EQ(log.Count("Kid:Ping"), 1u) << "inactive objects get no messages";
    EXPECT_EQ(log.Count("Go:Ping"), 4u);

    log.Clear();
    quiet->SendMessage("Ping");
    EXPECT_TRUE(quietReceiver->HasMethod("Damage"));
    // Shout belongs to a sibling class; its table must not leak into the one shared through
    // Receiver.
    EXPECT_FALSE(quietReceiver->HasMethod("Shout"));
    EXPECT_EQ(log.events(), std::vector<std::string>{"Quiet:Ping"});
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ObjectMessagesTest, BadArgumentsAndExceptionsAreLoggedNotFatal) {
    Receiver* r = MakeWith<Receiver>("R");
    EXPECT_FALSE(r->CallMethod("Damage", std::string("lots")));
    EXPECT_FALSE(r->CallMethod("Fail"));
    EXPECT_FALSE(r->CallMethod("Missing"));
    EXPECT_TRUE(r->CallMethod("Damage", 2.0f));  // float converts to int
    // Only the text that is no int and the thrown exception count as errors. The missing method
    // returns false without logging one.
    EXPECT_EQ(ErrorCount("'R'"), 2u);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"R:Damage:2"}));
}

TEST_F(ObjectMessagesTest, MethodReturningRoutineStartsIt) {
    Receiver* r = MakeWith<Receiver>("R");
    EXPECT_TRUE(r->CallMethod("Later"));
    EXPECT_TRUE(log.events().empty());
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"R:Later"}));
    EXPECT_TRUE(r->StartRoutine("Later"));
    // Stopped before the frame in which it would resume, so the count stays at the single entry
    // from the first run.
    r->StopRoutine("Later");
    Step(2);
    EXPECT_EQ(log.Count("R:Later"), 1u);
}

TEST_F(ObjectMessagesTest, InvokeOnScaledTimeGoesOnWhileSwitchedOffAndEndsWithTheObject) {
    Receiver* r = MakeWith<Receiver>("R");
    r->Invoke("Ping", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    EXPECT_FALSE(r->IsInvoking("Damage"));
    r->gameObject()->SetActive(false);
    // 29 frames of 1/60 s fall just short of 0.5 s; the next one reaches it.
    Step(29);
    EXPECT_EQ(log.Count("R:Ping"), 0u);
    Step(1);
    EXPECT_EQ(log.Count("R:Ping"), 1u) << "at 30/60 s, while inactive";
    // A call that runs once leaves nothing pending after it has run.
    EXPECT_FALSE(r->IsInvoking());

    r->InvokeRepeating("Ping", 0.1f, 0.25f);
    Time::SetTimeScale(0.0f);
    Step(20);
    EXPECT_EQ(log.Count("R:Ping"), 1u) << "frozen with scaled time";
    Time::SetTimeScale(1.0f);
    Step(36);  // due at +0.1, +0.35, +0.6
    // One earlier call plus the three due within 36 frames, or 0.6 s, makes 4.
    EXPECT_EQ(log.Count("R:Ping"), 4u);
    Destroy(r->gameObject());
    // One more second would have brought further calls at 0.25 s intervals; destroying the object
    // must drop them.
    Step(60);
    EXPECT_EQ(log.Count("R:Ping"), 4u);
}

TEST_F(ObjectMessagesTest, ThrowingDelayedCallIsLoggedEachTimeAndRepeatsGoOnWhileSwitchedOff) {
    Receiver* r = MakeWith<Receiver>("R");
    r->InvokeRepeating("Fail", 0.0f, 0.1f);
    // The same schedule as the failing call on the same behaviour, so an exception in one must not
    // hold up the other.
    r->InvokeRepeating("Ping", 0.0f, 0.1f);
    Step(7);  // due at 0 and 0.1 s
    EXPECT_EQ(log.Count("R:Ping"), 2u);
    EXPECT_EQ(ErrorCount("'R'"), 2u) << "each failing call is logged with the object's name";
    EXPECT_TRUE(r->IsInvoking("Fail"));
    struct Case {
        const char* name;
        bool active, enabled;
    };
    for (const Case& k :
         {Case{"inactive object", false, true}, Case{"disabled behaviour", true, false}}) {
        r->gameObject()->SetActive(k.active);
        r->SetEnabled(k.enabled);
        const std::size_t before = log.Count("R:Ping");
        // Six frames are 0.1 s, one full interval, so exactly one more call is expected.
        Step(6);
        EXPECT_EQ(log.Count("R:Ping"), before + 1) << k.name;
        // Both flags go back on, so each case tests one switch alone.
        r->gameObject()->SetActive(true);
        r->SetEnabled(true);
    }
}

TEST_F(ObjectMessagesTest, RepeatIntervalOfZeroRunsOnceAFrameAndCancelStops) {
    Receiver* r = MakeWith<Receiver>("R");
    // An interval of zero must not loop within a frame: five frames give five calls.
    r->InvokeRepeating("Ping", 0.0f, 0.0f);
    r->InvokeRepeating("Damage", 0.0f, -1.0f);  // bad argument each time: logged, goes on
    Step(5);
    EXPECT_EQ(log.Count("R:Ping"), 5u);
    // Cancels by name only, so the failing Damage repeat is still pending and IsInvoking stays
    // true until the cancel without a name.
    r->CancelInvoke("Ping");
    Step(2);
    EXPECT_EQ(log.Count("R:Ping"), 5u);
    EXPECT_TRUE(r->IsInvoking());
    r->CancelInvoke();
    EXPECT_FALSE(r->IsInvoking());
    r->Invoke("NoSuchMethod", 1.0f);
    // No Step follows the Invoke, so the unknown name is reported when the call is requested, not
    // when it would be due.
    EXPECT_EQ(ErrorCount("NoSuchMethod"), 1u);
}

}  // namespace
}  // namespace engine
