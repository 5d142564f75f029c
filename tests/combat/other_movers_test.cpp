/*
 * Checks movers that do more than follow a strategy: the event that carries a captive ship across
 * the battle, the wave controller that passes its speed down to its groups, the key that reskins
 * an enemy, and the enemy that flies a path to its place. The captive ship tests load the shipped
 * battle scene with its waves off, while the others build what they need on the enemy stage.
 * Frames pass through the Step calls, so the checks sit at computed moments. Objects expected to
 * vanish are held in engine::Ref, which tests false once they are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/wingman.h"
#include "combat/enemy_database_tester.h"
#include "combat/enemy_drag_ship.h"
#include "combat/enemy_move_wave_controller.h"
#include "combat/fly_enemy_controller.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "enemy_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// ---- the captive ship, in the shipped battle scene

class DragShipTest : public battle_testing::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        LoadBattle();
        // Has to be set before the first frames run, or the scene could start its own waves.
        battle()->SpawnLevel = false;  // no waves: nothing else flies
        Step(2);
        own = ship();
        ASSERT_NE(own, nullptr);
        // Ship and parent are remembered here as the reference for ExpectPlayerShipUntouched.
        ownParent = own->transform()->parent();
    }

    // Sends the event from x -3 to x 3 at height 2. It is then looked up by type, so a test should
    // have one such event at a time.
    EnemyDragShipController* Spawn(float timeMove, bool overrideTime) {
        battle()->SpawnEnemyDragShip(0, 0, {-3.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, timeMove, true, overrideTime);
        auto* drag = engine::FindObjectOfType<EnemyDragShipController>();
        EXPECT_NE(drag, nullptr);
        return drag;
    }
    // Signed x distance from the enemy to the ship it tows: negative while the ship hangs to the
    // left.
    static float Trail(EnemyDragShipController* drag) {
        return drag->ship->transform()->position().x - drag->enemy->transform()->position().x;
    }
    // The captive has a MainCharacterController of its own, so it could displace the player's ship
    // in the lookup, in the hierarchy or as the shared Instance; each is compared.
    void ExpectPlayerShipUntouched() {
        EXPECT_EQ(ship(), own);
        EXPECT_EQ(own->transform()->parent(), ownParent);
        EXPECT_EQ(MainCharacterController::Instance.get(), own);
    }

    MainCharacterController* own = nullptr;
    engine::Transform* ownParent = nullptr;
};

// Out to the right with the ship 0.7 behind (left), back with it on the right; the argument
// times the way out only, the template's 5 s the way back.
TEST_F(DragShipTest, TheShipTrailsBehindOutAndBack) {
    EnemyDragShipController* drag = Spawn(2.0f, false);
    ASSERT_TRUE(drag->enemy && drag->ship && drag->mainShip);
    EXPECT_NE(drag->mainShip.get(), own);
    EXPECT_FALSE(drag->mainShip->canShoot);
    EXPECT_FALSE(drag->mainShip->canTakeDamage);
    EXPECT_EQ(drag->mainShip->transform()->parent(), drag->ship->transform());
    ExpectPlayerShipUntouched();
    engine::Ref<GameObject> event = drag->gameObject();
    StepSeconds(1.0f);
    // Half of the 2 s way out, so halfway between -3 and 3.
    EXPECT_NEAR(drag->transform()->position().x, 0.0f, 0.1f);
    EXPECT_NEAR(Trail(drag), -0.7f, 1e-3f);
    EXPECT_TRUE(drag->tempObject) << "the first Help! after 1 s";
    StepSeconds(1.5f);
    // 2.5 s in, the event is 0.5 s into the 5 s way back and has covered 0.6 of the 6 units, which
    // puts it near x 2.4.
    EXPECT_NEAR(drag->transform()->position().x, 3.0f - 6.0f * 0.5f / 5.0f, 0.1f);
    EXPECT_NEAR(Trail(drag), 0.7f, 1e-3f);
    // Brings the clock to 6.9 s, just short of the 7 s round trip; the next 0.2 s goes past it.
    StepSeconds(4.4f);
    EXPECT_TRUE(event);
    StepSeconds(0.2f);
    EXPECT_FALSE(event) << "back at the start after 2 + 5 s, gone with what it carried";
    ExpectPlayerShipUntouched();
}

TEST_F(DragShipTest, KillingTheEnemyFreesTheShipAtOnce) {
    EnemyDragShipController* drag = Spawn(2.0f, true);
    engine::Ref<GameObject> event = drag->gameObject();
    // Carrier and captive are taken out of the event before the kill, because the event is
    // destroyed and can no longer be asked for them.
    engine::Ref<SecondShipController> carrier = drag->ship;
    engine::Ref<MainCharacterController> captured = drag->mainShip;
    StepSeconds(1.0f);
    drag->enemy->TakeDamage(1e6f, true);
    Step(2);
    EXPECT_FALSE(event);
    ASSERT_TRUE(carrier && captured);
    // The carrier becomes a root object and so outlives the event, with the captive still attached
    // to it.
    EXPECT_EQ(carrier->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(carrier->timeFlyOut, 20.0f);
    EXPECT_EQ(captured->transform()->parent(), carrier->transform());
    EXPECT_EQ(Lines(engine::LogLevel::Log, "SECOND SHIP ON HIT").size(), 1u);
    ExpectPlayerShipUntouched();
}

// ---- the other movers, on the enemy stage

class MoverTest : public enemy_testing::EnemyFixture {};

// With no ship to capture (here no content database at all) the event logs an error and
// removes itself before it takes anything from a pool.
TEST_F(MoverTest, ACaptiveShipEventWithoutAShipEndsAtOnce) {
    auto* drag = MakeWith<EnemyDragShipController>("drag");
    engine::Ref<GameObject> event = drag->gameObject();
    drag->Init(0, 0, {-3.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, 2.0f, true, false);
    Step();
    EXPECT_FALSE(event);
    EXPECT_EQ(ErrorCount("no ship to capture"), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<BaseEnemy>().size(), 0u);
}

TEST_F(MoverTest, AWaveControllerGivesItsGroupsItsSpeed) {
    GameObject* wave = MakeObject("wave");
    // Kept off while it is built, so the controller comes alive with its speed set and its groups
    // already in place.
    wave->SetActive(false);
    auto* controller = wave->AddComponent<EnemyMoveWaveController>();
    controller->speedMove = 6.0f;
    std::vector<EnemyMoveController*> groups;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = MakeObject("group" + std::to_string(i), wave);
        o->transform()->SetPosition({0.0f, 4.0f, 0.0f});
        auto* g = o->AddComponent<EnemyMoveController>();
        g->startMoveNodesData.pathArray = PointList({{0.0f, 0.0f, 0.0f}, {0.0f, -9.0f, 0.0f}});
        g->enemieIdsOnWave = {1};
        groups.push_back(g);
    }
    // A child without an EnemyMoveController must not be counted: the controller still reports 3.
    MakeObject("not a group", wave);
    wave->SetActive(true);
    Step();
    EXPECT_EQ(controller->numEnemyOnWave, 3);
    ASSERT_EQ(controller->enemies.size(), 3u);
    // Groups fill their lists some frames after the start, so this waits up to 5 s for each to
    // have an enemy.
    ASSERT_TRUE(StepUntil([&] {
        return std::all_of(groups.begin(), groups.end(), [](EnemyMoveController* g) { return !g->enemies.empty(); });
    }, 300));
    Step(2);
    for (EnemyMoveController* g : groups) {
        EXPECT_FLOAT_EQ(g->speedMove, 6.0f);
        ASSERT_FALSE(g->enemies.empty());
        BaseEnemy* enemy = g->enemies.front().get();
        EXPECT_FLOAT_EQ(enemy->speedMove, 6.0f);
        // Read afresh for each group, because the 30 frames run for one group move the enemies of
        // the others too. Half a second at 6 units a second makes 3 units.
        const float y = enemy->transform()->position().y;
        Step(30);
        EXPECT_NEAR(y - enemy->transform()->position().y, 3.0f, 0.15f) << "6 units per second";
    }
    EXPECT_EQ(controller->wavePhase, EnemyMoveWaveController::WavePhase::StartPhase);
}

TEST_F(MoverTest, TheDKeyReskinsWithOneOfTheRecords) {
    BaseEnemy* enemy = SpawnEnemy(records[0]);
    auto* test = enemy->gameObject()->AddComponent<EnemyDatabaseTest>();
    test->_datas.resize(2);
    test->_datas[0].SetPath("Test/Enemies/Record3");
    test->_datas[1].SetPath("Test/Enemies/Record5");
    engine::InputSystem input(engine());
    std::vector<int> seen;
    // The record is drawn at random. If both are equally likely, twelve presses miss one of them
    // about once in 2048 runs.
    for (int press = 0; press < 12; ++press) {
        engine::InputEvent key;
        key.kind = engine::InputEvent::Kind::KeyPress;
        key.key = engine::KeyCode::D;
        input.Queue(key);
        Step(2);
        seen.push_back(enemy->ID);
        EXPECT_TRUE(enemy->ID == 3 || enemy->ID == 5) << enemy->ID;
    }
    EXPECT_NE(std::count(seen.begin(), seen.end(), 3), 0);
    EXPECT_NE(std::count(seen.begin(), seen.end(), 5), 0);
}

class FlyEnemyTest : public enemy_testing::EnemyFixture {
protected:
    // The path is a separate object that the flyer refers to by name, so the name given to
    // MakeObject and the PathName must match.
    FlyEnemyController* Flyer() {
        GameObject* path = MakeObject("FlyIn");
        path->AddComponent<engine::tween::TweenPath>()->points = {{-2, 4, 0}, {-1, 3, 0}, {0, 2.5f, 0}, {1, 3, 0}};
        GameObject* o = MakeObject("flyer");
        auto* fly = o->AddComponent<FlyEnemyController>();
        fly->speedMove = 8.0f;
        fly->startPath.PathName = "FlyIn";
        fly->startPath.pathType = engine::tween::PathType::Linear;
        fly->haveHouse = true;
        fly->position_house = {0.5f, 1.5f, 0.0f};
        return fly;
    }
};

// The start path from its first point, looking ahead at each waypoint, then its place, where
// it tells its listener.
TEST_F(FlyEnemyTest, FliesItsStartPathToItsPlace) {
    FlyEnemyController* fly = Flyer();
    int told = 0;
    fly->delegateOnHouse = [&](FlyEnemyController* who) {
        EXPECT_EQ(who, fly);
        ++told;
    };
    Step();
    fly->MoveStartPath(0.1f);
    // Checked before another frame runs: the call itself puts the flyer on the first point.
    EXPECT_EQ(fly->transform()->position(), Vector3(-2, 4, 0));
    ASSERT_TRUE(StepUntil([&] { return told > 0; }, 300));
    // Counted rather than flagged, so that a second call to the listener would show.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(fly->transform()->position(), fly->position_house);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "flyer Move start end").size(), 1u);
    // Last look: from the path's end toward the origin, taken at once.
    const Vector3 dir = Vector3::zero() - Vector3(1, 3, 0);
    // The nose is the +y axis, hence the 90 taken off. For (-1, -3) atan2 gives about -108.4
    // degrees, and the result is -198.4.
    const float angle = std::atan2(dir.y, dir.x) * 57.29578f - 90.0f;
    // Both sides pass through eulerAngles, so -198.4 and 161.6 count as the same turn.
    EXPECT_EQ(fly->transform()->rotation().eulerAngles(), engine::Quaternion::Euler(0, 0, angle).eulerAngles());
}

TEST_F(FlyEnemyTest, WithoutPlaceOrEndPathItGoesBackToThePool) {
    engine::Ref<FlyEnemyController> fly = Flyer();
    fly->haveHouse = false;
    Step();
    fly->MoveStartPath(0.0f);
    // With neither a place nor an end path there is nowhere to go after the last point, and the
    // object goes away within the 300 frames.
    ASSERT_TRUE(StepUntil([&] { return !fly; }, 300)) << "a copy no pool made is destroyed";
    EXPECT_EQ(Lines(engine::LogLevel::Log, "boom").size(), 1u);
}

TEST_F(FlyEnemyTest, TouchingThePlayersShipCostsItAHundred) {
    // Just bit 9 is set, so of the two layers tried below, 8 is ignored and 9 counts as the
    // player.
    battle->LayerMaskPlayer = 1 << 9;
    GameObject* o = MakeObject("ship");
    // The ship is off until its HP is set, so it comes up with 300 rather than a default.
    o->SetActive(false);
    auto* ship = o->AddComponent<MainCharacterController>();
    ship->HP = 300.0f;
    o->SetActive(true);
    GameObject* other = MakeObject("other");
    auto* collider = other->AddComponent<engine::CircleCollider2D>();
    FlyEnemyController* fly = Flyer();
    Step();
    ASSERT_EQ(MainCharacterController::Instance.get(), ship);
    for (int layer : {8, 9}) {
        other->SetLayer(layer);
        // The trigger handler is called directly, without physics. The collider is on an object of
        // its own, yet the ship pays: one accepted touch takes 300 to 200.
        fly->OnTriggerEnterAction(collider);
    }
    EXPECT_FLOAT_EQ(ship->currentHP, 200.0f);
}

}  // namespace
