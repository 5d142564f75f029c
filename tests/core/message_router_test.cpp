/*
 * Checks the rules of MessageRouter: which handlers a raise reaches, in what order, and what
 * happens when handlers add, remove, raise or throw while a list is being walked. Recorder objects
 * write each call to a list, and their onCall hook lets a test act from inside the walk. The
 * raising flag decides whether a removal is queued or done at once, and it is shared by nested
 * raises, which explains several of the results. Failures show up as error lines in the engine
 * log, not as exceptions reaching the raiser. The last test goes through GameUtils with handlers
 * on engine behaviours.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_utils.h"
#include "core/message_router.h"
#include "core/messages.h"
#include "support/engine_fixture.h"

namespace {

using Vantorel::MessageRouter;

struct Ping {
    int value = 0;
};
struct Pong {};
// The virtual destructor makes the class polymorphic, so typeid on a BaseMsg pointer can tell a
// DerivedMsg apart at run time.
struct BaseMsg {
    virtual ~BaseMsg() = default;
};
struct DerivedMsg : BaseMsg {};

// A handler object that records its calls into a shared list and can be told what to do.
struct Recorder {
    std::string name;
    std::vector<std::string>* calls;
    MessageRouter* router = nullptr;
    // Runs after the call is recorded, so a handler that throws from here still appears in the
    // list. Only OnPing uses it.
    std::function<void()> onCall;

    void OnPing(Ping& msg) {
        calls->push_back(name + ":" + std::to_string(msg.value));
        if (onCall) onCall();
    }
    void OnPong(const Pong&) { calls->push_back(name + ":pong"); }
    void OnBase(BaseMsg*) { calls->push_back(name + ":base"); }
};

class MessageRouterTest : public engine::testing::EngineFixture {
protected:
    // Handlers are registered by the Recorder's address, so a test must keep the returned object
    // in a local that outlives its raises.
    Recorder Make(std::string name) { return Recorder{std::move(name), &calls, &router, {}}; }
    std::size_t RaiseErrors() const { return ErrorCount("Exception while raising message"); }

    MessageRouter router;
    std::vector<std::string> calls;
};

TEST_F(MessageRouterTest, CallsHandlersOfTheExactClassInRegistrationOrderOnce) {
    Recorder a = Make("a"), b = Make("b"), c = Make("c");
    router.AddHandler<Ping>(&b, &Recorder::OnPing);
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    router.AddHandler<Ping>(&b, &Recorder::OnPing);  // equal: not added again
    router.AddHandler<Ping>(&c, &Recorder::OnPing);
    router.AddHandler<Pong>(&a, &Recorder::OnPong);
    router.AddHandler<BaseMsg>(&a, &Recorder::OnBase);

    Ping ping{7};
    router.RaiseMessage(&ping);
    DerivedMsg derived;
    // The static type is BaseMsg but the lookup uses DerivedMsg, so a's BaseMsg handler stays
    // silent and "a:base" is missing below.
    router.RaiseMessage(static_cast<BaseMsg*>(&derived));  // run-time class has no list
    Pong pong;
    router.RaiseMessage(pong);

    EXPECT_EQ(calls, (std::vector<std::string>{"b:7", "a:7", "c:7", "a:pong"}));
    EXPECT_EQ(router.HandlerCount<Ping>(), 3u);
    EXPECT_FALSE(router.isRaisingMessage());
    EXPECT_EQ(engine::Console::Lines().size(), 0u);  // nothing is logged for a class with no list
}

TEST_F(MessageRouterTest, NestedRaiseRunsInsideTheOuterWalk) {
    Recorder a = Make("a"), b = Make("b"), p = Make("p");
    // Ping's walk is at a when Pong is raised. Pong's handlers finish before b is called, and as
    // Ping's list is unchanged the outer walk goes on.
    a.onCall = [&] {
        Pong pong;
        router.RaiseMessage(&pong);
        EXPECT_FALSE(router.isRaisingMessage());  // the inner raise cleared the shared flag
    };
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    router.AddHandler<Ping>(&b, &Recorder::OnPing);
    router.AddHandler<Pong>(&p, &Recorder::OnPong);

    Ping ping{1};
    router.RaiseMessage(&ping);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "p:pong", "b:1"}));
    EXPECT_EQ(RaiseErrors(), 0u);
}

TEST_F(MessageRouterTest, RemovalDuringAWalkIsQueuedUntilTheRaiseEnds) {
    Recorder a = Make("a"), b = Make("b");
    a.onCall = [&] {
        router.RemoveHandler<Ping>(&a, &Recorder::OnPing);
        router.RemoveHandler<Pong>(&a, &Recorder::OnPong);  // no list: nothing happens
        // Still two, since the removal is only queued while the walk runs; b therefore gets this
        // message too.
        EXPECT_EQ(router.HandlerCount<Ping>(), 2u);
    };
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    router.AddHandler<Ping>(&b, &Recorder::OnPing);

    Ping ping{1};
    router.RaiseMessage(&ping);
    EXPECT_EQ(router.HandlerCount<Ping>(), 1u);
    EXPECT_EQ(router.PendingRemovalCount(), 0u);
    ping.value = 2;
    router.RaiseMessage(&ping);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "b:2"}));
    EXPECT_EQ(RaiseErrors(), 0u);

    router.RemoveHandler<Ping>(&a, &Recorder::OnPing);  // never added any more: nothing happens
    EXPECT_EQ(router.HandlerCount<Ping>(), 1u);
}

TEST_F(MessageRouterTest, FailingHandlerEndsThatRaiseWithOneErrorLine) {
    Recorder a = Make("a"), b = Make("b"), c = Make("c");
    b.onCall = [] { throw std::runtime_error("boom"); };
    // The unary plus turns the lambda into a plain function pointer. This class is never raised
    // here, so the error line has to name Ping and not the first class registered.
    router.AddHandler<GameEvent::OnAEnemyDead>(+[](GameEvent::OnAEnemyDead&) {});
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    router.AddHandler<Ping>(&b, &Recorder::OnPing);
    router.AddHandler<Ping>(&c, &Recorder::OnPing);

    Ping ping{1};
    router.RaiseMessage(&ping);
    // The throw ends the walk, so c never hears this message.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
    ASSERT_EQ(RaiseErrors(), 1u);
    EXPECT_EQ(Lines(engine::LogLevel::Error).front(), "Exception while raising message " +
                                                          Vantorel::detail::TypeName(typeid(Ping)) +
                                                          ": boom");
    // The flag has to be cleared on the failing path as well, or later removals would be queued
    // with no raise running.
    EXPECT_FALSE(router.isRaisingMessage());

    calls.clear();
    b.onCall = nullptr;
    ping.value = 2;
    // All three handlers are still registered after the failure, and the error total stays at 1.
    router.RaiseMessage(&ping);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "b:2", "c:2"}));
    EXPECT_EQ(RaiseErrors(), 1u);
}

TEST_F(MessageRouterTest, RemovalQueuedBeforeAFailureWaitsForTheNextCompleteRaise) {
    Recorder a = Make("a"), b = Make("b");
    a.onCall = [&] { router.RemoveHandler<Ping>(&a, &Recorder::OnPing); };
    b.onCall = [] { throw std::runtime_error("boom"); };
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    router.AddHandler<Ping>(&b, &Recorder::OnPing);

    Ping ping;
    // a queues its removal, then b throws. The queue is worked off only at the end of a complete
    // raise, so one entry stays and both handlers remain.
    router.RaiseMessage(&ping);
    EXPECT_EQ(router.PendingRemovalCount(), 1u);
    EXPECT_EQ(router.HandlerCount<Ping>(), 2u);

    b.onCall = nullptr;
    // a is still in the list, so it is called again and asks for its removal a second time. The
    // repeat must do no harm: the count goes from 2 to 1 and b stays.
    router.RaiseMessage(&ping);  // completes: works off the queue
    EXPECT_EQ(router.PendingRemovalCount(), 0u);
    EXPECT_EQ(router.HandlerCount<Ping>(), 1u);
}

// Each case changes the list being walked from inside a handler; the walk stops at its next
// step with the one error line, and the next raise walks the changed list normally.
TEST_F(MessageRouterTest, WalkStopsWhenItsListChanges) {
    struct Case {
        const char* what;
        // Run from inside a's handler during the first raise; late is registered only by the case
        // that adds it.
        std::function<void(MessageRouter&, Recorder& a, Recorder& late)> change;
        std::vector<std::string> firstCalls;
        std::vector<std::string> nextCalls;
    };
    const std::vector<Case> cases = {
        {"handler added to the walked list",
         [](MessageRouter& r, Recorder&, Recorder& late) { r.AddHandler<Ping>(&late, &Recorder::OnPing); },
         {"a:1"},
         {"a:2", "b:2", "late:2"}},
        {"removal worked off by a nested raise",
         [](MessageRouter& r, Recorder& a, Recorder&) {
             r.RemoveHandler<Ping>(&a, &Recorder::OnPing);  // queued
             Pong pong;
             r.RaiseMessage(&pong);  // completes and removes a from the Ping list
         },
         {"a:1"},
         {"b:2"}},
        {"removal at once after a nested raise cleared the flag",
         [](MessageRouter& r, Recorder& a, Recorder&) {
             // The nested raise clears the shared flag while the Ping walk is still going, so the
             // removal after it changes the list at once instead of being queued.
             Pong pong;
             r.RaiseMessage(&pong);
             r.RemoveHandler<Ping>(&a, &Recorder::OnPing);
         },
         {"a:1"},
         {"b:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the log so that the error counts below belong to this case alone.
        engine::Console::ClearLines();
        router = MessageRouter();
        std::vector<std::string> log;
        Recorder a{"a", &log}, b{"b", &log}, late{"late", &log};
        // Limits the change to a's first call; without it the second raise would alter the list
        // again and stop early too.
        bool once = true;
        a.onCall = [&] {
            if (once) {
                once = false;
                c.change(router, a, late);
            }
        };
        router.AddHandler<Ping>(&a, &Recorder::OnPing);
        router.AddHandler<Ping>(&b, &Recorder::OnPing);
        // Gives Pong a list, so the nested raises in the cases have a walk to complete.
        router.AddHandler<Pong>(+[](const Pong&) {});

        Ping ping{1};
        router.RaiseMessage(&ping);
        // The change happens in a, the first handler, so b is not reached in any case.
        EXPECT_EQ(log, c.firstCalls);
        EXPECT_EQ(RaiseErrors(), 1u);
        EXPECT_EQ(ErrorCount("Collection was modified"), 1u);

        log.clear();
        ping.value = 2;
        router.RaiseMessage(&ping);
        EXPECT_EQ(log, c.nextCalls);
        // Still one: the second raise adds no error.
        EXPECT_EQ(RaiseErrors(), 1u);
    }
}

TEST_F(MessageRouterTest, MissingMessageLogsWithAnEmptyClassName) {
    Recorder a = Make("a");
    router.AddHandler<Ping>(&a, &Recorder::OnPing);
    // The cast gives the null pointer a message type, from which the template picks Ping.
    router.RaiseMessage(static_cast<Ping*>(nullptr));
    ASSERT_EQ(RaiseErrors(), 1u);
    // rfind with position 0 tests for a prefix. With no object there is no run-time class to name,
    // so the colon follows the space directly.
    EXPECT_EQ(Lines(engine::LogLevel::Error).front().rfind("Exception while raising message : ", 0), 0u);
    EXPECT_FALSE(router.isRaisingMessage());
    Ping ping{3};
    router.RaiseMessage(ping);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3"}));
}

// A behaviour that listens while it exists.
class Listener : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Listener, engine::Behaviour)
public:
    int heard = 0;
    // Adds up instead of storing, so a message delivered twice would read 10, not 5.
    void OnScore(HomeMessages::ScoreMessage* msg) { heard += msg->score; }
};

TEST_F(MessageRouterTest, HandlerOfADestroyedBehaviourIsSkipped) {
    // Has to come before the GameUtils calls below, which take no router and so do not use the
    // fixture's.
    GameUtils::EventHandlerIni();
    Listener* kept = MakeWith<Listener>("kept");
    Listener* gone = MakeWith<Listener>("gone");
    // Registered first, so the walk has to get past the destroyed listener to reach the kept one.
    GameUtils::AddHandler<HomeMessages::ScoreMessage>(gone, &Listener::OnScore);
    GameUtils::AddHandler<HomeMessages::ScoreMessage>(kept, &Listener::OnScore);
    engine::Destroy(gone->gameObject());
    // Destroy takes effect during the step. Nothing removes the handler explicitly, so the raise
    // below meets an entry whose behaviour is gone.
    Step();

    HomeMessages::ScoreMessage::Instance()->score = 5;
    GameUtils::RaiseMessage(HomeMessages::ScoreMessage::Instance());
    EXPECT_EQ(kept->heard, 5);
    // Skipping such an entry is silent and does not count as a failed raise.
    EXPECT_EQ(RaiseErrors(), 0u);
}

}  // namespace
