/*
 * Drives the input system one frame at a time and checks what game code reads. Events come from a
 * parsed script, from Queue, or from Application notifications; they wait until the frame's input
 * phase and then change the state that Input and Application report. Probe behaviours record that
 * state or the callbacks they receive. Frames count from 1 here, so the first Step runs frame 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "engine/input/input.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

// Writes what Update sees of the pointer each frame, so the test checks what game code
// reads, after the input phase.
class PointerProbe : public Behaviour {
    ENGINE_BEHAVIOUR(PointerProbe, Behaviour)
public:
    std::vector<std::string> frames;
    void Update() override {
        std::ostringstream out;
        // One record reads as down, held and up flags, then the touch count and, for a single
        // touch, its phase, position and movement.
        out << (Input::GetMouseButtonDown(0) ? "D" : "-") << (Input::GetMouseButton(0) ? "H" : "-")
            << (Input::GetMouseButtonUp(0) ? "U" : "-") << " " << Input::touchCount();
        if (Input::touchCount() == 1) {
            const Touch t = Input::GetTouch(0);
            // Indexed by the value of the phase, so the order must match the enum.
            static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
            out << " " << phases[static_cast<int>(t.phase)] << " " << t.position.x << ","
                << t.position.y << " d" << t.deltaPosition.x << "," << t.deltaPosition.y;
        }
        frames.push_back(out.str());
    }
};

class AppProbe : public Behaviour {
    ENGINE_BEHAVIOUR(AppProbe, Behaviour)
public:
    // Each entry starts with the frame number, so the tests check when a callback came as well as
    // which one.
    std::vector<std::string> events;
    void OnApplicationPause(bool paused) override {
        events.push_back(std::to_string(Time::frameCount()) + (paused ? " paused" : " resumed"));
    }
    void OnApplicationFocus(bool focused) override {
        events.push_back(std::to_string(Time::frameCount()) + (focused ? " focused" : " blurred"));
    }
};

class InputTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Built on the fixture's engine, so it is created after the base set-up and released
        // before the base tear-down.
        input_ = std::make_unique<InputSystem>(engine());
    }
    void TearDown() override {
        input_.reset();
        EngineFixture::TearDown();
    }
    void Script(const char* text) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(ParseInputScript(text, "test.txt", script, &error)) << error;
        input_->SetScript(std::move(script));
    }
    InputSystem& input() { return *input_; }

private:
    std::unique_ptr<InputSystem> input_;
};

TEST_F(InputTest, PointerEdgesAndTheOneFingerTouchAcrossFrames) {
    auto* probe = MakeWith<PointerProbe>("Probe");
    Script("2 down 270 480\n3 move 300 500\n5 up 310 505\n7 down 1 1\n7 up 2 2\n");
    Step(8);
    // Entry 0 is frame 1. The first movement is measured from 0, 0. In frame 7 the press at 1, 1
    // and the release at 2, 2 merge into one ended touch, whose movement counts from the last
    // known position: 2 - 310 = -308 and 2 - 505 = -503.
    const std::vector<std::string> expected = {
        "--- 0",
        "DH- 1 began 270,480 d270,480",
        "-H- 1 moved 300,500 d30,20",
        "-H- 1 stationary 300,500 d0,0",
        "--U 1 ended 310,505 d10,5",
        "--- 0",
        "D-U 1 began 2,2 d-308,-503",  // pressed and released within one frame
        "--- 0",
    };
    EXPECT_EQ(probe->frames, expected);
    EXPECT_EQ(Input::mousePosition(), Vector3(2, 2, 0));
    EXPECT_EQ(ErrorCount(), 0u);

    Input::GetTouch(0);  // no touch now: an error, not a crash
    EXPECT_EQ(ErrorCount("GetTouch"), 1u);
}

TEST_F(InputTest, KeysAndTextHoldForTheirFrames) {
    Script("0 text hi there\n2 key escape\n2 keydown left\n4 keyup left\n4 key f1\n");
    struct Seen {
        bool escDown, escHeld, escUp, leftHeld, leftUp, menu;
        std::string text;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 5; ++i) {
        Step();
        // Read after the Step, so entry i holds the state left by frame i + 1.
        seen.push_back({Input::GetKeyDown(KeyCode::Escape), Input::GetKey(KeyCode::Escape),
                        Input::GetKeyUp(KeyCode::Escape), Input::GetKey(KeyCode::LeftArrow),
                        Input::GetKeyUp(KeyCode::LeftArrow), Input::GetKeyDown(KeyCode::F1),
                        Input::inputString()});
    }
    EXPECT_EQ(seen[0].text, "hi there");  // frame 0 lines apply in the first frame
    EXPECT_EQ(seen[1].text, "");
    // A key command presses in its own frame and releases by itself in the next, while keydown
    // holds until its keyup.
    EXPECT_TRUE(seen[1].escDown && seen[1].escHeld && !seen[1].escUp);
    EXPECT_TRUE(!seen[2].escDown && !seen[2].escHeld && seen[2].escUp);
    EXPECT_FALSE(seen[3].escUp);
    EXPECT_TRUE(seen[1].leftHeld && seen[2].leftHeld && !seen[2].leftUp);
    EXPECT_TRUE(!seen[3].leftHeld && seen[3].leftUp);
    EXPECT_TRUE(seen[3].menu);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(input().hasPendingScript());
}

TEST_F(InputTest, TiltReadsFlatAtRestAndFollowsKeysAndScripts) {
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
    struct Case {
        const char* name;
        std::vector<KeyCode> held;
        Vector2 scripted;
        Vector3 expected;
    };
    // Gravity keeps length 1, so z is whatever the sideways tilt leaves over.
    const float z = -std::sqrt(1.0f - kKeyTilt * kKeyTilt);
    const Case cases[] = {
        {"at rest", {}, {0, 0}, {0, 0, -1}},
        {"right", {KeyCode::RightArrow}, {0, 0}, {kKeyTilt, 0, z}},
        {"down", {KeyCode::DownArrow}, {0, 0}, {0, -kKeyTilt, z}},
        {"left and right cancel", {KeyCode::LeftArrow, KeyCode::RightArrow}, {0, 0}, {0, 0, -1}},
        {"scripted full right", {}, {1, 0}, {1, 0, 0}},
        {"key beyond full tilt is clamped", {KeyCode::RightArrow}, {1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.held) input().Queue({.kind = InputEvent::Kind::KeyDown, .key = k});
        // Sent in each case, even as 0, 0, so that no case depends on the tilt left by the one
        // before.
        input().Queue({.kind = InputEvent::Kind::Tilt, .position = c.scripted});
        Step();
        const Vector3 a = Input::acceleration();
        EXPECT_NEAR(a.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(a.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(a.z, c.expected.z, 1e-6f) << c.name;
        // Takes effect in the next case's Step, where these releases are queued ahead of the new
        // presses.
        for (KeyCode k : c.held) input().Queue({.kind = InputEvent::Kind::KeyUp, .key = k});
    }
}

TEST_F(InputTest, PauseAndFocusReachBehavioursOncePerChange) {
    auto* probe = MakeWith<AppProbe>("Probe");
    // The repeated pause and focus lines change nothing and must not cause a second callback.
    Script("3 pause\n3 pause\n4 resume\n5 blur\n6 focus\n6 focus\n");
    Step(6);
    EXPECT_EQ(probe->events,
              (std::vector<std::string>{"3 paused", "4 resumed", "5 blurred", "6 focused"}));

    // From code: delivered in the next frame's input phase.
    Application::NotifyPause(true);
    // Until the next Step, neither the probe nor isPaused() shows the change.
    EXPECT_TRUE(probe->events.size() == 4 && !Application::isPaused());
    Step();
    EXPECT_EQ(probe->events.back(), "7 paused");
    EXPECT_TRUE(Application::isPaused());

    // A switched-off behaviour hears nothing.
    probe->gameObject()->SetActive(false);
    // The state still changes, as the last check shows, but the switched-off probe stays at five
    // entries.
    Application::NotifyPause(false);
    Step();
    EXPECT_EQ(probe->events.size(), 5u);
    EXPECT_FALSE(Application::isPaused());
}

TEST_F(InputTest, QuitIsRequestedInItsFrame) {
    Script("3 quit\n");
    // Two steps end with frame 2, one short of the quit line.
    Step(2);
    EXPECT_FALSE(Application::isQuitRequested());
    Step();
    EXPECT_TRUE(Application::isQuitRequested());
}

TEST(ApplicationTest, WithoutAnInputSystemNotificationsArriveAtOnce) {
    Console::SetEcho(false);
    Engine engine;
    GameObject* go = GameObject::Create("Probe");
    auto* probe = go->AddComponent<AppProbe>();
    // With no input phase to wait for, the callback runs inside the call, still at frame 0. The
    // second call brings no change and is dropped.
    Application::NotifyFocus(false);
    Application::NotifyFocus(false);
    EXPECT_EQ(probe->events, std::vector<std::string>{"0 blurred"});
    EXPECT_FALSE(Application::isFocused());
    // Input still answers with resting values when there is no system behind it.
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace engine
