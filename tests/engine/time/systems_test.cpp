// Engine systems: owned by the engine, found by class, destroyed after the scenes unload.
#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace engine {
namespace {

// Points at a vector local to the running test. Each test sets it before it builds an engine,
// because a Journal destructor writes through it without a null check.
std::vector<std::string>* g_events = nullptr;

class Journal : public EngineSystem {
public:
    explicit Journal(std::string name) : name(std::move(name)) {}
    ~Journal() override { g_events->push_back(name + " destroyed"); }
    std::string name;
};

// Shares the Journal destructor, so its end shows up in the same event list, yet it must be stored
// and found under its own class.
class Ledger : public Journal {
public:
    Ledger() : Journal("ledger") {}
};

class Missing : public EngineSystem {};

// Reports whether its engine's systems are still there when its destroy step runs.
class Witness : public Behaviour {
    ENGINE_BEHAVIOUR(Witness, Behaviour)
    void OnDestroy() override {
        // Looks up the current engine's system at destroy time. A null here would mean the systems
        // went before the scenes, and it is recorded instead of crashing.
        const Journal* j = Engine::CurrentSystem<Journal>();
        g_events->push_back(j ? "OnDestroy saw " + j->name : "OnDestroy saw nothing");
    }
};

TEST(EngineSystemsTest, OwnedFoundByClassAndDestroyedAfterTheScenesInReverse) {
    Console::SetEcho(false);
    std::vector<std::string> events;
    g_events = &events;
    auto engine = std::make_unique<Engine>();
    Journal& journal = engine->AddSystem<Journal>("journal");
    Ledger& ledger = engine->AddSystem<Ledger>();
    EXPECT_EQ(engine->system<Journal>(), &journal);
    EXPECT_EQ(engine->system<Ledger>(), &ledger) << "a subclass is a system class of its own";
    // Still the plain Journal, although a Ledger, which is also a Journal, was added after it.
    EXPECT_EQ(Engine::CurrentSystem<Journal>(), &journal);
    EXPECT_EQ(engine->system<Missing>(), nullptr);
    GameObject::Create("W")->AddComponent<Witness>();

    // Unloading the scenes runs the Witness first, then the systems go from the newest to the
    // oldest: ledger before journal.
    engine.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"OnDestroy saw journal", "ledger destroyed",
                                                "journal destroyed"}));
    EXPECT_EQ(Engine::CurrentSystem<Journal>(), nullptr);
}

TEST(EngineSystemsTest, ASecondSystemOfOneClassIsRefused) {
    Console::SetEcho(false);
    Console::ClearLines();
    std::vector<std::string> events;
    g_events = &events;
    {
        // The engine's scope ends before the events vector's, so the destructor of the kept system
        // still has a list to write to.
        Engine engine;
        Journal& first = engine.AddSystem<Journal>("first");
        Journal& again = engine.AddSystem<Journal>("second");
        // The caller gets the system already there, not the refused one, which is destroyed by the
        // time AddSystem returns.
        EXPECT_EQ(&again, &first);
        EXPECT_EQ(Console::Count(LogLevel::Error, "already has a system"), 1u);
        EXPECT_EQ(events, std::vector<std::string>{"second destroyed"}) << "the refused one at once";
    }
    EXPECT_EQ(events, (std::vector<std::string>{"second destroyed", "first destroyed"}));
}

}  // namespace
}  // namespace engine
