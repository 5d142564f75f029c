// The loaded boss and its shot controllers on the enemy stage: hand-overs by health and time,
// moves, hard mode, hits, flashes, cracks, pickups, chase dashes and the death; the volley
// rhythm of a shot controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/boss_container.h"
#include "combat/boss_crack_manager.h"
#include "combat/boss_shot_controller.h"
#include "combat/bulletml_manager.h"
#include "combat/kelvarin_boss.h"
#include "combat/wave_event.h"
#include "combat/zep_base_shot.h"
#include "core/messages.h"
#include "enemy_fixture.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"

using engine::GameObject;
using NextType = EnemyAction::NextType;
using MoveType = EnemyAction::MoveType;

namespace {

// A pattern shot that only counts its volleys and remembers the time of each.
class CountingShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(CountingShot, ZepBaseShot)
public:
    std::vector<float> times;
    void Shot() override { times.push_back(engine::Time::time()); }
};

// Filled by the message handlers below. They are plain functions without access to the fixture, so
// the counts are global, and SetUp empties them before each test.
struct Counts {
    int hpMessages = 0;
    float lastHP = -1.0f;
    std::vector<int> itemTypes;
    std::vector<float> itemTimes;
    int clockStops = 0;
    std::vector<int> bossQuests;
};
Counts counts;
void OnHP(GameEvent::BossHPChange* m) {
    ++counts.hpMessages;
    counts.lastHP = m->BossHP;
}
void OnItem(GameEvent::SpawnItem* m) {
    counts.itemTypes.push_back(m->type);
    counts.itemTimes.push_back(engine::Time::time());
}
void OnClock(GameEvent::TimeGamePlay* m) {
    // Counts only the messages that stop the clock; those that let it run are left out.
    if (!m->canCountTime) ++counts.clockStops;
}

struct BossQuests : IQuestService {
    void RaiseQuestProgress(int questId, int value) override {
        // Packs the quest and its progress into one number, so quest 2 raised by 1 is kept as 21,
        // the value the death test expects. Quest id 0 is not recorded.
        if (questId != 0) counts.bossQuests.push_back(questId * 10 + value);
    }
    bool IsCompleteQuest() override { return false; }
};

EnemyAction Action(std::string desc, NextType next, float value) {
    EnemyAction a;
    a.Desc = std::move(desc);
    a.actionNextType = next;
    // Only the value that belongs to the chosen hand-over is set; the other keeps its default.
    if (next == NextType::ByHP) a.HpPercentToNext = value;
    else a.TimeToNext = value;
    a._moveType = MoveType::ByDrawn;  // no points: a move of nothing
    return a;
}

// Puts one boss on the enemy stage with the message counters and a quest service in place. A test
// sets up the boss's fields first and then calls StartBoss, which gives it its actions and
// switches it on.
class LoadedBossTest : public enemy_testing::EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        counts = {};
        GameUtils::AddHandler<GameEvent::BossHPChange>(&OnHP);
        GameUtils::AddHandler<GameEvent::SpawnItem>(&OnItem);
        GameUtils::AddHandler<GameEvent::TimeGamePlay>(&OnClock);
        Vantorel::ServiceFactory::Instance().RegisterSingleton<IQuestService>(static_cast<IQuestService*>(&bossQuests));
        MakeBoss();
    }

    // A switched-off boss of 1000 hit points with a box, no pickups.
    void MakeBoss() {
        GameObject* object = MakeObject("Boss");
        // Switched off, so that a test can fill in fields and children before the boss starts.
        // With 1000 hit points, a hit of 10 is one percent. Tests that need several bosses call
        // this again, which points boss at the new one.
        object->SetActive(false);
        boss = object->AddComponent<KelvarinBossController>();
        object->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 1.0f});
        boss->HP = 1000.0f;
        boss->canBossSpawnItem = false;
    }

    // Init without an event, switched on; the first frame runs the first action.
    void StartBoss(std::vector<EnemyAction> actions, WaveEvent* event = nullptr) {
        // The order matters: the actions and Init come while the boss is still switched off, so
        // that its first frame already finds the list and the hit points.
        boss->actionList = std::move(actions);
        boss->Init(event, false, 0.0f);
        boss->gameObject()->SetActive(true);
        Step();
    }

    std::string Current() const { return boss->_currentAction ? boss->_currentAction->Desc : "none"; }

    BossQuests bossQuests;
    KelvarinBossController* boss = nullptr;
};

