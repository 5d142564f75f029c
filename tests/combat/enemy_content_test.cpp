#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "combat/base_bullet.h"
#include "combat/enemy_move_controller.h"
#include "combat/zep_shot_ctrl.h"
#include "combat/zep_base_shot.h"
#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "enemy_fixture.h"

namespace {

// Each name is pasted into the paths of a record, three sprites and a bullet prefab, so a spelling
// here must match all of them.
const char* const kKinds[] = {"Scout", "Wasp", "Drone", "Striker", "Bulwark", "Reaper", "Golden", "Carrier"};

class EnemyContentTest : public enemy_testing::EnemyFixture {};

TEST_F(EnemyContentTest, EveryKindOnTheBaseTemplateFliesItsSkeletonWithThreeWingFrames) {
    for (const char* kind : kKinds) {
        engine::AssetRef<EnemyDatabase> record(std::string("Data/Enemies/") + kind);
        ASSERT_TRUE(record) << kind;
        BaseEnemy* e = SpawnEnemy(record.held());
        ASSERT_TRUE(e->data_ske && e->data_ske->valid()) << kind;
        Step();
        EXPECT_EQ(e->data_ske->AnimationName(), "fly") << kind;
        const engine::SkeletonAnimationData* fly = e->data_ske->skeleton()->data()->FindAnimation("fly");
        ASSERT_NE(fly, nullptr) << kind;
        // A set drops repeats and order: a loop such as 1, 2, 3, 2 passes, while a missing frame
        // or another kind's sprite fails.
        std::set<std::string> frames;
        for (const engine::SpritePtr& f : fly->frames) frames.insert(f->name());
        EXPECT_EQ(frames, (std::set<std::string>{std::string("Art/Enemies/") + kind + "_Fly1",
                                                  std::string("Art/Enemies/") + kind + "_Fly2",
                                                  std::string("Art/Enemies/") + kind + "_Fly3"}))
            << kind;
        EXPECT_GE(fly->duration, 0.3f);
        EXPECT_LE(fly->duration, 0.8f);
        const float width = e->data_ske->bounds().size().x;
        // The range is exactly what the two ends below allow: Scout at 0.6 - 0.05 = 0.55 and
        // Carrier at 1.2 + 0.05 = 1.25.
        EXPECT_GE(width, 0.55f) << kind;
        EXPECT_LE(width, 1.25f) << kind;
        if (std::string(kind) == "Scout") {
            EXPECT_NEAR(width, 0.6f, 0.05f);
        } else if (std::string(kind) == "Carrier") {
            EXPECT_NEAR(width, 1.2f, 0.05f);
        }
        EXPECT_EQ(e->ID, record->ID);
        // Goes back to the pool before the next kind spawns from the same template, so a copy
        // handed out again must show the new record's look and ID.
        SimplePool::Despawn(e->gameObject());
    }
}

TEST_F(EnemyContentTest, EveryKindsBulletHurtsAShipAndDiesOnAShield) {
    for (const char* kind : kKinds) {
        for (bool shield : {false, true}) {
            engine::GameObject* target = MakeObject("target");
            target->SetLayer(9);
            // Only the tag differs between the two runs, so it alone decides whether the hit costs
            // 100 - 90 = 10 HP or nothing.
            target->SetTag(shield ? "Shield" : "Player");
            target->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
            target->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
            auto* ship = target->AddComponent<BaseCharacter>();
            ship->HP = 100.0f;
            target->transform()->SetPosition({0.0f, -1.0f, 0.0f});
            engine::GameObject* prefab = LoadTemplate(std::string("Pindle/Prefabs/Bullets/Enemy_") + kind);
            ASSERT_NE(prefab, nullptr);
            engine::GameObject* copy = SimplePool::Spawn(prefab, {0.0f, 0.0f, 0.0f}, engine::Quaternion::identity());
            auto* bullet = copy->GetComponent<BaseBullet>();
            ASSERT_NE(bullet, nullptr) << kind;
            EXPECT_EQ(copy->layer(), 12);
            bullet->Ini({0.0f, -1.0f, 0.0f}, nullptr);
            // Unchanged HP would also fit a bullet that missed, so the shield run needs this check
            // that the bullet switched itself off within 120 frames.
            ASSERT_TRUE(StepUntil([&] { return !copy->activeSelf(); }, 120)) << kind << " shield " << shield;
            EXPECT_FLOAT_EQ(ship->currentHP, shield ? 100.0f : 90.0f) << kind;
            // The next target stands at the same point, so this one has to be gone before another
            // bullet is fired.
            engine::Object::Destroy(target);
            Step();
        }
    }
}

TEST_F(EnemyContentTest, TheBaseEnemyCarriesItsViewEffectsAndSound) {
    engine::GameObject* base = LoadTemplate(kBaseEnemy);
    ASSERT_NE(base, nullptr);
    auto* enemy = base->GetComponent<NormalEnemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(base->tag(), "Enemy");
    EXPECT_EQ(base->layer(), 8);
    auto* body = base->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Kinematic);
    EXPECT_TRUE(base->GetComponent<engine::CircleCollider2D>()->isTrigger());
    EXPECT_TRUE(enemy->ViewObject);
    EXPECT_TRUE(enemy->readyShootEffect);
    EXPECT_FALSE(enemy->readyShootEffect->activeSelf());
    EXPECT_TRUE(enemy->DeadEffect);
    EXPECT_TRUE(enemy->Sound_shoot);
    EXPECT_EQ(enemy->ZoneSprites.size(), 3u);
    EXPECT_NE(enemy->shootPoint(), enemy->transform());
    // Fired through ShotAll on the enemy's own timer: the controller must not start by itself,
    // and its first entry is the shot that takes each kind's bullet speed.
    EXPECT_EQ(enemy->myShotType, BaseCharacter::ShotType::ZEPShot);
    // The field is read through the base enemy, so the cast both checks the controller's type and
    // gives access to ShotList; any other type yields null and stops the test.
    auto* shots = dynamic_cast<ZepShotCtrl*>(enemy->_zepShotCrl.get());
    ASSERT_NE(shots, nullptr);
    EXPECT_FALSE(shots->StartOnAwake);
    ASSERT_FALSE(shots->ShotList.empty());
    ASSERT_TRUE(shots->ShotList.front().ShotObj);
    EXPECT_TRUE(shots->ShotList.front().ShotObj->BulletPrefab);
}

