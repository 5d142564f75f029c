// The timeline boss's lasers and custom attacks.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "timeline_boss_fixture.h"

namespace {

using engine::Vector2;
using timeline_testing::Entry;
using timeline_testing::Kind;
using timeline_testing::TimelineBossFixture;

// Builds laser data with the override on, as SetData would otherwise put its own defaults in place
// of these numbers. A loop value of -1 keeps the beams coming without end.
LazeShotData Laze(int loops, float ready = 0.5f, float beam = 1.0f, float pause = 0.5f) {
    LazeShotData data;
    data.OverrideData = true;
    data.ReadyTime = ready;
    data.ShotLong = beam;
    data.LoopValue = loops;
    data.LoopDelay = pause;
    return data;
}

BossShotEdit LazeEntry(int loops) {
    BossShotEdit entry = Entry(Kind::DropLazeShot);
    entry.laze = Laze(loops);
    return entry;
}

// Gives the tests two ways in: Lead() drives a laser directly with no timeline running, while
// LeadEnds() plays whole timelines through the boss.
class BossAttacksTest : public TimelineBossFixture {
protected:
    // The boss shown at the origin, its lasers' group ready and the lead laser switched on.
    BossLighting* Lead() {
        boss->Init(event, {}, 100.0f);
        // The lengths expected below rely on this place: with the boss at the origin the lasers
        // hang at y = -0.5.
        boss->transform()->SetPosition({0, 0, 0});
        BossLighting* lead = boss->BossLazes[0].get();
        lead->gameObject()->SetActive(true);
        Step();
        return lead;
    }
    BossLighting* Follower() const { return boss->BossLazes[1].get(); }
    CustomAttackBoss4* Spinner() const { return boss->transform()->Find("Spinner")->gameObject()->GetComponent<CustomAttackBoss4>(); }
    CustomAttackBoss5* Shield() const { return boss->transform()->Find("Shield")->gameObject()->GetComponent<CustomAttackBoss5>(); }

