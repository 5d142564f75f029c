// The home hub's reward panels through the game's own headless driver, on a clock started a
// minute before midnight: the daily gift opens itself and is claimed, the wheel spins its free
// spin, the quests, the mission and the settings are looked at, and after midnight the daily
// gift waits on its second day. Screenshots are read at known places (texels count from the
// bottom-left corner of the 540 x 960 screen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/clock_aids.h"
#include "app/temp_dir.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"
#include "seeded_data.h"

namespace {

using kelvarin::testing::FreshDir;
using kelvarin::testing::SeedData;
using kelvarin::testing::ReadPng;
using kelvarin::testing::CountNear;
using kelvarin::testing::NearColour;
using kelvarin::testing::ShowColour;


// A panel: its light-blue frame at the left edge and its yellow title in the top row.
void ExpectPanel(const engine::Texture2D& shot, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(NearColour(shot.Texel(37, 480), 0x83, 0xa5, 0xed, 20)) << ShowColour(shot.Texel(37, 480));
    EXPECT_GT(CountNear(shot, 100, 790, 440, 850, 0xff, 0xd0, 0x40, 60), 1500);
}

// A message box: its green Yes button right of the centre.
bool BoxShown(const engine::Texture2D& shot) { return CountNear(shot, 290, 355, 450, 405, 0x3d, 0xaa, 0x55, 30) > 4000; }

// A data folder whose free spin was used an hour ago (the spin button asks for a video), with
// `videos` as today's video count and today's daily gift taken.
void SeedFreeSpinUsed(const std::filesystem::path& data, int videos) {
    SeedData(data, [videos] {
        BrackleDataManager::SetSpinCount(2);
        BrackleDataManager::SetLastRewardGift(engine::DateTime::Now().AddHours(-1));
        BrackleDataManager::SetWatchVideoSpinCount(videos);
    });
}

class RewardsHeadless : public ::testing::Test {
protected:
    void TearDown() override {
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
    }
};

TEST_F(RewardsHeadless, AWalkThroughTheRewardPanelsAcrossMidnight) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-rewards-walk");
    std::filesystem::create_directories(dir / "data");
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((dir / "data" / "prefs.db").string()));
    engine::Prefs::SetInt("QUEST_ID_KillEnemy_PROGRESS", 60);  // past the first kill quest's 50
    engine::Prefs::SetFloat(MusicManager::MUSIC_KEY, MusicManager::MIN_VALUE);
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);

    // GET, the box's Yes, back home; WHEEL, SPIN, back; QUESTS, back; MISSION, back;
    // SETTINGS, back; after midnight (frame 3600) DAILY.
    std::ofstream(dir / "input.txt") << "90 down 270 230\n91 up 270 230\n"
                                        "150 down 370 380\n151 up 370 380\n"
                                        "180 key escape\n"
                                        "240 down 450 270\n241 up 450 270\n"
                                        "300 down 270 285\n301 up 270 285\n"
                                        "760 key escape\n"
                                        "820 down 210 270\n821 up 210 270\n"
                                        "900 key escape\n"
                                        "960 down 330 270\n961 up 330 270\n"
                                        "1040 key escape\n"
                                        "1100 down 90 130\n1101 up 90 130\n"
                                        "1180 key escape\n"
                                        "3700 down 210 130\n3701 up 210 130\n";
    kelvarin::StartClock(engine::DateTime(2025, 3, 14, 23, 59, 0));
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 3800;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{60, dir / "gift.png"},      {120, dir / "claimed.png"}, {290, dir / "wheel.png"},
                           {700, dir / "spun.png"},     {880, dir / "quests.png"},  {1020, dir / "mission.png"},
                           {1160, dir / "settings.png"}, {3780, dir / "nextday.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "MainHome");

    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("GET_REWARD2_0"), 1);
    EXPECT_EQ(stored.GetInt("REWARD_SPIN_COUNT"), 2);

    const auto gift = ReadPng(dir / "gift.png");
    const auto claimed = ReadPng(dir / "claimed.png");
    const auto wheel = ReadPng(dir / "wheel.png");
    const auto spun = ReadPng(dir / "spun.png");
    const auto quests = ReadPng(dir / "quests.png");
    const auto mission = ReadPng(dir / "mission.png");
    const auto settings = ReadPng(dir / "settings.png");
    const auto nextday = ReadPng(dir / "nextday.png");
    ASSERT_TRUE(gift && claimed && wheel && spun && quests && mission && settings && nextday);
    ExpectPanel(*gift, "daily gift");
    ExpectPanel(*wheel, "wheel");
    ExpectPanel(*spun, "spun");
    ExpectPanel(*quests, "quests");
    ExpectPanel(*mission, "mission");
    ExpectPanel(*settings, "settings");
    ExpectPanel(*nextday, "the next day's gift");
    // Day 1: no tick before the claim, the claim's box, then ticked the next day, where day 2
    // waits in its normal tile.
    const engine::Color32 tick(0x2e, 0x7d, 0x32, 0xff);
    EXPECT_FALSE(NearColour(gift->Texel(163, 605), tick.r, tick.g, tick.b, 20)) << ShowColour(gift->Texel(163, 605));
    EXPECT_TRUE(BoxShown(*claimed));
    EXPECT_TRUE(NearColour(nextday->Texel(163, 605), tick.r, tick.g, tick.b, 20)) << ShowColour(nextday->Texel(163, 605));
    EXPECT_FALSE(NearColour(nextday->Texel(300, 605), tick.r, tick.g, tick.b, 20));
    // Quests: the complete kill quest on top with its green CLAIM, the next with a red GO.
    EXPECT_TRUE(NearColour(quests->Texel(410, 720), 0x4d, 0xb2, 0x66)) << ShowColour(quests->Texel(410, 720));
    EXPECT_TRUE(NearColour(quests->Texel(410, 608), 0xb1, 0x6b, 0x64)) << ShowColour(quests->Texel(410, 608));
    // Mission: 20 of 50, the bar filled to 40 % of its 380 pixels from x 80.
    for (const auto& [x, filled] : {std::pair{150, true}, {220, true}, {250, false}, {400, false}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(NearColour(mission->Texel(x, 515), 0xff, 0xd5, 0x4a), filled) << ShowColour(mission->Texel(x, 515));
    }
    // Settings: music muted (its box ticked), sound not.
    EXPECT_TRUE(NearColour(settings->Texel(100, 590), 0xff, 0xc5, 0x3a)) << ShowColour(settings->Texel(100, 590));
    EXPECT_FALSE(NearColour(settings->Texel(310, 590), 0xff, 0xc5, 0x3a)) << ShowColour(settings->Texel(310, 590));
}