TEST_F(LoadedBossTest, HealthHandsOverOneActionPerFrameAndTimeByADelayedCall) {
    // The first action waits 1 s; the second's default threshold of 100 passes at once; one
    // hit then passes three thresholds; the last holds, and its pending call does nothing.
    StartBoss({Action("wait", NextType::ByTime, 1.0f), Action("h100", NextType::ByHP, 100.0f),
               Action("h50", NextType::ByHP, 50.0f), Action("h40", NextType::ByHP, 40.0f),
               Action("h30", NextType::ByHP, 30.0f), Action("last", NextType::ByTime, 0.5f)});
    EXPECT_EQ(boss->totalAction, 6);
    EXPECT_EQ(Current(), "wait");
    // Without a path the boss stays where Init parked it, at y = 100, far above the field.
    EXPECT_EQ(boss->transform()->position(), engine::Vector3(0.0f, 100.0f, 0.0f));
    // With the frame run by StartBoss this makes 59 frames, just short of the 1 s the action
    // waits.
    Step(58);
    EXPECT_EQ(Current(), "wait");
    ASSERT_TRUE(StepUntil([&] { return Current() != "wait"; }, 5));
    EXPECT_EQ(Current(), "h100");
    Step();
    EXPECT_EQ(Current(), "h50");
    Step(10);
    EXPECT_EQ(Current(), "h50");

    // Leaves 250 of 1000. The thresholds 50, 40 and 30 are all passed by this one hit, yet each
    // frame hands over only once: h50 to h40, then h30, then last.
    boss->TakeDamage(750.0f, true);  // to 25 %
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Step();
        seen.push_back(Current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"h40", "h30", "last", "last"}));
    // Actions leave the list as they are taken, so nothing remains while the last one runs.
    EXPECT_TRUE(boss->actionList.empty());
    Step(60);  // the last action's call comes and finds the list empty
    EXPECT_EQ(Current(), "last");
    EXPECT_EQ(boss->currentNextType, NextType::ByTime);
}

TEST_F(LoadedBossTest, APathMoveLastsItsDurationInSeconds) {
    EnemyAction drawn = Action("drawn", NextType::ByHP, 0.0f);
    drawn.movePath = {{0.0f, 0.0f, 0.0f}};
    drawn.duration = 2.0f;
    drawn.easeType = engine::tween::Ease::Linear;
    StartBoss({drawn});
    // About one second of the two, so a linear move from y = 100 to 0 is halfway, at 50. The 62
    // frames after it carry it past the end.
    Step(60);
    EXPECT_NEAR(boss->transform()->position().y, 50.0f, 1.0f);  // 100 units in 2 s, not 2 units a second
    Step(62);
    EXPECT_NEAR(boss->transform()->position().y, 0.0f, 1e-3f);
}

TEST_F(LoadedBossTest, NamedPathsMoveAndAMissingNameLeavesTheBossParked) {
    GameObject* pathObject = MakeObject("BossIn");
    auto* path = pathObject->AddComponent<engine::tween::TweenPath>();
    path->points = {{0.0f, 3.0f, 0.0f}};
    for (const char* name : {"BossIn", "Nowhere"}) {
        EnemyAction a = Action(name, NextType::ByHP, 0.0f);
        a._moveType = MoveType::ByPathName;
        a.MovePathName = name;
        a.duration = 0.5f;
        // Each name gets a fresh boss, parked at y = 100 again. Only BossIn has a path in the
        // scene, which ends at y = 3; the 40 frames outlast the half second of the move.
        MakeBoss();
        StartBoss({a});
        Step(40);
        EXPECT_NEAR(boss->transform()->position().y, std::string(name) == "BossIn" ? 3.0f : 100.0f, 1e-3f) << name;
    }
}

