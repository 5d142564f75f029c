// The older gold-pack box through its shipped template on the local purchase service.
#include <gtest/gtest.h>

#include <string>

#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/ui/ui.h"
#include "store/inapp_box.h"
#include "store_fixture.h"

namespace Purchasing = engine::Purchasing;

namespace {

class GoldBoxTest : public store_testing::StoreFixture {
protected:
    InappBox* MakeBox() { return engine::Instantiate(LoadTemplate("Quillon2X/Prefabs/Boxs/InappBox"))->GetComponent<InappBox>(); }
    // Gives one comparable text per button. The suffix " (off)" is added when the button cannot be
    // pressed, so a match with "+300 $0.99" also proves that it is visible and enabled.
    static std::string Row(InappBox* box, int i) {
        InappItem* item = box->listItem[static_cast<std::size_t>(i)].get();
        if (!item->gameObject()->activeSelf()) return "hidden";
        return item->goldText->text() + " " + item->priceText->text() +
               (item->GetComponent<engine::Button>()->interactable() ? "" : " (off)");
    }
};

TEST_F(GoldBoxTest, ServiceDownShowsTheFixedPacks) {
    Purchasing::SetSettings({.start = Purchasing::StartMode::Down});
    InappBox* box = MakeBox();
    EXPECT_TRUE(box->loading->isShown());
    Frame(2);
    EXPECT_EQ(Row(box, 0), "+300 $0.99");
    EXPECT_EQ(Row(box, 1), "+1500 $3.99");
    EXPECT_EQ(Row(box, 2), "+3800 $8.99");
    EXPECT_EQ(Row(box, 3), "+9900 $19.99");
    EXPECT_FALSE(box->loading->isShown());
    // Six seconds of frames, enough to catch a retry on the five-second rhythm that the store
    // front uses.
    Frame(60 * 6);
    EXPECT_EQ(engine::Platform::CallsNamed("PurchasingInitialize").size(), 1u);  // no retry
    EXPECT_TRUE(engine::Platform::CallsNamed("PurchasingInitialize")[0].args[2] == "mock billing");

    box->listItem[0]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Lines(engine::LogLevel::Log, "BuyProductID FAIL. Not initialized.").size(), 1u);
    // The overlay of a refused purchase goes away by time: still up after 1140 frames (19 s), gone
    // after 1205 (just over 20 s).
    Frame(60 * 19);
    EXPECT_TRUE(box->loading->isShown());
    Frame(65);
    EXPECT_FALSE(box->loading->isShown());
}

TEST_F(GoldBoxTest, CompletedPackAddsGoldAndRemovesAds) {
    InappBox* box = MakeBox();
    ASSERT_TRUE(FrameUntil([&] { return box->IsInitialized(); }));
    EXPECT_EQ(Row(box, 1), "+1500 $3.99");
    box->listItem[1]->OnItemClick();
    EXPECT_TRUE(box->loading->isShown());
    Frame(3);
    // One purchase has two effects, the pack's 1500 gold and the removal of ads, so both are
    // checked after the same three frames.
    EXPECT_EQ(BrackleDataManager::Coin(), 1500);
    EXPECT_TRUE(DataManager::ISRemoveAds());
    EXPECT_FALSE(box->loading->isShown());
}

// Buttons are filled by position up to the shorter of the two lists.
TEST_F(GoldBoxTest, FewerAndMoreProductsThanButtons) {
    Purchasing::SetPriceTable({{"com.tamsel.dorvik.gold1", {"0.99", "$0.99", "USD"}},
                               {"com.tamsel.dorvik.gold3", {"8.99", "$8.99", "USD"}}});
    InappBox* fewer = MakeBox();
    ASSERT_TRUE(FrameUntil([&] { return fewer->IsInitialized(); }));
    EXPECT_EQ(Row(fewer, 0), "+300 $0.99");
    // The second product on sale is gold3, so the second button shows that product's price next to
    // its own fixed amount of 1500.
    EXPECT_EQ(Row(fewer, 1), "+1500 $8.99");  // the pairing is by position
    EXPECT_EQ(Row(fewer, 2), "hidden");
    EXPECT_EQ(Row(fewer, 3), "hidden");
    // The first box is destroyed before the price table changes, so that the second start involves
    // one box only.
    engine::Object::DestroyImmediate(fewer->gameObject());

    Purchasing::SetPriceTable(Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    InappBox* more = MakeBox();
    // Shortened before the service has started, so the fill meets two buttons and a longer product
    // list and must stop at the second button.
    more->listItem.resize(2);
    ASSERT_TRUE(FrameUntil([&] { return more->IsInitialized(); }));
    EXPECT_EQ(Row(more, 0), "+300 $0.99");
    EXPECT_EQ(Row(more, 1), "+1500 $3.99");
}

TEST_F(GoldBoxTest, CurrencySymbols) {
    EXPECT_EQ(CurrencyCodeMapper::GetSymbol("USD"), "$");
    EXPECT_EQ(CurrencyCodeMapper::GetSymbol("EUR"), "\xE2\x82\xAC");
    // Only the sizes are compared: a culture dropped while the table is built would show as a
    // smaller count.
    EXPECT_EQ(CurrencyCodeMapper::SymbolsByCode().size(), engine::CultureInfo::SpecificCultures().size());
}

}  // namespace
