#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/context.h"
#include "core/game_utils.h"
#include "core/loading_scene.h"
#include "core/messages.h"
#include "core/waiting_box.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

engine::testing::EventLog* g_events = nullptr;

// The outgoing scene's controller: starts the bus when created, and on teardown empties the
// router it resolves and resets the locator, as the home and level-map scenes do.
class LeavingController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LeavingController, engine::Behaviour)
public:
    void Awake() override { GameUtils::EventHandlerIni(); }
    void OnDestroy() override {
        g_events->Add("old teardown");
        if (auto* router = Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>())
            router->Reset();
        Vantorel::ServiceFactory::Instance().Reset();
    }
};

// The incoming scene's controller: starts its own bus and listens on it.
class ArrivingController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ArrivingController, engine::Behaviour)
public:
    int gold = 0;
    void Awake() override {
        g_events->Add("new bus start");
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<HomeMessages::GoldMessage>(this, &ArrivingController::OnGold);
    }
    void OnGold(HomeMessages::GoldMessage&) { ++gold; }
};

class SceneLoadingTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_events = &events;
        engine::Prefs::Install(nullptr);
        root = std::filesystem::path(::testing::TempDir()) /
               ("core_scenes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Scenes");
        std::filesystem::create_directories(root / "Quillon2X/Prefabs/Boxs");
        const std::filesystem::path shipped = KELVARIN_CONTENT_DIR;
        std::filesystem::copy_file(shipped / "Scenes/LoadingScreen.json",
                                   root / "Scenes/LoadingScreen.json",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(shipped / "Quillon2X/Prefabs/Boxs/WaitingBox.json",
                                   root / "Quillon2X/Prefabs/Boxs/WaitingBox.json",
                                   std::filesystem::copy_options::overwrite_existing);
        Write("Scenes/Home.json", R"({ "kind": "scene", "objects": [
            { "name": "Home", "components": [ { "type": "LeavingController" } ] } ] })");
        Write("Scenes/Level.json", R"({ "kind": "scene", "objects": [
            { "name": "Battle", "components": [ { "type": "ArrivingController" } ] } ] })");
        engine::Resources::SetContentRoot(root);
        ASSERT_TRUE(engine::SceneManager::LoadScene("Home"));
        Step();
        events.Clear();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }
    static LoadingSceneManager* Loader() { return engine::FindObjectOfType<LoadingSceneManager>(); }

    std::filesystem::path root;
    engine::testing::EventLog events;
};

TEST_F(SceneLoadingTest, ChangeThroughTheLoadingScreenTearsDownBeforeTheNewBusAndHoldsAt09) {
    Context::LoadLevelAsyn(" Level ", false, true);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "LoadLevelAsyn  Level ").size(), 1u);
    EXPECT_EQ(LoadingSceneManager::_sceneToLoad, "Level");

    ASSERT_TRUE(StepUntil([] { return Loader() != nullptr; }, 5));
    EXPECT_EQ(events.events(), std::vector<std::string>{"old teardown"});
    Step();  // first frame of the loading scene: the routine starts
    LoadingSceneManager* loader = Loader();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->asyncOperation());
    const std::shared_ptr<engine::AsyncOperation> op = loader->asyncOperation();

    ASSERT_TRUE(StepUntil([&] { return op->progress() >= 0.9f; }, 120));
    Step();  // the routine sees the held progress in its next pass
    EXPECT_EQ(loader->fillTarget(), 1.0f);
    // Held at 0.9 while the bar fills and the completion delays run.
    int frames = 0;
    while (loader->barValue() != 1.0f && frames < 240) {
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);
        EXPECT_FALSE(op->isDone());
        Step();
        ++frames;
    }
    ASSERT_EQ(loader->barValue(), 1.0f);
    EXPECT_EQ(loader->loadingText().rfind("LOADING", 0), 0u);
    ASSERT_TRUE(loader->SliderBar &&
                loader->LoadingText);  // the scene's own bar and label show them
    EXPECT_EQ(loader->SliderBar->value(), 1.0f);
    EXPECT_EQ(loader->LoadingText->text(), loader->loadingText());
    Step(static_cast<int>(0.6 / kFrame));  // 0.5 s + part of the 0.2 s exit wait
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(Loader(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return op->isDone(); }, 30));
    EXPECT_EQ(Loader(), nullptr);

    EXPECT_EQ(events.events(), (std::vector<std::string>{"old teardown", "new bus start"}));
    auto* battle = engine::FindObjectOfType<ArrivingController>();
    ASSERT_NE(battle, nullptr);
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
    EXPECT_EQ(battle->gold, 1);  // the old scene's teardown did not empty the new bus
}

