/*
 * Spawns pooled enemies and bullets in a simulated engine and checks hit points, flight paths,
 * look targets, kills, shots and effects. The fixture supplies the enemy records, the containers
 * and the counters for kill messages and quest steps. A test takes a copy from the pool, sets
 * fields by hand, calls it directly or advances frames with Step, and reads the state back. A
 * default frame lasts a sixtieth of a second, so 60 steps stand for one second. Despawned copies
 * are handed out again, and several tests rely on that to look for state left over from an earlier
 * use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/damage.h"
#include "combat/base_bullet.h"
#include "combat/emit_circle_bullet_action.h"
#include "combat/enemy_move_controller.h"
#include "combat/zep_base_shot.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "enemy_fixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using enemy_testing::deadMessages;

class EnemyTest : public enemy_testing::EnemyFixture {};

// ---- skin and hit points

TEST_F(EnemyTest, MultiHPGivesTheSpawnsHitPointsOnAFreshAndAReusedCopy) {
    // With hard 0 the override multiplies the record's value: 10 * 1.25 = 12.5. With hard 1 the
    // expected 24.5 is not 20 * 1.25 = 25, so the fourth row cannot be worked out from the third.
    struct Case {
        int hard;
        bool overrideHP;
        float multi;
        float hp;
    };
    const Case cases[] = {{0, false, 1.25f, 10.0f}, {0, true, 1.25f, 12.5f}, {1, false, 1.25f, 20.0f},
                          {1, true, 1.25f, 24.5f}};
    for (const Case& c : cases) {
        battle->hardValue = c.hard;
        BaseEnemy* fresh = SpawnEnemy(records[0], {0.0f, 2.0f, 0.0f}, c.overrideHP, c.multi);
        Step();  // the engine's own first-frame step of the new copy
        EXPECT_FLOAT_EQ(fresh->currentHP, c.hp) << "fresh, hard " << c.hard << " override " << c.overrideHP;
        // The copy has to be back in the pool before the next spawn. Otherwise SpawnEnemy would
        // return a different object, and the second half would check another fresh copy instead of
        // a reused one.
        SimplePool::Despawn(fresh->gameObject());
        BaseEnemy* reused = SpawnEnemy(records[0], {0.0f, 2.0f, 0.0f}, c.overrideHP, c.multi);
        EXPECT_EQ(reused, fresh);
        Step();
        EXPECT_FLOAT_EQ(reused->currentHP, c.hp) << "reused";
        SimplePool::Despawn(reused->gameObject());
    }
}

TEST_F(EnemyTest, TheSameRecordTwiceReinitialisesNothing) {
    BaseEnemy* enemy = SpawnEnemy(records[0]);
    ASSERT_TRUE(enemy->data_ske);
    const auto skeleton = enemy->data_ske->skeleton();
    ASSERT_NE(skeleton, nullptr);
    // 77 is a marker: if loading the same record again ran the full set-up, the record's own hit
    // points would overwrite it. The skeleton pointer serves the same purpose for the visual part.
    enemy->HP = 77.0f;
    enemy->LoadData(records[0]);
    EXPECT_EQ(enemy->HP, 77.0f);
    EXPECT_EQ(enemy->data_ske->skeleton(), skeleton);
    // A null record is ignored too, so the marker value survives it.
    enemy->LoadData(nullptr);
    EXPECT_EQ(enemy->HP, 77.0f);

    enemy->LoadData(records[1]);  // another kind's skeleton
    EXPECT_EQ(enemy->HP, 20.0f);
    EXPECT_EQ(enemy->ID, 2);
    EXPECT_NE(enemy->data_ske->skeleton(), skeleton);
    EXPECT_EQ(enemy->data_ske->skeletonDataAsset(), records[1]->_skeData.held());
    // The controller is held through a more general type, and the cast reaches the shot list. The
    // speed of its first shot shows that a new record also updates the bullets, not only hit
    // points and skin.
    auto* shots = dynamic_cast<ZepShotCtrl*>(enemy->_zepShotCrl.get());
    ASSERT_NE(shots, nullptr);
    EXPECT_FLOAT_EQ(shots->ShotList.front().ShotObj->BulletSpeed, 3.0f);
}

TEST_F(EnemyTest, AnEmptyShotListSkipsTheBulletSpeedWithOneWarningPerEnemy) {
    BaseEnemy* enemy = SpawnEnemy(records[0]);
    // With no shot to receive a speed, both loads below run into the empty list. One warning line
    // is expected for the two, and the hit points still reach the last record's 30, so the gap
    // does not stop the rest of the load.
    dynamic_cast<ZepShotCtrl*>(enemy->_zepShotCrl.get())->ShotList.clear();
    enemy->LoadData(records[1]);
    enemy->LoadData(records[2]);
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "no shot in the shot controller's list").size(), 1u);
    EXPECT_EQ(enemy->HP, 30.0f);
}

TEST_F(EnemyTest, TheZoneSpriteFollowsTheCurrentZone) {
    struct Case {
        int zone;
        int sprites;
        int shown;  // sprite index, -1: the renderer's own
        int currentZone;
        int sharedZoneAfter;
    };
    std::vector<engine::SpriteRef> all;  // the template's three
    // Zones count from 1 and the sprite index is zone - 1. Zone 3 with two sprites is capped to 2
    // for this enemy and shows index 1, while the shared zone stays 3. Zone 0 is raised to 1 and
    // written back to the shared value. With no sprites nothing changes: _currentZone keeps its -1
    // and the renderer its sprite.
    for (const Case& c : {Case{3, 2, 1, 2, 3}, Case{0, 2, 0, 1, 1}, Case{2, 3, 1, 2, 2}, Case{2, 0, -1, -1, 2}}) {
        BaseEnemy* enemy = SpawnEnemy(records[0]);
        // Taken once, from the first copy, because each row then replaces the list on an enemy
        // that goes back to the pool.
        if (all.empty()) all = enemy->ZoneSprites;
        std::vector<engine::SpriteRef> sprites(all.begin(), all.begin() + c.sprites);
        enemy->ZoneSprites = sprites;
        enemy->_currentZone = -1;
        // Read before the call, as this is the expected sprite for the row that has none to choose
        // from.
        const engine::SpritePtr own = enemy->ZoneSpriteRender->sprite();
        GameUtils::currentZone = c.zone;
        enemy->ChangeViewByZone();
        EXPECT_EQ(enemy->_currentZone, c.currentZone) << "zone " << c.zone;
        EXPECT_EQ(GameUtils::currentZone, c.sharedZoneAfter);
        EXPECT_EQ(enemy->ZoneSpriteRender->sprite(), c.shown < 0 ? own : sprites[c.shown].get());
        SimplePool::Despawn(enemy->gameObject());
    }
}

// ---- flights

class Group : public EnemyMoveController {
    ENGINE_BEHAVIOUR(Group, EnemyMoveController)
    void Start() override {}  // no spawn routine: the tests fly enemies by hand
};

class FlightTest : public EnemyTest {
protected:
    // The object stays off until path, ids and count are set, so switching it on happens with
    // complete data. The list is moved into a shared PointList, which flying enemies then refer
    // to.
    Group* MakeGroup(std::vector<Vector3> points) {
        engine::GameObject* o = MakeObject("group");
        o->SetActive(false);
        Group* g = o->AddComponent<Group>();
        g->startMoveNodesData.pathArray = PointList(std::move(points));
        g->enemieIdsOnWave = {1};
        g->numOfEnemy = 100;
        o->SetActive(true);
        return g;
    }
    // The reference gets the address of the group's own path data, not a copy. A change made
    // through an enemy therefore shows up in the group, which the turn-away test depends on.
    PathRef Start(Group* g) { return PathRef(g, &g->startMoveNodesData); }
    static float ZAngle(const BaseEnemy* e) { return e->transform()->eulerAngles().z; }
};

TEST_F(FlightTest, ASlotFlightTurnsToTheRecordsRotationAndLeavesTheStartPathAlone) {
    Group* g = MakeGroup({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    g->haveHouse = true;  // a formation group: the enemy stays in its slot
    BaseEnemy* e = SpawnEnemy(records[0], {-1.0f, 0.0f, 0.0f});
    e->haveHouse = true;
    e->housePosition = {2.0f, 2.0f, 0.0f};
    e->speedMove = 10.0f;
    e->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, false, true);
    // The three path points plus the slot itself make 4. The slot is added only to this enemy's
    // flight: the group's list must stay at 3 points, or the next enemy would fly through this
    // one's slot.
    EXPECT_EQ(e->pathLength, 4);
    EXPECT_EQ(g->startMoveNodesData.pathArray->size(), 3u);
    EXPECT_EQ(e->currentPathVector, g->startMoveNodesData.pathArray.shared());
    std::vector<int> waypoints;
    ASSERT_TRUE(StepUntil([&] {
        waypoints.push_back(e->tempInt);
        // The comparison is exact, so the flight has to finish on the slot itself and not merely
        // close to it.
        return e->transform()->position() == Vector3(2.0f, 2.0f, 0.0f);
    }));
    // The turn to the slot rotation is checked after two more frames, since it need not be
    // finished in the frame of arrival.
    Step(2);
    EXPECT_NEAR(ZAngle(e), 180.0f, 0.01f) << "turned to rotationOnHouse at the slot";
    EXPECT_EQ(g->startMoveNodesData.pathArray->size(), 3u);
    EXPECT_EQ(e->currentMovePhase, EnemyMovePhase::HousePhase);
}

TEST_F(FlightTest, AFreeFlightLooksAheadAndAYoyoLooksBackOnItsReturn) {
    // Waypoint k looks at point k on the way out, at point k - 2 (0 below 2) on the way back.
    Group* g = MakeGroup({{0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {4, 0, 0}});
    g->startMoveNodesData.loopType = engine::tween::LoopType::Yoyo;
    g->startMoveNodesData.loopValue = 2;
    BaseEnemy* e = SpawnEnemy(records[0], {0.0f, 0.0f, 0.0f});
    e->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, false, true);
    struct Row {
        bool outward;
        int k;
        Vector3 looked;
    };
    const std::vector<engine::Vector3> points = *g->startMoveNodesData.pathArray;
    // Traced for the four points: outward at 3 looks at points[3], returning at 3 looks at
    // points[3 - 2] = points[1], and returning at 1 would give -1, so points[0] is used.
    for (const Row& r : {Row{true, 1, points[1]}, Row{true, 3, points[3]}, Row{false, 3, points[1]},
                         Row{false, 1, points[0]}}) {
        // Direction and waypoint are set by hand and the callback is called directly, so each row
        // is independent of how far the real flight has come.
        e->isMoveFoward = r.outward;
        e->CallbackOnWaypointChangeSimple(r.k);
        EXPECT_EQ(e->targetDebug, r.looked) << "outward " << r.outward << " k " << r.k;
    }
    e->isMoveFoward = true;
    // The end of a loop step flips the direction first and then picks the target for the new pass.
    // With four points the return begins by looking at points[2]; the next outward pass begins
    // with points[0].
    e->CallbackOnStepDone();
    EXPECT_FALSE(e->isMoveFoward) << "a yoyo loop turns the pass";
    EXPECT_EQ(e->targetDebug, points[2]) << "after the outward pass: the second-to-last point";
    e->CallbackOnStepDone();
    EXPECT_TRUE(e->isMoveFoward);
    EXPECT_EQ(e->targetDebug, points[0]);
}

// The factor is the share of the remaining angle covered in one frame, limited to 1. From 0 to 90
// degrees, 0.2 gives 18 and 100 gives the full 90.
TEST_F(FlightTest, TheTurnFactorAppliesPerFrameNotTimesTheFrameTime) {
    for (float factor : {100.0f, 0.2f}) {
        BaseEnemy* e = SpawnEnemy(records[0]);
        e->lookOnMove = true;
        e->rotationSpeed = factor;
        e->transform()->SetRotation(Quaternion::identity());
        e->SetTargetRotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
        // If the factor were multiplied by this frame time, 0.2 would turn only 90 * 0.2 / 30 =
        // 0.6 degrees, far outside the tolerance around 18.
        Step(1, 1.0 / 30.0);
        const float expected = factor >= 1.0f ? 90.0f : 18.0f;
        EXPECT_NEAR(ZAngle(e), expected, 1.0f) << "factor " << factor;
        SimplePool::Despawn(e->gameObject());
    }
}

TEST_F(FlightTest, ASettledEnemyTurnsAgainForEachNewTargetAndWhenTurnedAway) {
    BaseEnemy* e = SpawnEnemy(records[0]);
    e->lookOnMove = true;
    e->transform()->SetRotation(Quaternion::identity());
    e->SetTargetRotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
    Step(3);
    EXPECT_NEAR(ZAngle(e), 90.0f, 1.0f);
    // The enemy has already reached its first target, so a flag saying it has finished turning
    // must be cleared by the new target. One frame is enough to cover the 110 degrees here.
    e->SetTargetRotation(Quaternion::Euler(0.0f, 0.0f, 200.0f));
    Step(1);
    EXPECT_NEAR(ZAngle(e), 200.0f, 1.0f);
    // The target stays at 200 while the rotation is changed from outside. The enemy must compare
    // its actual rotation with the target each frame, not just remember that it once arrived.
    e->transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, 10.0f));  // turned by other code
    Step(1);
    EXPECT_NEAR(ZAngle(e), 200.0f, 1.0f);
}

TEST_F(FlightTest, AOnePointPathKeepsItsLookTargetAtTheLoopEnd) {
    Group* g = MakeGroup({{1, 1, 0}});
    BaseEnemy* e = SpawnEnemy(records[0], {0.0f, 0.0f, 0.0f});
    e->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, false, true);
    EXPECT_EQ(e->targetDebug, Vector3(1, 1, 0));
    // After an outward pass the look target would be the second-to-last point, which for a single
    // point is index -1. The target has to stay on point 0 instead.
    e->CallbackOnStepDone();
    EXPECT_EQ(e->targetDebug, Vector3(1, 1, 0));
}

TEST_F(FlightTest, ATurnAwayMirrorsTheGroupsStartPathForLaterSpawns) {
    Group* g = MakeGroup({{1, 3, 0}, {2, 1, 0}, {1, -1, 0}});
    BaseEnemy* first = SpawnEnemy(records[0], {0.0f, 4.0f, 0.0f});
    first->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, false, true);
    const auto oldList = first->currentPathVector;
    // Mirroring negates x, so (2, 1, 0) becomes (-2, 1, 0). The group gets a new list rather than
    // an edited one, because enemies already in flight share the old list and would have their
    // points changed under them.
    first->DoTurnOtherWay();
    EXPECT_EQ(first->currentPathVector, oldList) << "the enemy keeps the old list";
    ASSERT_NE(g->startMoveNodesData.pathArray.shared(), oldList);
    EXPECT_EQ((*g->startMoveNodesData.pathArray)[1], Vector3(-2, 1, 0));
    EXPECT_EQ((*oldList)[1], Vector3(2, 1, 0));
    // Although currentPathVector still names the old list, whose points have positive x, the
    // running flight itself must now head to negative x.
    Step(30);
    EXPECT_LT(first->transform()->position().x, 0.0f) << "it flies the mirrored path";

    // A later spawn reads the group's data when it starts, so it picks up the mirrored list
    // without turning away itself.
    BaseEnemy* later = SpawnEnemy(records[0], {0.0f, 4.0f, 0.0f});
    later->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, false, true);
    EXPECT_EQ((*later->currentPathVector)[1], Vector3(-2, 1, 0));

    PathData twoPoints = PathData::getSimplePath({{0, 0, 0}});
    later->path = PathRef(g, &twoPoints);
    later->DoTurnOtherWay();  // fewer than 2 points: nothing
    EXPECT_EQ(twoPoints.pathArray->front(), Vector3(0, 0, 0));
}

TEST_F(FlightTest, AnInvokedStartWaitsItsDelayAndNeedsAnActiveEnemy) {
    Group* g = MakeGroup({{0, 3, 0}});
    BaseEnemy* e = SpawnEnemy(records[0], {0.0f, 0.0f, 0.0f});
    // The delay of 0.5 s is 30 frames. After 20 frames the enemy must still be at its start, and
    // after 40 it must be on its way up.
    e->MoveByPath(Start(g), 0.5f, g, EnemyMovePhase::StartPhase, true, true);
    Step(20);
    EXPECT_EQ(e->transform()->position(), Vector3(0, 0, 0));
    Step(20);
    EXPECT_GT(e->transform()->position().y, 0.0f);

    BaseEnemy* off = SpawnEnemy(records[0], {1.0f, 0.0f, 0.0f});
    off->gameObject()->SetActive(false);
    // With no delay, only the inactive object can hold this flight back. No routine may be left in
    // IEMove, and 30 further frames must not move it.
    off->MoveByPath(Start(g), 0.0f, g, EnemyMovePhase::StartPhase, true, true);
    EXPECT_FALSE(off->IEMove);
    Step(30);
    EXPECT_EQ(off->transform()->position(), Vector3(1, 0, 0));
}

// ---- hits

class HitTest : public EnemyTest {};

TEST_F(HitTest, FourHitsWithinOnePunchPunchThreeTimesAndNoneAtOneHitPoint) {
    BaseEnemy* e = SpawnEnemy(records[5]);  // 60 hit points
    Step();
    // The four hits land without a frame between them, so they fall inside the same punch. The
    // count stops at 3, but the damage of the fourth still applies: 60 - 4 = 56.
    for (int i = 0; i < 4; ++i) e->TakeDamage(1.0f, false);
    EXPECT_EQ(e->_damTakeCount, 3);
    EXPECT_FLOAT_EQ(e->currentHP, 56.0f);
    Step(20);  // the fly-back after 0.2 s, then 0.2 s back to rest
    Step(20);
    // The punches shift only the view object. It must return exactly to its stored rest position,
    // otherwise repeated hits would let the picture drift away from the enemy.
    EXPECT_EQ(e->ViewObject->localPosition(), e->_viewPos);

    BaseEnemy* weak = SpawnEnemy(records[0]);
    Step();
    weak->currentHP = 1.0f;
    weak->_damTakeCount = 0;
    weak->canTakeDamage = false;
    // The second argument carries the damage through even though canTakeDamage is false: 1 - 0.5 =
    // 0.5. At one hit point the hit is counted as damage but starts no punch, so the counter stays
    // 0.
    weak->TakeDamage(0.5f, true);
    EXPECT_EQ(weak->_damTakeCount, 0);
    EXPECT_FLOAT_EQ(weak->currentHP, 0.5f);
}

TEST_F(HitTest, TwoBulletsInOneStepAndABlastThroughTwoLinksKillOnce) {
    BaseEnemy* e = SpawnEnemy(records[0]);  // 10 hit points
    Step();
    engine::GameObject* wing = MakeObject("wing", e->gameObject());
    // A link forwards its damage to the enemy in baseE. Both linked parts belong to the same
    // enemy, so one blast can reach it twice.
    wing->AddComponent<DamageLink>()->baseE = e;
    engine::GameObject* tail = MakeObject("tail", e->gameObject());
    tail->AddComponent<DamageLink>()->baseE = e;
    // This hit takes all 10 hit points and kills. The three that follow reach an enemy already
    // back in the pool container and must add no message, quest step or effect.
    e->TakeDamage(10.0f, false);
    e->TakeDamage(10.0f, false);
    wing->GetComponent<DamageLink>()->TakeDamage(10.0f, true);
    tail->GetComponent<DamageLink>()->TakeDamage(10.0f, true);
    EXPECT_EQ(deadMessages, 1);
    EXPECT_EQ(quests.steps, 1);
    EXPECT_EQ(ActiveChildren(effects->transform(), "EnemyDestroy"), 1);
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(e->transform()->parent(), enemies->EnemyDisactive());
}

TEST_F(HitTest, EveryKillMakesTheDestroyEffectAndAboutOneInTenTheDeadEffect) {
    for (int i = 0; i < 1000; ++i) {
        BaseEnemy* e = SpawnEnemy(records[0]);
        // Even rounds kill by damage, where 100 exceeds the record's 10 hit points, and odd rounds
        // call OnKill directly. Only the 500 damage kills send a message, while all 1000 count for
        // the quest and make the destroy effect.
        if (i % 2 == 0) {
            e->TakeDamage(100.0f, true);
        } else {
            e->OnKill();  // silent kills make the effects too
        }
    }
    EXPECT_EQ(deadMessages, 500);
    EXPECT_EQ(quests.steps, 1000);
    EXPECT_EQ(ActiveChildren(effects->transform(), "EnemyDestroy"), 1000);
    // One in ten of 1000 gives 100 expected effects; the bounds allow 20 either way because each
    // kill draws at random.
    const int big = ActiveChildren(effects->transform(), "EnemyDeadBig");
    EXPECT_GE(big, 80);
    EXPECT_LE(big, 120);
}

// ---- shooting

class ShootTest : public EnemyTest {
protected:
    // An enemy allowed to shoot at `at`, past its first frame.
    BaseEnemy* Shooter(Vector3 at) {
        BaseEnemy* e = SpawnEnemy(records[0], at);
        e->canShoot = true;
        Step();
        return e;
    }
    // The base enemy's shot: a fan of three aimed bullets.
    static constexpr int kFan = 3;
    int Bullets() const { return ActiveChildren(bullets->transform()) + FlyingBullets(); }
    // Searches the scene by component type, so it counts bullets wherever they are parented.
    int FlyingBullets() const { return static_cast<int>(engine::FindObjectsOfType<BaseBullet>().size()); }
};

TEST_F(ShootTest, OnlyAnEnemyStrictlyInsideTheViewShoots) {
    // Viewport x 0, 0.5, 1 (world x -2.7, 0, 2.7) at the camera's depth, in front, on it, behind.
    struct Case {
        float x;
        float z;
        bool shoots;
    };
    // The edges themselves are excluded: x = -2.7 is viewport 0 and must not shoot, while -2.69
    // lies just inside and does. Depth is strict as well: z = -10 is at the camera, distance 0,
    // and z = -11 is behind it.
    for (const Case& c : {Case{0.0f, 0.0f, true}, Case{-2.7f, 0.0f, false}, Case{2.7f, 0.0f, false},
                          Case{0.0f, -10.0f, false}, Case{0.0f, -11.0f, false}, Case{-2.69f, 0.0f, true}}) {
        BaseEnemy* e = Shooter({c.x, 1.0f, c.z});
        e->ShootWithEffect();
        EXPECT_EQ(e->readyShootEffect->activeSelf(), c.shoots) << "x " << c.x << " z " << c.z;
        SimplePool::Despawn(e->gameObject());
    }
}

TEST_F(ShootTest, TheShotComesASecondAfterTheReadyEffectAndOrdersMeanwhileAreIgnored) {
    BaseEnemy* e = Shooter({0.0f, 1.0f, 0.0f});
    e->ShootWithEffect();
    ASSERT_TRUE(e->readyShootEffect->activeSelf());
    Step(30);
    // This order comes at frame 30. Were it to restart the wait, the shot would come at frame 90;
    // instead there is none at frame 59 and the fan of three at frame 61.
    e->ShootWithEffect();  // ignored: the pending shot stands
    Step(29);
    EXPECT_EQ(FlyingBullets(), 0);
    Step(2);
    EXPECT_EQ(FlyingBullets(), kFan);
    EXPECT_FALSE(e->readyShootEffect->activeSelf());

    e->ShootWithEffect();
    // The view is checked again when the shot is due. The 62 frames cover the whole second, so the
    // count staying at the first fan's three shows that the second shot was dropped, and the ready
    // effect is still switched off.
    e->transform()->SetPosition({0.0f, 6.0f, 0.0f});  // leaves the view before the shot
    Step(62);
    EXPECT_EQ(FlyingBullets(), kFan);
    EXPECT_FALSE(e->readyShootEffect->activeSelf());
}

TEST_F(ShootTest, AReusedEnemyComesBackWithoutAPendingShot) {
    BaseEnemy* e = Shooter({0.0f, 1.0f, 0.0f});
    e->ShootWithEffect();
    SimplePool::Despawn(e->gameObject());
    BaseEnemy* again = Shooter({0.0f, 1.0f, 0.0f});
    ASSERT_EQ(again, e);
    // 70 frames go past the one-second wait of the order given before the despawn. A timer left
    // running on the reused copy would have fired by now.
    Step(70);
    EXPECT_EQ(FlyingBullets(), 0);
}

// ---- bullets

class BulletTest : public EnemyTest {
protected:
    // The bullet is moved under the bullets container, because DespawnAll and the child counts in
    // these tests work on that container.
    BaseBullet* Bullet() {
        engine::GameObject* prefab = LoadTemplate("Pindle/Prefabs/Bullets/Enemy_Scout");
        auto* b = SimplePool::Spawn(prefab, {0.0f, 0.0f, 0.0f}, Quaternion::identity())->GetComponent<BaseBullet>();
        b->transform()->SetParent(bullets->transform());
        return b;
    }
    // A trigger box on `layer` with a character of 100 hit points, or none.
    struct Target {
        engine::GameObject* object;
        BaseCharacter* character;
    };
    Target MakeTarget(int layer, bool withHealth, const char* tag = "Untagged") {
        engine::GameObject* o = MakeObject("target");
        o->SetLayer(layer);
        o->SetTag(tag);
        // A kinematic body is not pulled by gravity or pushed by contacts, so the target stays
        // where the test puts it. The trigger collider reports the overlap without blocking the
        // bullet.
        o->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
        o->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
        BaseCharacter* c = nullptr;
        if (withHealth) {
            c = o->AddComponent<BaseCharacter>();
            c->HP = 100.0f;
        }
        return {o, c};
    }
};

TEST_F(BulletTest, ATimedBulletDiesAfterItsTimeAndATakenAgainStartsAnew) {
    BaseBullet* b = Bullet();
    b->AutoKillOnTime = true;
    b->KillWhenOut = false;
    // Switching the bullet off and on lets it start again with the two fields set above, which
    // were changed only after the spawn.
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    Step(120);
    b->OnDeath();
    BaseBullet* again = Bullet();
    ASSERT_EQ(again, b);
    // The lifetime is 3 s, or 180 frames: alive at 179, gone at 181. The first use had already
    // spent 120 frames, so a timer surviving the pool would end this one after about 60.
    Step(179);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    Step(2);
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(BulletTest, HitsHurtOnTheirLayersAndShieldsStopThemUnhurt) {
    struct Case {
        int layer;
        bool health;
        const char* tag;
        float hpAfter;
        bool bulletDies;
    };
    // The bullet does 10 damage, so a player on layer 9 drops to 90. A shield on that layer uses
    // up the bullet at no cost, layer 10 is not hit at all, and an object without a character lets
    // the bullet live; its hpAfter is not read.
    for (const Case& c : {Case{9, true, "Player", 90.0f, true}, Case{9, true, "Shield", 100.0f, true},
                          Case{10, true, "Player", 100.0f, false}, Case{9, false, "Player", 0.0f, false}}) {
        Target t = MakeTarget(c.layer, c.health, c.tag);
        BaseBullet* b = Bullet();
        b->AutoMove = false;
        b->transform()->SetPosition({3.0f, 0.0f, 0.0f});
        t.object->transform()->SetPosition({3.0f, 0.0f, 0.0f});
        Step(3);
        if (t.character) {
            EXPECT_FLOAT_EQ(t.character->currentHP, c.hpAfter) << c.layer << " " << c.tag;
        }
        EXPECT_EQ(!b->gameObject()->activeSelf(), c.bulletDies) << c.layer << " " << c.tag << " " << c.health;
        SimplePool::Despawn(b->gameObject());
        engine::Object::Destroy(t.object);
        // The extra frame lets the destruction take effect, so the next row's bullet does not meet
        // this target at the same position.
        Step();
    }
}

TEST_F(BulletTest, AnInvulnerableShipTakesNothingAndDespawnAllMakesNoKillEffect) {
    Target ship = MakeTarget(9, true, "Player");
    ship.character->canTakeDamage = false;
    ship.object->transform()->SetPosition({1.0f, 1.0f, 0.0f});
    BaseBullet* b = Bullet();
    b->AutoMove = false;
    b->transform()->SetPosition({1.0f, 1.0f, 0.0f});
    Step(3);
    EXPECT_FLOAT_EQ(ship.character->currentHP, 100.0f);
    // The bullet is used up and shows its hit effect even though the ship loses nothing.
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(ActiveChildren(bullets->transform(), "BulletHit"), 1);

    for (int i = 0; i < 3; ++i) Bullet()->AutoMove = false;
    bullets->DespawnAll();
    // Counts each active child, so it covers the three bullets, the earlier BulletHit and any
    // effect that despawning might have added.
    EXPECT_EQ(ActiveChildren(bullets->transform()), 0);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "despawn all bullet").size(), 1u);
}

TEST_F(BulletTest, SpritesChangeOnlyWhenChangeable) {
    BaseBullet* b = Bullet();
    const engine::SpritePtr own = b->DefaultSprite();
    const engine::SpritePtr other = engine::Sprites::Find("Art/Bullets/Enemy_Wasp");
    b->SetSprite(other);
    EXPECT_EQ(b->MySr()->sprite(), own);
    b->spriteChangable = true;
    b->SetSprite(other);
    EXPECT_EQ(b->MySr()->sprite(), other);
    b->ResetSprite();
    EXPECT_EQ(b->MySr()->sprite(), own);
}

TEST_F(BulletTest, ARingOfTenTurnsByThirtySixAndThreeQuartersAndTheNextStartsFurtherOn) {
    engine::GameObject* prefab = MakeObject("ring");
    prefab->SetActive(false);
    prefab->AddComponent<engine::SpriteRenderer>();
    prefab->AddComponent<BaseProjectileBehaviour>()->renderer = prefab->GetComponent<engine::SpriteRenderer>();
    EmitCircleBulletAction action;
    action.projectilePrefab = prefab;
    action.bulletAmount = 10;
    action.damage = 4.0f;
    action.movement = std::make_shared<LinearMovement>();
    engine::GameObject* caller = MakeObject("dying");
    caller->transform()->SetPosition({1.0f, 2.0f, 0.0f});
    action.DoAction(caller);
    std::vector<BaseProjectileBehaviour*> ring;
    for (engine::Transform* child : bullets->transform()->children()) {
        if (auto* p = child->GetComponent<BaseProjectileBehaviour>()) ring.push_back(p);
    }
    ASSERT_EQ(ring.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // The step is 360 / 10 = 36 degrees plus an offset that grows by 0.75 per bullet, so
        // bullet 9 stands at 330.75. The offset is kept in the action: 10 * 0.75 = 7.5, where the
        // next ring starts.
        EXPECT_NEAR(ring[i]->transform()->eulerAngles().z, 36.75f * i, 1e-3f) << i;
        EXPECT_EQ(ring[i]->transform()->position(), Vector3(1, 2, 0));
        EXPECT_EQ(ring[i]->GetMovement(), action.movement) << "shared by the ring";
        EXPECT_FLOAT_EQ(ring[i]->Damage(), 4.0f);
        EXPECT_EQ(ring[i]->sprite(), nullptr) << "no sprites to hand out";
    }
    EXPECT_NEAR(action.offsetAngle, 7.5f, 1e-4f);

    action.defaultBulletSprites.resize(2);
    action.defaultBulletSprites[0].SetPath("Art/Bullets/Enemy_Scout");
    action.defaultBulletSprites[1].SetPath("Art/Bullets/Enemy_Wasp");
    action.bulletAmount = 3;
    action.DoAction(caller);
    std::vector<engine::SpritePtr> handed;
    for (engine::Transform* child : bullets->transform()->children()) {
        auto* p = child->GetComponent<BaseProjectileBehaviour>();
        // The first ring is still in the container but has no sprites, so the sprite check leaves
        // just the second ring.
        if (p && child->gameObject()->activeSelf() && p->sprite()) handed.push_back(p->sprite());
    }
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0], handed[2]);
    EXPECT_NE(handed[0], handed[1]);
    // Two sprites go to three bullets in turn as 0, 1, 0, and the index wraps to 1 for the next
    // ring.
    EXPECT_EQ(action.spriteIndex, 1);
}

// ---- the container

TEST_F(EnemyTest, DespawnAllParksTheFlyersAndKillAllKillsEveryActiveOne) {
    for (int i = 0; i < 3; ++i) SpawnEnemy(records[0]);
    enemies->DespawnAll();
    EXPECT_EQ(enemies->EnemyActive->childCount(), 0);
    EXPECT_EQ(enemies->EnemyDisactive()->childCount(), 3);
    EXPECT_EQ(ActiveChildren(enemies->EnemyDisactive()), 0);

    for (int i = 0; i < 4; ++i) SpawnEnemy(records[0]);
    // These kills are silent: no dead messages, yet four quest steps. The total of 4 rather than 7
    // also shows that the three enemies parked by DespawnAll did not count as kills.
    enemies->KillAll();
    EXPECT_EQ(Lines(engine::LogLevel::Log, "kill4").size(), 1u);
    EXPECT_EQ(ActiveChildren(enemies->EnemyActive.get()), 0);
    EXPECT_EQ(deadMessages, 0);
    EXPECT_EQ(quests.steps, 4);
}

}  // namespace
