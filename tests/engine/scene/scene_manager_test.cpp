/*
 * Runs scene changes through SceneManager, both direct and in the background, and checks what
 * happens to the old and new objects and in what order. Probe components in the fixture scenes
 * write their lifecycle steps to the shared Journal, and the tests compare positions in it. A load
 * asked for during a frame takes effect at that frame's end, while one asked for between frames is
 * complete when the call returns. Journal and the list of peers outlive a test, so SetUp empties
 * them.
 */
#include <algorithm>

#include "scene_test_types.h"

using namespace scenetest;

namespace {

// The loading-screen pattern: a routine of the loading scene loads the target in the
// background, holds it at 0.9, waits a little and then lets it replace the loading scene.
class Loader : public Behaviour {
    ENGINE_BEHAVIOUR(Loader, Behaviour)
    std::string target;
    void VisitFields(FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("target", target);
    }
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(target);
        // Comes before the first wait: once the routine yields, a finished load could otherwise
        // replace this scene, and the routine with it, before "held" is written.
        op->SetAllowSceneActivation(false);
        while (op->progress() < 0.9f) co_await nullptr;
        Journal().push_back("held");
        co_await WaitForSeconds(0.5f);
        op->SetAllowSceneActivation(true);
        // Allowing activation ends the scene that owns this behaviour, so the routine is destroyed
        // while it waits here and the entry below is not expected to appear.
        co_await op;
        Journal().push_back("resumed after its own scene was replaced");
    }
};

class SceneManagerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Entries left by an earlier test would otherwise be found by At and pass for steps of
        // this one.
        Journal().clear();
        Probe::peersSeenAtDestroy.clear();
    }

    // Index of the first journal entry equal to `entry`, or -1.
    static int At(const std::string& entry) {
        auto it = std::find(Journal().begin(), Journal().end(), entry);
        // A missing entry gives -1, which is lower than any index. An ordering check alone
        // therefore does not show that the earlier step took place; compare with -1 for that.
        return it == Journal().end() ? -1 : static_cast<int>(it - Journal().begin());
    }

    // Requests `name` from inside a frame's Update phase, the way game code does.
    void LoadDuringNextFrame(const std::string& name) {
        // The hook stays for one Step only; left in place, it would ask for the scene again in
        // each later frame.
        const Engine::HookId id = engine().AddPhaseHook(
            Phase::Update, [name](Engine&) { EXPECT_TRUE(SceneManager::LoadScene(name)); });
        Step();
        engine().RemovePhaseHook(id);
    }
};

}  // namespace

TEST_F(SceneManagerTest, ChangeRunsEveryOldDestroyWithObjectsReadableBeforeNewAwakesInFileOrder) {
    ASSERT_TRUE(SceneManager::LoadScene("OrderA"));
    Step();
    Ref<GameObject> a2 = GameObject::Find("A2");
    ASSERT_TRUE(a2);
    // Drops the steps of loading OrderA, so that what follows holds only the requesting frame and
    // the change.
    Journal().clear();

    LoadDuringNextFrame("OrderB");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "OrderB");
    // The requesting frame still ran the old scene's Update; the change came at its end.
    ASSERT_NE(At("Update:A2"), -1);
    EXPECT_LT(At("Update:A2"), At("OnDisable:A2"));
    EXPECT_LT(At("OnDisable:A2"), At("OnDestroy:A2"));
    EXPECT_LT(At("OnDestroy:A2"), At("Awake:B1"));
    EXPECT_EQ(At("OnDestroy:A1"), -1);  // A1 survives: DontDestroyOnLoad
    // A2 and A3 name each other: each one's OnDestroy could still read the other.
    std::vector<std::string> seen = Probe::peersSeenAtDestroy;
    // The order in which A2 and A3 are destroyed is left open; only that both could still read
    // each other matters.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"A2 saw A3", "A3 saw A2"}));
    EXPECT_LT(At("OnDestroy:A3"), At("Awake:B1"));
    // The reference was taken before the change and turns false once its object is destroyed.
    EXPECT_FALSE(a2);

    // Everything from the first new Awake on is compared as a whole: each object is enabled before
    // the next one awakes, B2c comes between B2 and B3, and no Start or Update has run yet.
    const std::vector<std::string> created(Journal().begin() + At("Awake:B1"), Journal().end());
    const std::vector<std::string> expected = {"Awake:B1",    "OnEnable:B1", "Awake:B2",
                                               "OnEnable:B2", "Awake:B2c",   "OnEnable:B2c",
                                               "Awake:B3",    "OnEnable:B3"};
    EXPECT_EQ(created, expected);

    // All fields and references were in place before the first Awake; Start comes next
    // frame, before any Update.
    EXPECT_EQ(GameObject::Find("B2")->GetComponent<Probe>()->peer.get(), GameObject::Find("B3"));
    Journal().clear();
    Step();
    EXPECT_LT(At("Start:B3"), At("Update:B1"));
    EXPECT_EQ(At("Awake:Off"), -1);  // switched off in the file
}

