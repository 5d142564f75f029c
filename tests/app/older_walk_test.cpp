// The older flow walked end to end through the game's headless driver, on a player's data
// folder that already holds land 2's save: two wins of land 1 out to the zone map and into the
// current map, and a win of land 2 back to its level map and through the ship pick panel.
// Screenshots are read at known places (texels count from the bottom-left corner of the
// 540 x 960 screen); labels and log lines are read in the frame of their screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "data/progress_store.h"
#include "data/save_game.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "frontend/zone_map.h"
#include "screenshot_file.h"
#include "seeded_data.h"

namespace {

using kelvarin::testing::ColourClusters;
using kelvarin::testing::FreshDir;
using kelvarin::testing::NearColour;
using kelvarin::testing::ReadPng;
using kelvarin::testing::SeedData;
using kelvarin::testing::ShowColour;

// Land 2 played up to its third node ("2-1" two stars, "2-3" three), six levels open, and
// four items owned: Falcon and Guardian from the start, Hornet and Tempest bought.
void SeedPlayer(const std::filesystem::path& data) {
    SeedData(data, [&] {
        engine::DataFolder::SetRoot(data);
        LevelSaveGame save;
        save.CurrentLevel = 2;
        save.StarDictionary.Set("2-1", 2);
        save.ScoreDictionary.Set("2-1", 800);
        save.StarDictionary.Set("2-3", 3);
        save.ScoreDictionary.Set("2-3", 1200);
        ASSERT_TRUE(GameUtils::Save(save, "Data/Lands/Land2"));
        BrackleDataManager::SetLevelUnlocked(6, 0);
        for (const char* ship : {"Hornet", "Tempest"})
            engine::Prefs::SetInt(std::string(ship) + "ShipsKEYBUY_InfinityItemData", 1);
    });
}

// A tap (down, up a frame later) at `frame`; an Escape press.
std::string Tap(int frame, int x, int y) {
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at;
}
std::string Escape(int frame) { return std::to_string(frame) + " key escape\n"; }

struct Walk {
    kelvarin::RunSummary summary;
    std::map<int, engine::Texture2DPtr> shots;
};

// Runs `frames` frames of `input` from `scene` on the land start, with a screenshot at each of
// `shotFrames`; `look` sees the live scenes after each frame's step.
Walk RunWalk(const std::filesystem::path& dir, const std::string& input, int frames, kelvarin::LandStart land,
             std::initializer_list<int> shotFrames, std::function<void(int frame)> look = {}) {
    std::ofstream(dir / "input.txt") << input;
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = frames;
    options.scene = "MainGame";
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.land = std::move(land);
    options.inputScript = dir / "input.txt";
    for (int frame : shotFrames) options.screenshots.push_back({frame, dir / ("shot" + std::to_string(frame) + ".png")});
    int frame = 0;
    if (look) options.afterFrame = [&](double) { look(++frame); };
    Walk walk{kelvarin::RunHeadless(options), {}};
    for (int f : shotFrames) walk.shots[f] = ReadPng(dir / ("shot" + std::to_string(f) + ".png"));
    return walk;
}

bool Gold(engine::Color c) { return c.r > 0.85f && c.g > 0.55f && c.b < 0.55f && c.r - c.b > 0.4f; }

// The win menu after its show: its three stars gold above the score.
void ExpectThreeStars(const engine::Texture2DPtr& win) {
    ASSERT_TRUE(win);
    EXPECT_EQ(ColourClusters(*win, Gold, 300, 620), 3);
}

std::unique_ptr<LevelSaveGame> ReadLand(const std::filesystem::path& data, const std::string& land) {
    engine::DataFolder::SetRoot(data);
    return GameUtils::Load(land);
}

std::size_t LoggedExactly(std::string_view text) {
    std::size_t n = 0;
    for (const engine::LogLine& line : engine::Console::Lines()) n += line.text == text ? 1 : 0;
    return n;
}

}  // namespace

