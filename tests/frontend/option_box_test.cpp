// The older settings box and its dials: the dial driven by a scripted pointer on a real canvas
// (event camera, raycaster, pointer input module), and the shipped box over the audio manager:
// the volumes it opens at and stores, its toggles' clicks, its place on the box stack and the
// back key.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base_box.h"
#include "core/base_scene.h"
#include "core/context.h"
#include "core/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/ui/ui_fixture.h"
#include "frontend/option_box.h"
#include "frontend/radial_slider.h"

namespace {

using engine::Vector2;

// The needle's turn as the dial's angle: its local rotation is -angle about the screen axis.
float NeedleAngle(const engine::RectTransform* needle) {
    // The needle is turned by minus the angle and euler angles are read back in 0..360, so 360 - z
    // recovers it: a dial at 45 reads z = 315 and gives 45, one at 180 reads 180.
    const float z = needle->localEulerAngles().z;  // 0..360
    // An unturned needle reads z = 0, which the subtraction would report as 360. Values just under
    // 360 need no such case, since they already come out as small angles.
    return z < 0.5f ? 0.0f : 360.0f - z;
}

// Builds a bare dial by hand instead of loading a template, so that each test chooses whether its
// canvas can be raycast. Each test calls Build once, then drives the pointer with offsets from the
// dial's centre.
class DialTest : public engine::testing::UIFixture {
protected:
    // The face is the one graphic made here, drawn with zero alpha, and the needle is a plain rect
    // on it. The target and the callback are set before the first Step, so the dial is fully wired
    // when its first frame runs.
    void Build(bool withRaycaster) {
        if (withRaycaster) canvas()->gameObject()->AddComponent<engine::GraphicRaycaster>();
        eventSystem()->gameObject()->AddComponent<engine::PointerInputModule>();
        engine::Image* face = MakeImage("Dial", canvas(), {0, 0}, {160, 160}, engine::Color(1, 1, 1, 0));
        needle = MakeRect("Needle", face, {0, 0}, {60, 8});
        dial = face->gameObject()->AddComponent<RadialSlider>();
        dial->target = needle;
        dial->OnRatioChange = [this](float r) { ratios.push_back(r); };
        Step();
    }
    // Pointer over the dial's centre + offset, pressed, and one frame for the routine.
    void HoldAt(Vector2 offset) {
        // The pointer is placed before the press, and the frame comes last because the dial writes
        // its angle from a per-frame routine. The button stays down until the test calls Release.
        MoveTo(Screen(offset));
        Press(Screen(offset));
        Step();
    }

    RadialSlider* dial = nullptr;
    engine::RectTransform* needle = nullptr;
    // Each ratio the dial reported, in order. Tests clear it before a phase, so an empty list
    // means that the phase reported nothing.
    std::vector<float> ratios;
};

TEST_F(DialTest, AHeldPointerTurnsTheNeedleOverTheUpperHalfAndSticksBelowToTheNearerEnd) {
    Build(true);
    struct Case {
        const char* where;
        Vector2 offset;
        float angle;
    };
    // Angles run clockwise from the left end over the top to the right end at 180. Below the
    // centre the angle sticks to an end: lower left gives 0 and lower right 180, while straight
    // below, equally far from both, goes to 180.
    const Case cases[] = {{"left", {-60, 0}, 0},          {"upper left", {-50, 50}, 45},
                          {"above", {0, 60}, 90},         {"upper right", {50, 50}, 135},
                          {"right", {60, 0}, 180},        {"lower right", {50, -50}, 180},
                          {"below", {0, -60}, 180},       {"lower left", {-50, -50}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Without this, the checks below could pass on a ratio left from the case before.
        ratios.clear();
        HoldAt(c.offset);
        EXPECT_NEAR(dial->_angle, c.angle, 0.5f);
        EXPECT_NEAR(NeedleAngle(needle), c.angle, 0.5f);
        ASSERT_FALSE(ratios.empty());
        // The reported ratio is the angle over the half turn: upper left is 45 / 180 = 0.25.
        EXPECT_NEAR(ratios.back(), c.angle / 180.0f, 0.005f);
        // Ends the hold, so the next case begins with a fresh press instead of a drag from this
        // one.
        Release(Screen(c.offset));
    }
}

TEST_F(DialTest, ThePointerMovesTheNeedleOnlyWhileHeld) {
    Build(true);
    MoveTo(Screen({0, 60}));
    MoveTo(Screen({60, 0}));
    Step();
    // Crossing the dial with no button down must neither report nor turn. The angle is compared
    // exactly, because nothing should have written it.
    EXPECT_TRUE(ratios.empty());
    EXPECT_EQ(dial->_angle, 0.0f);

    HoldAt({0, 60});
    const std::size_t whileHeld = ratios.size();
    Step(3);
    // Written every held frame, changed or not.
    EXPECT_GE(ratios.size(), whileHeld + 3);
    Release(Screen({0, 60}));
    ratios.clear();
    // Left of centre would be angle 0, so an angle still at 90 below shows that the released dial
    // no longer follows the pointer.
    MoveTo(Screen({-60, 0}));
    Step();
    EXPECT_TRUE(ratios.empty());
    EXPECT_NEAR(dial->_angle, 90.0f, 0.5f);

    // SetRatio turns the needle alone.
    dial->SetRatio(1.0f);
    // After SetRatio the needle and _angle disagree, 180 against 90, and no callback fires. A
    // caller can thus show a stored value without having it reported back as a change.
    EXPECT_NEAR(NeedleAngle(needle), 180.0f, 0.5f);
    EXPECT_NEAR(dial->_angle, 90.0f, 0.5f);
    EXPECT_TRUE(ratios.empty());
}

TEST_F(DialTest, ADialWhoseCanvasHasNoRaycasterWarnsAndStaysPut) {
    Build(false);
    HoldAt({0, 60});
    Step(2);
    // The pointer stays down for three frames, yet the warning appears once and is not repeated
    // each frame.
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "raycaster").size(), 1u);
    EXPECT_TRUE(ratios.empty());
    EXPECT_EQ(dial->_angle, 0.0f);
    EXPECT_EQ(NeedleAngle(needle), 0.0f);
}

