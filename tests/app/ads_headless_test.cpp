// The ads test screen run headless from a script: a rewarded video and an interstitial of the
// local networks, each ended by the script ("ad finish", "ad skip"); the screenshots show the
// "TEST AD" plate while each ad is on screen and the screen's marks after. Beside it, what the
// app does around a full-screen ad (the game loses focus and is paused, and gets both back),
// and the script's "ad" lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ad_aids.h"
#include "app/app.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ReadPng;

bool Near(engine::Color32 c, int r, int g, int b, int tolerance = 16) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// The plate's grey backdrop in the top corner, and its yellow "TEST AD" title.
bool PlateShown(const engine::Texture2D& shot) {
    int yellow = 0;
    for (int y = 580; y < 660; y += 2) {
        for (int x = 120; x < 420; x += 2) yellow += Near(shot.Texel(x, y), 0xFF, 0xD3, 0x4D, 40) ? 1 : 0;
    }
    return Near(shot.Texel(20, 940), 0x24, 0x24, 0x2E, 10) && yellow > 50;
}

// The screen's marks, drawn green (done, paid) or red (not paid) at their rows.
bool Green(const engine::Texture2D& shot, int y) { return Near(shot.Texel(100, y), 0x2E, 0x9E, 0x4A); }
bool Red(const engine::Texture2D& shot, int y) { return Near(shot.Texel(100, y), 0xC0, 0x39, 0x2B); }
constexpr int kFullClosedRow = 280, kVideoPaidRow = 190, kVideoNotPaidRow = 100;

TEST(AdsHeadlessRun, ThePlateCoversEachAdAndTheMarksShowHowTheyEnded) {
    engine::Console::SetEcho(false);
    const auto dir = kelvarin::testing::FreshDir("kelvarin-ads-run");
    // SHOW VIDEO at screen (270, 400), SHOW FULL at (270, 500); the local networks' units
    // load 1 s after the front starts.
    std::ofstream(dir / "input.txt") << "90 down 270 400\n91 up 270 400\n"
                                        "130 ad finish\n"
                                        "160 down 270 500\n161 up 270 500\n"
                                        "200 ad skip\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.scene = "TestAds";
    options.frames = 230;
    options.dataDir = (dir / "data").string();
    options.seed = 3;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{80, dir / "before.png"}, {110, dir / "video.png"}, {150, dir / "paid.png"},
                           {180, dir / "full.png"}, {220, dir / "closed.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;

    const auto before = ReadPng(dir / "before.png");
    const auto video = ReadPng(dir / "video.png");
    const auto paid = ReadPng(dir / "paid.png");
    const auto full = ReadPng(dir / "full.png");
    const auto closed = ReadPng(dir / "closed.png");
    ASSERT_TRUE(before && video && paid && full && closed);
    EXPECT_FALSE(PlateShown(*before));
    EXPECT_FALSE(Green(*before, kVideoPaidRow) || Green(*before, kFullClosedRow));
    EXPECT_TRUE(PlateShown(*video));
    EXPECT_FALSE(PlateShown(*paid));
    EXPECT_TRUE(Green(*paid, kVideoPaidRow));
    EXPECT_FALSE(Red(*paid, kVideoNotPaidRow));
    EXPECT_FALSE(Green(*paid, kFullClosedRow));
    EXPECT_TRUE(PlateShown(*full));
    EXPECT_FALSE(PlateShown(*closed));
    EXPECT_TRUE(Green(*closed, kFullClosedRow));
    std::filesystem::remove_all(dir);
}

// Records the application's pause and focus changes, in order.
class AppStateLog : public engine::Behaviour {
    ENGINE_BEHAVIOUR(AppStateLog, engine::Behaviour)
public:
    std::vector<std::string> changes;
    void OnApplicationPause(bool paused) override { changes.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { changes.push_back(focused ? "focus" : "blur"); }
};

class AdHookTest : public engine::testing::EngineFixture {};

TEST_F(AdHookTest, AFullScreenAdTakesFocusAndPausesTheGameUntilItEnds) {
    kelvarin::SetUpAdNetworks(std::nullopt);
    kelvarin::AddAdHook(engine(), {{80, engine::AdNetworks::ShowOutcome::Finish}});
    engine().AddPhaseHook(engine::Phase::EarlyUpdate, [](engine::Engine&) { engine::Platform::Pump(); });
    auto* log = MakeWith<AppStateLog>("Log");
    struct Listener : engine::VideoAds::Listener {
        void OnInitializationComplete() override {}
        void OnInitializationFailed(int, const std::string&) override {}
        void OnAdLoaded(const std::string&) override {}
        void OnFailedToLoad(const std::string&, int, const std::string&) override {}
        void OnShowFailure(const std::string&, int, const std::string&) override {}
        void OnShowStart(const std::string&) override {}
        void OnShowClick(const std::string&) override {}
        void OnShowComplete(const std::string&, int) override { ++completed; }
        ~Listener() override { engine::VideoAds::Forget(this); }
        int completed = 0;
    } listener;
    engine::VideoAds::Load("video", &listener);
    Step(62);  // loaded after the 1-s default
    engine::VideoAds::Show("video", &listener);
    Step(5);
    EXPECT_EQ(log->changes, (std::vector<std::string>{"blur", "pause"}));
    StepUntil([&] { return engine::Time::frameCount() > 85; });
    EXPECT_EQ(listener.completed, 1) << "the scripted finish ended it before its 3 s";
    EXPECT_EQ(log->changes, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST(AdScriptLines, AreTakenOutAndABadOneIsNamedWithItsLine) {
    std::string text = "1 down 10 10\n5 ad finish\n6 ad skip\n7 ad fail\n";
    std::vector<kelvarin::ScriptedAdEnd> ends;
    std::string error;
    ASSERT_TRUE(kelvarin::TakeAdLines(text, "s.txt", ends, &error)) << error;
    EXPECT_EQ(text, "1 down 10 10\n\n\n\n");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].frame, 5);
    EXPECT_EQ(ends[1].outcome, engine::AdNetworks::ShowOutcome::Skip);
    EXPECT_EQ(ends[2].outcome, engine::AdNetworks::ShowOutcome::Fail);
    for (std::string bad : {"1 down 1 1\n3 ad later\n", "1 down 1 1\nx ad finish\n", "1 down 1 1\n3 ad finish now\n"}) {
        EXPECT_FALSE(kelvarin::TakeAdLines(bad, "s.txt", ends, &error)) << bad;
        EXPECT_EQ(error, "s.txt:2: \"ad\" wants finish, skip or fail after a frame number");
    }
}

}  // namespace