    // A laser entry whose lead shines once, then the bullet entry of controller 2; with
    // `leaveLaserEntry` the timeline has moved on to controller 1 while the lasers shine.
    void LeadEnds(bool leaveLaserEntry, int firing) {
        std::vector<BossShotEdit> timeline{LazeEntry(1)};
        // This entry sits between the laser and controller 2, so the controller found firing at
        // the end tells whether the lead's end moved the timeline on.
        if (leaveLaserEntry) timeline.push_back(Entry(Kind::DropBullet, 1, 0.0f));
        timeline.push_back(Entry(Kind::DropBullet, 2, 0.0f));
        Attack(timeline);
        BossLighting* lead = boss->BossLazes[0].get();
        EXPECT_EQ(lead->BossParent(), boss);
        // Only the lead knows the boss, so only its end can report back; the follower is put out
        // along with it.
        EXPECT_EQ(Follower()->BossParent(), nullptr);
        // Ends the laser entry by hand before the beams have begun, which puts the timeline on
        // controller 1 while the lasers run on.
        if (leaveLaserEntry) boss->EndCurrentShot(Kind::nullvalue);
        ASSERT_TRUE(StepUntil([this] { return Follower()->_inShot; }));
        EXPECT_EQ(ErrorCount("ERROR: can't Loop without autodell"), 1u);  // the follower has no AutoEnd
        ASSERT_TRUE(StepUntil([lead] { return !lead->_inShot; }));
        EXPECT_FALSE(Follower()->_inShot);
        EXPECT_FALSE(Follower()->_collider->enabled());
        // Without the extra entry the lead's end steps from the laser to controller 2. With it the
        // timeline must stay on controller 1, as a second step would show 2.
        EXPECT_EQ(Firing(), firing);
    }
};

TEST_F(BossAttacksTest, LaserDataWithoutOverrideGivesTheFixedDefaults) {
    BossLighting* lead = Lead();
    // The 9s match neither the defaults nor the data, so a field that SetData leaves alone shows
    // up.
    lead->ReadyTime = 9.0f;
    lead->LifeLong = 9.0f;
    lead->Loop = 9;
    lead->DelayLoop = 9.0f;
    LazeShotData data = Laze(4, 0.2f, 2.0f, 0.7f);
    // The data keeps its numbers and only loses the flag, so any of them turning up in the laser
    // means the flag was not heeded.
    data.OverrideData = false;
    lead->SetData(data);
    EXPECT_FLOAT_EQ(lead->LifeLong, 1.5f);
    EXPECT_FLOAT_EQ(lead->ReadyTime, 1.5f);
    EXPECT_EQ(lead->Loop, 1);
    EXPECT_FLOAT_EQ(lead->DelayLoop, 3.0f);
    lead->SetData(Laze(4, 0.2f, 2.0f, 0.7f));
    EXPECT_FLOAT_EQ(lead->ReadyTime, 0.2f);
    EXPECT_FLOAT_EQ(lead->LifeLong, 2.0f);
    EXPECT_EQ(lead->Loop, 4);
    // SetData also loads the running count, which must start level with Loop.
    EXPECT_EQ(lead->_loopTemp, 4);
    EXPECT_FLOAT_EQ(lead->DelayLoop, 0.7f);
}

TEST_F(BossAttacksTest, AShotGivesItsLoopOfBeamsEachAfterAWarmUp) {
    struct Case {
        int loops;
        int beams;  // in 11.75 s: a warm-up of 0.5 s, a beam of 1 s and a pause of 0.5 s each
        bool over;
    };
    // One round takes 2 s, so the endless laser's beams start at 0.5, 2.5, 4.5, 6.5, 8.5 and 10.5
    // s: six. The next warm-up would start at 12 s, just after the watch ends, so warm-ups and
    // beams come out equal.
    for (const Case c : {Case{1, 1, true}, Case{3, 3, true}, Case{-1, 6, false}}) {
        BossLighting* lead = Lead();
        lead->SetData(Laze(c.loops));
        lead->Shot();
        int beams = 0, warmUps = 1;  // the first began inside Shot()
        bool wasOn = false, wasReady = lead->ReadyEffect->activeSelf();
        for (int frame = 0; frame < Frames(11.75); ++frame) {
            Step();
            const bool ready = lead->ReadyEffect->activeSelf();
            // Adds 1 only on the frame where the beam turns on, so a beam that shines for a second
            // still counts once.
            beams += lead->_inShot && !wasOn;
            warmUps += ready && !wasReady;
            wasOn = lead->_inShot;
            wasReady = ready;
        }
        EXPECT_EQ(beams, c.beams) << c.loops;
        EXPECT_EQ(warmUps, c.beams) << c.loops;
        if (c.over) {
            EXPECT_FALSE(lead->_inShot || lead->_collider->enabled()) << c.loops;
        }
        // The cases share one laser, so it is put out before the next case sets it up again.
        lead->Kill();
    }
}

TEST_F(BossAttacksTest, TheColliderIsOnBeforeTheWarmUpAndTheBeamGrowsToOnePastItsRange) {
    BossLighting* lead = Lead();
    engine::BoxCollider2D* box = lead->_collider.get();
    ASSERT_NE(box, nullptr);
    lead->SetData(Laze(3));
    lead->Shot();
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(lead->ReadyEffect->activeSelf());
    EXPECT_EQ(box->size(), Vector2(0.3f, 2.0f));  // the template's until the first beam
    ASSERT_TRUE(StepUntil([lead] { return lead->_inShot; }));
    // The laser hangs at y = -0.5; the playfield's bottom is at -4.8: a reach of 4.3.
    std::vector<float> lengths;
    for (int i = 0; i < 5; ++i) {
        Step();
        lengths.push_back(lead->_cacheRange);
    }
    // The beam starts at 1 and gains 1.5 a frame: 1.0, 2.5, 4.0. The next step would give 5.5 but
    // is held at the reach plus one, 4.3 + 1 = 5.3.
    const std::vector<float> expected{1.0f, 2.5f, 4.0f, 5.3f, 5.3f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(lengths[i], expected[i], 1e-4f) << i;
    EXPECT_NEAR(box->size().y, 5.3f, 1e-4f);
    // Half the length, downwards: the box is centred on its offset, so this keeps its top edge at
    // the laser while it grows.
    EXPECT_NEAR(box->offset().y, -2.65f, 1e-4f);
    ASSERT_TRUE(StepUntil([lead] { return !lead->_inShot; }));
    EXPECT_FLOAT_EQ(box->size().y, 0.0f);  // cleared between beams
    EXPECT_FALSE(box->enabled());
    ASSERT_TRUE(StepUntil([lead] { return lead->ReadyEffect->activeSelf(); }));
    EXPECT_TRUE(box->enabled());  // the next warm-up
    // Unlike the first warm-up, which still had the template's size, later ones have a collider
    // that is on but has no length.
    EXPECT_FLOAT_EQ(box->size().y, 0.0f);
}

TEST_F(BossAttacksTest, ABeamThatHitsStopsOneUnitShortOfTheHit) {
    BossLighting* lead = Lead();
    engine::GameObject* wall = MakeObject("wall");
    wall->SetLayer(9);
    wall->transform()->SetPosition({-1.0f, -3.0f, 0.0f});
    // Centred on y = -3 and half a unit high, the wall has its top at -2.75. It spans x from -1.5
    // to -0.5, which takes in the lead laser.
    wall->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 0.5f});
    // The mask holds one bit per layer, so this lets the beam see layer 9, the wall's, and nothing
    // else.
    lead->layermask = 1 << 9;
    lead->SetData(Laze(1, 0.0f, 2.0f));
    // With no warm-up effect set the laser must still fire.
    lead->ReadyEffect = nullptr;
    lead->Shot();
    // Gives the beam time to grow past 1.25, so the loop below sees it held back and not still on
    // its way.
    Step(3);
    // The wall's top is at -2.75, the laser at -0.5; the beam stays blocked frame after frame.
    for (int i = 0; i < 4; ++i) {
        Step();
        // From -0.5 down to -2.75 is 2.25; less one unit that leaves 1.25, and the head sits at
        // -0.5 - 1.25 = -1.75.
        EXPECT_NEAR(lead->_cacheRange, 1.25f, 1e-4f) << i;
        EXPECT_TRUE(lead->head->gameObject()->activeSelf()) << i;
        EXPECT_NEAR(lead->head->position().y, -1.75f, 1e-4f) << i;
    }
}

