/*
 * Tests the service locator together with the message router, the quest service and the singleton
 * base that rely on it. A scene start registers a router that is made on first resolve, handlers
 * attach to it through GameUtils, and Reset drops it while the multi-scene quest service stays
 * registered. The singleton cases follow how an instance is found, kept or discarded, which
 * depends on whether its creation step has already run. The last case covers message objects that
 * are shared between raisers.
 */
#include <gtest/gtest.h>

#include "core/game_utils.h"
#include "core/messages.h"
#include "services/service_factory.h"
#include "core/singleton.h"
#include "support/engine_fixture.h"

namespace {

using Vantorel::MessageRouter;
using Vantorel::ServiceFactory;

// Stands in for the front end's quest controller: a kept singleton behaviour that registers
// itself as the multi-scene quest service when it is created.
class TestQuests;
using TestQuestsBase = Singleton<TestQuests>;
class TestQuests : public TestQuestsBase, public IQuestService, public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(TestQuests, TestQuestsBase)
public:
    int progress = 0;
    int awakened = 0;
    // The base step must come first because it settles which object _instance holds. The
    // comparison then keeps a duplicate from registering itself over the quest service already in
    // place.
    void Awake() override {
        TestQuestsBase::Awake();
        if (_instance.get() == this) ServiceFactory::Instance().RegisterSingleton<IQuestService>(this);
    }
    // Packs both arguments into one number so a single check covers them: quest 2 with value 1
    // adds 2 * 100 + 1 = 201.
    void RaiseQuestProgress(int questId, int value) override { progress += questId * 100 + value; }
    bool IsCompleteQuest() override { return progress > 0; }
    engine::Routine HandleNewSceneLoaded() override { co_return; }

protected:
    // Counts how often the base accepted this object as the instance, so a duplicate stays at 0.
    void OnAwake() override { ++awakened; }
};

class ServiceFactoryTest : public engine::testing::EngineFixture {};

TEST_F(ServiceFactoryTest, ResetKeepsTheMultiSceneInstanceAndDropsTheRouter) {
    GameUtils::EventHandlerIni();
    auto& factory = ServiceFactory::Instance();
    EXPECT_EQ(factory.Resolve<MessageRouter>(true), nullptr);  // registered, not made yet
    // Without the flag, resolving makes the router, and later calls return that same object.
    MessageRouter* router = factory.Resolve<MessageRouter>();
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(factory.Resolve<MessageRouter>(), router);
    EXPECT_FALSE(GameUtils::CheckQuestComplete());  // no quest service yet

    // No instance exists yet, so this creates one; its Awake also registers the quest service
    // checked further down.
    TestQuests* quests = TestQuests::Instance();
    ASSERT_NE(quests, nullptr);
    EXPECT_EQ(quests->awakened, 1);
    EXPECT_EQ(quests->gameObject()->scene(), engine::Scene::Persistent());

    factory.Reset();
    // Null even though this form may create: Reset removed the registration as well as the router
    // object.
    EXPECT_EQ(factory.Resolve<MessageRouter>(), nullptr);
    EXPECT_EQ(factory.Resolve<IQuestService>(), static_cast<IQuestService*>(quests));
    EXPECT_EQ(factory.ConcreteName(typeid(IQuestService)), Vantorel::detail::TypeName(typeid(TestQuests)));
    EXPECT_FALSE(factory.IsEmpty());  // the survivor is registered again

    GameUtils::RaiseQuestProgress(2, 1);
    EXPECT_EQ(quests->progress, 201);
    EXPECT_TRUE(GameUtils::CheckQuestComplete());

    // Facade calls with no router do nothing.
    HomeMessages::HomeMessage msg;
    GameUtils::RaiseMessage(msg);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ServiceFactoryTest, EachSceneStartGetsAFreshRouterAndWarnsAfterTheFirst) {
    struct Counter {
        int calls = 0;
        void On(HomeMessages::HomeMessage&) { ++calls; }
    } counter;
    GameUtils::EventHandlerIni();
    EXPECT_EQ(ErrorCount(), 0u);
    GameUtils::AddHandler<HomeMessages::HomeMessage>(&counter, &Counter::On);
    HomeMessages::HomeMessage msg;
    GameUtils::RaiseMessage(msg);
    EXPECT_EQ(counter.calls, 1);

    // A second start replaces the router instead of reusing it, so the counter's handler goes with
    // the old one. The warning is logged as an error, while the init line appears for both starts.
    GameUtils::EventHandlerIni();
    EXPECT_EQ(ErrorCount("WARNING: Event Handler maybe init twice"), 1u);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "***Event Handler Init***").size(), 2u);
    GameUtils::RaiseMessage(msg);
    EXPECT_EQ(counter.calls, 1);  // the previous scene's handler is gone
}

TEST_F(ServiceFactoryTest, LaterSingletonDuplicateDestroysItsOwnObject) {
    TestQuests* first = TestQuests::Instance();
    TestQuests* second = MakeWith<TestQuests>("duplicate");
    EXPECT_EQ(second->awakened, 0);
    // The Ref reads null once its object is destroyed, so it can be checked after the step, when a
    // plain pointer would dangle.
    engine::Ref<engine::GameObject> duplicate = second->gameObject();
    Step();
    EXPECT_EQ(duplicate.get(), nullptr);
    EXPECT_EQ(TestQuests::Instance(), first);
}

TEST_F(ServiceFactoryTest, SingletonFoundBeforeItsCreationStepIsNotKeptAcrossScenes) {
    TestQuests* found = nullptr;
    engine::GameObject* holder = nullptr;
    {
        // While this scope is open, AddComponent does not run Awake. Instance() therefore finds
        // the placed component by searching and stores it before its creation step has run.
        engine::ConstructionScope batch;  // as in a scene load: creation steps wait
        holder = MakeObject("quests");
        TestQuests* placed = holder->AddComponent<TestQuests>();
        found = TestQuests::Instance();
        EXPECT_EQ(found, placed);
    }
    // Its creation step found itself already stored: no survival mark, no OnAwake.
    EXPECT_EQ(found->awakened, 0);
    EXPECT_NE(holder->scene(), engine::Scene::Persistent());

    const engine::Ref<TestQuests> first = found;
    engine::Destroy(holder);  // gone with its scene
    Step();
    EXPECT_EQ(first.get(), nullptr);
    // With the stored instance destroyed, this creates a new one. Its creation step runs in the
    // usual order this time, so it gets OnAwake and moves to the persistent scene.
    TestQuests* next = TestQuests::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->awakened, 1);
    EXPECT_EQ(next->gameObject()->scene(), engine::Scene::Persistent());
}

TEST_F(ServiceFactoryTest, SharedMessageKeepsFieldsAcrossRaises) {
    auto* dead = GameEvent::OnAEnemyDead::Instance();
    EXPECT_EQ(dead, GameEvent::OnAEnemyDead::Instance());
    engine::GameObject* enemy = MakeObject("enemy");
    (void)enemy;
    // Both fields are set on the one shared object. A later raiser that writes just the score
    // still sends ID 4, so a raiser must fill in every field its handlers read.
    dead->ID = 4;
    dead->score = 10;
    dead = GameEvent::OnAEnemyDead::Instance();
    dead->score = 20;  // a raiser that fills only the score
    EXPECT_EQ(dead->ID, 4);
    EXPECT_EQ(HomeMessages::InappMessage().tab, HomeMessages::InappMessage::InappTab::NONE);
}

}  // namespace
