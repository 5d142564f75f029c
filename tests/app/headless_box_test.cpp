// The game's own headless driver runs a small scene whose button, tapped by a scripted input,
// opens the confirm box; the screenshot it writes is read back and must show the box.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "core/box_demo_content.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace {

using core_testing::Near;

// The small scene's controller: its Open button asks the player to confirm.
class HeadlessBoxOpener : public engine::Behaviour {
    ENGINE_BEHAVIOUR(HeadlessBoxOpener, engine::Behaviour)
public:
    static void DeclareMethods(engine::MethodRegistrar<HeadlessBoxOpener>& m) {
        m("Open", &HeadlessBoxOpener::Open);
    }
    void Open() {
        Context::Confirm()->AddMessageYesNo("Quit mission", "The coins of this run are kept.",
                                            nullptr, {}, nullptr, {}, "Quit", "Stay", false);
    }
};

TEST(HeadlessBoxRun, ScriptedTapOpensTheConfirmBoxAndTheScreenshotShowsIt) {
    engine::Console::SetEcho(false);
    const auto dir = core_testing::WriteBoxDemoContent("core_headless_box", "HeadlessBoxOpener");
    // The Open button: canvas (0, -350) of 540 x 960 is screen pixel (270, 130).
    std::ofstream(dir / "input.txt") << "5 down 270 130\n6 up 270 130\n";
    engine::Resources::SetContentRoot(dir / "content");

    kelvarin::RunOptions options;
    options.headless = true;
    options.scene = "BoxDemo";
    options.frames = 50;
    options.dataDir = (dir / "data").string();
    options.seed = 3;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{4, dir / "before.png"}, {45, dir / "box.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.frames, 50);

    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        std::string error;
        auto texture = engine::Texture2D::Decode(bytes, &error);
        EXPECT_TRUE(texture) << file << ": " << error;
        return texture;
    };
    const auto before = read(dir / "before.png");
    const auto shot = read(dir / "box.png");
    ASSERT_TRUE(before && shot);
    ASSERT_EQ(shot->width(), 540);
    ASSERT_EQ(shot->height(), 960);
    // Before the tap: no box, the scene's background at the centre.
    EXPECT_TRUE(Near(before->Texel(270, 480), 0x10, 0x10, 0x10));
    // After it: panel 440 x 300 around the centre, its title row on top, the two buttons.
    EXPECT_TRUE(Near(shot->Texel(270 - 200, 480 - 40), 0x1F, 0x2B, 0x4D));             // panel face
    EXPECT_TRUE(Near(shot->Texel(270 - 180, 480 + 150 - 20), 0x3A, 0x5B, 0xA0));       // title row
    EXPECT_TRUE(Near(shot->Texel(270 + 100 - 70, 480 - 100 - 20), 0x3D, 0xAA, 0x55));  // yes button
    EXPECT_TRUE(Near(shot->Texel(270 - 100 - 70, 480 - 100 - 20), 0xC0, 0x39, 0x2B));  // no button
    int titlePixels = 0;  // white glyphs of "Quit mission"
    for (int x = 120; x < 420; ++x) {
        for (int y = 480 + 150 - 64; y < 480 + 150; ++y)
            titlePixels += Near(shot->Texel(x, y), 255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(titlePixels, 80);
    std::filesystem::remove_all(dir);
}

}  // namespace