// A scene controller that counts the back presses that reach it.
class EscapeCountingScene : public BaseScene {
    ENGINE_BEHAVIOUR(EscapeCountingScene, BaseScene)
public:
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override { ++presses; }
    int presses = 0;
};

// Runs the shipped box against a real audio system and music manager, with a scene controller
// underneath to receive the back presses that the box does not take.
class OptionBoxTest : public engine::testing::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        audio = std::make_unique<engine::AudioSystem>(engine());
        // The levels are cleared by name before the music manager is made, so each test starts
        // without volumes set earlier on the mixer. If the mixer doesn't load, this step is
        // skipped.
        if (auto mixer = engine::AudioMixer::Load("Audio/MainMixer"))
            for (const char* name : {"MasterVolume", "MusicVolume", "SoundVolume"}) mixer->ClearFloat(name);
        music = engine::Instantiate(LoadTemplate("Core/MusicManager"))->GetComponent<MusicManager>();
        scene = MakeWith<EscapeCountingScene>("Scene");
        // The input scheme is static state that outlives a test. It is put back to Follow, the
        // scheme the box's template shows, so that a first opening changes no toggle and plays no
        // click.
        Context::SetInputType(InputType::Follow);
    }
    void TearDown() override {
        // The audio system was built on the fixture's engine, so it goes before the base class
        // tears that down.
        audio.reset();
        UIFixture::TearDown();
    }
    // Used for the first opening and for each reopening alike: Setup is static and hands back the
    // existing box while there is one. The frame lets the opening finish before anything is
    // checked.
    OptionBox* Open() {
        OptionBox* box = OptionBox::Setup();
        Step();
        return box;
    }
    // A running total since SetUp, never reset, so tests compare it with the sum of the clicks so
    // far.
    std::size_t Clicks() const {
        std::size_t n = 0;
        for (const auto& record : audio->played()) n += record.clip == "Click";
        return n;
    }
    // Queues the press as a device would, so it passes through the normal input handling. It takes
    // effect during the Step.
    void Back() {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = engine::KeyCode::Escape;
        input().Queue(e);
        Step();
    }

    std::unique_ptr<engine::AudioSystem> audio;
    MusicManager* music = nullptr;
    EscapeCountingScene* scene = nullptr;
};

