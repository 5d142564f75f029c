// The offer banner and the daily sale through the game's own headless driver on the run aid's
// clock: a player past level 6 with a cached offer leaves the shop by its home button and gets
// the banner, goes home, plays into the level map, whose sale popup counts down from twelve
// hours, and buys the sale; the answered purchase ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/clock_aids.h"
#include "app/temp_dir.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ReadPng;

std::string Show(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Near(engine::Color32 c, int r, int g, int b, int tolerance = 40) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class SaleHeadlessRun : public ::testing::Test {
protected:
    void TearDown() override {
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
    }
};

// Screen points (input scripts count y from the bottom, texels too; the canvas is 540 x 960).
TEST_F(SaleHeadlessRun, BannerFromTheShopThenTheMapsSaleBoughtAndEnded) {
    engine::Console::SetEcho(false);
    const auto dir = kelvarin::testing::FreshDir("kelvarin-sale-run");
    const auto start = kelvarin::ParseClock("2026-03-10T09:00:00");
    ASSERT_TRUE(start);
    kelvarin::StartClock(*start);
    std::filesystem::create_directories(dir / "data");
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((dir / "data" / "prefs.db").string()));
    BrackleDataManager::SetLevelUnlocked(6, 0);
    LWDataManager::SetLastDayRewardIndex(0);
    LWDataManager::SetGetRewarded(0, true);
    LWDataManager::WriteTimestamp(*start);
    // The ships the first levels earn are taken: the home panel would announce them first.
    for (const char* ship : {"Lancer", "Warden", "Titan"})
        engine::Prefs::SetInt(std::string(ship) + "Ships" + std::string(InfinityItemData::KEY_BUY), 1);
    engine::Prefs::SetString("CACHED_OFFER", R"({"offer": true, "end_time": "12/03/2026", "show": 0})");
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);

    // + COINS (the shop panel), its home button, the banner's HOME, PLAY, the sale's BUY, the answer.
    std::ofstream(dir / "input.txt") << "20 down 430 892\n21 up 430 892\n"
                                        "60 down 50 900\n61 up 50 900\n"
                                        "110 down 270 230\n111 up 270 230\n"
                                        "130 down 270 520\n131 up 270 520\n"
                                        "340 down 270 244\n341 up 270 244\n"
                                        "370 iap complete\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 400;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.inputScript = dir / "input.txt";
    options.purchase.answer = engine::Purchasing::Answer::Wait;
    options.screenshots = {{100, dir / "banner.png"}, {125, dir / "home.png"}, {330, dir / "sale.png"},
                           {360, dir / "sheet.png"}, {400, dir / "bought.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "Choose");

    const auto banner = ReadPng(dir / "banner.png");
    const auto home = ReadPng(dir / "home.png");
    const auto sale = ReadPng(dir / "sale.png");
    const auto bought = ReadPng(dir / "bought.png");
    ASSERT_TRUE(banner && home && sale && bought);
    // The banner's gold ribbon over the purple frame; gone on the home panel.
    EXPECT_TRUE(Near(banner->Texel(270, 560), 0xf0, 0xa8, 0x20, 60)) << Show(banner->Texel(270, 560));
    EXPECT_FALSE(Near(home->Texel(270, 560), 0xf0, 0xa8, 0x20, 60)) << Show(home->Texel(270, 560));
    // The sale popup's frame on the map with the sale's red button below it; after the
    // purchase the button is gone with the sale.
    EXPECT_TRUE(Near(sale->Texel(60, 480), 0x3a, 0x1c, 0x70, 50)) << Show(sale->Texel(60, 480));
    const auto red = [](engine::Color32 c) { return c.r > 150 && c.g < 120 && c.b < 100; };
    EXPECT_TRUE(red(sale->Texel(466, 96))) << Show(sale->Texel(466, 96));
    EXPECT_FALSE(red(bought->Texel(466, 96))) << Show(bought->Texel(466, 96));

    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("INAPP_DAILY_SALE_ISBUY"), 1);
    EXPECT_EQ(stored.GetInt("INAPP_DAILY_SALE_TODAY"), 0);
    EXPECT_EQ(stored.GetInt("ProductID:com.tamsel.kelvarin.combo1"), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
