// Scenes: unloading runs every destroy step while the whole scene is still readable.
#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;
using testing::EventLog;

// Both pointers are set in SetUp to members of the fixture, because Witness objects are made by
// the engine and cannot be passed the log or the list.
EventLog* g_log = nullptr;
std::vector<Ref<GameObject>>* g_everything = nullptr;

// In each destroy step, checks that every object of the scene can still be read.
class Witness : public Behaviour {
    ENGINE_BEHAVIOUR(Witness, Behaviour)
    void OnDisable() override { Check("OnDisable"); }
    void OnDestroy() override { Check("OnDestroy"); }
    // Logs how many handles still read as alive at this step, as in "A:OnDisable:4". A lower
    // number would mean that some object was gone before the others had finished their steps.
    void Check(const char* step) {
        int readable = 0;
        for (const Ref<GameObject>& r : *g_everything) readable += r ? 1 : 0;
        g_log->Add(name() + ":" + step + ":" + std::to_string(readable));
    }
};

class ObjectSceneTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log = &log;
        g_everything = &everything;
    }
    EventLog log;
    std::vector<Ref<GameObject>> everything;
};

TEST_F(ObjectSceneTest, UnloadRunsAllDestroyStepsBeforeAnythingReadsAsNone) {
    Scene* level = Scene::Create("Level");
    // MakeObject puts new objects in the active scene, so this must come before them for the
    // unload to reach them.
    ASSERT_TRUE(Scene::SetActive(level));
    GameObject* a = MakeObject("A");
    GameObject* a1 = MakeObject("A1", a);
    GameObject* b = MakeObject("B");
    GameObject* keeper = MakeObject("Keeper");
    for (GameObject* go : {a, a1, b, keeper}) {
        go->AddComponent<Witness>();
        // The order of the loop fixes the indexes checked later: 0 is A, 1 is A1, 2 is B and 3 is
        // the keeper.
        everything.emplace_back(go);
    }
    b->GetComponent<Witness>()->SetEnabled(false);  // disabled: no OnDisable, still OnDestroy
    // Moves the keeper out of Level, so the unload must skip it, though it still counts among the
    // four readable objects.
    DontDestroyOnLoad(keeper);
    Step();
    log.Clear();

    // Finishes within the call; the checks below run without a Step. A and A1 both get OnDisable
    // before either gets OnDestroy.
    Scene::Unload(level);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"A:OnDisable:4", "A1:OnDisable:4", "A:OnDestroy:4",
                                                      "A1:OnDestroy:4", "B:OnDestroy:4"}));
    EXPECT_FALSE(everything[0]);
    EXPECT_FALSE(everything[1]);
    EXPECT_FALSE(everything[2]);
    EXPECT_TRUE(everything[3]) << "survives the unload";
    EXPECT_FALSE(level->isLoaded());
    EXPECT_EQ(keeper->scene(), Scene::Persistent());
    // Unloading the active scene leaves none active; no other scene takes its place.
    EXPECT_EQ(Scene::GetActive(), nullptr);
    Step();
    // New objects go to a fresh scene when none is active.
    GameObject* next = MakeObject("Next");
    EXPECT_NE(next->scene(), nullptr);
    EXPECT_TRUE(next->scene()->isLoaded());
}

TEST_F(ObjectSceneTest, ScenesKeepRootOrderAndMoveObjects) {
    Scene* one = Scene::Create("One");
    Scene* two = Scene::Create("Two");
    Scene::SetActive(one);
    GameObject* x = MakeObject("X");
    GameObject* y = MakeObject("Y");
    EXPECT_EQ(one->GetRootGameObjects(), (std::vector<GameObject*>{x, y}));
    // Roots have no parent, so their sibling order is the order of the scene's root list.
    y->transform()->SetAsFirstSibling();
    EXPECT_EQ(one->GetRootGameObjects(), (std::vector<GameObject*>{y, x}));
    Scene::MoveGameObjectToScene(x, two);
    EXPECT_EQ(one->rootCount(), 1);
    EXPECT_EQ(x->scene(), two);
    EXPECT_EQ(Scene::GetByName("Two"), two);
    // The persistent scene holds objects that outlive unloading, and it cannot be chosen as the
    // active one.
    EXPECT_FALSE(Scene::SetActive(Scene::Persistent()));
}

}  // namespace
}  // namespace engine
