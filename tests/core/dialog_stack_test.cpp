/*
 * Drives the dialog box stack and the waiting overlay through a running engine. In the dialog
 * tests, boxes and a scene write to one event log, key presses wait in the input queue until a
 * step delivers them, and the log shows who reacted and in what order. The overlay tests step past
 * chosen time-outs and count how often the action runs. Stepping is what moves time, input and
 * deferred destruction on, so results are checked only after enough frames have run. Tests that
 * point the content root elsewhere put it back at their end, because it is set through a static
 * call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base_box.h"
#include "core/base_scene.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/waiting_box.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// The engine creates the behaviours below, so they reach the running test's log through this
// pointer, not a constructor argument.
engine::testing::EventLog* g_events = nullptr;

// OnStart runs at every showing, not once per object: a box uncovered by the one above it logs
// "open" again. The using line makes DestroyBox callable from the tests.
class TestBox : public BaseBox {
    ENGINE_BEHAVIOUR(TestBox, BaseBox)
public:
    void OnStart() override { g_events->Add("open " + gameObject()->name()); }
    using BaseBox::DestroyBox;
};

class TestScene : public BaseScene {
    ENGINE_BEHAVIOUR(TestScene, BaseScene)
public:
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override { g_events->Add("scene escape"); }
    void OnPressMenu() override { g_events->Add("scene menu"); }
};

class DialogStackTest : public engine::testing::EngineFixture {
protected:
    // The base set-up comes first because the input system is built on its engine, and the log
    // pointer is set before any behaviour that writes to it exists.
    void SetUp() override {
        EngineFixture::SetUp();
        g_events = &events;
        input = std::make_unique<engine::InputSystem>(engine());
        MakeWith<TestScene>("Scene");
    }
    // Input goes before the engine it was built with.
    void TearDown() override {
        input.reset();
        EngineFixture::TearDown();
    }
    // A closed box with a main panel, in the active scene.
    TestBox* MakeBox(const char* name) {
        engine::GameObject* go = MakeObject(name);
        // Switched off before the component is added, so the box is closed until Show.
        go->SetActive(false);
        TestBox* box = go->AddComponent<TestBox>();
        box->mainPanel = MakeObject("Panel", go)->transform();
        return box;
    }
    // Only queues the key; nothing reacts until the next Step, so several presses can land in one
    // frame.
    void Press(engine::KeyCode key) {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = key;
        input->Queue(e);
    }
    static std::size_t Depth() { return BaseBox::StackBox().size(); }

    std::unique_ptr<engine::InputSystem> input;
    engine::testing::EventLog events;
};

TEST_F(DialogStackTest, OpeningHidesTheBoxBelowAndClosingShowsItAgain) {
    TestBox* a = MakeBox("A");
    TestBox* b = MakeBox("B");
    a->Show();
    b->Show();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(BaseBox::currentBaseBox(), b);
    EXPECT_EQ(Depth(), 2u);

    EXPECT_TRUE(b->CloseCurrentBox());
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(BaseBox::currentBaseBox(), a);
    EXPECT_EQ(Depth(), 1u);
    // The second "open A" comes from closing B, which shows A again through its start path.
    EXPECT_EQ(events.events(), (std::vector<std::string>{"open A", "open B", "open A"}));

    a->Show();  // already open: no second entry
    EXPECT_EQ(Depth(), 1u);
}

TEST_F(DialogStackTest, BackKeyClosesBoxesOneAtATimeBeforeTheSceneSeesIt) {
    MakeBox("A")->Show();
    MakeBox("B")->Show();
    events.Clear();
    // Press 1 closes B and uncovers A, press 2 closes A, and press 3 finds an empty stack and goes
    // to the scene. That leaves one "open A", one "scene escape" and two "quit" lines.
    for (int i = 0; i < 3; ++i) {
        Press(engine::KeyCode::Escape);
        Step();
    }
    EXPECT_EQ(events.events(), (std::vector<std::string>{"open A", "scene escape"}));
    EXPECT_EQ(Lines(engine::LogLevel::Log, "quit").size(), 2u);
    EXPECT_EQ(Depth(), 0u);

    events.Clear();
    // Both keys arrive in one frame with Menu queued first, yet Escape is reported first: the
    // order handled does not follow the queue.
    Press(engine::KeyCode::Menu);
    Press(engine::KeyCode::Escape);
    Step();
    EXPECT_EQ(events.events(), (std::vector<std::string>{"scene escape", "scene menu"}));
}

// The close callback may set a new one while it runs.
TEST_F(DialogStackTest, DestroyedBoxCallsACloseCallbackThatReplacesItself) {
    TestBox* box = MakeBox("A");
    const engine::Ref<TestBox> ref(box);
    box->Show();
    // Long enough to live on the heap, so reading it from a destroyed callback is caught.
    const std::string tag = "closed" + std::string(40, '.');
    // The assignment replaces the callable that is still running, and tag is read after it. This
    // works only if the caller keeps the running callback alive, for example by calling a copy.
    // The replacement must not run in the same close, so the log holds the tag alone.
    box->OnCloseBox = [box, tag] {
        box->OnCloseBox = [] { g_events->Add("replacement"); };
        g_events->Add(tag);
    };
    events.Clear();
    box->DestroyBox();
    EXPECT_EQ(events.events(), std::vector<std::string>{tag});
    EXPECT_EQ(Depth(), 0u);
    // The object goes at the step, after which the Ref tests false.
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(DialogStackTest, PopInRunsOnUnscaledTimeWhilePaused) {
    // At scale zero, scaled time stands still, so a pop-in that used it would leave the panel at
    // zero size for ever.
    engine::Time::SetTimeScale(0.0f);
    TestBox* box = MakeBox("A");
    box->Show();
    engine::Transform* panel = box->mainPanel.get();
    EXPECT_EQ(panel->localScale(), engine::Vector3::zero());
    // The cast turns 0.35 seconds into whole frames, rounding down.
    Step(static_cast<int>(0.35 / kFrame));
    EXPECT_EQ(panel->localScale(), engine::Vector3::one());
}

TEST_F(DialogStackTest, BoxesDestroyedWithTheirSceneLeaveTheStack) {
    engine::Scene* old = engine::Scene::GetActive();
    engine::Scene* next = engine::Scene::Create("Next");
    MakeBox("A")->Show();
    // Opening B hides A, so the unload has to clear both an active and an inactive box from the
    // stack.
    MakeBox("B")->Show();
    ASSERT_EQ(Depth(), 2u);

    // The new scene is made active first so that the next object is created in it. It needs a
    // TestScene of its own, since the first one goes with the old scene.
    engine::Scene::SetActive(next);
    MakeWith<TestScene>("Next scene");
    engine::Scene::Unload(old);
    Step();
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    events.Clear();
    Press(engine::KeyCode::Escape);
    Step();
    EXPECT_EQ(events.events(), std::vector<std::string>{"scene escape"});
}

// With their templates missing, the boxes are bare stand-ins: on the stack like any box, so
// the back key closes them and the next one reaches the scene.
TEST_F(DialogStackTest, BareBoxesOfMissingTemplatesCloseOnBack) {
    // No templates lie under the temporary directory, so each box's load fails and logs an error.
    engine::Resources::SetContentRoot(std::filesystem::path(::testing::TempDir()));
    const struct {
        const char* name;
        std::function<BaseBox*()> open;
    } cases[] = {
        {"confirm", [] { return Context::Confirm()->AddMessageYes("Shop", "Not enough coins"); }},
        {"big confirm", [] { return Context::ConfirmBig()->AddMessageYes("Shop", "Sold out"); }},
        {"rate", [] { return RateBox::Setup()->AddMessage("Rate", "Rate us", {}, {}, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.Clear();
        BaseBox* box = c.open();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BaseBox::currentBaseBox(), box);
        // The first Escape is used up by the box and must not reach the scene; the second one
        // must.
        Press(engine::KeyCode::Escape);
        Step();
        EXPECT_EQ(Depth(), 0u);
        EXPECT_TRUE(events.events().empty());
        Press(engine::KeyCode::Escape);
        Step();
        EXPECT_EQ(events.events(), std::vector<std::string>{"scene escape"});
    }
    // One failed load for each of the three cases.
    EXPECT_EQ(ErrorCount("cannot be loaded"), 3u);
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
}

class WaitingBoxTest : public engine::testing::EngineFixture {
protected:
    WaitingBox* Overlay() {
        WaitingBox* box = WaitingBox::Setup();
        // ASSERT_NE cannot be used in a function that returns a value, so each caller asserts
        // again before using the pointer.
        EXPECT_NE(box, nullptr);
        return box;
    }
};

TEST_F(WaitingBoxTest, TimeOutFiresOnRealTimeAtTimeScaleZero) {
    WaitingBox* box = Overlay();
    ASSERT_NE(box, nullptr);
    int calls = 0;
    // Starts at a value the table cannot plausibly have, so reading 0 later proves the callback
    // wrote it.
    std::size_t tableSize = 99;
    engine::Time::SetTimeScale(0.0f);
    box->ShowWaiting(0.5f, [&](WaitingBox::Table& t) {
        ++calls;
        tableSize = t.size();
    });
    // 0.4 s is short of the 0.5 s limit; the further 0.2 s below makes 0.6 s and passes it.
    Step(static_cast<int>(0.4 / kFrame));
    EXPECT_TRUE(box->isShown());
    Step(static_cast<int>(0.2 / kFrame));
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tableSize, 0u);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "TimeOut").size(), 1u);
}

// A missing template gives a bare overlay, so chained calls after Context::Waiting() still
// work: the time-out switches it off and calls back.
TEST_F(WaitingBoxTest, MissingTemplateGivesABareOverlayThatChainedCallsSurvive) {
    engine::Resources::SetContentRoot(std::filesystem::path(::testing::TempDir()));
    int calls = 0;
    Context::Waiting()->ShowWaiting(0.5f, [&](WaitingBox::Table&) { ++calls; });
    EXPECT_EQ(ErrorCount(std::string(WaitingBox::kTemplatePath)), 1u);
    WaitingBox* box = Context::Waiting();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isShown());
    Step(static_cast<int>(0.6 / kFrame));
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(calls, 1);
    // The bare overlay must also take the calls that deal with the icon and with hiding.
    Context::Waiting()->ShowWaitingWithoutIcon();
    Context::Waiting()->HideWaiting();
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(ErrorCount(std::string(WaitingBox::kTemplatePath)), 1u);  // made once
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
}

TEST_F(WaitingBoxTest, HideBeforeTheTimeOutNeverCallsTheAction) {
    WaitingBox* box = Overlay();
    ASSERT_NE(box, nullptr);
    int calls = 0;
    box->ShowWaiting(5.0f, [&](WaitingBox::Table&) { ++calls; });
    Step(static_cast<int>(2.0 / kFrame));
    box->HideWaiting();
    // 2 s and 4 s make 6 s, past the 5 s limit, so a time-out that survived HideWaiting would show
    // up in calls.
    Step(static_cast<int>(4.0 / kFrame));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(WaitingBox::Setup(), box);  // made once per scene
}

TEST_F(WaitingBoxTest, ShownWithOrWithoutItsSpinner) {
    WaitingBox* box = Overlay();
    ASSERT_NE(box, nullptr);
    // Gives -1 when the child or its image is missing, which matches no expected alpha, so a
    // missing child cannot pass as a transparent one.
    auto alpha = [&](const char* child) {
        engine::Transform* t = box->transform()->Find(child);
        auto* image = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
        return image ? image->color().a : -1.0f;
    };
    box->ShowWaitingWithoutIcon();
    EXPECT_TRUE(box->isShown());
    EXPECT_FLOAT_EQ(alpha("Icon"), 0.0f);
    EXPECT_FLOAT_EQ(alpha("Background"), 0.0f);
    box->ShowWaiting();
    EXPECT_FLOAT_EQ(alpha("Icon"), 1.0f);
    EXPECT_FLOAT_EQ(alpha("Background"), 0.5f);
}

TEST_F(WaitingBoxTest, ATimedShowStopsEveryEarlierTimeOut) {
    WaitingBox* box = Overlay();
    ASSERT_NE(box, nullptr);
    int calls = 0;
    box->ShowWaiting(1.0f);
    box->ShowWaiting(1.5f);
    // Limits of 1, 1.5 and 5 s are set in the same frame. After 2 s both earlier ones would have
    // fired; after 5.5 s only the last has, once.
    box->ShowWaiting(5.0f, [&](WaitingBox::Table&) { ++calls; });
    Step(static_cast<int>(2.0 / kFrame));
    EXPECT_TRUE(box->isShown());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Lines(engine::LogLevel::Log, "TimeOut").empty());
    Step(static_cast<int>(3.5 / kFrame));
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(calls, 1);
}

}  // namespace