TEST_F(EnemyContentTest, EveryShootingKindHasItsOwnBulletSpeed) {
    std::set<float> speeds;
    for (const char* kind : kKinds) {
        engine::AssetRef<EnemyDatabase> record(std::string("Data/Enemies/") + kind);
        ASSERT_TRUE(record) << kind;
        EXPECT_GT(record->bulletSpeed, 0.0f) << kind;
        // insert() reports false for a value already in the set. The comparison is exact, so
        // speeds that differ only slightly still count as different.
        EXPECT_TRUE(speeds.insert(record->bulletSpeed).second) << kind << " shares its bullet speed";
    }
}

TEST_F(EnemyContentTest, TheBattleSceneListsTheKindsInIdOrderAndDrawsSixPaths) {
    ASSERT_NE(LoadScene("Level"), nullptr);
    GameplayController* scene = GameplayController::Instance.get();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->enemiesNormalDB.size(), 8u);
    // Group ids count from 1 and pick the record at id - 1, so the list order must follow the IDs:
    // index 0 holds ID 1, index 7 holds ID 8.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(scene->enemiesNormalDB[k - 1]->ID, k);
    EXPECT_TRUE(EnemiesContain::audioSource());
    for (int name = 1; name <= 6; ++name) {
        engine::tween::TweenPath* path = engine::tween::FindPath(std::to_string(name));
        ASSERT_NE(path, nullptr) << name;
        PathInfor infor;
        infor.PathName = std::to_string(name);
        const auto points = infor.getPath();
        EXPECT_GE(points.size(), 6u);
        for (const engine::Vector3& p : points) {
            // The fixture's view ends at y 4.8 and x 2.7, so a path may swing 0.7 and 0.8 units
            // outside it, but no further.
            EXPECT_LE(std::abs(p.y), 5.5f) << name;
            EXPECT_LE(std::abs(p.x), 3.5f) << name;
        }
    }
}

}  // namespace