// The loading screen as the player sees it: the label gains a dot a second and the bar is
// drawn filled up to its value.
TEST_F(SceneLoadingTest, LoadingScreenDrawsItsLabelAndItsBar) {
    constexpr int kWidth = 270, kHeight = 480;
    engine::RenderSystem render(engine(), engine::MakeOffscreenBackend(kWidth, kHeight));
    Context::LoadLevelAsyn("Level", false, true);
    ASSERT_TRUE(StepUntil([] { return Loader() != nullptr; }, 5));
    LoadingSceneManager* loader = Loader();
    loader->ProgressBarSpeed = 0.4f;  // slow enough to see the label's second dot
    Step();
    EXPECT_EQ(loader->LoadingText->text(), "LOADING.");
    ASSERT_TRUE(StepUntil([&] { return loader->barValue() >= 0.5f; }, 120));
    EXPECT_EQ(loader->LoadingText->text(), "LOADING..");
    EXPECT_FLOAT_EQ(loader->SliderBar->value(), loader->barValue());

    // Bar: 400 x 28 canvas units at (0, -10) of 540 x 960, so 200 x 14 pixels centred at
    // (135, 235) from the bottom; its fill is 392 units wide at value 1.
    auto pixel = [&](int x, int y) { return render.frame().Texel(x, y); };
    auto near = [](engine::Color32 c, int r, int g, int b) {
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    };
    Step();
    const float value = loader->barValue();
    ASSERT_LT(value, 0.95f);
    const int fillEnd = 35 + 2 + int(196 * value);
    EXPECT_TRUE(near(pixel(fillEnd - 6, 235), 0xF2, 0xB6, 0x32)) << value;  // filled part
    EXPECT_TRUE(near(pixel(fillEnd + 6, 235), 0x26, 0x30, 0x4F)) << value;  // the rest
    EXPECT_TRUE(near(pixel(10, 10), 0x0B, 0x10, 0x24));                     // camera background
    int textPixels = 0;  // white glyphs of "LOADING.."
    for (int x = 35; x < 235; ++x) {
        for (int y = 258; y < 282; ++y) textPixels += near(pixel(x, y), 255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(textPixels, 30);
    if (const char* out = std::getenv("KELVARIN_SHOT_DIR")) {
        render.SaveScreenshot(std::filesystem::path(out) / "loading_screen.png");
    }
}

TEST_F(SceneLoadingTest, DirectLoadWithTheWaitingOverlay) {
    bool overlayShown = false;
    bool once = true;
    engine().AddPhaseHook(engine::Phase::Update, [&](engine::Engine&) {
        if (!once) return;
        once = false;
        Context::LoadLevelAsyn("Level", true, false);  // the load happens at the end of this frame
        overlayShown = WaitingBox::instance && WaitingBox::instance->activeSelf();
    });
    Step();
    EXPECT_TRUE(overlayShown);
    EXPECT_NE(engine::FindObjectOfType<ArrivingController>(), nullptr);
    EXPECT_FALSE(WaitingBox::instance);  // belonged to the scene it was shown in
    EXPECT_EQ(events.events(), (std::vector<std::string>{"old teardown", "new bus start"}));
}

TEST_F(SceneLoadingTest, UnknownSceneKeepsTheCurrentSceneAndShowsNoOverlay) {
    for (bool viaLoading : {true, false}) {
        engine::Console::ClearLines();
        Context::LoadLevelAsyn("Nowhere", true, viaLoading);
        Step(3);
        EXPECT_EQ(ErrorCount("Nowhere"), 1u);
        EXPECT_NE(engine::FindObjectOfType<LeavingController>(), nullptr);
        EXPECT_EQ(Loader(), nullptr);
        EXPECT_FALSE(WaitingBox::instance);
    }
}

// The pause and result panels replay the level at time scale 0: the loading scene still
// fills its bar, waits and shows the target.
TEST_F(SceneLoadingTest, ChangeStartedAtTimeScaleZeroFinishes) {
    engine::Time::SetTimeScale(0.0f);
    Context::LoadLevelAsyn("Level", true, true);
    ASSERT_TRUE(StepUntil([] { return Loader() != nullptr; }, 5));
    int frames = 0;
    for (; frames < 240 && !engine::FindObjectOfType<ArrivingController>(); ++frames) Step();
    ASSERT_LT(frames, 240);
    EXPECT_GT(frames, static_cast<int>(0.7 / kFrame));  // the completion waits still count
    EXPECT_EQ(Loader(), nullptr);
    EXPECT_EQ(events.events(), (std::vector<std::string>{"old teardown", "new bus start"}));
}

// A change that cannot be carried out logs an error and leaves the player in the scene they
// were in: a direct load finds a target that does not parse at once; the loading scene finds it
// when it starts and goes back; a loading scene that does not load changes nothing.
TEST_F(SceneLoadingTest, AChangeThatCannotLoadStaysInOrReturnsToTheCurrentScene) {
    Write("Scenes/Broken.json", R"({ "kind": "scene", "objects": [ )");
    const struct {
        const char* name;
        const char* target;
        bool viaLoading;
        bool breakLoadingScreen;
        std::vector<std::string> events;  // a return loads the scene left again
    } cases[] = {
        {"direct", "Broken", false, false, {}},
        {"through the loading scene", "Broken", true, false, {"old teardown"}},
        {"loading scene broken", "Level", true, true, {}},
    };
    const std::string loadingScreen = (root / "Scenes/LoadingScreen.json").string();
    const std::string shipped = std::string(KELVARIN_CONTENT_DIR) + "/Scenes/LoadingScreen.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Console::ClearLines();
        events.Clear();
        if (c.breakLoadingScreen) Write("Scenes/LoadingScreen.json", "{");
        Context::LoadLevelAsyn(c.target, true, c.viaLoading);
        Step(30);
        EXPECT_GE(ErrorCount("cannot be loaded"), 1u);
        EXPECT_NE(engine::FindObjectOfType<LeavingController>(), nullptr);
        EXPECT_EQ(engine::FindObjectOfType<ArrivingController>(), nullptr);
        EXPECT_EQ(Loader(), nullptr);
        EXPECT_FALSE(WaitingBox::instance && WaitingBox::instance->activeSelf());
        EXPECT_EQ(events.events(), c.events);
        std::filesystem::copy_file(shipped, loadingScreen,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(SceneLoadingTest, InitRunsOncePerProcess) {
    engine::Time::SetTargetFrameRate(30);
    Context::Init();
    Step(2);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    engine::Time::SetTargetFrameRate(30);
    Context::Init();
    Context::Init();
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    EXPECT_EQ(engine::Platform::CallsNamed("SignIn").size(), 1u);
}

TEST_F(SceneLoadingTest, InputTypeAndSaveNames) {
    engine::Prefs::SetInt("INPUT_TYPE_KEY", 2);
    EXPECT_EQ(Context::inputType(), InputType::Follow);
    Context::SetInputType(InputType::Point);
    EXPECT_EQ(engine::Prefs::GetInt("INPUT_TYPE_KEY"), 1);
    EXPECT_EQ(Context::inputType(), InputType::Point);
    EXPECT_EQ(GameUtils::SaveKey("Pindle/Lands/Land1"), "Land1");
    EXPECT_EQ(GameUtils::SaveKey("Land1"), "Land1");
}

}  // namespace
