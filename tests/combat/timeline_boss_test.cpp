// The timeline boss: its phases, its looping timeline of entries, its hits and cracks.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "timeline_boss_fixture.h"

namespace {

using timeline_testing::Entry;
using timeline_testing::Kind;
using timeline_testing::TimelineBossFixture;

// Takes the boss through its phases and its list of attack entries, and checks which pattern
// controller fires after each change. Most tests go through the fixture's Attack, which
// initialises the boss, requests start and attack and steps until the collider is on; a few call
// Init and then start the timeline by hand, skipping the flight. From there an entry ends by its
// time or by a report to EndCurrentShot, and the result is read from Firing, the timeline index or
// the shot's values.
class TimelineBossTest : public TimelineBossFixture {};

TEST_F(TimelineBossTest, TimedEntriesFireTheirControllersInTurnAndTheTimelineLoops) {
    Attack({Entry(Kind::DropBullet, 0), Entry(Kind::DropBullet, 1), Entry(Kind::DropBullet, 2)});
    std::vector<int> fired{Firing()};
    for (int i = 0; i < 3; ++i) {
        // Entries last 5 s by default; the extra frame steps past the boundary, so the reading
        // falls inside the next entry. The fourth reading is controller 0 again.
        Step(Frames(5.0) + 1);
        fired.push_back(Firing());
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(boss->BossShotCtrlPhase[0]->Shooting, true);
}

TEST_F(TimelineBossTest, AnUntimedEntryHoldsUntilACarrierReportsNullvalue) {
    Attack({Entry(Kind::DropBullet, 1, 0.0f), Entry(Kind::DropBullet, 2)});
    // An entry time of 0 means no timer, so even 20 s do not move it on. The report below switches
    // controllers within the call, without a frame in between.
    Step(Frames(20.0));
    EXPECT_EQ(Firing(), 1);
    boss->EndCurrentShot(Kind::nullvalue);
    EXPECT_EQ(Firing(), 2);
}

TEST_F(TimelineBossTest, EndReportsMoveOnOnlyForTheCurrentKindOrNullvalue) {
    struct Case {
        Kind current;
        Kind report;
        bool movesOn;
    };
    // A nullvalue report ends whatever is current, but a current nullvalue is ended only by
    // nullvalue; it does not accept other kinds.
    const Case cases[] = {
        {Kind::DropBullet, Kind::DropCustomAttack, false}, {Kind::DropBullet, Kind::nullvalue, true},
        {Kind::DropBullet, Kind::DropBullet, true},         {Kind::nullvalue, Kind::DropLazeShot, false},
        {Kind::nullvalue, Kind::nullvalue, true},
    };
    for (const Case& c : cases) {
        // Two entries are needed to see the move, as a single one would wrap back to index 0. Init
        // restarts the timeline for each case, and no frame runs, so timers play no part.
        boss->Init(event, {Entry(c.current, 0, 0.0f), Entry(Kind::nullvalue)}, 100.0f);
        boss->ShotTimeLineChangeShot();
        boss->EndCurrentShot(c.report);
        EXPECT_EQ(boss->_timelineIndex, c.movesOn ? 1 : 0)
            << engine::ToString(c.current) << " reported by " << engine::ToString(c.report);
    }
    // Before the first entry any report starts the timeline.
    boss->Init(event, {Entry(Kind::nullvalue)}, 100.0f);
    // No entry is current yet, so there is no kind to match. Index 0 shows that the report started
    // the first entry rather than skipping it.
    boss->EndCurrentShot(Kind::DropCustomAttack);
    ASSERT_NE(boss->CurrentShot(), nullptr);
    EXPECT_EQ(boss->_timelineIndex, 0);
}

TEST_F(TimelineBossTest, DroppedWavesAdvanceOnceEachAndKeepTheBossUnhurtableMeanwhile) {
    BossShotEdit drop = Entry(Kind::DropEnemies);
    drop.miniWays.emplace_back(kWave);
    drop.miniWays.emplace_back(kWave);
    // Both bullet entries are untimed, so only the reports of the two waves can move the timeline:
    // the first from the drop to controller 1, the second on to controller 2.
    Attack({drop, Entry(Kind::DropBullet, 1, 0.0f), Entry(Kind::DropBullet, 2, 0.0f)});
    engine::Transform* waves = container->BossWaves.get();
    ASSERT_EQ(waves->childCount(), 2);
    EXPECT_EQ(Firing(), -1);
    boss->TakeDamage(10.0f, false);
    EXPECT_FLOAT_EQ(boss->currentHP, 100.0f);
    // Each container's groups are wiped out in turn; an empty container reports and goes.
    for (int expected : {1, 2}) {
        // A finished container leaves the parent, so index 0 is the next remaining wave on each
        // pass.
        engine::Transform* wave = waves->GetChild(0);
        while (wave->childCount() > 0) engine::DestroyImmediate(wave->GetChild(0)->gameObject());
        Step(2);
        EXPECT_EQ(Firing(), expected);
    }
    EXPECT_EQ(waves->childCount(), 0);
    boss->TakeDamage(10.0f, false);
    EXPECT_FLOAT_EQ(boss->currentHP, 90.0f);
}

TEST_F(TimelineBossTest, WithoutATimelineControllerZeroFiresItsOwnValuesForTheWholeAttack) {
    ShotOf(0)->BulletNum = 40;  // changed after creation: Init gives the values back
    Attack({});
    EXPECT_EQ(Lines(engine::LogLevel::Log, "No edit data,shot default bullet").size(), 1u);
    EXPECT_EQ(Firing(), 0);
    EXPECT_EQ(ShotOf(0)->BulletNum, 5);
    // Six times the length of a default entry: without a timeline nothing takes over from
    // controller 0.
    Step(Frames(30.0));
    EXPECT_EQ(Firing(), 0);
}

TEST_F(TimelineBossTest, AnEntryWithoutOverrideRestoresTheControllersOwnValues) {
    BossShotEdit loud = Entry(Kind::DropBullet, 0);
    loud._overrideShotDetail = true;
    loud.BulletNum = 12;
    loud.BulletSpeed = 4.0f;
    loud.ShotDelay = 0.25f;
    // Zero is not accepted as a release time: it is logged as an error and replaced by 6, both on
    // the shot and in the entry.
    loud.BulletReleaseTime = 0.0f;
    Attack({loud, Entry(Kind::DropBullet, 0)});
    ZepBaseShot* shot = ShotOf(0);
    EXPECT_EQ(shot->BulletNum, 12);
    EXPECT_FLOAT_EQ(shot->BulletSpeed, 4.0f);
    EXPECT_FLOAT_EQ(shot->AutoReleaseTime, 6.0f);
    // The delay belongs to the controller's list entry, not to the shot object, so it must be
    // restored separately.
    EXPECT_FLOAT_EQ(boss->BossShotCtrlPhase[0]->ShotList.front().AfterDelay, 0.25f);
    EXPECT_EQ(ErrorCount("CaNT set bullet time <=0,autp set =6"), 1u);
    EXPECT_FLOAT_EQ(boss->CurrentShot()->BulletReleaseTime, 6.0f);  // written back
    // The second entry uses the same controller without an override, so any value left over from
    // the first would show here.
    Step(Frames(5.0) + 1);
    EXPECT_EQ(shot->BulletNum, 5);
    EXPECT_FLOAT_EQ(shot->BulletSpeed, 1.5f);
    EXPECT_FLOAT_EQ(shot->AutoReleaseTime, 4.0f);
    EXPECT_FLOAT_EQ(boss->BossShotCtrlPhase[0]->ShotList.front().AfterDelay, 0.5f);
}

TEST_F(TimelineBossTest, EarlyPhaseRequestsWaitForThePhaseBeforeThem) {
    // Held as a Ref because it tests false once the event is gone, which is checked further down;
    // a raw pointer could not tell.
    const engine::Ref<WaveEvent> callingEvent = event;
    // The message object is shared, so it is cleared first; the enemy found at the end can then
    // only have been set during this test.
    GameEvent::OnAEnemyDead::Instance()->enemy = nullptr;
    boss->Init(event, {Entry(Kind::DropBullet, 0)}, 50.0f);
    EXPECT_TRUE(boss->gameObject()->activeSelf());
    EXPECT_EQ(boss->transform()->position(), engine::Vector3(0, 7, 0));
    // All four phases are requested at once. Only the start can begin; each later request is kept
    // and taken up in a frame after the phase before it is done, hence the single steps before
    // those checks.
    boss->CallStartPath();
    boss->CallAttackPath();
    boss->CallEndPath();
    boss->CallRunPath();
    ASSERT_TRUE(StepUntil([this] { return boss->isDoneStart; }, 60 * 5));
    Step();
    EXPECT_TRUE(boss->isCallAttackDone);
    EXPECT_FALSE(boss->isCallEndDone);
    EXPECT_TRUE(container->WarningObject->gameObject()->activeSelf());
    EXPECT_FALSE(boss->myCol->enabled());  // waiting out the 6-s warning
    ASSERT_TRUE(StepUntil([this] { return boss->myCol->enabled(); }, 60 * 10));
    EXPECT_TRUE(boss->gameObject()->CompareTag("EnemyBoss"));
    EXPECT_EQ(Firing(), 0);
    // The boss was given 50 hit points, so this hit is fatal. The attack is shut down within the
    // call: timeline, controllers, collider and tag, before any further frame.
    boss->TakeDamage(50.0f, false);
    EXPECT_TRUE(boss->isDoneAttack);
    EXPECT_FALSE(boss->HasTimeline());
    EXPECT_EQ(Firing(), -1);
    EXPECT_FALSE(boss->myCol->enabled());
    EXPECT_TRUE(boss->gameObject()->CompareTag("Untagged"));
    Step();
    EXPECT_TRUE(boss->isCallEndDone);
    EXPECT_FALSE(callingEvent);  // no dropped waves: the event ends at once
    ASSERT_TRUE(StepUntil([this] { return boss->isDoneEnd; }, 60 * 10));
    Step();
    EXPECT_TRUE(boss->isCallRunDone);
    EXPECT_EQ(GameEvent::OnAEnemyDead::Instance()->enemy.get(), boss);
    EXPECT_EQ(GameEvent::OnAEnemyDead::Instance()->score, 0);
    ASSERT_TRUE(StepUntil([this] { return !boss->gameObject()->activeSelf(); }, 60 * 10));
    EXPECT_FALSE(boss->isCallStart || boss->isCallRun || boss->isDoneStart || boss->isDoneEnd);
}

TEST_F(TimelineBossTest, HitsDuringTheTintCountButCracksAreTestedOnlyAtItsEnd) {
    Attack({Entry(Kind::DropBullet, 0)});
    BossCrackManager* cracks = boss->CrackManager.get();
    boss->TakeDamage(30.0f, false);
    EXPECT_TRUE(boss->_inBossTakeDamEffect);
    Step(12);
    EXPECT_EQ(boss->BossBody->color(), engine::Color(1, 0, 0, 1));
    boss->TakeDamage(30.0f, false);  // 40 %: past two crack thresholds
    EXPECT_FLOAT_EQ(boss->currentHP, 40.0f);
    EXPECT_EQ(cracks->crackIndex, -1);
    // The tint lasts 0.6 s or 36 frames, of which 12 have passed; 26 more end it with two to
    // spare. The second hit has not restarted it.
    Step(Frames(0.6) - 12 + 2);
    EXPECT_FALSE(boss->_inBossTakeDamEffect);
    EXPECT_EQ(boss->BossBody->color(), engine::Color::white());
    EXPECT_EQ(cracks->crackIndex, 0);  // one crack per tint
    // Even a hit of 1 starts a new tint, and its end finds the second threshold, already passed at
    // 40 %, and adds that crack.
    boss->TakeDamage(1.0f, false);
    Step(Frames(0.6) + 2);
    EXPECT_EQ(cracks->crackIndex, 1);
}

TEST_F(TimelineBossTest, ATimelineThatWouldMoveOnWithoutEndIsRefused) {
    engine::GameObject* shield = boss->transform()->Find("Shield")->gameObject();
    // Set before Attack, because the timeline is judged while the boss is being started. After the
    // refusal the boss falls back to controller 0, as it does with no timeline at all.
    boss->CustomAttack = shield->GetComponent<CustomAttackBoss5>();
    Attack({Entry(Kind::DropCustomAttack), Entry(Kind::DropCustomAttack)});
    EXPECT_EQ(ErrorCount("a timeline whose every entry moves on at once is refused"), 1u);
    EXPECT_FALSE(boss->HasTimeline());
    EXPECT_EQ(Firing(), 0);
}

TEST_F(TimelineBossTest, CarriersLostAfterInitStopTheTimelineAfterOneRound) {
    Attack({Entry(Kind::DropLazeShot), Entry(Kind::DropCustomAttack)});
    // The timeline was accepted while its carriers existed. With both gone every entry is skipped,
    // and the check after one round keeps the single report below from looping forever.
    boss->BossLazes.clear();
    boss->CustomAttack = nullptr;
    boss->EndCurrentShot(Kind::nullvalue);
    EXPECT_EQ(ErrorCount("the timeline moved on through all its entries at once"), 1u);
}

TEST_F(TimelineBossTest, AMissingLaserHoldsASingleEntryAndSkipsOneInALongerTimeline) {
    boss->BossLazes.clear();
    Attack({Entry(Kind::DropLazeShot)});
    EXPECT_EQ(ErrorCount("WARNING: YOU SHOT LAZE BY A BOSS HAVE NO LAZE"), 1u);
    EXPECT_EQ(boss->CurrentShot()->BossShotType_, Kind::DropLazeShot);
    // With a second entry to go to, the laser entry is passed over at once; alone it stays
    // current, since moving on would only lead back to it.
    boss->Init(event, {Entry(Kind::DropLazeShot), Entry(Kind::DropBullet, 2)}, 100.0f);
    boss->ShotTimeLineChangeShot();
    EXPECT_EQ(Firing(), 2);
}

TEST_F(TimelineBossTest, HitPointsOfZeroOrLessBecomeOneHundred) {
    boss->Init(event, {}, 0.0f);
    EXPECT_FLOAT_EQ(boss->HP, 100.0f);
    // The percentage runs from 0 to 100, not from 0 to 1.
    EXPECT_FLOAT_EQ(boss->GetCurrentPercentHP(), 100.0f);
}

TEST_F(TimelineBossTest, AControllerWithoutShotsKeepsTheRecordDefaultsWithAWarning) {
    engine::GameObject* o = MakeObject("bare boss");
    // Kept inactive until the controller is in the list, so the boss wakes at SetActive(true) with
    // its phases filled in and builds its default records from them.
    o->SetActive(false);
    auto* controller = MakeWith<ZepShotCtrl>("empty controller", o);
    auto* bare = o->AddComponent<BossController>();
    bare->BossShotCtrlPhase.emplace_back(controller);
    o->SetActive(true);
    // A controller without shots still gets a record, so records and controllers keep the same
    // indices.
    ASSERT_EQ(bare->defaultBossShotEdit.size(), 1u);
    EXPECT_EQ(bare->defaultBossShotEdit[0].BulletNum, 8);
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "has no first shot").size(), 1u);
}

TEST_F(TimelineBossTest, AMissingPathIsLoggedAndItsMoveSkipped) {
    boss->startPath = "nowhere";
    boss->Init(event, {}, 100.0f);
    boss->CallStartPath();
    Step();
    // The phase counts as done although nothing moved, so a missing path does not block the phases
    // that wait for it.
    EXPECT_TRUE(boss->isDoneStart);
    EXPECT_EQ(ErrorCount("no scene path \"nowhere\""), 2u);  // Init's placement and the flight
}

}  // namespace