TEST_F(LoadedBossTest, ItsBulletSpriteGoesToBulletMLEnemyBulletsWhileItLives) {
    auto* manager = MakeWith<BulletMLManager>("BulletML");
    engine::SpritePtr sprite = engine::Sprites::Find("Art/Bosses/Boss1_Bullet");
    ASSERT_TRUE(sprite);
    boss->BulletSprite.Set(sprite);
    StartBoss({Action("open", NextType::ByHP, 0.0f)});
    GameObject* enemyBullet = MakeObject("enemy bullet");
    // The tag is the only difference between the two bullets that matters here: the boss's sprite
    // goes to the tagged one, and the other gets null.
    enemyBullet->SetTag("EnemyBullet");
    GameObject* other = MakeObject("other bullet");
    EXPECT_EQ(manager->BulletSpriteFor(enemyBullet), sprite);
    EXPECT_EQ(manager->BulletSpriteFor(other), nullptr);
    engine::Destroy(boss->gameObject());
    // The destruction takes effect with the next frame; after it the manager must no longer hand
    // out the dead boss's sprite.
    Step();
    EXPECT_EQ(manager->BulletSpriteFor(enemyBullet), nullptr);
}

TEST_F(LoadedBossTest, HardModeAddsTheWholePartOfTheHitPoints) {
    struct Case {
        bool overrideInfor;
        float templateHP, eventHP, expected;
    };
    // With hardValue 1 the hit points are added once more, but only their whole part: 250.5 + 250
    // = 500.5, not 501. The first case keeps the template's 1000 and gives 2000.
    for (const Case& c : {Case{false, 1000.0f, 0.0f, 2000.0f}, Case{true, 1000.0f, 250.5f, 500.5f}}) {
        battle->hardValue = 1;
        // Set again for each case, because Init writes its result back into HP.
        boss->HP = c.templateHP;
        boss->Init(nullptr, c.overrideInfor, c.eventHP);
        EXPECT_FLOAT_EQ(boss->HP, c.expected);
        EXPECT_FLOAT_EQ(boss->currentHP, c.expected);
    }
}

TEST_F(LoadedBossTest, HitsFlashTheWeakPointUntilAFifthOfASecondAfterTheLastAndOnlyThreePunch) {
    GameObject* view = MakeObject("View", boss->gameObject());
    boss->ViewObject = view->transform();
    GameObject* heart = MakeObject("Heart", boss->gameObject());
    auto* flash = heart->AddComponent<engine::tween::TweenAnimation>();
    flash->animationType = engine::tween::TweenAnimationType::Scale;
    flash->endValueV3 = {1.3f, 1.3f, 1.0f};
    flash->duration = 0.1f;
    // The flash loops without end, so when it is found not playing, the boss must have stopped it.
    flash->loops = -1;
    flash->autoPlay = false;
    boss->HeartObject = flash;

    EnemyAction shielded = Action("shielded", NextType::ByTime, 0.5f);
    shielded.canTakeDam = false;
    StartBoss({shielded, Action("open", NextType::ByHP, 0.0f)});
    Step();
    // Taken after the start, so that messages sent before the shielded hit do not count. A refused
    // hit must change neither the health nor this number.
    const int messages = counts.hpMessages;
    boss->TakeDamage(100.0f, true);
    EXPECT_FLOAT_EQ(boss->currentHP, 1000.0f);
    EXPECT_EQ(counts.hpMessages, messages);
    EXPECT_FALSE(flash->tween().IsPlaying());

    ASSERT_TRUE(StepUntil([&] { return Current() == "open"; }, 40));
    for (int i = 0; i < 5; ++i) {
        boss->TakeDamage(10.0f, true);
        // Six frames are 0.1 s, less than the 0.2 s after which the flash stops, so each hit
        // extends it and it never pauses between them.
        Step(6);
        EXPECT_TRUE(flash->tween().IsPlaying()) << "hit " << i;
    }
    EXPECT_FLOAT_EQ(boss->currentHP, 950.0f);
    // The message carries the health as a fraction, 950 / 1000, not in points.
    EXPECT_FLOAT_EQ(counts.lastHP, 0.95f);
    EXPECT_EQ(boss->_damTakeCount, 3);
    // Together with the six frames after the last hit this makes 13 frames, about 0.22 s, just
    // past the limit.
    Step(7);  // 0.2 s after the last hit
    EXPECT_FALSE(flash->tween().IsPlaying());
}

