// The store's test scene run headless from a script: the three tabs with their prices, the
// purchase sheet after tapping the first coin pack, and the FIRST BUY box once the script
// answers the purchase; the data folder then holds the grant and one finished transaction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/app.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ReadPng;

bool Near(engine::Color32 c, int r, int g, int b, int tolerance = 40) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// Pixels that differ between two shots inside the page area.
int PageDifference(const engine::Texture2D& a, const engine::Texture2D& b) {
    int differing = 0;
    for (int y = 100; y < 760; y += 4) {
        for (int x = 0; x < 540; x += 4) differing += Near(a.Texel(x, y), b.Texel(x, y).r, b.Texel(x, y).g, b.Texel(x, y).b, 8) ? 0 : 1;
    }
    return differing;
}

TEST(StoreHeadlessRun, TabsSheetAndFirstBuyBox) {
    engine::Console::SetEcho(false);
    const auto dir = kelvarin::testing::FreshDir("kelvarin-store-run");
    // Tabs at canvas y 330 (screen 810): COIN x 100, PACK x 270, ITEM x 440; the first coin
    // pack's buy button at screen (420, 662).
    std::ofstream(dir / "input.txt") << "41 down 270 810\n42 up 270 810\n"
                                        "51 down 440 810\n52 up 440 810\n"
                                        "61 down 100 810\n62 up 100 810\n"
                                        "65 down 420 662\n66 up 420 662\n"
                                        "80 iap complete\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.scene = "TestStore";
    options.frames = 100;
    options.dataDir = (dir / "data").string();
    options.seed = 3;
    options.inputScript = dir / "input.txt";
    options.purchase.answer = engine::Purchasing::Answer::Wait;
    options.screenshots = {{40, dir / "coin.png"}, {50, dir / "pack.png"}, {60, dir / "item.png"},
                           {75, dir / "sheet.png"}, {95, dir / "box.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;

    const auto coin = ReadPng(dir / "coin.png");
    const auto pack = ReadPng(dir / "pack.png");
    const auto item = ReadPng(dir / "item.png");
    const auto sheet = ReadPng(dir / "sheet.png");
    const auto box = ReadPng(dir / "box.png");
    ASSERT_TRUE(coin && pack && item && sheet && box);
    EXPECT_GT(PageDifference(*coin, *pack), 500);
    EXPECT_GT(PageDifference(*pack, *item), 500);
    // The selected tab is drawn gold, the others slate.
    const auto gold = [](const engine::Texture2D& shot, int x) { return Near(shot.Texel(x, 790), 0xF0, 0xAC, 0x30, 60); };
    EXPECT_TRUE(gold(*coin, 100) && !gold(*coin, 270) && !gold(*coin, 440));
    EXPECT_TRUE(!gold(*pack, 100) && gold(*pack, 270) && !gold(*pack, 440));
    EXPECT_TRUE(!gold(*item, 100) && !gold(*item, 270) && gold(*item, 440));
    EXPECT_TRUE(Near(sheet->Texel(100, 200), 0xF4, 0xF4, 0xF8, 12));  // the sheet's panel
    EXPECT_FALSE(Near(box->Texel(100, 200), 0xF4, 0xF4, 0xF8, 12));   // answered: gone
    EXPECT_TRUE(Near(box->Texel(270 - 200, 480 - 40), 0x1F, 0x2B, 0x4D, 12));  // the box's panel

    engine::SqlitePrefStore prefs((dir / "data" / "prefs.db").string());
    EXPECT_EQ(prefs.GetInt("COIN"), 3000);
    EXPECT_EQ(prefs.GetInt("INAPP_COUNT_COIN"), 1);
    engine::DataFolder::SetRoot(dir / "data");
    const auto stored = engine::Purchasing::StoredTransactions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].finished);
    std::filesystem::remove_all(dir);
}

}  // namespace