// Land 1 from its fifth node: NEXT on each win, the zone map after the last node, zone 1.
TEST(OlderWalk, LandOneWonTwiceEndsOnTheZoneMapAndItsOpenZoneLoadsTheMap) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-olderwalk-a");
    SeedPlayer(dir / "data");
    const std::string input = Tap(200, 270, 130) + Tap(500, 270, 130) + Tap(700, 270, 680);
    std::string stars, score;
    const Walk walk = RunWalk(dir, input, 900, {.land = "Data/Lands/Land1", .zone = 1, .level = 4},
                              {190, 490, 690, 900}, [&](int frame) {
                                  const ChooseZoneScene* zones = ChooseZoneScene::Instance.get();
                                  if (frame != 690 || zones == nullptr) return;
                                  stars = zones->starText->text();
                                  score = zones->scoreText->text();
                              });
    ASSERT_TRUE(walk.summary.ok) << walk.summary.error;
    EXPECT_EQ(walk.summary.scene, "Choose");

    // Both wins of land 1 (1-5, then 1-6 after NEXT), its level moved past its last node.
    ExpectThreeStars(walk.shots.at(190));
    ExpectThreeStars(walk.shots.at(490));
    EXPECT_EQ(Context::CurrentLevel, "1-6");
    const auto land1 = ReadLand(dir / "data", "Data/Lands/Land1");
    ASSERT_TRUE(land1);
    EXPECT_EQ(land1->CurrentLevel, 6);
    EXPECT_FALSE(land1->UnlockNextLevel);
    for (const char* level : {"1-5", "1-6"}) {
        SCOPED_TRACE(level);
        ASSERT_NE(land1->StarDictionary.Find(level), nullptr);
        EXPECT_EQ(*land1->StarDictionary.Find(level), 3);
        ASSERT_NE(land1->ScoreDictionary.Find(level), nullptr);
        EXPECT_EQ(*land1->ScoreDictionary.Find(level), 1500);
    }
    EXPECT_EQ(land1->StarDictionary.Count(), 2);

    // The zone map sums both lands: 6 + 5 stars, 3000 + 2000 points; zone 1 open and blue,
    // zone 2 grey, the gold star of the totals.
    EXPECT_EQ(stars, "11");
    EXPECT_EQ(score, "5000");
    const engine::Texture2DPtr& zones = walk.shots.at(690);
    ASSERT_TRUE(zones);
    const engine::Color32 open = zones->Texel(270, 680), locked = zones->Texel(270, 450), star = zones->Texel(60, 850);
    EXPECT_GT(open.b, open.r + 60) << ShowColour(open);
    EXPECT_LT(std::abs(locked.r - locked.g), 16) << ShowColour(locked);
    EXPECT_TRUE(star.r > 200 && star.g > 140 && star.b < 150) << ShowColour(star);

    // The current map behind the zone tap: its gold current node above the path's start.
    const engine::Texture2DPtr& map = walk.shots.at(900);
    ASSERT_TRUE(map);
    EXPECT_GT(kelvarin::testing::CountNear(*map, 120, 290, 190, 350, 0xff, 0xd0, 0x50, 60), 1000);
}

