// The pattern controller, the engine's own clock and auto release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pattern_fixture.h"

namespace {

using engine::LogLevel;
using engine::Vector3;
using pattern_testing::PatternFixture;

// Records its object's name each time it is told to shoot.
class CountingShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(CountingShot, ZepBaseShot)
public:
    // Static, so that several shots write into one list and the order between them is kept.
    static inline std::vector<std::string> fired;
    void Shot() override { fired.push_back(name()); }
};

class ZepShotCtrlTest : public PatternFixture {
protected:
    // The record outlives each test: start every test from an empty one.
    ZepShotCtrlTest() { CountingShot::fired.clear(); }

    ZepShotCtrl* Controller(bool startOnAwake) {
        auto* ctrl = MakeWith<ZepShotCtrl>("ctrl");
        // Set before the first frame, in time for the controller's own start. Tests that pass
        // false call StartShotRoutine themselves.
        ctrl->StartOnAwake = startOnAwake;
        return ctrl;
    }
    CountingShot* Counting(const char* name) { return MakeWith<CountingShot>(name); }
    std::vector<std::string> Warnings() const { return Lines(LogLevel::Warning, "Cannot shot"); }
};

// The routine refuses a list in which no entry has a delay above zero, since it would have nothing
// to wait for. ShotAll fires without looking at the delays, so the same list works there.
TEST_F(ZepShotCtrlTest, TheOnlyEntryWithoutADelayNeverStartsWhileShotAllFiresIt) {
    ZepShotCtrl* ctrl = Controller(true);
    auto* shot = MakeShot<ZepLinearShot>();
    shot->BulletNum = 1;
    ctrl->ShotList = {{shot, 0.0f}};
    Step(90);  // past the start delay of 1 s
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Cannot shot because all AfterDelay of ShotList is zero."});
    EXPECT_FALSE(ctrl->Shooting);
    EXPECT_TRUE(Live().empty());

    ctrl->ShotAll();
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(ZepShotCtrlTest, AListThatCannotRunLogsBothReasonsAndAnEmptyOneItsOwn) {
    ZepShotCtrl* ctrl = Controller(false);
    // One entry with two faults, no shot and no delay: both are logged, so the first does not hide
    // the second.
    ctrl->ShotList = {{nullptr, 0.0f}};
    ctrl->StartShotRoutine();
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Cannot shot because all ShotObj of ShotList is not set.",
                                                    "Cannot shot because all AfterDelay of ShotList is zero."}));
    ctrl->ShotList.clear();
    ctrl->StartShotRoutine();
    ctrl->ShotAll();
    // Two lines, one from StartShotRoutine and one from ShotAll.
    EXPECT_EQ(Lines(LogLevel::Warning, "Cannot shot because ShotList is not set.").size(), 2u);
    EXPECT_FALSE(ctrl->Shooting);
}

TEST_F(ZepShotCtrlTest, RandomLoopingFiresEveryEntryOncePerPass) {
    ZepShotCtrl* ctrl = Controller(false);
    ctrl->AtRandom = true;
    for (const char* name : {"A", "B", "C"}) ctrl->ShotList.push_back({Counting(name), 0.5f});
    ctrl->StartShotRoutine();
    // 260 frames are 4.33 s. Nine shots fall at 0 to 4.0 s and the tenth would be due at 4.5 s, so
    // exactly three passes of three are recorded.
    Step(260);  // fires at 0, 0.5, ... 4.0 s
    ASSERT_EQ(CountingShot::fired.size(), 9u);
    for (std::size_t pass = 0; pass < 3; ++pass) {
        std::vector<std::string> names(CountingShot::fired.begin() + pass * 3, CountingShot::fired.begin() + pass * 3 + 3);
        // The order within a pass is random, so each group of three is sorted; a name repeated or
        // left out within a pass would still show.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"})) << "pass " << pass;
    }
    EXPECT_TRUE(ctrl->Shooting);
}

TEST_F(ZepShotCtrlTest, InOrderWithoutLoopingItEndsAfterTheLastEntrysDelay) {
    ZepShotCtrl* ctrl = Controller(false);
    ctrl->Loop = false;
    ctrl->ShotList = {{Counting("A"), 0.5f}, {Counting("B"), 0.5f}};
    ctrl->StartShotRoutine();
    ctrl->StartShotRoutine();  // already shooting: nothing
    // The first entry fires inside StartShotRoutine, before any frame. A second routine would have
    // recorded another "A".
    EXPECT_EQ(CountingShot::fired, std::vector<std::string>{"A"});
    Step(40);
    EXPECT_EQ(CountingShot::fired, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ctrl->Shooting);  // waits the last delay
    Step(30);
    EXPECT_FALSE(ctrl->Shooting);
    Step(60);
    EXPECT_EQ(CountingShot::fired.size(), 2u);
}

