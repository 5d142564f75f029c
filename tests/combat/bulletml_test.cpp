#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/player.h"
#include "combat/base_bullet.h"
#include "combat/bullet_container.h"
#include "combat/bulletml_emitter.h"
#include "combat/bulletml_manager.h"
#include "engine/render/render.h"
#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr const char* kEnemyBullet =
    "Pindle/Prefabs/Bullets/Pattern_Small";                        // tagged "EnemyBullet"
constexpr const char* kPlainBullet = "Test/BulletML/PlainBullet";  // tagged otherwise

// The manager and the bullet container of a battle scene, the ship's root at (2, -1), and
// emitters on objects of their own.
class BulletMLFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        container = MakeWith<BulletContainer>("Bullets");
        manager = MakeWith<BulletMLManager>("BulletML");
        manager->bulletPrefab.SetPath(kEnemyBullet);
        engine::GameObject* player = MakeObject("Player");
        player->SetActive(false);
        player->transform()->SetPosition({2.0f, -1.0f, 0.0f});
        PlayerContainer::Instance = player->AddComponent<PlayerContainer>();
    }

    // An emitter of `file` at `at`, switched on unless `on` is false.
    BulletMLEmitter* MakeEmitter(const std::string& file, Vector3 at = {0.0f, 3.0f, 0.0f},
                                 bool on = true, const char* bullet = nullptr) {
        engine::GameObject* o = MakeObject("Attack");
        o->SetActive(false);
        o->transform()->SetPosition(at);
        auto* emitter = o->AddComponent<BulletMLEmitter>();
        emitter->file = file;
        if (bullet) emitter->bulletPrefab.SetPath(bullet);
        o->SetActive(on);
        return emitter;
    }

    // The switched-on bullets under the container, in firing order.
    std::vector<engine::GameObject*> Live() const {
        std::vector<engine::GameObject*> live;
        for (int i = 0; i < container->transform()->childCount(); ++i) {
            engine::GameObject* child = container->transform()->GetChild(i)->gameObject();
            if (child->activeSelf()) live.push_back(child);
        }
        return live;
    }
    static Vector2 At(engine::GameObject* o) {
        const Vector3 p = o->transform()->position();
        return {p.x, p.y};
    }
    static engine::SpritePtr SpriteOf(engine::GameObject* o) {
        return o->GetComponent<engine::SpriteRenderer>()->sprite();
    }

    BulletContainer* container = nullptr;
    BulletMLManager* manager = nullptr;
};

TEST_F(BulletMLFixture, AimedBulletsFlyAtTheShipOneTurnAFrame) {
    MakeEmitter("Test/BulletML/Aimed");
    Step();  // turn 1: the first bullet leaves the emitter
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(At(Live()[0]), Vector2(0.0f, 3.0f));
    Step(9);
    EXPECT_EQ(Live().size(), 1u);
    Step();  // turn 11: the second
    ASSERT_EQ(Live().size(), 2u);
    Step(10);
    ASSERT_EQ(Live().size(), 3u);
    // 20 turns at 1 BulletML unit a turn, along the line to the ship.
    const Vector2 toShip = Vector2(2.0f, -4.0f).normalized();
    const Vector2 first = At(Live()[0]);
    EXPECT_NEAR((first - Vector2(0.0f, 3.0f)).magnitude(), 20 * kBulletMLUnit, 1e-4f);
    EXPECT_EQ((first - Vector2(0.0f, 3.0f)).normalized(), toShip);
    // A sprite pointing up turns to its flight: rotation about z is the negated direction.
    const float heading = std::atan2(toShip.x, toShip.y) * 57.2957795f;
    EXPECT_NEAR(Live()[0]->transform()->eulerAngles().z, 360.0f - heading, 1e-3f);
    EXPECT_EQ(manager->BulletCount(), 3);
}

