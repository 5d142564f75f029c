// Lifecycle steps: order, timing of Start, destroy in Awake, overriding, exceptions.
#include <stdexcept>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

// The engine creates the behaviours, so they cannot be handed a log and write through this pointer
// instead. SetUp aims it at the fixture's own log before the test body runs; a behaviour that
// logged earlier would go through null.
EventLog* g_log = nullptr;

// Overrides seven lifecycle steps and records each as "object:Step", so a test can compare the
// whole order as a list of strings, such as "A:Awake".
class Probe : public Behaviour {
    ENGINE_BEHAVIOUR(Probe, Behaviour)
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Log(const char* step) { g_log->Add(name() + ":" + step); }
};

class ObjectLifecycleTest : public EngineFixture {
protected:
    // The base SetUp has to come first, since the fixture must be ready before a test makes
    // objects; the log pointer is then set anew for each test.
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
    }
    EventLog log;
};

TEST_F(ObjectLifecycleTest, SceneObjectsWakeInOrderAndStartBeforeTheirFirstUpdate) {
    {
        // While the scope is open both objects are built in silence. When it closes, each object
        // gets Awake and OnEnable together before the next one is touched.
        ConstructionScope scope;  // as a scene load does
        MakeWith<Probe>("A");
        MakeWith<Probe>("B");
        EXPECT_TRUE(log.events().empty());
    }
    EXPECT_EQ(log.events(), (std::vector<std::string>{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));
    log.Clear();
    Step();
    // The steps run in passes: every Start comes before the first Update, and every Update before
    // the first LateUpdate. The second frame shows that Start is not repeated.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate",
                                                      "B:LateUpdate"}));
    log.Clear();
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

class Spawner : public Behaviour {
    ENGINE_BEHAVIOUR(Spawner, Behaviour)
    void Update() override {
        // Without this guard each frame would spawn another child, and the second frame's log
        // would hold the wake-up steps of a new one.
        if (spawned) return;
        spawned = true;
        GameObject::Create("Child")->AddComponent<Probe>();
    }
    bool spawned = false;
};

TEST_F(ObjectLifecycleTest, ObjectCreatedDuringUpdateStartsInTheNextFrame) {
    MakeWith<Spawner>("Spawner");
    Step();
    // Awake and OnEnable ran inside the AddComponent call, in the middle of the update pass.
    // Start, Update and LateUpdate must all wait for the next frame.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Child:Awake", "Child:OnEnable"}));
    log.Clear();
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Child:Start", "Child:Update", "Child:LateUpdate"}));
}

TEST_F(ObjectLifecycleTest, CopyOfInactiveTemplateWakesWhenSwitchedOn) {
    // The template logs nothing even though its Probe is added while it is still active, so
    // objects in the prototype scene are not woken.
    GameObject* proto = GameObject::Create("T", Scene::Prototypes());
    proto->AddComponent<Probe>();
    proto->SetActive(false);
    GameObject* copy = Instantiate(proto);
    Step();
    EXPECT_TRUE(log.events().empty());
    // Awake and OnEnable run inside this call, as the check before the next Step shows; only Start
    // waits for a frame.
    copy->SetActive(true);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"T(Clone):Awake", "T(Clone):OnEnable"}));
    log.Clear();
    Step();
    // Start is the only step whose name begins with S, so this pattern picks it out from the
    // Update and LateUpdate of the same frame.
    EXPECT_EQ(log.Matching("T(Clone):S"), (std::vector<std::string>{"T(Clone):Start"}));
    EXPECT_EQ(log.Count("T(Clone):Update"), 1u);
}

// Logs through Probe's Awake and then asks for its own object to be destroyed while the engine is
// still waking it.
class SelfDestroyer : public Probe {
    ENGINE_BEHAVIOUR(SelfDestroyer, Probe)
    void Awake() override {
        Probe::Awake();
        Destroy(gameObject());
    }
};

TEST_F(ObjectLifecycleTest, ObjectDestroyedInItsOwnAwakeGetsOnlyOnDestroy) {
    GameObject* go = MakeObject("D");
    Ref<SelfDestroyer> ref = go->AddComponent<SelfDestroyer>();
    EXPECT_TRUE(ref);  // deferred: still there until the end of the frame
    Step(2);
    // A destroy request made in Awake cancels OnEnable. As the behaviour was never enabled, it
    // gets no OnDisable either, only the closing OnDestroy.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"D:Awake", "D:OnDestroy"}));
    EXPECT_FALSE(ref);
}