TEST_F(LoadedBossTest, CracksFollowTheHealthByTheirCount) {
    // Hits of 1 %: the first two cracks both wait for 50 % (the second shows at the next
    // test), then one every 10 % for five; one crack at 50 %; none never.
    struct Case {
        int cracks;
        std::vector<int> at;  // health percent at which each crack showed
    };
    for (const Case& c : {Case{5, {50, 49, 40, 30, 20}}, Case{1, {50}}, Case{0, {}}}) {
        GameObject* holder = MakeObject("Cracks", boss->gameObject());
        // The cracks are made switched off, so activeSelf later tells which ones the manager has
        // shown.
        for (int k = 0; k < c.cracks; ++k) MakeObject("Crack" + std::to_string(k), holder)->SetActive(false);
        auto* cracks = holder->AddComponent<BossCrackManager>();
        boss->bossCrack = cracks;
        StartBoss({Action("open", NextType::ByHP, 0.0f)});
        std::vector<int> at;
        int shown = 0;
        for (int percent = 99; percent >= 10; --percent) {
            boss->TakeDamage(10.0f, true);
            int now = 0;
            for (engine::Transform* crack : holder->transform()->children()) now += crack->gameObject()->activeSelf();
            // Writes down the current percent once for each crack that appeared with this hit; two
            // at once would show up as the same number twice.
            for (; shown < now; ++shown) at.push_back(percent);
        }
        EXPECT_EQ(at, c.at) << c.cracks << " cracks";
        MakeBoss();
    }
}

TEST_F(LoadedBossTest, DeathEndsTheBossOnce5SecondsLaterWhilePickupsGoOnAndNoActionStarts) {
    GameObject* eventObject = MakeObject("Event");
    eventObject->SetActive(false);
    auto* event = eventObject->AddComponent<WaveEvent>();
    // This reference and bossRef below do not keep their objects alive; they turn false once the
    // object is destroyed, which is how the end of the test sees that both are gone.
    engine::Ref<GameObject> eventRef = eventObject;
    GameObject* attackA = MakeObject("AttackA", boss->gameObject());
    GameObject* attackB = MakeObject("AttackB", boss->gameObject());
    EnemyAction first = Action("first", NextType::ByHP, 50.0f);
    first.AttackObject = {attackA};
    EnemyAction second = Action("second", NextType::ByHP, 0.0f);
    second.AttackObject = {attackB};
    boss->canBossSpawnItem = true;
    // Both ends of the range are 5, so the pickups come at a fixed 5 s and 10 s. The boss dies at
    // about 6 s and is removed at about 11 s, which places the second pickup between its death and
    // its end.
    boss->SpawnItemValue = {5.0f, 5.0f};
    boss->BossType = WaveEvent::BossType::MINIBOSS;
    boss->score = 777;
    StartBoss({first, second}, event);
    EXPECT_TRUE(attackA->activeSelf());
    EXPECT_FALSE(attackB->activeSelf());

    Step(6 * 60);
    ASSERT_EQ(counts.itemTypes.size(), 1u);  // at 5 s
    // Far more than the 1000 hit points. It also takes the health below the first action's
    // threshold of 50, so the later checks show that a dead boss does not move on to the second
    // action.
    boss->TakeDamage(5000.0f, true);
    const float diedAt = engine::Time::time();
    EXPECT_TRUE(boss->IsDead());
    EXPECT_FALSE(attackA->activeSelf());
    EXPECT_FALSE(boss->myBox->enabled());
    Step(60);
    // Called again one second into the dying. It must not start a second end: the dead message
    // still has to come 5 s after the first death, and only once.
    boss->OnDeath();  // again: only the clock stops again
    EXPECT_EQ(counts.clockStops, 2);
    Step(3 * 60);
    EXPECT_EQ(Current(), "first");
    EXPECT_FALSE(attackB->activeSelf());
    EXPECT_EQ(enemy_testing::deadMessages, 0);

    engine::Ref<GameObject> bossRef = boss->gameObject();
    // Four seconds have passed since the death, so the message is due in about 60 more frames; 70
    // leaves a little room.
    ASSERT_TRUE(StepUntil([&] { return enemy_testing::deadMessages > 0; }, 70));
    EXPECT_NEAR(engine::Time::time() - diedAt, 5.0f, 0.05f);
    EXPECT_EQ(counts.itemTypes, (std::vector<int>{1, 1}));
    EXPECT_GT(counts.itemTimes[1], diedAt);
    EXPECT_EQ(counts.bossQuests, (std::vector<int>{21}));
    Step(2);
    EXPECT_FALSE(bossRef);
    EXPECT_FALSE(eventRef);
    EXPECT_EQ(enemy_testing::deadMessages, 1);
}