// Land 2's third node, already won with three stars: MAP on the win menu, UP on the level
// map, node 2, the ship pick panel filled, then back to the panel's map and back again.
TEST(OlderWalk, LandTwoWonBackToItsMapThroughTheShipPickPanelAndOutToTheMap) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-olderwalk-b");
    SeedPlayer(dir / "data");
    const std::string input = Tap(200, 100, 140) + Tap(320, 470, 830) + Tap(380, 255, 288) + Tap(420, 150, 535) +
                              Tap(430, 270, 535) + Tap(440, 390, 535) + Tap(460, 270, 265) + Escape(500) +
                              Escape(520);
    std::size_t doneAtHalf = 0;
    const Walk walk = RunWalk(dir, input, 700, {.land = "Data/Lands/Land2", .zone = 2, .level = 2},
                              {190, 300, 370, 435, 480, 510, 700}, [&](int frame) {
                                  if (frame == 435) doneAtHalf = LoggedExactly("Done");
                              });
    ASSERT_TRUE(walk.summary.ok) << walk.summary.error;
    EXPECT_EQ(walk.summary.scene, "Choose");

    // The win keeps the three stars, raises the best to 1500 and, the furthest node won, sets
    // the unlock flag; the other level is untouched.
    ExpectThreeStars(walk.shots.at(190));
    const auto land2 = ReadLand(dir / "data", "Data/Lands/Land2");
    ASSERT_TRUE(land2);
    EXPECT_EQ(land2->CurrentLevel, 2);
    EXPECT_TRUE(land2->UnlockNextLevel);
    EXPECT_EQ(*land2->StarDictionary.Find("2-3"), 3);
    EXPECT_EQ(*land2->ScoreDictionary.Find("2-3"), 1500);
    EXPECT_EQ(*land2->StarDictionary.Find("2-1"), 2);
    EXPECT_EQ(*land2->ScoreDictionary.Find("2-1"), 800);

    // The level map of zone 2 with six levels open: nodes 1 and 2 lit, the rest dim, the
    // marker over node 7 (index 6), EASY; after UP, NORMAL and the backdrop's hue turned.
    const int land2Nodes[][2] = {{104, 254}, {255, 288}, {425, 246}, {425, 442},
                                 {250, 471}, {125, 441}, {137, 638}, {265, 650}};
    const engine::Texture2DPtr& easy = walk.shots.at(300);
    const engine::Texture2DPtr& normal = walk.shots.at(370);
    ASSERT_TRUE(easy && normal);
    for (int i = 0; i < 8; ++i) {
        const engine::Color32 body = easy->Texel(land2Nodes[i][0], land2Nodes[i][1] - 28);
        const bool lit = body.r > 200 && body.g > 100 && body.b < 120;
        EXPECT_EQ(lit, i < 2) << i << ": " << ShowColour(body);
    }
    // The marker's red pin, wherever its bob has it, above node 7 and nowhere else.
    const auto pin = [&](int node) {
        const int x = land2Nodes[node][0], y = land2Nodes[node][1];
        return kelvarin::testing::CountNear(*easy, x - 30, y + 30, x + 30, y + 110, 0xec, 0x50, 0x3a, 40);
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pin(i) > 300, i == 6) << i << ": " << pin(i);
    const auto green = [](const engine::Texture2D& shot) {
        return kelvarin::testing::CountNear(shot, 140, 800, 400, 860, 0x6f, 0xe0, 0x8a, 40);
    };
    const auto yellow = [](const engine::Texture2D& shot) {
        return kelvarin::testing::CountNear(shot, 140, 800, 400, 860, 0xff, 0xd2, 0x4a, 40);
    };
    EXPECT_GT(green(*easy), 800);
    EXPECT_EQ(yellow(*easy), 0);
    EXPECT_GT(yellow(*normal), 800);
    EXPECT_EQ(green(*normal), 0);
    const engine::Color32 easySky = easy->Texel(470, 250), normalSky = normal->Texel(470, 250);
    EXPECT_GT(std::abs(normalSky.r - easySky.r) + std::abs(normalSky.g - easySky.g) +
                  std::abs(normalSky.b - easySky.b),
              60)
        << ShowColour(easySky) << " / " << ShowColour(normalSky);

    // The pick panel half filled: two ships in the first targets, the third highlighted, the
    // supporter target empty and READY dark; then all four filled, "Done" once, READY lit.
    const engine::Texture2DPtr& half = walk.shots.at(435);
    const engine::Texture2DPtr& full = walk.shots.at(480);
    ASSERT_TRUE(half && full);
    const int targetX[] = {75, 205, 335, 465};
    const auto cockpit = [](engine::Color32 c) { return NearColour(c, 0x30, 0xc0, 0xff, 40); };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cockpit(half->Texel(targetX[i], 735)), i < 2) << ShowColour(half->Texel(targetX[i], 735));
        EXPECT_TRUE(cockpit(full->Texel(targetX[i], 735))) << ShowColour(full->Texel(targetX[i], 735));
    }
    EXPECT_TRUE(NearColour(half->Texel(335, 787), 0xff, 0xd0, 0x30)) << ShowColour(half->Texel(335, 787));
    EXPECT_EQ(doneAtHalf, 0u);
    EXPECT_EQ(LoggedExactly("Done"), 1u);
    const engine::Color32 readyBefore = half->Texel(330, 70), readyAfter = full->Texel(330, 70);
    EXPECT_GT(readyAfter.g, readyBefore.g + 50) << ShowColour(readyBefore) << " / " << ShowColour(readyAfter);

    // The first back closes the panel only: the map again, still NORMAL.
    const engine::Texture2DPtr& back = walk.shots.at(510);
    ASSERT_TRUE(back);
    EXPECT_GT(yellow(*back), 800);
    const engine::Color32 node1 = back->Texel(land2Nodes[0][0], land2Nodes[0][1] - 28);
    EXPECT_TRUE(node1.r > 200 && node1.g > 100 && node1.b < 120) << ShowColour(node1);
}