// The wheel's video spins on the local ad networks: a finished video spins and counts, a
// skipped or failed one says it failed and counts nothing; six a day are the most.
TEST_F(RewardsHeadless, TheWheelsVideoSpinsRunOnTheLocalAdNetworks) {
    engine::Console::SetEcho(false);
    engine::Console::ClearLines();
    const auto dir = FreshDir("kelvarin-wheel-videos");
    SeedFreeSpinUsed(dir / "data", 4);  // four videos watched today

    // WHEEL; the video SPIN, finished; again, skipped (the facade reports a skip as a
    // failure), the box's Yes; again, failed, Yes; again, finished (the fifth); once more.
    std::ofstream(dir / "input.txt") << "10 down 450 270\n11 up 450 270\n"
                                        "120 down 270 285\n121 up 270 285\n160 ad finish\n"
                                        "520 down 270 285\n521 up 270 285\n560 ad skip\n"
                                        "600 down 370 380\n601 up 370 380\n"
                                        "660 down 270 285\n661 up 270 285\n700 ad fail\n"
                                        "740 down 370 380\n741 up 370 380\n"
                                        "800 down 270 285\n801 up 270 285\n840 ad finish\n"
                                        "1200 down 270 285\n1201 up 270 285\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 1240;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.ads = engine::AdNetworks::RunMode::Fill;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{500, dir / "spun.png"}, {580, dir / "skipped.png"}, {720, dir / "failed.png"},
                           {1240, dir / "most.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;

    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Log, "The ad was successfully shown."), 2u);
    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("WATCH_VIDEO_SPIN_COUNT"), 6);
    const auto spun = ReadPng(dir / "spun.png");
    const auto skipped = ReadPng(dir / "skipped.png");
    const auto failed = ReadPng(dir / "failed.png");
    const auto most = ReadPng(dir / "most.png");
    ASSERT_TRUE(spun && skipped && failed && most);
    EXPECT_FALSE(BoxShown(*spun));
    EXPECT_TRUE(BoxShown(*skipped));
    EXPECT_TRUE(BoxShown(*failed));
    EXPECT_TRUE(BoxShown(*most)) << "the sixth video of the day is refused";
}

TEST_F(RewardsHeadless, WithoutAFilledVideoTheWheelSaysSo) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-wheel-novideo");
    SeedFreeSpinUsed(dir / "data", 1);
    std::ofstream(dir / "input.txt") << "10 down 450 270\n11 up 450 270\n120 down 270 285\n121 up 270 285\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 160;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.ads = engine::AdNetworks::RunMode::NoFill;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{160, dir / "novideo.png"}};
    ASSERT_TRUE(kelvarin::RunHeadless(options).ok);
    const auto shot = ReadPng(dir / "novideo.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(BoxShown(*shot));
    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("WATCH_VIDEO_SPIN_COUNT", 1), 1);
}

}  // namespace