TEST_F(LoadedBossTest, AChaseDashPushesTowardTheShipAndALaterPathKeepsTheVelocity) {
    auto* body = boss->gameObject()->AddComponent<engine::Rigidbody2D>();
    // No gravity, so that only the dash can change the velocity.
    body->SetGravityScale(0.0f);
    body->SetMass(1.0f);
    // The ship flying: the root's current ship, switched on.
    GameObject* ship = MakeObject("Ship", PlayerContainer::Instance->gameObject());
    PlayerContainer::Instance->_shipsInUsed.push_back(ship->AddComponent<MainCharacterController>());
    PlayerContainer::Instance->CurrentPlayerIndex = 0;
    EnemyAction chase = Action("chase", NextType::ByTime, 0.8f);
    chase._moveType = MoveType::ByChasePlayer;
    // Equal ends turn the random ranges into fixed values, which makes the expected velocity
    // exact.
    chase.chase_speed = {2.0f, 2.0f};
    chase.chase_timePause = {0.5f, 0.5f};
    StartBoss({chase, Action("after", NextType::ByHP, 0.0f)});
    // Moved after the start, because Init parks the boss high above the field. From here the ship
    // is straight below, so the push has no sideways part.
    boss->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    // An upward speed the dash has to discard: the force gives 2 x 50 x 0.02 / 1 = 2 downward, and
    // adding that to the old 5 would leave 3 upward instead of -2.
    body->SetVelocity({0.0f, 5.0f});
    ASSERT_TRUE(StepUntil([&] { return boss->_chaseTempHide_count > 0.0f; }, 40));
    Step(2);
    // A force of 2 x 50 toward the ship at (0, -4) over one 0.02-s step of a 1-kg body.
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(body->velocity().y, -2.0f, 1e-2f);
    ASSERT_TRUE(StepUntil([&] { return Current() == "after"; }, 60));
    Step(2);
    // Read once the next action is running. That action moves nothing and must not stop the body
    // either, so half a second later the speed is the same.
    const engine::Vector2 kept = body->velocity();
    EXPECT_LT(kept.y, -1.0f);
    Step(30);
    EXPECT_NEAR(body->velocity().y, kept.y, 1e-3f);
}