class Base : public Behaviour {
    ENGINE_BEHAVIOUR(Base, Behaviour)
    void Update() override { g_log->Add("base"); }
};
// Its Update does not call the base version, so "base" must be missing from the log for this
// object.
class Replacing : public Base {
    ENGINE_BEHAVIOUR(Replacing, Base)
    void Update() override { g_log->Add("derived"); }
};
// Calls the base version explicitly, so it logs two entries for one Update, "base" before
// "extended".
class Extending : public Base {
    ENGINE_BEHAVIOUR(Extending, Base)
    void Update() override {
        Base::Update();
        g_log->Add("extended");
    }
};
// No macro: the engine cannot read its overrides, so it dispatches every step to it.
class Undeclared : public Base {
public:
    void Update() override { g_log->Add("undeclared"); }
};

TEST_F(ObjectLifecycleTest, OverridingStepReplacesBaseUnlessCalledExplicitly) {
    MakeWith<Replacing>("R");
    MakeWith<Extending>("E");
    MakeWith<Undeclared>("U");
    Step();
    // One entry for R, two for E and one for U, in creation order. A step sent to both the base
    // and the override would show up here as an extra "base".
    EXPECT_EQ(log.events(), (std::vector<std::string>{"derived", "base", "extended", "undeclared"}));
}

class Thrower : public Behaviour {
    ENGINE_BEHAVIOUR(Thrower, Behaviour)
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(ObjectLifecycleTest, ExceptionInStepIsLoggedWithObjectNameAndFrameGoesOn) {
    // Created before Good, so it throws earlier in the same pass and Good's steps prove that the
    // pass went on.
    MakeWith<Thrower>("Bad");
    MakeWith<Probe>("Good");
    Step(2);
    EXPECT_EQ(log.Count("Good:Update"), 2u);
    EXPECT_EQ(log.Count("Good:LateUpdate"), 2u);
    const auto errors = Lines(LogLevel::Error, "boom");
    // Two frames give two errors, so a behaviour that throws is not switched off. The assert also
    // protects the indexing below.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'Bad'"), std::string::npos);
    EXPECT_NE(errors[0].find("Update"), std::string::npos);
}

// A lower number runs earlier, so -10 puts these behaviours ahead of those with the default order
// of 0.
class Early : public Behaviour {
    ENGINE_BEHAVIOUR(Early, Behaviour)
    ENGINE_EXECUTION_ORDER(Early, -10)
    void Update() override { g_log->Add(name()); }
};
class Plain : public Behaviour {
    ENGINE_BEHAVIOUR(Plain, Behaviour)
    void Update() override { g_log->Add(name()); }
};
// Derives from a class with an order but declares none itself: runs at 0.
class EarlyChild : public Early {
    ENGINE_BEHAVIOUR(EarlyChild, Early)
};

TEST_F(ObjectLifecycleTest, ExecutionOrderThenCreationOrder) {
    MakeWith<Plain>("p1");
    MakeWith<EarlyChild>("c1");
    MakeWith<Early>("e1");
    MakeWith<Plain>("p2");
    MakeWith<Early>("e2");
    Step();
    // e1 and e2 run first although they were created third and last. The rest share order 0 and
    // keep their creation order p1, c1, p2, which also shows that c1 did not inherit the -10.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"e1", "e2", "p1", "c1", "p2"}));
}

class Silencer : public Behaviour {
    ENGINE_BEHAVIOUR(Silencer, Behaviour)
    void Update() override {
        // The destroy is deferred, yet the victim must already miss its Update later in this pass.
        Destroy(victim);
        // Runs the Probe's OnDisable inside the call, which is why "Muted:OnDisable" is logged
        // before "silencer".
        muted->SetEnabled(false);
        g_log->Add("silencer");
    }
    GameObject* victim = nullptr;
    Probe* muted = nullptr;
};

TEST_F(ObjectLifecycleTest, BehavioursSilencedDuringTheUpdatePassDoNotRunLaterInIt) {
    // Must be created first: all three have the same order, so creation order is what lets its
    // Update run ahead of the two it silences.
    auto* silencer = MakeWith<Silencer>("Silencer");
    Probe* victim = MakeWith<Probe>("Victim");
    Probe* muted = MakeWith<Probe>("Muted");
    silencer->victim = victim->gameObject();
    silencer->muted = muted;
    log.Clear();
    Step();
    // Both Starts appear because the Start pass ends before any Update. Neither Probe gets Update
    // or LateUpdate, and the victim's closing steps come at the end of the frame.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Victim:Start", "Muted:Start", "Muted:OnDisable", "silencer",
                                                      "Victim:OnDisable", "Victim:OnDestroy"}));
}