TEST_F(OptionBoxTest, OpeningSetsEachDialFromItsSavedVolumeAndStoresTheMappedVolumeBack) {
    struct Case {
        float saved, ratio, stored;
        bool minMark;
    };
    // -80 dB is the settings panel's mute: the box brings it back to -20 dB, quiet but playing.
    const Case cases[] = {{-80, 0, -20, true}, {-20, 0, -20, true}, {-10, 0.5f, -10, false}, {0, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        music->SetMusicVolume(c.saved);
        music->SetSoundVolume(c.saved);
        OptionBox* box = Open();
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(NeedleAngle(box->musicSlider->target.get()), 180.0f * c.ratio, 0.5f);
        EXPECT_NEAR(NeedleAngle(box->soundSlider->target.get()), 180.0f * c.ratio, 0.5f);
        EXPECT_FLOAT_EQ(music->MusicVolume(), c.stored);
        EXPECT_FLOAT_EQ(music->SoundVolume(), c.stored);
        EXPECT_EQ(box->musicMinVolume->activeSelf(), c.minMark);
        EXPECT_EQ(box->soundMinVolume->activeSelf(), c.minMark);
        // Closing makes the next pass a real opening, which reads the newly saved volumes again.
        box->OnClickCloseButton();
        Step();
    }
}

TEST_F(OptionBoxTest, TheDialsDriveTheVolumesAndTheirMarks) {
    OptionBox* box = Open();
    // The callback is invoked directly, so this tests only the box's mapping and no pointer is
    // needed: -20 + 0.25 * 20 = -15 dB.
    box->musicSlider->OnRatioChange(0.25f);
    EXPECT_FLOAT_EQ(music->MusicVolume(), -15.0f);
    EXPECT_FALSE(box->musicMinVolume->activeSelf());
    box->soundSlider->OnRatioChange(0.0f);
    EXPECT_FLOAT_EQ(music->SoundVolume(), -20.0f);
    EXPECT_TRUE(box->soundMinVolume->activeSelf());
    // A ratio past the end is clamped. Unclamped, 1.5 would store +10 dB.
    box->soundSlider->OnRatioChange(1.5f);
    EXPECT_FLOAT_EQ(music->SoundVolume(), 0.0f);
}

TEST_F(OptionBoxTest, OpenCloseOpenKeepsOneBoxOnTheStackAndOneClickPerToggleChange) {
    OptionBox* box = Open();
    EXPECT_EQ(Clicks(), 0u);  // the stored scheme is the template's
    EXPECT_TRUE(box->followFingerToggle->isOn());
    // Turning one toggle on turns the other off, so two toggles change here, but only one click
    // may sound.
    box->swipeToggle->SetIsOn(true);
    EXPECT_EQ(Context::inputType(), InputType::Point);
    EXPECT_FALSE(box->followFingerToggle->isOn());
    EXPECT_EQ(Clicks(), 1u);

    box->OnClickCloseButton();
    Step();
    // The close button plays the second click.
    EXPECT_EQ(Clicks(), 2u);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(BaseBox::StackBox().empty());

    // The same object comes back and is pushed once. Its toggles already match the stored scheme,
    // so reopening adds no click.
    ASSERT_EQ(Open(), box);
    EXPECT_EQ(BaseBox::StackBox().size(), 1u);
    EXPECT_TRUE(box->swipeToggle->isOn());
    EXPECT_EQ(Clicks(), 2u);
    box->followFingerToggle->SetIsOn(true);
    EXPECT_EQ(Context::inputType(), InputType::Follow);
    EXPECT_EQ(Clicks(), 3u);

    // A scheme changed elsewhere: the next show sets the toggles, which stores it again.
    box->OnClickCloseButton();
    // Changed while the box is closed, so its toggles are out of date until the next opening.
    Context::SetInputType(InputType::Point);
    Open();
    EXPECT_TRUE(box->swipeToggle->isOn());
    EXPECT_EQ(Context::inputType(), InputType::Point);
    EXPECT_EQ(Clicks(), 5u);  // the close, then the swipe toggle turned on
}

TEST_F(OptionBoxTest, TheBackKeyClosesTheBoxAndTheNextReachesTheScene) {
    Open();
    Back();
    // The box takes the first press and closes, and the scene must not see that same press as
    // well.
    EXPECT_FALSE(OptionBox::instance->activeSelf());
    EXPECT_EQ(scene->presses, 0);
    Back();
    EXPECT_EQ(scene->presses, 1);
}

TEST_F(OptionBoxTest, ABoxDestroyedWithItsSceneIsMadeAgain) {
    OptionBox* first = Open();
    engine::Destroy(first->gameObject());
    Step();
    // Destruction is complete after the frame, and the static reference then reads as empty. Setup
    // relies on this to build a new box.
    EXPECT_FALSE(OptionBox::instance);
    OptionBox* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->gameObject()->activeSelf());
    // A count of one also shows that the destroyed box left no entry behind on the stack.
    EXPECT_EQ(BaseBox::StackBox().size(), 1u);
}

}  // namespace
