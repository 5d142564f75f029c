// The legacy shop and the skill-upgrade rows through their shipped templates: amounts in the
// shop's pattern, buying in points or stars, and each state and payment of an upgrade row on
// a pinned device clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/projectile_weapons.h"
#include "core/base_box.h"
#include "core/dialog_boxes.h"
#include "core/function_extension.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "frontend/legacy_shop.h"
#include "frontend/legacy_upgrade.h"
#include "frontend_fixture.h"

namespace {

// An amount below 1000 reads as if padded with zeros to four digits, so 500 becomes 0.500 and 0
// becomes 0.000. Larger amounts get a stop before each group of three, as in 1.234.567.
TEST(LegacyAmountText, ShowsAtLeastFourDigitsWithFullStopsBetweenThousands) {
    const std::pair<int32_t, const char*> cases[] = {
        {15000, "15.000"}, {500, "0.500"}, {0, "0.000"}, {1234567, "1.234.567"}, {1000, "1.000"}};
    for (const auto& [amount, shown] : cases) EXPECT_EQ(LegacyAmountText(amount), shown) << amount;
}

// Reads the balances from the shop's labels rather than from its numbers, so a purchase that
// changes an amount without redrawing fails here. The shop member stays null until a test opens or
// assigns it.
class LegacyShopTest : public frontend_testing::FrontendFixture {
protected:
    ShopUIManager* Open() {
        shop = engine::Instantiate(LoadTemplate("Quillon2x/Prefabs/Legacy/LegacyShop"))->GetComponent<ShopUIManager>();
        Step();
        return shop;
    }
    std::string Points() const { return shop->UI_Text_playerMoney->text(); }
    std::string Stars() const { return shop->UI_Text_playerStar->text(); }
    bool On(const engine::Ref<engine::Button>& b) const { return b->interactable(); }
    ShopUIManager* shop = nullptr;
};

// The shipped records: 1500 / 5, 9000 / 30, 15000 / 60, 48000 / 250 (points / stars).
TEST_F(LegacyShopTest, BuysInPointsWhileTheyCoverThePriceThenInStarsAndRefusesBeyondBoth) {
    engine::Prefs::SetInt("Star", 300);
    Open();
    EXPECT_EQ(Points(), "15.000");
    EXPECT_EQ(Stars(), "0.300");
    EXPECT_FALSE(On(shop->UI_ButtonPre));
    EXPECT_TRUE(On(shop->UI_ButtonNext));
    EXPECT_EQ(shop->UI_ShopItemDetail->UI_itemMoney->text(), "1.500");
    EXPECT_EQ(shop->UI_ShopItemDetail->UI_itemStar->text(), "0.005");

    shop->OnNextAction();
    shop->OnNextAction();
    ASSERT_EQ(shop->currentItem()->itemName, "Tempest");
    // The price equals the balance, and equality still pays in points: 15000 - 15000 leaves 0, and
    // the 300 stars stay for the next purchase.
    shop->UI_ButtonBuy->Press();
    EXPECT_EQ(Points(), "0.000");
    EXPECT_EQ(engine::Prefs::GetInt("Tempest"), 1);

    shop->UI_ButtonNext->Press();
    EXPECT_FALSE(On(shop->UI_ButtonNext));
    shop->OnNextAction();  // clamped at the last record
    ASSERT_EQ(shop->currentItem()->itemName, "Leviathan");
    // With 0 points against a price of 48000 the purchase falls back to stars and takes 250 of the
    // 300.
    shop->OnBuyAction();
    EXPECT_EQ(Stars(), "0.050");
    EXPECT_EQ(shop->playerPoint(), 0);
    EXPECT_EQ(engine::Prefs::GetInt("Leviathan"), 1);

    // Beyond both balances: the button is off, and a press anyway only redraws.
    EXPECT_FALSE(On(shop->UI_ButtonBuy));
    shop->OnBuyAction();
    EXPECT_EQ(shop->playerStar(), 50);

    // An owned record is sold again.
    shop->OnPreAction();
    // Going back from index 3 takes three steps; the fourth checks that the index stops at 0.
    shop->OnPreAction();
    shop->OnPreAction();
    shop->OnPreAction();
    ASSERT_EQ(shop->currentItemID(), 0);
    engine::Prefs::SetInt("Falcon MK-II", 1);
    // The ownership flag set just above does not stop the sale. The 1500 points are not there, so
    // 5 of the 50 stars are paid.
    shop->OnBuyAction();
    EXPECT_EQ(shop->playerStar(), 45);
}

TEST_F(LegacyShopTest, AnEmptyListShowsNoRecordAndTurnsTheButtonsOff) {
    auto* prototype = LoadTemplate("Quillon2x/Prefabs/Legacy/LegacyShop");
    shop = engine::Instantiate(prototype)->GetComponent<ShopUIManager>();
    // The list is emptied on the instance before its first Step, so the shop's first drawing
    // already finds no records.
    shop->items.clear();
    Step();
    EXPECT_EQ(shop->currentItem(), nullptr);
    EXPECT_FALSE(shop->UI_ShopItemDetail->gameObject()->activeSelf());
    EXPECT_FALSE(On(shop->UI_ButtonBuy) || On(shop->UI_ButtonNext) || On(shop->UI_ButtonPre));
    shop->OnBuyAction();
    shop->OnNextAction();
    EXPECT_EQ(shop->playerPoint(), ShopUIManager::kStartPoints);
}

// ---- upgrade rows

const engine::DateTime kStart(2026, 3, 10, 12, 0, 0);

// Drives one row of the shipped upgrade panel against the stored weapon record. The row works out
// the time left from the device clock, so a test pins the clock before Setup, which stamps the
// upgrade's start, and moves it afterwards to let time pass.
class UpgradeRowTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        panel = engine::Instantiate(LoadTemplate("Quillon2x/Prefabs/Legacy/UpgradePanel"))->GetComponent<UpgradePanel>();
        row = panel->gameObject()->transform()->Find("Rows/Row0")->gameObject()->GetComponent<InfoItem>();
        ASSERT_NE(row, nullptr);
        // The first skill's tables: price 200 · (L + 1) + 50 · L², quick 20 + 15 · L, 60 · (L + 1) s.
        skill = row->skill;
    }
    // Stores the weapon's record, then sets the row up.
    void Setup(int level, bool running, int coins) {
        FunctionExtension::SetWeaponLevel(kWeapon, level);
        FunctionExtension::SetUpgrading(kWeapon, running);
        FunctionExtension::SetWeaponLastUpgradeTime(kWeapon);
        BrackleDataManager::SetCoin(coins);
        row->SetupInfo(1, skill, std::make_shared<DefaultCanon>());
        Step();
    }
    static bool Shown(const engine::Ref<engine::Button>& b) { return b->gameObject()->activeSelf(); }
    float MarkAlpha(int i) const { return row->listLevel[i]->color().a; }
    std::string Confirmed() const {
        auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
        return box ? box->MessageText() : "";
    }

    // Names the record of the DefaultCanon passed to SetupInfo; with another id the tests would
    // write one record and the row would read a different one.
    static constexpr const char* kWeapon = "PROJECTILE_WEAPON_ID_DefaultCanon";
    UpgradePanel* panel = nullptr;
    InfoItem* row = nullptr;
    engine::AssetRef<Skill> skill;
};