// Sets a counting shot and its controller on one object. The boss stays switched off and serves
// only as the controller's partner. Speed 3 and number 12 are the shot's own values, which the
// test without a record expects back.
class BossShotControllerTest : public enemy_testing::EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        GameObject* bossObject = MakeObject("Boss");
        bossObject->SetActive(false);
        boss = bossObject->AddComponent<KelvarinBossController>();
        GameObject* object = MakeObject("Shots");
        shot = object->AddComponent<CountingShot>();
        shot->BulletSpeed = 3.0f;
        shot->BulletNum = 12;
        controller = object->AddComponent<BossShotController>();
    }

    KelvarinBossController* boss = nullptr;
    CountingShot* shot = nullptr;
    BossShotController* controller = nullptr;
};

TEST_F(BossShotControllerTest, TheFirstVolleyComesAfter3SecondsThenOneEveryPeriodInOneLoop) {
    BossShotConfig config;
    config.timeBetweenShot = 1.0f;
    controller->SetConfig(&config);
    controller->bossController = boss;
    const float start = engine::Time::time();
    controller->StartShot();
    Step(4 * 60);
    // Called in the middle of the running loop; a second loop would add volleys of its own and
    // break the count of three.
    controller->StartShotRoutine();  // a second start keeps the one loop
    // Nine seconds in all: volleys at 3, 5.5 and 8 s are inside, and the next at 10.5 s is not.
    Step(5 * 60);
    ASSERT_EQ(shot->times.size(), 3u);  // at 3, 5.5 and 8 s
    const float step = 1.0f / 60.0f;
    EXPECT_NEAR(shot->times[0] - start, 3.0f, 2 * step);
    for (size_t k = 1; k < shot->times.size(); ++k) {
        // The period is longer than the record's timeBetweenShot of 1 s, which is only one of the
        // three parts; the sum is 2.5 s, with two frames of tolerance.
        EXPECT_NEAR(shot->times[k] - shot->times[k - 1], 0.5f + 1.0f + 1.0f, 2 * step) << k;
    }
    controller->StopShotRoutine();
    EXPECT_FALSE(controller->_Shooting);
    // The volley due at 10.5 s falls within these four seconds, so an unchanged count proves that
    // the loop has ended.
    Step(4 * 60);
    EXPECT_EQ(shot->times.size(), 3u);
}

TEST_F(BossShotControllerTest, ARecordOverridesTheMainShotAndNoRecordRestoresItsOwnValues) {
    BossShotConfig fast;
    fast.overrideSpeed = true;
    fast.shotSpeed = 9.0f;
    fast.overrideBulletNum = true;
    fast.bulletNum = 40;
    fast.StartOnAwakeDelay = 0.0f;
    controller->SetConfig(&fast);
    controller->StartShotRoutine();
    EXPECT_FLOAT_EQ(shot->BulletSpeed, 9.0f);
    EXPECT_EQ(shot->BulletNum, 40);
    EXPECT_EQ(shot->times.size(), 1u);  // no boss to wait for: the volley comes at once

    controller->StopShotRoutine();
    // Null is a valid record: the controller then falls back to a configuration with the overrides
    // switched on and a delay of 1 s, and the values it applies are the shot's own 3 and 12, not
    // the 9 and 40 of the record before.
    controller->SetConfig(nullptr);
    EXPECT_TRUE(controller->_shotConfig.overrideSpeed);
    EXPECT_TRUE(controller->_shotConfig.overrideBulletNum);
    EXPECT_TRUE(controller->_shotConfig.overrideBulletDelay);
    EXPECT_FLOAT_EQ(controller->_shotConfig.StartOnAwakeDelay, 1.0f);
    controller->StartShotRoutine();
    EXPECT_FLOAT_EQ(shot->BulletSpeed, 3.0f);
    EXPECT_EQ(shot->BulletNum, 12);
}

TEST_F(BossShotControllerTest, AControllerWithoutShotsEndsItsLoopAtOnce) {
    GameObject* empty = MakeObject("Empty");
    auto* none = empty->AddComponent<BossShotController>();
    none->StartShotRoutine();
    // No frame runs in between: with no shot to fire, the loop has to end within the start call
    // itself.
    EXPECT_FALSE(none->_Shooting);
}

}  // namespace
