/*
 * Tests the object pool that hands out copies of a prefab and shelves them for reuse. Spawn takes
 * the copy shelved last or creates a numbered one, and Despawn switches a copy off and puts it
 * back on its pool's stack. The pools are static and outlive a test, so the fixture clears them
 * and builds a new prefab before a case runs. Further cases cover copies destroyed while shelved,
 * preloading, objects the pool did not make, and the timed return by AutoDel.
 */
#include <gtest/gtest.h>

#include "core/simple_pool.h"
#include "support/engine_fixture.h"

namespace {

class Marker : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Marker, engine::Behaviour)
public:
    // Goes up with every switch-on, so a copy spawned, shelved and spawned again reads 2.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class SimplePoolTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Without this, pools left by an earlier test would survive into the next one.
        SimplePool::ClearPool();
        prefab = engine::GameObject::Create("Bullet", engine::Scene::Prototypes());
        prefab->AddComponent<Marker>();
    }
    engine::GameObject* prefab = nullptr;
};

TEST_F(SimplePoolTest, ReusesTheMostRecentlyShelvedCopyAtTheNewPlace) {
    engine::GameObject* a = SimplePool::Spawn(prefab);
    engine::GameObject* b = SimplePool::Spawn(prefab);
    engine::GameObject* c = SimplePool::Spawn(prefab);
    EXPECT_EQ(a->name(), "Bullet (1)");
    EXPECT_EQ(b->name(), "Bullet (2)");
    EXPECT_EQ(c->name(), "Bullet (3)");

    // Shelving a and then b puts b on top of the stack, so the next spawns return b first and then
    // a.
    SimplePool::Despawn(a);
    SimplePool::Despawn(b);
    SimplePool::Despawn(b);  // already off: shelved once
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 2);

    const engine::Vector3 at(1, 2, 0);
    const engine::Quaternion turn = engine::Quaternion::Euler(0, 0, 90);
    engine::GameObject* again = SimplePool::Spawn(prefab, at, turn);
    EXPECT_EQ(again, b);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform()->position(), at);
    EXPECT_EQ(again->GetComponent<Marker>()->enables, 2);
    EXPECT_EQ(SimplePool::Spawn(prefab), a);
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 0);
}

TEST_F(SimplePoolTest, NeverHandsOutADestroyedCopy) {
    engine::GameObject* a = SimplePool::Spawn(prefab);
    engine::GameObject* b = SimplePool::Spawn(prefab);
    SimplePool::Despawn(a);
    SimplePool::Despawn(b);
    // The destroyed copy is the top of the stack, so Spawn has to pass over it to reach a.
    engine::Destroy(b);  // e.g. gone with its scene while shelved
    Step();

    EXPECT_EQ(SimplePool::Spawn(prefab), a);
    engine::GameObject* fresh = SimplePool::Spawn(prefab);
    // The number counts copies ever created, not those still alive: two were made before, so the
    // next is 3 although b is gone.
    EXPECT_EQ(fresh->name(), "Bullet (3)");
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 0);
}

TEST_F(SimplePoolTest, PreloadCreatesOnlyTheMissingCopies) {
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 0);  // never spawned: no pool made
    engine::GameObject* a = SimplePool::Spawn(prefab);
    engine::GameObject* b = SimplePool::Spawn(prefab);
    SimplePool::Despawn(a);
    SimplePool::Despawn(b);

    // Takes the two shelved copies first, b and then a, and creates numbers 3 to 5 to reach five.
    // All five go back on the shelf switched off.
    auto copies = SimplePool::Preload(prefab, 5);
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(copies[0], b);
    EXPECT_EQ(copies[1], a);
    EXPECT_EQ(copies[4]->name(), "Bullet (5)");
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 5);
    for (auto* copy : copies) EXPECT_FALSE(copy->activeSelf());
}

TEST_F(SimplePoolTest, DespawnUnderAnInactiveParentOrOfAStrangerObject) {
    engine::GameObject* copy = SimplePool::Spawn(prefab);
    engine::GameObject* parent = MakeObject("parent");
    copy->transform()->SetParent(parent->transform());
    // Switching the parent off makes the copy inactive in the scene while its own flag stays on.
    // Despawn then treats it as already off: it neither clears the flag nor shelves it.
    parent->SetActive(false);
    SimplePool::Despawn(copy);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 0);

    engine::Ref<engine::GameObject> stranger = MakeObject("Stranger");
    SimplePool::Despawn(stranger.get());
    EXPECT_EQ(Lines(engine::LogLevel::Log,
                    "Object 'Stranger' wasn't spawned from a pool. Destroying it instead.").size(), 1u);
    Step();
    EXPECT_EQ(stranger.get(), nullptr);
}

TEST_F(SimplePoolTest, CopyReturnedAfterClearPoolGoesToItsForgottenPool) {
    engine::GameObject* out = SimplePool::Spawn(prefab);
    SimplePool::ClearPool();
    // The copy still remembers the pool that made it, so it is switched off and shelved there, out
    // of reach of later spawns. The prefab's next pool starts numbering at 1 again.
    SimplePool::Despawn(out);
    EXPECT_FALSE(out->activeSelf());
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 0);  // the new map has no pool for it
    engine::GameObject* next = SimplePool::Spawn(prefab);
    EXPECT_NE(next, out);
    EXPECT_EQ(next->name(), "Bullet (1)");
}

TEST_F(SimplePoolTest, AutoDelReturnsAfterItsTimeAndRestartsOnEachSwitchOn) {
    prefab->AddComponent<AutoDel>()->delTime = 1.0f;
    engine::GameObject* copy = SimplePool::Spawn(prefab);
    // Three steps make 0.9 s, just short of the 1 s limit.
    Step(3, 0.3);
    EXPECT_TRUE(copy->activeSelf());
    Step(1, 0.3);  // 1.2 s of frame time: due
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(SimplePool::GetStackCount(prefab), 1);

    // Reuse must restart the full second. If the old count carried on, the copy would switch off
    // again during the next three steps.
    EXPECT_EQ(SimplePool::Spawn(prefab), copy);
    Step(3, 0.3);
    EXPECT_TRUE(copy->activeSelf());
    Step(1, 0.3);
    EXPECT_FALSE(copy->activeSelf());
}

}  // namespace