TEST_F(UpgradeRowTest, EachStoredStateDrawsItsRow) {
    struct Case {
        const char* name;
        int level;
        bool running;
        double elapsed;  // s since the upgrade started
        const char* tip;
        const char* price;  // none: not drawn in this state
        bool buy, max, completeNow;
        int levelAfter;
    };
    // Prices follow the table formula: level 8 gives 200 · 9 + 50 · 64 = 5000. In the fifth case
    // the 240 s that have passed equal the 60 · 4 s needed from level 3, so the upgrade is
    // finished, the level becomes 4 and the price 200 · 5 + 50 · 16 = 1800.
    const Case cases[] = {
        {"fresh", 0, false, 0, "Next: ", "200", true, false, false, 0},
        {"eight", 8, false, 0, "Next: ", "5000", true, false, false, 8},
        {"nine", 9, false, 0, "Next: ", "Max", false, true, false, 9},
        {"running", 3, true, 30, "UPGRADE READY IN: ", nullptr, false, false, true, 3},
        {"done while away", 3, true, 240, "Next: ", "1800", true, false, false, 4},
        {"full", 10, false, 0, "", "Max", false, false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass may have moved the clock, so it goes back before Setup stamps the
        // upgrade. No coins are stored: the buy button is shown even when the price cannot be
        // paid.
        SetNow(kStart);
        Setup(c.level, c.running, 0);
        SetNow(kStart.AddSeconds(c.elapsed));
        Step();
        EXPECT_EQ(FunctionExtension::GetWeaponLevel(kWeapon), c.levelAfter);
        if (c.level < 10) {
            EXPECT_EQ(row->tipText->text(), c.tip);
        }
        if (c.price != nullptr) {
            EXPECT_EQ(row->priceUpgrade->text(), c.price);
        }
        EXPECT_EQ(Shown(row->buttonBuy), c.buy);
        if (c.level < 10) {
            EXPECT_EQ(Shown(row->maxButton), c.max);
            EXPECT_EQ(Shown(row->completeNowButton), c.completeNow);
            EXPECT_EQ(MarkAlpha(c.levelAfter), 1.0f);
        }
        // From level 9 the next mark would be index 10, so only lower levels look at it.
        if (c.levelAfter < 9) {
            // The next mark pulses between 1 and 0.7 while its upgrade runs.
            if (c.running && c.levelAfter == c.level) {
                // The pulse may be at any point of its swing in this frame, so only its lower
                // bound is checked.
                EXPECT_GE(MarkAlpha(c.levelAfter + 1), 0.7f);
            } else {
                EXPECT_EQ(MarkAlpha(c.levelAfter + 1), 0.0f);
            }
        }
    }
}

TEST_F(UpgradeRowTest, ARunningUpgradeCountsDownAndShowsItsQuickPriceAndNextMark) {
    SetNow(kStart);
    Setup(3, true, 0);
    SetNow(kStart.AddSeconds(30));
    Step();
    // Level 3 takes 60 · 4 = 240 s, and 30 s have passed, so 210 s are left.
    EXPECT_EQ(row->descriptionText->text(), "00:03:30");
    EXPECT_EQ(row->priceQuickUpgrade->text(), "65");
    EXPECT_EQ(row->listLevel[4]->sprite(), row->upgrading.get());
    EXPECT_EQ(row->tipText->color(), row->colorYellow);
}

TEST_F(UpgradeRowTest, APaymentRedrawsTheRowSoTheNextClickChargesWhatItShows) {
    SetNow(kStart);
    Setup(0, false, 1000);
    // No Step follows the presses in this test: the click itself has to redraw the row, or the
    // next press would act on an outdated price. The first upgrade costs 200 of the 1000 coins.
    row->buttonBuy->Press();
    EXPECT_EQ(BrackleDataManager::Coin(), 800);
    EXPECT_TRUE(FunctionExtension::IsUpgrading(kWeapon));
    EXPECT_EQ(FunctionExtension::GetWeaponLastUpgradeTime(kWeapon), kStart);
    EXPECT_TRUE(Shown(row->completeNowButton));
    EXPECT_EQ(row->priceQuickUpgrade->text(), "20");

    // Pays the quick price of 20 and finishes the upgrade at once, without moving the clock. The
    // new price is that of level 1: 200 · 2 + 50 = 450.
    row->completeNowButton->Press();
    EXPECT_EQ(BrackleDataManager::Coin(), 780);
    EXPECT_EQ(FunctionExtension::GetWeaponLevel(kWeapon), 1);
    EXPECT_FALSE(FunctionExtension::IsUpgrading(kWeapon));
    EXPECT_EQ(row->priceUpgrade->text(), "450");
    EXPECT_TRUE(Shown(row->buttonBuy));
}

TEST_F(UpgradeRowTest, TooFewCoinsAskForMoreAndChangeNothing) {
    SetNow(kStart);
    Setup(2, false, 100);
    // The same click handler serves both states. Idle at level 2 it asks for 200 · 3 + 50 · 4 =
    // 800 coins; running, further down, for the quick price of 20 + 15 · 2 = 50.
    row->OnClickUpgrade();
    EXPECT_EQ(Confirmed(), "You need more Coin to upgrade!");
    EXPECT_FALSE(FunctionExtension::IsUpgrading(kWeapon));
    BaseBox::currentBaseBox()->CloseCurrentBox();

    Setup(2, true, 10);
    row->OnClickUpgrade();
    EXPECT_EQ(Confirmed(), "You need more Coin to quick upgrade!");
    EXPECT_EQ(FunctionExtension::GetWeaponLevel(kWeapon), 2);
    EXPECT_EQ(BrackleDataManager::Coin(), 10);
}

TEST_F(UpgradeRowTest, ALevelPastTheSkillsTablesOrMarksReadsAsMax) {
    // Leaves prices for levels 0 to 2, so level 3 has no entry although it is below the usual
    // maximum.
    skill->price.resize(3);
    SetNow(kStart);
    Setup(3, false, 100000);
    EXPECT_EQ(row->priceUpgrade->text(), "Max");
    EXPECT_FALSE(Shown(row->buttonBuy));
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "no upgrade entry for level 3").size(), 1u);
    row->OnClickUpgrade();
    EXPECT_EQ(BrackleDataManager::Coin(), 100000);

    // A running upgrade on a row with fewer marks than levels: no mark to pulse.
    row->listLevel.resize(2);
    // An upgrade from level 1 would pulse mark 2, while only marks 0 and 1 are left.
    Setup(1, true, 0);
    EXPECT_TRUE(Shown(row->completeNowButton));
}

TEST_F(UpgradeRowTest, SetupShowsTheSkillAndDisablingDimsTheRow) {
    SetNow(kStart);
    Setup(0, false, 0);
    EXPECT_EQ(row->skillName->text(), skill->name());
    EXPECT_EQ(row->InfoIcon->sprite(), skill->icon.get());
    // True means disabled here: the row dims and its buy button stops responding, while false
    // restores both.
    row->SetupUpgrade(true);
    EXPECT_FLOAT_EQ(row->canvasGroup->alpha, 0.7f);
    EXPECT_FALSE(row->buttonBuy->interactable());
    row->SetupUpgrade(false);
    EXPECT_FLOAT_EQ(row->canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(row->buttonBuy->interactable());
}

}  // namespace
