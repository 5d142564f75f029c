// The start-up showcase: what a headless run draws (read back from its PNG screenshots), and
// what a click on its button does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/showcase.h"
#include "app/temp_dir.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ReadPng;

std::filesystem::path FreshDir() {
    return kelvarin::testing::FreshDir("kelvarin-showcase");
}

using engine::Color;

// Places on the 540 x 960 screen, in pixels from the bottom-left corner.
struct Point {
    int x, y;
};
struct Box {
    int x0, y0, x1, y1;  // inclusive
};
constexpr Point kPlainEye{110, 670};  // the three drones' centres: plain, hue-shifted, grey
constexpr Point kHueEye{270, 670};
constexpr Point kGreyEye{430, 670};
constexpr int kDroneBodyAbove = 15;  // from a drone's centre up into its body, above the dark bar
constexpr Point kShipCentre{270, 390};
constexpr Box kShipBox{200, 320, 340, 460};
constexpr Box kShipNameBox{170, 225, 370, 265};
constexpr Box kTitleBox{60, 840, 480, 910};
constexpr Box kExhaustBox{240, 270, 300, 330};
constexpr Point kButton{270, 128};
// Empty sky: away from every sprite and text.
constexpr Point kSky[] = {{20, 20}, {520, 20}, {25, 520}, {515, 520}};
const Color kBackground(11 / 255.0f, 16 / 255.0f, 48 / 255.0f, 1.0f);  // the camera's "#0b1030"

std::filesystem::path WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
    return file;
}

Color At(const engine::Texture2D& image, Point p) {
    return image.GetPixel(p.x, p.y);
}

bool Near(Color a, Color b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

template <class Pred>
int CountPixels(const engine::Texture2D& image, Box box, Pred pred) {
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) n += pred(image.GetPixel(x, y)) ? 1 : 0;
    }
    return n;
}

int CountDifferent(const engine::Texture2D& a, const engine::Texture2D& b, Box box) {
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x)
            n += Near(a.GetPixel(x, y), b.GetPixel(x, y), 0.02f) ? 0 : 1;
    }
    return n;
}

kelvarin::RunOptions ShowcaseRun(const std::filesystem::path& dir, int frames) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.scene = "Showcase";
    options.frames = frames;
    options.dataDir = dir.string();
    options.seed = 11;
    return options;
}