TEST_F(ZepShotCtrlTest, ALaterDelayWrittenToAnEntryReachesTheRunningRoutine) {
    ZepShotCtrl* ctrl = Controller(false);
    ctrl->ShotList = {{Counting("A"), 0.2f}, {Counting("B"), 0.2f}};
    ctrl->StartShotRoutine();
    // B's delay is read when its turn comes, not when the routine starts. B fires at 0.2 s and the
    // next shot is due only at 5.2 s; with the old delay of 0.2 s more shots would have followed
    // within the 60 frames.
    ctrl->ShotList[1].AfterDelay = 5.0f;  // while A's wait runs
    Step(60);
    EXPECT_EQ(CountingShot::fired, (std::vector<std::string>{"A", "B"}));
}

TEST_F(ZepShotCtrlTest, StoppingOrSwitchingOffLeavesFiredBulletsFlying) {
    for (bool switchOff : {false, true}) {
        ZepShotCtrl* ctrl = Controller(false);
        // The shot sits on the controller's own object, so switching that object off also ends the
        // wait for the second line. StopShotRoutine ends only the controller's routine, and the
        // fan still fires its other five bullets.
        auto* fan = ctrl->gameObject()->AddComponent<ZepNwayShot>();
        fan->BulletPrefab = bulletTemplate;
        fan->BulletNum = 10;  // two lines of five, 0.1 s apart
        ctrl->ShotList = {{fan, 1.0f}};
        ctrl->StartShotRoutine();
        const std::size_t fired = Live().size();
        EXPECT_EQ(fired, 5u);
        const Vector3 before = Live().front()->transform()->position();
        if (switchOff) {
            ctrl->gameObject()->SetActive(false);
        } else {
            ctrl->StopShotRoutine();
        }
        EXPECT_FALSE(ctrl->Shooting);
        Step(20);
        EXPECT_EQ(Live().size(), fired + (switchOff ? 0u : 5u)) << "switch off " << switchOff;
        EXPECT_LT(Live().front()->transform()->position().y, before.y - 0.3f);
        // Clears the field, so that the second pass again counts from an empty one.
        for (ZepBullet* b : Live()) b->gameObject()->SetActive(false);
    }
}

// ---- the clock and auto release

class ZepClockTest : public PatternFixture {};

TEST_F(ZepClockTest, TimeScaleZeroFreezesBulletsWaitsAndAutoRelease) {
    auto* shot = MakeShot<ZepLinearShot>();
    shot->BulletNum = 2;
    shot->BetweenDelay = 0.5f;
    shot->UseAutoRelease = true;
    shot->AutoReleaseTime = 1.0f;
    shot->Shot();
    Step(10);
    ASSERT_EQ(Live().size(), 1u);
    ZepBullet* first = Live().front();
    const Vector3 at = first->transform()->position();

    engine::Time::SetTimeScale(0.0f);
    // Three seconds of real time, longer than both the wait of 0.5 s and the release time of 1 s,
    // so either one would show if it ran on real time.
    Step(180);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(first->transform()->position(), at);
    EXPECT_EQ(ZepTimer::Instance()->DeltaTime(), 0.0f);

    engine::Time::SetTimeScale(1.0f);
    // With the 10 frames before the pause this makes 40, or 0.67 s: past the wait, but short of
    // the first bullet's release.
    Step(30);  // the wait of 0.5 s ends
    EXPECT_EQ(Live().size(), 2u);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    Step(25);  // the first bullet is 1.08 s old
    EXPECT_FALSE(first->gameObject()->activeSelf());
}

TEST_F(ZepClockTest, AutoReleaseReturnsABulletOnceAndSparesItsNextLife) {
    auto* brief = MakeShot<ZepLinearShot>({}, "brief");
    auto* lasting = MakeShot<ZepLinearShot>({}, "lasting");
    for (auto [shot, life] : {std::pair{brief, 0.5f}, std::pair{lasting, 2.0f}}) {
        shot->BulletNum = 1;
        shot->UseAutoRelease = true;
        shot->AutoReleaseTime = life;
    }
    brief->Shot();
    ZepBullet* bullet = Live().front();
    Step(12);
    // Returned and handed out again between two frames: the same copy, a new life.
    SimplePool::Despawn(bullet->gameObject());
    lasting->Shot();
    ASSERT_EQ(Live().size(), 1u);
    ASSERT_EQ(Live().front(), bullet);
    // 42 frames after the brief shot, past its 30, but only 0.5 s into the new life of 2 s. The
    // old deadline must not apply to the reused copy.
    Step(30);  // past the brief shot's deadline
    EXPECT_TRUE(bullet->gameObject()->activeSelf());
    Step(100);
    EXPECT_FALSE(bullet->gameObject()->activeSelf());
    // A second return of the same copy would have shelved it twice and made this 2.
    EXPECT_EQ(SimplePool::GetStackCount(bulletTemplate), 1);
}

}  // namespace