TEST_F(BulletMLFixture, TimeScaleZeroHoldsEveryTurn) {
    MakeEmitter("Test/BulletML/Aimed");
    Step(3);
    const Vector2 before = At(Live()[0]);
    const auto turns = manager->TurnCount();
    engine::Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_EQ(manager->TurnCount(), turns);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(At(Live()[0]), before);
    engine::Time::SetTimeScale(0.5f);  // half speed: a turn every other frame
    Step(20);
    EXPECT_EQ(manager->TurnCount(), turns + 10);
    EXPECT_EQ(Live().size(), 2u);
}

TEST_F(BulletMLFixture, SwitchingOnStartsTheFileAgainAndOffStopsIt) {
    BulletMLEmitter* emitter = MakeEmitter("Test/BulletML/Aimed");
    Step(3);
    ASSERT_EQ(Live().size(), 1u);
    emitter->gameObject()->SetActive(false);
    Step(30);  // past both later shots
    EXPECT_EQ(Live().size(), 1u);
    emitter->gameObject()->SetActive(true);
    Step();  // from the top: a shot at once, not the third one ten turns on
    EXPECT_EQ(Live().size(), 2u);
    Step(20);
    EXPECT_EQ(Live().size(), 4u);
    Step(30);
    EXPECT_EQ(Live().size(), 4u);  // the file ran through
}

TEST_F(BulletMLFixture, BulletsChangeDirectionSpeedAndAccelerationByTheirOwnActions) {
    MakeEmitter("Test/BulletML/Moves", {0.0f, 0.0f, 0.0f});
    Step();
    ASSERT_EQ(Live().size(), 1u);
    engine::GameObject* bullet = Live()[0];
    Step(10);  // right at 1 a turn
    EXPECT_EQ(At(bullet), Vector2(10 * kBulletMLUnit, 0.0f));
    // Each change lasts a turn; between them the bullet flies as changed.
    Step(5);
    Vector2 from = At(bullet);
    Step(3);  // down at twice the speed
    EXPECT_EQ(At(bullet) - from, Vector2(0.0f, -6 * kBulletMLUnit));
    EXPECT_NEAR(bullet->transform()->eulerAngles().z, 180.0f, 1e-3f);
    Step(5);
    from = At(bullet);
    Step(3);  // and pushed left by 1 a turn on top
    EXPECT_EQ(At(bullet) - from, Vector2(-3 * kBulletMLUnit, -6 * kBulletMLUnit));
    Step(10);  // the vanish returns it to the pool
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_EQ(manager->BulletCount(), 0);
}

// The bullets are placed in world space whatever their container's own placement, and keep
// the depth they were given.
TEST_F(BulletMLFixture, BulletsFlyInWorldSpaceUnderAMovedTurnedAndScaledContainer) {
    engine::Transform* frame = container->transform();
    frame->SetPosition({1.0f, -2.0f, 3.0f});
    frame->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
    frame->SetLocalScale({2.0f, 0.5f, 1.0f});
    MakeEmitter("Test/BulletML/Moves", {0.0f, 0.0f, 0.0f});
    Step();
    ASSERT_EQ(Live().size(), 1u);
    engine::Transform* bullet = Live()[0]->transform();
    ASSERT_EQ(bullet->parent(), frame);
    Step(10);
    Vector3 at = bullet->position();
    EXPECT_NEAR(at.x, 10 * kBulletMLUnit, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    EXPECT_NEAR(bullet->eulerAngles().z, 270.0f, 1e-3f);
    Step(5);
    const Vector3 from = bullet->position();
    Step(3);  // down at twice the speed
    at = bullet->position();
    EXPECT_NEAR(at.x - from.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y - from.y, -6 * kBulletMLUnit, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    EXPECT_NEAR(bullet->eulerAngles().z, 180.0f, 1e-3f);
}

TEST_F(BulletMLFixture, ABulletBackInThePoolIsLetGoAndItsNextLifeFliesOnce) {
    MakeEmitter("Test/BulletML/WaitedLoop");  // a bullet down every five turns
    Step();
    ASSERT_EQ(Live().size(), 1u);
    engine::GameObject* first = Live()[0];
    container->DespawnAll();
    Step(5);  // the next shot takes the same pooled copy
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0], first);
    EXPECT_EQ(manager->BulletCount(), 1);
    const Vector2 start = At(first);
    Step(3);
    EXPECT_EQ(At(first), start + Vector2(0.0f, -3 * kBulletMLUnit));
}