TEST_F(ObjectLifecycleTest, SwitchingOffAndOnAndDestroying) {
    Probe* p = MakeWith<Probe>("P");
    Step();
    log.Clear();

    p->SetEnabled(false);
    // Repeating the call changes nothing, so only one OnDisable may be logged.
    p->SetEnabled(false);
    Step();
    p->gameObject()->SetActive(false);  // already disabled: nothing more
    p->SetEnabled(true);                // object inactive: nothing yet
    // Now the object is active and the behaviour enabled, and only with both true does OnEnable
    // run.
    p->gameObject()->SetActive(true);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"P:OnDisable", "P:OnEnable"}));
    log.Clear();

    Destroy(p->gameObject());
    EXPECT_TRUE(log.events().empty());
    Step();
    // No Start again, no Update after the destroy request.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"P:OnDisable", "P:OnDestroy"}));
}

// Removes one behaviour of its own object from its Update.
class Remover : public Behaviour {
    ENGINE_BEHAVIOUR(Remover, Behaviour)
    void Update() override {
        // Does nothing until the test sets a target, so the first frame can pass normally.
        if (target == nullptr) return;
        gameObject()->RemoveComponent(target);
        // Cleared so that later frames do not try to remove a component that is already gone.
        target = nullptr;
        g_log->Add("removed");
    }
    Component* target = nullptr;
};

TEST_F(ObjectLifecycleTest, RemovingOneComponentAtRunTimeKeepsTheObjectAndTheOthers) {
    GameObject* ship = MakeObject("Ship");
    // Added before the Probe, so its Update comes first and can remove the Probe before the
    // Probe's own turn.
    Remover* remover = ship->AddComponent<Remover>();
    Probe* probe = ship->AddComponent<Probe>();
    Ref<Probe> probeRef = probe;
    Step();
    remover->target = probe;
    log.Clear();

    Step();
    // Later in the same pass the removed behaviour gets no step; its own steps end it.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"removed", "Ship:OnDisable", "Ship:OnDestroy"}));
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(ship->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(ship->GetComponent<Remover>(), remover);
    EXPECT_EQ(ship->componentCount(), 2u);  // the transform and the remover
    EXPECT_FALSE(ship->IsDestroyed());

    // A transform cannot be removed on its own: the call logs one error and the object keeps the
    // same transform.
    ship->RemoveComponent(ship->transform());
    Step();
    EXPECT_EQ(ship->transform(), ship->GetComponent<Transform>());
    EXPECT_NE(ship->transform(), nullptr);
    EXPECT_EQ(ErrorCount("Transform"), 1u);
}

TEST_F(ObjectLifecycleTest, DisabledBehaviourOnActiveObjectGetsAwakeOnly) {
    GameObject* go = MakeObject("X");
    // Switched off before the Probe is added, so that no step runs until both flags are set; the
    // Probe then meets an active object while it is disabled.
    go->SetActive(false);
    Probe* p = go->AddComponent<Probe>();
    p->SetEnabled(false);
    go->SetActive(true);
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"X:Awake"}));
    log.Clear();
    // OnEnable comes with the switch, and Start, held back until now, runs before the first Update
    // of the next frame.
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"X:OnEnable", "X:Start", "X:Update", "X:LateUpdate"}));
}

TEST_F(ObjectLifecycleTest, CallingStartByHandNeitherSuppressesNorDoublesTheEnginesCall) {
    Probe* p = MakeWith<Probe>("S");
    p->Start();
    Step(3);
    EXPECT_EQ(log.Count("S:Start"), 2u);  // the manual call and the engine's
    auto starts = log.Matching("S:");
    // The entries are Awake, OnEnable, the manual Start, the engine's Start and the first Update,
    // at indexes 0 to 4; the size check keeps the two reads below in range.
    ASSERT_GE(starts.size(), 5u);
    EXPECT_EQ(starts[3], "S:Start");  // the engine's, before the first Update
    EXPECT_EQ(starts[4], "S:Update");
}

TEST_F(ObjectLifecycleTest, DeactivatingParentDisablesChildrenAndReactivatingRestoresThem) {
    GameObject* parent = MakeObject("Parent");
    Probe* child = MakeWith<Probe>("Child", parent);
    // Uses up the first frame's Start, so a Start seen after reactivation would be a second one.
    Step();
    log.Clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // The child's own flag is unchanged; it is inactive only through its parent, which is why it
    // comes back when the parent does.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    Step();
    parent->SetActive(true);
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"Child:OnDisable", "Child:OnEnable", "Child:Update",
                                                      "Child:LateUpdate"}));
}

}  // namespace
}  // namespace engine
