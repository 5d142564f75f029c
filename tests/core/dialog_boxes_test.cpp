#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "box_demo_content.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

using core_testing::Near;

engine::testing::EventLog* g_events = nullptr;

// The small scene's controller: its Open button asks the player to confirm.
class ConfirmOpener : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ConfirmOpener, engine::Behaviour)
public:
    static void DeclareMethods(engine::MethodRegistrar<ConfirmOpener>& m) {
        m("Open", &ConfirmOpener::Open);
    }
    void Open() {
        Context::Confirm()->AddMessageYesNo(
            "Leave battle", "Your coins of this run are kept.",
            [](const std::any& p) { g_events->Add("yes " + std::any_cast<std::string>(p)); },
            std::string("payload"), [](const std::any&) { g_events->Add("no"); }, {}, "Leave",
            "Stay", true);
    }
};

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class DialogBoxesTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_events = &events;
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        render = std::make_unique<engine::RenderSystem>(
            engine(), engine::MakeOffscreenBackend(kWidth, kHeight));
        input = std::make_unique<engine::InputSystem>(engine());
    }
    void TearDown() override {
        input.reset();
        render.reset();
        EngineFixture::TearDown();
    }
    engine::Color32 Pixel(int x, int y) const { return render->frame().Texel(x, y); }

    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::InputSystem> input;
    engine::testing::EventLog events;
};

