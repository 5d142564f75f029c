// The older screens of the run-aid scene "TestLegacy" through the game's own headless driver:
// the option box over the first screen, the second pick panel half filled by scripted taps,
// the legacy shop and the upgrade panel, each photographed and read back at known places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "core/function_extension.h"
#include "core/music_manager.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::FreshDir;
using kelvarin::testing::ReadPng;

std::string Show(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
bool Reddish(engine::Color32 c) { return c.r > 200 && c.g < 150 && c.b < 120; }
bool Gold(engine::Color32 c) { return c.r > 200 && c.g > 150 && c.b < 110; }

// Owns ships of the shipped catalogue "Ships" (the run loads the catalogue itself).
void OwnShips(std::initializer_list<const char*> names) {
    for (const char* name : names)
        engine::Prefs::SetInt(std::string(name) + "Ships" + std::string(InfinityItemData::KEY_BUY), 1);
}

// The canvas is 540 x 960 screen pixels; texels and taps count from the bottom-left corner.
TEST(LegacyScreens, TheOlderScreensShowTheirSavedStateAndTheTapsOfAPick) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-legacy");
    std::filesystem::create_directories(dir / "data");
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((dir / "data" / "prefs.db").string()));
    OwnShips({"Hornet", "Tempest", "Nova"});
    engine::Prefs::SetFloat(MusicManager::MUSIC_KEY, -10.0f);
    FunctionExtension::SetWeaponLevel("PROJECTILE_WEAPON_ID_DefaultCanon", 4);
    FunctionExtension::SetWeaponLevel("PROJECTILE_WEAPON_ID_GatlingCannon", 9);
    FunctionExtension::SetWeaponLevel("PROJECTILE_WEAPON_ID_PiercingCannon", 2);
    FunctionExtension::SetUpgrading("PROJECTILE_WEAPON_ID_PiercingCannon", true);
    FunctionExtension::SetWeaponLastUpgradeTime("PROJECTILE_WEAPON_ID_PiercingCannon");
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);

    // The first two ship buttons of the pick panel.
    std::ofstream(dir / "input.txt") << "150 down 90 535\n151 up 90 535\n170 down 210 535\n171 up 210 535\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 480;
    options.scene = "TestLegacy";
    options.dataDir = (dir / "data").string();
    options.inputScript = dir / "input.txt";
    options.screenshots = {{100, dir / "box.png"}, {230, dir / "pick.png"}, {340, dir / "shop.png"},
                           {460, dir / "upgrade.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "TestLegacy");

    const auto box = ReadPng(dir / "box.png");
    const auto pick = ReadPng(dir / "pick.png");
    const auto shop = ReadPng(dir / "shop.png");
    const auto upgrade = ReadPng(dir / "upgrade.png");
    ASSERT_TRUE(box && pick && shop && upgrade);
    ASSERT_EQ(box->width(), 540);

    // Box: the music needle (saved -10 dB) points straight up from its dial's centre at
    // (270, 590), the sound needle (0 dB) to the right from (270, 330).
    EXPECT_TRUE(Reddish(box->Texel(270, 640))) << Show(box->Texel(270, 640));
    EXPECT_FALSE(Reddish(box->Texel(220, 590))) << Show(box->Texel(220, 590));
    EXPECT_TRUE(Reddish(box->Texel(320, 330))) << Show(box->Texel(320, 330));
    EXPECT_FALSE(Reddish(box->Texel(270, 380))) << Show(box->Texel(270, 380));

    // Pick panel: two ships placed, the third target (centre (335, 730)) current in its gold
    // highlight, the first no longer; the first ship button ticked.
    EXPECT_TRUE(Gold(pick->Texel(277, 730))) << Show(pick->Texel(277, 730));
    EXPECT_FALSE(Gold(pick->Texel(17, 730))) << Show(pick->Texel(17, 730));
    const engine::Color32 tick = pick->Texel(124, 501);
    EXPECT_GT(tick.g, tick.r + 60) << Show(tick);

    // Shop: the green BUY button under the first record (affordable).
    const engine::Color32 buy = shop->Texel(270, 220);
    EXPECT_GT(buy.g, buy.r + 40) << Show(buy);
    EXPECT_GT(buy.g, buy.b + 40) << Show(buy);

    // Upgrade panel: the cannon at level 4 lights marks 0 to 4 of ten; the gatling at 9
    // shows MAX; the piercer's running upgrade offers to finish now.
    EXPECT_TRUE(Gold(upgrade->Texel(146, 710))) << Show(upgrade->Texel(146, 710));
    const engine::Color32 unlit = upgrade->Texel(336, 710);
    EXPECT_GT(unlit.b, unlit.r) << Show(unlit);
    const engine::Color32 max = upgrade->Texel(380, 420);
    EXPECT_GT(max.b, max.r) << Show(max);
    EXPECT_GT(max.r, 100) << Show(max);
    const engine::Color32 finish = upgrade->Texel(380, 185);
    EXPECT_GT(finish.r, 180) << Show(finish);
    EXPECT_LT(finish.b, 110) << Show(finish);
}

}  // namespace
