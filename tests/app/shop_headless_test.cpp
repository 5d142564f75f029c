// The shop through the game's own headless driver: from the home screen into the shop, a
// swipe to Hornet, its coin buy and two upgrades, then back home; and the ship trial offered
// on the map, won by a video, flown into the level. Screenshots are read at known places
// (texels count from the bottom-left corner of the 540 x 960 screen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "screenshot_file.h"
#include "seeded_data.h"

namespace {

using kelvarin::testing::FreshDir;
using kelvarin::testing::SeedData;
using kelvarin::testing::ReadPng;
using kelvarin::testing::CountNear;
using kelvarin::testing::NearColour;
using kelvarin::testing::ShowColour;

// Pixels of a box that differ clearly from `background`.
int Lit(const engine::Texture2D& shot, int x0, int y0, int x1, int y1, engine::Color32 background) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) lit += NearColour(shot.Texel(x, y), background.r, background.g, background.b, 40) ? 0 : 1;
    return lit;
}


// The preview window: 480 x 360 centred at (270, 685); the centred ship stands 54 pixels above
// its bottom and 180 from its left, the supporter in the right half.
constexpr int kWindowLeft = 30, kWindowBottom = 505, kWindowTop = 865;
const engine::Color32 kWindowBackground(0x06, 0x0a, 0x20, 0xff);

TEST(ShopHeadless, HomeToShopBuysHornetUpgradesItTwiceAndGoesBackHome) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-shop-walk");
    SeedData(dir / "data", [] { BrackleDataManager::SetCoin(20000); });
    // SHOP; a drag left on the ship row (Hornet); BUY; a drag right and back left; UPGRADE;
    // the upgrade button twice; Escape twice.
    std::ofstream(dir / "input.txt") << "10 down 90 270\n11 up 90 270\n"
                                        "160 down 400 402\n162 move 380 402\n164 move 340 402\n166 up 340 402\n"
                                        "210 down 270 50\n211 up 270 50\n"
                                        "240 down 200 402\n242 move 220 402\n244 move 260 402\n246 up 260 402\n"
                                        "270 down 400 402\n272 move 380 402\n274 move 340 402\n276 up 340 402\n"
                                        "300 down 270 50\n301 up 270 50\n"
                                        "330 down 270 80\n331 up 270 80\n"
                                        "360 down 270 80\n361 up 270 80\n"
                                        "420 key escape\n440 key escape\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 600;
    options.dataDir = (dir / "data").string();
    options.seed = 5;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{150, dir / "opened.png"}, {200, dir / "swiped.png"}, {215, dir / "bought.png"},
                           {400, dir / "upgraded.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "MainHome");

    const auto opened = ReadPng(dir / "opened.png");
    const auto swiped = ReadPng(dir / "swiped.png");
    const auto bought = ReadPng(dir / "bought.png");
    const auto upgraded = ReadPng(dir / "upgraded.png");
    ASSERT_TRUE(opened && swiped && bought && upgraded);
    // Opened: Falcon fires up the window, left of the supporter.
    EXPECT_GT(Lit(*opened, kWindowLeft, kWindowBottom + 140, 270, kWindowTop - 4, kWindowBackground), 300);
    // The buy button's label: "UPGRADE" in white for an owned ship, a coin price in yellow.
    const auto white = [](const engine::Texture2D& shot) { return CountNear(shot, 200, 30, 340, 70, 0xf0, 0xf0, 0xf0, 15); };
    const auto yellow = [](const engine::Texture2D& shot) { return CountNear(shot, 200, 30, 340, 70, 0xff, 0xe0, 0x70, 45); };
    EXPECT_GT(white(*opened), 500);
    // Swiped: Hornet's 5000 coins, and the glow over the button's top edge (the balance covers
    // the price).
    EXPECT_GT(yellow(*swiped), 300);
    EXPECT_EQ(white(*swiped), 0);
    const engine::Color32 glow = swiped->Texel(270, 105);
    EXPECT_TRUE(glow.r > 150 && glow.r > glow.b + 60) << ShowColour(glow);
    // Bought: the unlock burst over the centred card, and "UPGRADE" on the button.
    EXPECT_GT(CountNear(*bought, 200, 350, 340, 460, 0xff, 0xf2, 0xa0, 40), 200) << ShowColour(bought->Texel(270, 402));
    EXPECT_GT(white(*bought), 500);
    EXPECT_EQ(yellow(*bought), 0);
    // Upgraded: two of the ten stars.
    for (int star = 0; star < 10; ++star) {
        SCOPED_TRACE(star);
        EXPECT_EQ(NearColour(upgraded->Texel(90 + 40 * star, 270), 0xff, 0xd0, 0x30, 40), star < 2)
            << ShowColour(upgraded->Texel(90 + 40 * star, 270));
    }

    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("COIN"), 14300);
    EXPECT_EQ(stored.GetInt("HornetShipsKEYBUY_InfinityItemData"), 1);
    EXPECT_EQ(stored.GetInt("HornetShipsKEYPOWER_InfinityItemData"), 12);
    EXPECT_EQ(stored.GetInt("IScrollShips"), 1);
}

TEST(ShopHeadless, AVideoOnTheMapFliesTheOfferedShipIntoTheLevel) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-trial-walk");
    SeedData(dir / "data", [] {
        BrackleDataManager::SetLevelUnlocked(3, 0);
        BrackleDataManager::SetTemp_playTime(3);
    });
    // The node 1-4, START in the booster box, TRY on the offer, then the video ends.
    std::ofstream(dir / "input.txt") << "60 down 333 320\n61 up 333 320\n"
                                        "120 down 390 102\n121 up 390 102\n"
                                        "180 down 270 330\n181 up 270 330\n"
                                        "240 ad finish\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 480;
    options.scene = "Choose";
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.ads = engine::AdNetworks::RunMode::Fill;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{170, dir / "offer.png"}, {480, dir / "battle.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "Level");
    ASSERT_GE(summary.ship, 0);

    engine::AssetRef<ShopData> ships("Data/Shop/Ships");
    ASSERT_TRUE(ships);
    const InfinityItemData* offered = nullptr;
    for (const InfinityItemData& item : ships->itemDatas)
        if (item.ID == summary.ship) offered = &item;
    ASSERT_NE(offered, nullptr);
    EXPECT_NE(offered->buyType, InfinityItemData::BuyType::LEVEL);
    EXPECT_FALSE(offered->defaultUnlock);
    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt(offered->itemName + "Ships" + std::string(InfinityItemData::KEY_BUY)), 0)
        << "a trial is not a purchase";

    const auto offer = ReadPng(dir / "offer.png");
    const auto battle = ReadPng(dir / "battle.png");
    ASSERT_TRUE(offer && battle);
    // The offer: its yellow title and the green TRY button.
    EXPECT_GT(CountNear(*offer, 90, 725, 450, 765, 0xff, 0xd0, 0x30, 60), 1000);
    EXPECT_TRUE(NearColour(offer->Texel(270, 345), 0x56, 0xc5, 0x72)) << ShowColour(offer->Texel(270, 345));
    // Seed 7 draws Phantom, the purple star, which flies at the bottom of the battle.
    EXPECT_EQ(offered->itemName, "Phantom");
    EXPECT_GT(CountNear(*battle, 200, 90, 340, 200, 0x84, 0x56, 0xb6, 40), 600);
}

}  // namespace