TEST(ShowcaseScreenshot, ShowsSpritesThroughTheirMaterialsOverTheBackground) {
    const auto dir = FreshDir();
    kelvarin::RunOptions options = ShowcaseRun(dir, 30);
    options.screenshots = {{30, dir / "shot.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    const auto shot = ReadPng(dir / "shot.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 540);
    ASSERT_EQ(shot->height(), 960);

    // The plain drone shows its art's colours: the red eye (#ff3030) in a blue body.
    const Color plainEye = At(*shot, kPlainEye);
    EXPECT_TRUE(Near(plainEye, Color(1.0f, 0.19f, 0.19f, 1.0f), 0.06f)) << plainEye.ToString();
    const Color plainBody = At(*shot, {kPlainEye.x, kPlainEye.y + kDroneBodyAbove});
    EXPECT_GT(plainBody.b, plainBody.r + 0.15f) << plainBody.ToString();

    // The same art through the hue-shift material (120 degrees): the red eye turns green.
    const Color hueEye = At(*shot, kHueEye);
    EXPECT_GT(hueEye.g, 0.8f) << hueEye.ToString();
    EXPECT_LT(hueEye.r, 0.35f) << hueEye.ToString();
    EXPECT_LT(hueEye.b, 0.35f) << hueEye.ToString();
    const Color hueBody = At(*shot, {kHueEye.x, kHueEye.y + kDroneBodyAbove});
    EXPECT_GT(hueBody.r, hueBody.g + 0.15f) << hueBody.ToString();

    // Through the grey material every channel is the same, eye and body alike.
    for (Point p : {kGreyEye, Point{kGreyEye.x, kGreyEye.y + kDroneBodyAbove}}) {
        const Color c = At(*shot, p);
        EXPECT_NEAR(c.r, c.g, 0.02f) << p.x << "," << p.y << " " << c.ToString();
        EXPECT_NEAR(c.g, c.b, 0.02f) << p.x << "," << p.y << " " << c.ToString();
        EXPECT_GT(c.r, 0.2f) << p.x << "," << p.y << " " << c.ToString();
    }

    // The first ship (pale blue hull), its exhaust, the world text and the button.
    const Color hull = At(*shot, kShipCentre);
    EXPECT_GT(hull.b, 0.5f) << hull.ToString();
    EXPECT_GE(hull.b, hull.r) << hull.ToString();
    EXPECT_GT(
        CountPixels(*shot, kExhaustBox, [](Color c) { return c.r > 0.8f && c.r > c.b + 0.3f; }),
        40);
    EXPECT_GT(CountPixels(*shot, kTitleBox,
                          [](Color c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.5f; }),
              1000);
    EXPECT_GT(CountPixels(*shot, kShipNameBox,
                          [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }),
              300);
    const Color button = At(*shot, {kButton.x - 120, kButton.y});
    EXPECT_GT(button.g, button.r + 0.2f) << button.ToString();

    for (Point p : kSky) {
        EXPECT_TRUE(Near(At(*shot, p), kBackground, 0.03f))
            << p.x << "," << p.y << " " << At(*shot, p).ToString();
    }
}

TEST(ShowcaseScreenshot, AClickOnTheButtonChangesTheShipAndNothingElse) {
    const auto dir = FreshDir();
    // Two runs from the same seed; the second clicks the button in frames 20-22. By frame 80
    // the sparks of the click have died away.
    kelvarin::RunOptions still = ShowcaseRun(dir, 80);
    still.screenshots = {{80, dir / "still.png"}};
    kelvarin::RunOptions clicked = ShowcaseRun(dir, 80);
    clicked.inputScript = WriteFile(dir / "click.txt", "20 down 270 128\n22 up 270 128\n");
    clicked.screenshots = {{80, dir / "clicked.png"}};
    ASSERT_TRUE(kelvarin::RunHeadless(still).ok);
    ASSERT_TRUE(kelvarin::RunHeadless(clicked).ok);
    const auto before = ReadPng(dir / "still.png");
    const auto after = ReadPng(dir / "clicked.png");
    ASSERT_TRUE(before && after);

    // Another hull (the second ship is gold) and another name under it.
    EXPECT_GT(CountDifferent(*before, *after, kShipBox), 3000);
    EXPECT_GT(CountDifferent(*before, *after, kShipNameBox), 200);
    const auto warm = [](Color c) { return c.r > c.b + 0.25f && c.g > 0.5f; };
    EXPECT_LT(CountPixels(*before, kShipBox, warm), 1500);
    EXPECT_GT(CountPixels(*after, kShipBox, warm), 4000);
    // The drones are drawn exactly as before.
    for (Point p : {kPlainEye, kHueEye, kGreyEye})
        EXPECT_EQ(At(*before, p), At(*after, p)) << p.x << "," << p.y;
}

class ShowcaseScene : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        input_ = std::make_unique<engine::InputSystem>(engine());
        render_ = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend());
        audio_ = std::make_unique<engine::AudioSystem>(engine());
        ASSERT_NE(LoadScene("Showcase"), nullptr);
        showcase_ = engine::FindObjectOfType<kelvarin::Showcase>();
        ASSERT_NE(showcase_, nullptr);
    }
    void TearDown() override {
        audio_.reset();
        render_.reset();
        input_.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<engine::InputSystem> input_;
    std::unique_ptr<engine::RenderSystem> render_;
    std::unique_ptr<engine::AudioSystem> audio_;
    kelvarin::Showcase* showcase_ = nullptr;
};

TEST_F(ShowcaseScene, LoadsEveryPartWithoutComplaint) {
    Step(3);
    EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(Lines(engine::LogLevel::Warning), std::vector<std::string>{});
    ASSERT_TRUE(showcase_->ship && showcase_->shipLabel && showcase_->sparks && showcase_->stars);
    EXPECT_FALSE(showcase_->ship->sprite()->isPlaceholder());
    EXPECT_EQ(showcase_->shipLabel->text(), "FALCON");
    // The star field was warmed up before the first frame.
    EXPECT_GT(showcase_->stars->particleCount(), 60);
    EXPECT_TRUE(showcase_->clickSound && !showcase_->clickSound->isPlaceholder());
}

TEST_F(ShowcaseScene, AScriptedClickShowsTheNextShipWithSparksAndASound) {
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::ParseInputScript("5 down 270 128\n6 up 270 128\n", "click", script, &error))
        << error;
    input_->SetScript(std::move(script));
    Step(7);
    EXPECT_EQ(showcase_->shipIndex(), 1);
    EXPECT_EQ(showcase_->shipLabel->text(), "HORNET");
    EXPECT_EQ(showcase_->ship->sprite()->name(), "Art/Ships/Hornet");
    EXPECT_GT(showcase_->sparks->particleCount(), 0);

    std::vector<engine::AudioPlayRecord> clicks;
    for (const engine::AudioPlayRecord& r : audio_->played()) {
        if (r.clip == "NextShip") clicks.push_back(r);
    }
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].frame, 6);  // the frame of the release
    EXPECT_TRUE(clicks[0].oneShot);
    EXPECT_EQ(clicks[0].group, "Sound");
}

TEST_F(ShowcaseScene, ShipsComeRoundAgainAfterTheLast) {
    Step(2);
    auto* button = engine::FindObjectOfType<engine::Button>();
    ASSERT_NE(button, nullptr);
    const int count = static_cast<int>(showcase_->ships.size());
    ASSERT_GT(count, 1);
    for (int i = 1; i <= count; ++i) {
        button->Press();
        EXPECT_EQ(showcase_->shipIndex(), i % count);
    }
    EXPECT_EQ(showcase_->shipLabel->text(), "FALCON");
}

}  // namespace