TEST_F(BulletMLFixture, RandDrawsFromTheSeededSource) {
    engine::Random::InitState(7);
    const float expected = engine::Random::value() * 360.0f;
    engine::Random::InitState(7);
    MakeEmitter("Test/BulletML/Random");
    Step();
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_NEAR(Live()[0]->transform()->eulerAngles().z, 360.0f - expected, 1e-2f);
}

TEST_F(BulletMLFixture, TheSupplierDressesOnlyEnemyBulletsWhileItsOwnerLives) {
    engine::GameObject* boss = MakeObject("Boss");
    engine::SpriteRef orb;
    orb.SetPath("Art/Bullets/Pattern_Orb");
    const engine::SpritePtr bossSprite = orb.get();
    ASSERT_TRUE(bossSprite);
    manager->RegisterBulletSpriteSupplier(boss, [&](engine::GameObject* bullet) {
        return bullet->CompareTag("EnemyBullet") ? bossSprite : nullptr;
    });
    MakeEmitter("Test/BulletML/Aimed");
    MakeEmitter("Test/BulletML/Aimed", {1.0f, 3.0f, 0.0f}, true, kPlainBullet);
    Step();
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(SpriteOf(Live()[0]), bossSprite);
    EXPECT_NE(SpriteOf(Live()[1]), bossSprite);
    EXPECT_TRUE(SpriteOf(Live()[1]));

    engine::Object::Destroy(boss);
    Step(10);
    ASSERT_EQ(Live().size(), 4u);
    EXPECT_FALSE(manager->BulletSpriteFor(Live()[2]));
    EXPECT_NE(SpriteOf(Live()[2]), bossSprite);  // its own again

    // A later registration replaces the first.
    engine::GameObject* next = MakeObject("Next boss");
    manager->RegisterBulletSpriteSupplier(next, [&](engine::GameObject*) { return bossSprite; });
    EXPECT_EQ(manager->BulletSpriteFor(Live()[3]), bossSprite);
}

TEST_F(BulletMLFixture, RefusedFilesFireNothingAndLogOneLineWithTheirPath) {
    struct Case {
        const char* file;
        const char* why;
    };
    for (const Case& c :
         {Case{"Test/BulletML/Missing", "no such file"}, Case{"Test/BulletML/Broken", ""},
          Case{"Test/BulletML/UnknownRef", "names no label"},
          Case{"Test/BulletML/SelfRef", "without a wait"},
          Case{"Test/BulletML/HugeRepeat", "steps in one turn"},
          Case{"Test/BulletML/ParamRepeat", "steps in one turn"}}) {
        SCOPED_TRACE(c.file);
        engine::Console::ClearLines();
        MakeEmitter(c.file);
        MakeEmitter(c.file);  // the second asks again: no second line
        Step(20);
        EXPECT_TRUE(Live().empty());
        const std::vector<std::string> lines = Lines(engine::LogLevel::Error);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("\"") + c.file + ".xml\""), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

TEST_F(BulletMLFixture, AnActionRefBackToItselfAfterAWaitRuns) {
    MakeEmitter("Test/BulletML/WaitedLoop");
    Step(50);
    EXPECT_EQ(Live().size(), 10u);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(BulletMLFixture, TheShippedPatternsLoadAndFire) {
    for (const char* name : {"AimedNWay", "Spiral", "Bloom", "Fountain"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Marwelt/BulletML/") + name;
        ASSERT_TRUE(manager->Script(path));
        BulletMLEmitter* emitter = MakeEmitter(path);
        Step(120);
        EXPECT_GE(manager->BulletCount(), 5);
        emitter->gameObject()->SetActive(false);
        container->DespawnAll();
        Step();
        EXPECT_EQ(manager->BulletCount(), 0);
    }
    EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