TEST_F(SceneManagerTest, DontDestroyOnLoadSurvivesAndScenesReplaceEachOther) {
    ASSERT_TRUE(SceneManager::LoadScene("OrderA"));
    Ref<GameObject> a1 = GameObject::Find("A1");
    ASSERT_TRUE(a1);
    ASSERT_TRUE(SceneManager::LoadScene("OrderB"));
    ASSERT_TRUE(SceneManager::LoadScene("OrderA"));
    Step();
    // The survivor from the first load, plus the A1 of the second load (itself a survivor now).
    EXPECT_TRUE(a1);
    EXPECT_EQ(a1->scene(), Scene::Persistent());
    EXPECT_EQ(GameObject::Find("B1"), nullptr);
    // The scene that holds the survivors is not counted, although a1 still lives in it.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "OrderA");
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(SceneManager::LoadScene("OrderA"));
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("OrderB");
    ASSERT_NE(op, nullptr);
    op->SetAllowSceneActivation(false);

    float last = op->progress();
    int framesToHold = 0;
    // The limit of ten frames ends the loop if progress stalls; the checks after it then fail
    // instead of the test hanging.
    for (; framesToHold < 10 && op->progress() < 0.9f; ++framesToHold) {
        Step();
        EXPECT_GT(op->progress(), last);  // rises over frames
        last = op->progress();
    }
    // More than one frame shows that the load is spread out rather than done in a single step.
    EXPECT_GT(framesToHold, 1);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    Step(20);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "OrderA");
    EXPECT_NE(GameObject::Find("A2"), nullptr);

    op->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "OrderB");
    EXPECT_EQ(GameObject::Find("A2"), nullptr);
}

TEST_F(SceneManagerTest, SceneLoadedCallbacksRunAfterAwakeBeforeStartAndCanBeRemoved) {
    std::vector<std::string> seen;
    const auto first = SceneManager::AddSceneLoaded([&](Scene& s) {
        // "ready" needs the Awake of B3, the last object of the scene, to have run and the Start
        // of B1, the first, to be still to come.
        seen.push_back(s.name() +
                       (At("Awake:B3") != -1 && At("Start:B1") == -1 ? " ready" : " early"));
    });
    // Stands between the other two on purpose: its exception must be logged and must not keep the
    // third callback from running.
    const auto second = SceneManager::AddSceneLoaded([&](Scene&) { throw std::runtime_error("boom"); });
    const auto third = SceneManager::AddSceneLoaded([&](Scene& s) { seen.push_back("third " + s.name()); });

    LoadDuringNextFrame("OrderB");
    EXPECT_EQ(seen, (std::vector<std::string>{"OrderB ready", "third OrderB"}));
    EXPECT_EQ(Console::Count(LogLevel::Error, "boom"), 1u);

    SceneManager::RemoveSceneLoaded(first);
    seen.clear();
    LoadDuringNextFrame("OrderA");
    EXPECT_EQ(seen, std::vector<std::string>{"third OrderA"});
    // The callbacks are process-wide; the ones left would outlive `seen`.
    SceneManager::RemoveSceneLoaded(second);
    SceneManager::RemoveSceneLoaded(third);
}

TEST_F(SceneManagerTest, UnknownOrBrokenSceneLogsAnErrorAndNothingChanges) {
    ASSERT_TRUE(SceneManager::LoadScene("OrderA"));
    Step();
    const char* names[] = {"NoSuchScene", "BrokenScene", "../Scenes/OrderA", "", "/Scenes/OrderA"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Console::ClearLines();
        EXPECT_FALSE(SceneManager::LoadScene(name));
        EXPECT_EQ(SceneManager::LoadSceneAsync(name), nullptr);
        // At least one line from each of the two calls; a scene may report more than one problem.
        EXPECT_GE(Console::Count(LogLevel::Error, "SceneManager"), 2u);
        // A change that had been queued in spite of the error would take effect in this frame.
        Step();
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "OrderA");
        EXPECT_NE(GameObject::Find("A2"), nullptr);
    }
    EXPECT_FALSE(SceneManager::SceneExists("NoSuchScene"));
    EXPECT_TRUE(SceneManager::SceneExists("OrderB"));
}

TEST_F(SceneManagerTest, ShippedScenesLoadWithoutProblems) {
    // Replaces the fixture root chosen in SetUp; the next test's SetUp puts it back.
    Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    ASSERT_TRUE(SceneManager::LoadScene("Demo"));
    Step();
    // The streamed message is evaluated only when the check fails, so front() is reached only when
    // there is a line.
    EXPECT_TRUE(Console::Lines().empty()) << Console::Lines().front().text;
    GameObject* arm = GameObject::Find("World/Pivot/Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_NEAR(arm->transform()->position().y, std::sqrt(2.0f), 1e-4f);
    EXPECT_NE(GameObject::Find("Marker Right/Tip"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("MainCamera"), GameObject::Find("Main Camera"));

    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    EXPECT_TRUE(SceneManager::GetActiveScene()->GetRootGameObjects().empty());
    EXPECT_TRUE(Console::Lines().empty());
}

TEST_F(SceneManagerTest, LoadingSceneRoutineHandsOverToTheTargetScene) {
    ASSERT_TRUE(SceneManager::LoadScene("Loading"));
    // The limit has to leave room for the background load and for the half second the loader
    // waits.
    ASSERT_TRUE(StepUntil([] { return SceneManager::GetActiveScene()->name() == "OrderB"; }, 120));
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "held"), Journal().end());
    EXPECT_EQ(GameObject::Find("Loader"), nullptr);
    // Gives the routine a few more frames in which it would resume if it were still alive.
    Step(3);
    // The routine died with its behaviour in the loading scene.
    EXPECT_EQ(
        std::find(Journal().begin(), Journal().end(), "resumed after its own scene was replaced"),
        Journal().end());
    EXPECT_EQ(ErrorCount(), 0u);
}