TEST_F(BossAttacksTest, AFlatLaserKeepsItsColliderFinite) {
    BossLighting* lead = Lead();
    // A length turned into local units by dividing by this scale would be infinite. The range must
    // still grow while the box keeps the template's size.
    lead->transform()->SetLocalScale({1.0f, 0.0f, 1.0f});
    lead->SetData(Laze(1, 0.0f));
    lead->ReadyEffect = nullptr;
    lead->Shot();
    Step(5);
    EXPECT_GT(lead->_cacheRange, 0.0f);
    EXPECT_EQ(lead->_collider->size(), Vector2(0.3f, 2.0f));
}

TEST_F(BossAttacksTest, TheLeadsEndPutsOutTheGroupAndMovesOnFromALaserEntry) {
    LeadEnds(false, 2);
}

TEST_F(BossAttacksTest, TheLeadsEndLeavesAnotherKindOfEntryRunning) {
    LeadEnds(true, 1);
}

TEST_F(BossAttacksTest, AnEndingLaserStartsTheNextLaserEntryFromInsideItsOwnShot) {
    Attack({LazeEntry(1), LazeEntry(1)});
    BossLighting* lead = boss->BossLazes[0].get();
    std::vector<int> indexes;
    int beams = 0;
    bool wasOn = false;
    for (int frame = 0; frame < Frames(7.0); ++frame) {
        Step();
        beams += lead->_inShot && !wasOn;
        wasOn = lead->_inShot;
        // Notes an index only when it changes, so the list holds the order of entries and not one
        // number a frame.
        if (indexes.empty() || indexes.back() != boss->_timelineIndex) indexes.push_back(boss->_timelineIndex);
    }
    // Each entry: a warm-up of 0.5 s and a beam of 1 s, with no pause between entries.
    EXPECT_EQ(beams, 5);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(BossAttacksTest, CustomDataWithoutOverrideGivesTheFixedDefaults) {
    CustomAttackBoss4* spinner = Spinner();
    CustomBossAttackInterface::CustomBossAttackData data;
    // Each of the four values differs from its default, so the two calls to SetData cannot be
    // mistaken for each other.
    data.HP = 7.0f;
    data.TimeLife = 3.0f;
    data.TimeMove_ParentObject = 1.0f;
    data.TimeMove_ChildObject = 4.0f;
    spinner->SetData(data);
    EXPECT_FLOAT_EQ(spinner->HP, 20.0f);
    EXPECT_FLOAT_EQ(spinner->TimeLife, 10.0f);
    EXPECT_FLOAT_EQ(spinner->TimeMove_ParentObject, 5.0f);
    EXPECT_FLOAT_EQ(spinner->TimeMove_ChildObject, 2.0f);
    data.overrideData = true;
    spinner->SetData(data);
    EXPECT_FLOAT_EQ(spinner->HP, 7.0f);
    EXPECT_FLOAT_EQ(spinner->TimeLife, 3.0f);
    EXPECT_FLOAT_EQ(spinner->TimeMove_ParentObject, 1.0f);
    EXPECT_FLOAT_EQ(spinner->TimeMove_ChildObject, 4.0f);
}

TEST_F(BossAttacksTest, TheTimedAttackPlaysItsTweensForItsLifeThenEndsItsEntry) {
    BossShotEdit entry = Entry(Kind::DropCustomAttack);
    entry.customAttackData.overrideData = true;
    entry.customAttackData.TimeLife = 2.0f;
    entry.customAttackData.TimeMove_ParentObject = 1.0f;
    // Longer than the attack's life of 2 s, so the life ends first and has to stop the child
    // tweens.
    entry.customAttackData.TimeMove_ChildObject = 3.0f;
    Attack({entry, Entry(Kind::DropBullet, 1, 0.0f)});
    CustomAttackBoss4* spinner = Spinner();
    EXPECT_TRUE(spinner->gameObject()->activeSelf());
    EXPECT_EQ(spinner->BossParent(), boss);
    EXPECT_FLOAT_EQ(spinner->DOTParent->Duration(), 1.0f);
    EXPECT_FLOAT_EQ(spinner->DOTChilds[1]->Duration(), 3.0f);
    Step();
    EXPECT_TRUE(spinner->DOTParent->tween().IsPlaying());
    // No controller fires yet: the timeline waits on this entry until the attack's life is over.
    EXPECT_EQ(Firing(), -1);
    Step(Frames(2.0));
    EXPECT_FALSE(spinner->gameObject()->activeSelf());
    EXPECT_FALSE(spinner->DOTChilds[0]->tween().IsPlaying());
    EXPECT_EQ(Firing(), 1);
}

TEST_F(BossAttacksTest, TheShieldLetsTheTimelineOnAndFadesOnlyAboveOneFifth) {
    CustomAttackBoss5* shield = Shield();
    // The entry runs whichever attack the boss points to, so this has to be set before the
    // timeline starts.
    boss->CustomAttack = shield;
    Attack({Entry(Kind::DropCustomAttack), Entry(Kind::DropBullet, 1, 0.0f)});
    EXPECT_EQ(Firing(), 1);  // moved on at once
    EXPECT_TRUE(shield->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(shield->currentHP, 20.0f);
    struct Hit {
        float damage;
        float alpha;
        bool up;
    };
    // Health goes 20, 16, 4, 3, 0. At 16 the alpha becomes 16 / 20 = 0.8. At 4 it is exactly one
    // fifth, which no longer counts as above, so the alpha stays at 0.8 until the shield goes down
    // at 0.
    for (const Hit h : {Hit{4, 0.8f, true}, Hit{12, 0.8f, true}, Hit{1, 0.8f, true}, Hit{3, 0.8f, false}}) {
        shield->TakeDamage(h.damage, false);
        EXPECT_FLOAT_EQ(shield->sheldRenderer->color().a, h.alpha) << shield->currentHP;
        EXPECT_EQ(shield->gameObject()->activeSelf(), h.up) << shield->currentHP;
        if (h.damage == 12) {
            // Taken up, this would have filled the health to 20 again.
            shield->SetData({});  // up: ignored
            EXPECT_FLOAT_EQ(shield->currentHP, 4.0f);
        }
    }
    shield->TakeDamage(5.0f, false);  // down: ignored
    EXPECT_FLOAT_EQ(shield->currentHP, 0.0f);
}

TEST_F(BossAttacksTest, TheBossesDeathPutsOutItsLasersAndItsCustomAttack) {
    // An endless laser cannot stop by itself, so the boss's death is what puts it out.
    BossShotEdit entry = LazeEntry(-1);
    Attack({entry});
    // The timeline holds only a laser entry, so the custom attack is switched on by hand to have
    // something to put out.
    Spinner()->gameObject()->SetActive(true);
    boss->CustomAttack = Spinner();
    ASSERT_TRUE(StepUntil([this] { return boss->BossLazes[0]->_inShot; }));
    boss->TakeDamage(100.0f, false);
    EXPECT_FALSE(boss->BossLazes[0]->gameObject()->activeSelf());
    EXPECT_FALSE(Follower()->gameObject()->activeSelf());
    EXPECT_FALSE(Spinner()->gameObject()->activeSelf());
    // One line for the whole group, although two lasers went out.
    EXPECT_EQ(Lines(engine::LogLevel::Log, "TURN OFF LAZE").size(), 1u);
}

}  // namespace