// A headless run: a small scene is loaded, scripted input taps its Open button, the confirm box
// pops in and a screenshot is written; the frame shows the box's panel, title row, buttons and
// text.
TEST_F(DialogBoxesTest, HeadlessRunOpensAConfirmBoxFromScriptedInputAndDrawsIt) {
    const auto dir = core_testing::WriteBoxDemoContent("core_boxes", "ConfirmOpener");
    engine::Resources::SetContentRoot(dir / "content");
    ASSERT_TRUE(engine::SceneManager::LoadScene("BoxDemo"));

    // The Open button sits at canvas (0, -350) of 540 x 960: screen pixel (135, 65) of 270 x 480.
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(
        engine::ParseInputScript("5 down 135 65\n6 up 135 65\n", "box.input", script, &error))
        << error;
    input->SetScript(script);
    Step(5);
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    Step(2);
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Leave battle");
    EXPECT_EQ(box->YesText(), "Leave");
    EXPECT_EQ(box->NoText(), "Stay");
    Step(static_cast<int>(0.5 / kFrame));  // past the 0.3 s pop-in

    const auto shot = dir / "confirm_box.png";
    ASSERT_TRUE(render->SaveScreenshot(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    // Panel 440 x 300 canvas units centred: 220 x 150 pixels around (135, 240).
    EXPECT_TRUE(Near(Pixel(135 - 100, 240 - 20), 0x1F, 0x2B, 0x4D));                // panel face
    EXPECT_TRUE(Near(Pixel(135 - 100, 240 + 65), 0x3A, 0x5B, 0xA0));                // title row
    EXPECT_TRUE(Near(Pixel(135 + 50 - 35, 240 - 75 + 25 - 10), 0x3D, 0xAA, 0x55));  // yes button
    EXPECT_TRUE(Near(Pixel(135 - 50 - 35, 240 - 75 + 25 - 10), 0xC0, 0x39, 0x2B));  // no button
    EXPECT_TRUE(Near(Pixel(5, 240), 0x06, 0x06, 0x06));  // dimmed background over the scene
    int textPixels = 0;                                  // white glyphs of the title
    for (int x = 60; x < 210; ++x) {
        for (int y = 290; y < 315; ++y) textPixels += Near(Pixel(x, y), 255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(textPixels, 20);

    // Tapping the yes button closes the box first, then calls back with the payload.
    ASSERT_TRUE(engine::ParseInputScript("200 down 185 180\n201 up 185 180\n", "yes.input", script,
                                         &error));
    input->SetScript(script);
    StepUntil([&] { return !events.events().empty(); }, 240);
    EXPECT_EQ(events.events(), std::vector<std::string>{"yes payload"});
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    std::filesystem::remove_all(dir);
}

TEST_F(DialogBoxesTest, FillsReplaceTextsAndCallbacksOfTheOpenBox) {
    ConfirmBox* box = Context::Confirm();
    ASSERT_NE(box, nullptr);
    box->AddMessageYes("Only text", "");
    EXPECT_FALSE(box->titleMessage->transform()->parent()->gameObject()->activeSelf());
    EXPECT_EQ(box->MessageText(), "Only text");
    EXPECT_FALSE(box->noButton->activeSelf());
    EXPECT_FALSE(box->closeButton->activeSelf());
    EXPECT_TRUE(box->blackGround->activeSelf());
    Step(static_cast<int>(0.5 / kFrame));
    ASSERT_EQ(BaseBox::StackBox().size(), 1u);

    // Refilling the open box: same object, no second entry, no new pop-in.
    int calls = 0;
    ConfirmBox* again = Context::Confirm()->AddMessageYesNo(
        "Sure?", "Really", [&](const std::any&) { ++calls; }, {}, nullptr, {}, "Yes", "No", false);
    EXPECT_EQ(again, box);
    EXPECT_EQ(BaseBox::StackBox().size(), 1u);
    EXPECT_EQ(box->mainPanel->localScale(), engine::Vector3::one());
    EXPECT_EQ(box->TitleText(), "Sure?");
    EXPECT_EQ(box->MessageText(), "Really");
    EXPECT_TRUE(box->noButton->activeSelf());

    box->OnClickYesButton();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(BaseBox::StackBox().size(), 0u);
    box->OnClickNoButton();  // no callback stored: only closes (nothing open)

    ConfirmBigBox* big = Context::ConfirmBig()->AddMessageYes("Title", "");
    EXPECT_EQ(big->TitleText(), "Title");
    EXPECT_EQ(big->MessageText(), "");
    EXPECT_EQ(BaseBox::currentBaseBox(), big);
    EXPECT_FALSE(box->gameObject()->activeSelf());
}

// The box belongs to the scene it was made in: after that scene is unloaded the stack no longer
// holds it and the next call makes a fresh one in the new scene.
TEST_F(DialogBoxesTest, ConfirmBoxIsMadeAgainAfterItsSceneWasUnloaded) {
    engine::Scene* first = engine::Scene::Create("First");
    engine::Scene::SetActive(first);
    const engine::Ref<ConfirmBox> old(
        Context::Confirm()->AddMessageYes("Old", "From the first scene"));
    ASSERT_TRUE(old);
    engine::Scene* second = engine::Scene::Create("Second");
    engine::Scene::SetActive(second);
    engine::Scene::Unload(first);
    Step();
    EXPECT_FALSE(old);
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    EXPECT_FALSE(BaseBox::currentBaseBox() != nullptr &&
                 BaseBox::currentBaseBox()->CloseCurrentBox());

    ConfirmBox* fresh = Context::Confirm()->AddMessageYes("New", "From the second scene");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject()->scene(), second);
    EXPECT_EQ(BaseBox::StackBox().size(), 1u);
    EXPECT_EQ(fresh->MessageText(), "From the second scene");
}

// The shipped rate box: its texts come from the fill and each of its three buttons closes the
// box, then runs its own action.
TEST_F(DialogBoxesTest, RateBoxButtonsCloseItThenRunTheirAction) {
    const struct {
        const char* button;
        const char* action;
    } cases[] = {{"MainPanel/YesButton", "yes"},
                 {"MainPanel/NoButton", "no"},
                 {"MainPanel/LaterButton", "later"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        events.Clear();
        RateBox* box = RateBox::Setup()->AddMessage(
            "Enjoying it?", "Rate us", [] { g_events->Add("yes"); }, [] { g_events->Add("no"); },
            [] { g_events->Add("later"); });
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->title && box->message);
        EXPECT_EQ(box->title->text(), "Enjoying it?");
        EXPECT_EQ(box->message->text(), "Rate us");
        ASSERT_EQ(BaseBox::currentBaseBox(), box);

        engine::Transform* button = box->transform()->Find(c.button);
        ASSERT_NE(button, nullptr);
        button->gameObject()->GetComponent<engine::Button>()->Press();
        EXPECT_EQ(BaseBox::StackBox().size(), 0u);
        EXPECT_FALSE(box->gameObject()->activeSelf());
        EXPECT_EQ(events.events(), std::vector<std::string>{c.action});
    }
    EXPECT_EQ(ErrorCount(), 0u);
}

// The front end chains boxes from their callbacks ("Not enough coins", then "Ship was
// unlocked"): a callback that fills its own box again replaces the stored callback and payload
// while it runs, and must still run to its end with what it was called with.
TEST_F(DialogBoxesTest, ACallbackMayFillItsOwnBoxAgain) {
    using OnPress = Context::OnDeletegateObject;
    auto payload = [](const OnPress& onPress) {
        return onPress ? std::any(std::string("payload")) : std::any();
    };
    auto rateAction = [](const OnPress& onPress) -> Context::OnDeletegateNone {
        if (!onPress) return nullptr;
        return [onPress] { onPress(std::string("payload")); };
    };
    const struct Case {
        const char* name;
        // Fills the box so that the button under test calls `onPress` (none: no callback).
        std::function<BaseBox*(const OnPress& onPress)> fill;
        std::function<void(BaseBox*)> press;
    } cases[] = {
        {"confirm yes",
         [&](const OnPress& p) {
             return Context::Confirm()->AddMessageYesNo("Shop", "Not enough coins", p, payload(p),
                                                        nullptr, {});
         },
         [](BaseBox* box) { static_cast<ConfirmBox*>(box)->OnClickYesButton(); }},
        {"confirm no",
         [&](const OnPress& p) {
             return Context::Confirm()->AddMessageYesNo("Shop", "Not enough coins", nullptr, {}, p,
                                                        payload(p));
         },
         [](BaseBox* box) { static_cast<ConfirmBox*>(box)->OnClickNoButton(); }},
        {"big confirm yes",
         [&](const OnPress& p) {
             return Context::ConfirmBig()->AddMessageYesNo("Shop", "Not enough coins", p,
                                                           payload(p), nullptr, {});
         },
         [](BaseBox* box) { static_cast<ConfirmBigBox*>(box)->OnClickYesButton(); }},
        {"big confirm no",
         [&](const OnPress& p) {
             return Context::ConfirmBig()->AddMessageYesNo("Shop", "Not enough coins", nullptr, {},
                                                           p, payload(p));
         },
         [](BaseBox* box) { static_cast<ConfirmBigBox*>(box)->OnClickNoButton(); }},
        {"rate yes",
         [&](const OnPress& p) {
             return RateBox::Setup()->AddMessage("Rate", "Rate us", rateAction(p), nullptr,
                                                 nullptr);
         },
         [](BaseBox* box) { static_cast<RateBox*>(box)->OnYesButtonClick(); }},
        {"rate no",
         [&](const OnPress& p) {
             return RateBox::Setup()->AddMessage("Rate", "Rate us", nullptr, rateAction(p),
                                                 nullptr);
         },
         [](BaseBox* box) { static_cast<RateBox*>(box)->OnNoButtonClick(); }},
        {"rate later",
         [&](const OnPress& p) {
             return RateBox::Setup()->AddMessage("Rate", "Rate us", nullptr, nullptr,
                                                 rateAction(p));
         },
         [](BaseBox* box) { static_cast<RateBox*>(box)->OnLaterButtonClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.Clear();
        // Long enough to live on the heap, so reading it from a destroyed callback is caught.
        const std::string tag = std::string(c.name) + std::string(40, '.');
        BaseBox* box = c.fill([&c, tag](const std::any& p) {
            c.fill(nullptr);  // the chained box, without a callback
            g_events->Add(tag + std::any_cast<std::string>(p));
        });
        c.press(box);
        EXPECT_EQ(events.events(), std::vector<std::string>{tag + "payload"});
        EXPECT_EQ(BaseBox::currentBaseBox(), box);  // open again with the second fill
        c.press(box);                               // which only closes it
        EXPECT_EQ(events.events().size(), 1u);
        EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    }
}

TEST_F(DialogBoxesTest, MissingTemplateGivesABareBoxAndALogLine) {
    engine::Resources::SetContentRoot(std::filesystem::path(::testing::TempDir()));
    RateBox* box = RateBox::Setup();
    ASSERT_NE(box, nullptr);
    box->AddMessage("Rate", "Please", nullptr, nullptr, nullptr)->OnYesButtonClick();
    EXPECT_GE(ErrorCount("Quillon2x/Prefabs/Boxs/RateBox"), 1u);
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
}

}  // namespace
