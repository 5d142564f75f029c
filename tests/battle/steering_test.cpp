/*
 * Steers the ship with queued pointer and key events and checks movement, camera and pause. The
 * fixture owns an input system built on the test engine; events wait in its queue until a Step
 * runs, so a test queues first, steps next and reads the result last. Battle tests begin with
 * LoadAndFlyIn, because the ship does not obey the finger before the fly-in is over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle_fixture.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"

namespace {

using battle_testing::BattleFixture;
using engine::InputEvent;
using engine::Vector3;

class SteeringTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // The base SetUp has to run first, since the input system is built on engine().
        input_ = std::make_unique<engine::InputSystem>(engine());
        // The flag is static and one test switches it off, so it is set again for each test.
        InputManager::ShakeCamOnMove = true;
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so that the input system goes before the base
        // fixture cleans up the engine it was built on.
        input_.reset();
        BattleFixture::TearDown();
    }
    // Pointer events in screen pixels (100 to a world unit, origin bottom left).
    void Pointer(InputEvent::Kind kind, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.position = {x, y};
        input_->Queue(e);
    }
    void Key(engine::KeyCode key) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyPress;
        e.key = key;
        input_->Queue(e);
    }
    // Loads the battle and waits for steering (3 s into the mission spawn).
    void LoadAndFlyIn() {
        LoadBattle();
        StepSeconds(3.5f);
        // A failed ASSERT leaves only this helper, not the calling test, whose remaining checks
        // then run without steering and may fail as well.
        ASSERT_TRUE(InputManager::Instance->CanControlPermission);
    }
    Vector3 Root() const { return player()->transform()->position(); }
    std::unique_ptr<engine::InputSystem> input_;
};

TEST_F(SteeringTest, FollowChasesAPointAboveTheFingerButNotInThePressFrame) {
    LoadAndFlyIn();
    const Vector3 before = Root();
    // The view is 540 by 960 pixels, so this press lies 100 right of and 100 below the centre, at
    // (1, -1) in the world. The ship aims 0.35 above it.
    Pointer(InputEvent::Kind::PointerDown, 370, 380);
    Step();
    EXPECT_EQ(Root(), before) << "no move in the press frame";
    Step();
    // At 20 units a second and 60 frames a second, one frame covers a third of a unit.
    EXPECT_NEAR((Root() - before).magnitude(), 20.0f / 60.0f, 1e-3f) << "at the root's speed";
    StepSeconds(1.0f);
    const float camX = engine::Camera::main()->transform()->position().x;
    EXPECT_NEAR(camX, 0.05f * Root().x, 1e-4f);
    // The camera slides by a twentieth of the ship's x and carries the world point under the
    // resting finger along. Ship and camera therefore settle together, at an x of about 1.05
    // rather than 1.
    EXPECT_NEAR(Root().x, 1.0f + camX, 0.02f);
    EXPECT_NEAR(Root().y, -1.0f + 0.35f, 1e-3f);
}

TEST_F(SteeringTest, PointMovesByTheFingersMovementFromWherePermissionReturns) {
    engine::Prefs::SetInt("INPUT_TYPE_KEY", 1);
    // A sliding camera would change the world point under the finger. With it still, 100 pixels
    // are exactly one unit.
    InputManager::ShakeCamOnMove = false;
    LoadAndFlyIn();
    const Vector3 start = Root();
    Pointer(InputEvent::Kind::PointerDown, 100, 300);
    Step();
    EXPECT_EQ(Root(), start);
    InputManager::Instance->CanControlPermission = false;
    for (int i = 1; i <= 5; ++i) {
        Pointer(InputEvent::Kind::PointerMove, 100.0f + 10 * i, 300);
        Step();
    }
    EXPECT_EQ(Root(), start) << "a held finger without permission does not steer";
    InputManager::Instance->CanControlPermission = true;
    for (int i = 6; i <= 15; ++i) {
        Pointer(InputEvent::Kind::PointerMove, 100.0f + 10 * i, 300);
        Step();
    }
    // The finger went from 100 to 150 without permission and from 150 to 250 with it. Only the
    // last 100 pixels count, giving 1.0; a jump by the missed part would give 1.5.
    EXPECT_NEAR(Root().x - start.x, 1.0f, 1e-4f) << "only the movement since permission returned";
    EXPECT_NEAR(Root().y, start.y, 1e-4f);
    Pointer(InputEvent::Kind::PointerUp, 250, 300);
    Step();
    EXPECT_FALSE(InputManager::Instance->_IsTouch);
}

TEST_F(SteeringTest, AFingerOnAHudButtonNeverSteers) {
    engine::Resources::Load<SelectItemType>("Data/Items/Bomb")->SetAmount(2);
    LoadAndFlyIn();
    battle()->ActiveBombButton(true);
    // Markers that no press here would produce: a steering touch would overwrite them, so finding
    // 7 afterwards shows that the touch was not even recorded as a starting point.
    InputManager::Instance->_LastXpos = 7;
    InputManager::Instance->_LastYpos = 7;
    const Vector3 before = Root();
    Pointer(InputEvent::Kind::PointerDown, 488, 52);
    Step();
    // The finger leaves the button and drags across the open field. What it was pressed on decides
    // for the whole touch, not where it is now.
    for (int i = 0; i < 30; ++i) {
        Pointer(InputEvent::Kind::PointerMove, 400.0f - 5 * i, 200);
        Step();
    }
    EXPECT_EQ(Root(), before);
    EXPECT_FLOAT_EQ(InputManager::Instance->_LastXpos, 7);
    EXPECT_FLOAT_EQ(InputManager::Instance->_LastYpos, 7);
}

TEST_F(SteeringTest, MovesStopAtTheViewRectangle) {
    LoadAndFlyIn();
    const Vector3 corner = player()->MoveQuickTo({100, 100, 0});
    // The sides keep a margin of 2 percent of the half width, so x stops at 2.646. The top has no
    // margin, while the bottom keeps 2 percent of the full height and stops at -4.608.
    EXPECT_NEAR(corner.x, 2.7f * 0.98f, 1e-3f);
    EXPECT_NEAR(corner.y, 4.8f, 1e-3f);
    const Vector3 low = player()->MoveQuickTo({-100, -100, 0});
    EXPECT_NEAR(low.x, -2.7f * 0.98f, 1e-3f);
    EXPECT_NEAR(low.y, -4.8f + 9.6f * 0.02f, 1e-3f);
}

TEST_F(SteeringTest, CameraSlidesWithTheShipExceptDuringAShake) {
    LoadAndFlyIn();
    player()->MoveQuickTo({2, -3, 0});
    Step();
    engine::Transform* cam = engine::Camera::main()->transform();
    // Only x follows the ship, by a twentieth: 2 becomes 0.1, while the ship's y of -3 leaves the
    // camera's y at 0.
    EXPECT_EQ(cam->position(), Vector3(0.1f, 0, -10));
    InputManager::Instance->ShakeCamOnDam(1.0f, 1.0f, false);
    StepSeconds(0.5f);
    EXPECT_TRUE(InputManager::Instance->onShakeCam);
    EXPECT_NE(cam->position(), Vector3(0.1f, 0, -10));
    StepSeconds(0.55f);
    EXPECT_FALSE(InputManager::Instance->onShakeCam);
    EXPECT_TRUE(InputManager::Instance->_canControl);
    // The shake has ended by now, and one more frame lets the slide take the camera back to its
    // place.
    Step();
    EXPECT_EQ(cam->position(), Vector3(0.1f, 0, -10));
}

TEST_F(SteeringTest, EscapeTogglesThePausePanelAndMaxPowerHoldsWhilePaused) {
    LoadAndFlyIn();
    battle()->PlayerActiveMaxPowerBuff();
    EXPECT_FLOAT_EQ(Context::firerate, Context::FIRERATE_INACTION);
    // The weapon index counts from 0, so the strongest weapon is one below MaxPower.
    EXPECT_EQ(ship()->weaponIndex, ship()->Data()->MaxPower() - 1);
    Key(engine::KeyCode::Escape);
    Step();
    EXPECT_TRUE(hud()->IsPlause());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    StepSeconds(10.0f);
    EXPECT_TRUE(battle()->_maxPower_bool) << "the timer holds at time scale 0";
    Key(engine::KeyCode::Escape);
    Step(2);
    EXPECT_FALSE(hud()->IsPlause());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Ten seconds passed during the pause without using up the buff. After resuming it is still on
    // at 4.8 s and gone at 5.1 s, so it lasts about five seconds of game time.
    StepSeconds(4.8f);
    EXPECT_TRUE(battle()->_maxPower_bool);
    StepSeconds(0.3f);
    EXPECT_FALSE(battle()->_maxPower_bool);
    EXPECT_FLOAT_EQ(Context::firerate, Context::FIRERATE_NORMAL);
    EXPECT_EQ(ship()->weaponIndex, battle()->weaponLevel);
}

TEST_F(SteeringTest, TrackingCameraJumpsToItsTaggedTargetThenEasesTowardIt) {
    // This test loads no battle: the tracker finds its target by the tag alone, so the tagged
    // object is made first.
    engine::GameObject* target = MakeObject("target");
    target->SetTag("Player");
    target->transform()->SetPosition({3, 0, 0});
    auto* tracker = MakeWith<TrackingCamera>("tracker");
    Step();
    EXPECT_EQ(tracker->target.get(), target->transform());
    EXPECT_EQ(tracker->transform()->position(), Vector3(3, 0, -1));
    target->transform()->SetPosition({6, 0, 0});
    Step();
    // The first frame jumped straight to x 3. From then on each frame covers its own duration's
    // share of the distance left: 3 units times 1/60 gives 3.05.
    EXPECT_NEAR(tracker->transform()->position().x, 3.0f + 3.0f / 60.0f, 1e-4f) << "a sixtieth of the way";
    EXPECT_NEAR(tracker->transform()->position().z, -1.0f, 1e-4f);
}

}  // namespace
