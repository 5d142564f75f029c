// The one-time gifts: the level map's gift 1 (claimable after a purchase) and the home panel's
// new-version gift, through the shipped scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/dovrelx.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/choose_level_scene.h"
#include "frontend/home_panel.h"
#include "frontend/level_panel.h"
#include "frontend/map_gifts.h"
#include "frontend_fixture.h"

namespace {

SelectItemType* Item(std::string_view name) { return engine::Resources::Load<SelectItemType>("Data/Items/" + std::string(name)).get(); }

// The requested tabs are collected in a static list because the message handler is a plain static
// function. SetUp empties the list, or one test would see another's tabs.
class MapGiftTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        tabs.clear();
        // Today's daily gift is taken, so the hub opens on its home panel.
        LWDataManager::SetLastDayRewardIndex(0);
        LWDataManager::SetGetRewarded(0, true);
        LWDataManager::WriteTimestamp(engine::DateTime::Now());
    }
    void TearDown() override {
        // giftCode is a static setting, so leaving it at 1 would bring the new-version gift into
        // the tests that follow.
        Config::giftCode = 0;
        FrontendFixture::TearDown();
    }
    static void OnInapp(HomeMessages::InappMessage& m) { tabs.push_back(m.tab); }

    // Returns the gift panel of the loaded map, or null when the scene object is not found.
    // Purchases and claimed flags are stored before the call, because the map decides about its
    // chest button as it starts.
    GiftInMapPanel* MapGift() {
        EXPECT_NE(LoadScene("Choose"), nullptr);
        GameUtils::AddHandler<HomeMessages::InappMessage>(&OnInapp);
        Step();
        auto* scene = engine::FindObjectOfType<Pelluna::ChooseLevelScene>();
        return scene != nullptr ? scene->Panel_GIM.get() : nullptr;
    }
    static engine::GameObject* ChestButton() {
        return engine::FindObjectOfType<LevelPanel>()->transform()->Find("GiftChestButton")->gameObject();
    }
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    // Takes the texts in the order of the view's children, so a comparison covers the order of the
    // gifts as well as their numbers. Children without a gift entry are passed over.
    static std::vector<std::string> Counts(GiftInMapPanel* gift) {
        std::vector<std::string> counts;
        for (engine::Transform* child : gift->view->children())
            if (auto* view = child->gameObject()->GetComponent<GiftInMapPerView>()) counts.push_back(view->giftNum->text());
        return counts;
    }
    // Expects a gift entry on every child of the view.
    static bool ItemsShown(GiftInMapPanel* gift) {
        for (engine::Transform* child : gift->view->children())
            if (child->gameObject()->GetComponent<GiftInMapPerView>()->giftView->gameObject()->activeSelf()) return true;
        return false;
    }

    static inline std::vector<HomeMessages::InappMessage::InappTab> tabs;
};

TEST_F(MapGiftTest, BeforeAnyPurchaseTheClaimInvitesToThePackTab) {
    GiftInMapPanel* gift = MapGift();
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(ChestButton()->activeSelf());
    gift->Show(true);
    Step();
    const int hearts = Item("Heart")->Amount();
    // With no purchase counted the claim only opens the box. Its yes button raises the shop
    // message that OnInapp records, and a list of exactly one PACK shows that it was raised once.
    gift->ClaimGift();
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->MessageText(), "RECHARGE TO CLAIM");
    EXPECT_EQ(TopConfirm()->YesText(), "GO");
    TopConfirm()->OnClickYesButton();
    EXPECT_EQ(tabs, std::vector<HomeMessages::InappMessage::InappTab>{HomeMessages::InappMessage::InappTab::PACK});
    EXPECT_EQ(Item("Heart")->Amount(), hearts);
    EXPECT_FALSE(gift->GetGiftGet(1));
    EXPECT_EQ(Logged("get claim gift,IAP TIme=0"), 1u);
}

TEST_F(MapGiftTest, OnePurchaseMakesTheGiftClaimableOnce) {
    BrackleDataManager::SetIAP_Time(1);
    GiftInMapPanel* gift = MapGift();
    gift->Show(true);
    Step();
    EXPECT_EQ(Counts(gift), (std::vector<std::string>{"X3", "X2", "X5"}));
    EXPECT_TRUE(gift->UI_button_claim->interactable());
    // The amounts are taken before the claim, since the three gifts add 3, 2 and 5 to whatever the
    // player already holds.
    const int hearts = Item("Heart")->Amount(), boosters = Item("Booster")->Amount(), bombs = Item("Bomb")->Amount();
    gift->ClaimGift();
    EXPECT_EQ(Item("Heart")->Amount(), hearts + 3);
    EXPECT_EQ(Item("Booster")->Amount(), boosters + 2);
    EXPECT_EQ(Item("Bomb")->Amount(), bombs + 5);
    EXPECT_EQ(engine::Prefs::GetInt("GIFTINMAP_ISRECEIVERGiftInChoose1", 0), 1);
    // No Step comes between the claim and these checks, so the claim itself has to turn off its
    // button and hide the map's chest button.
    EXPECT_FALSE(gift->UI_button_claim->interactable());
    EXPECT_FALSE(ChestButton()->activeSelf());
}

TEST_F(MapGiftTest, AClaimedGiftOpensEmptyOnlyWhileShowWhenClaimedIsSet) {
    DovrelX::SetBool("GIFTINMAP_ISRECEIVERGiftInChoose1", true);
    GiftInMapPanel* gift = MapGift();
    EXPECT_FALSE(ChestButton()->activeSelf());
    gift->Show(true);
    Step();
    EXPECT_TRUE(gift->gameObject()->activeSelf());
    EXPECT_FALSE(ItemsShown(gift));
    EXPECT_FALSE(gift->UI_button_claim->interactable());
    // Closes the panel first, so the last check shows whether Show(true) opened it again.
    gift->Show(false);
    gift->showWhenClaimed = false;
    gift->Show(true);
    EXPECT_FALSE(gift->gameObject()->activeSelf());
}

TEST_F(MapGiftTest, AGiftIdWithoutAnEntryGrantsNothing) {
    // With a purchase counted, the missing entry is the one reason left for the claim to grant
    // nothing.
    BrackleDataManager::SetIAP_Time(1);
    engine::GameObject* object = MakeObject("Gift");
    // The object is inactive while its component is added and filled in, so the gift is looked up
    // on activation, when the database and the id are already set.
    object->SetActive(false);
    auto* gift = object->AddComponent<GiftInMapPanel>();
    gift->_giftDB = engine::AssetRef<GiftInMapDatabse>("Data/Gifts/MapGifts");
    gift->giftID = 7;
    object->SetActive(true);
    EXPECT_EQ(ErrorCount("no gift 7"), 1u);
    gift->ClaimGift();
    EXPECT_FALSE(gift->GetGiftGet(7));
}

TEST_F(MapGiftTest, TheNewVersionGiftShowsAtHomeAndTheBackKeyClaimsItOnce) {
    Config::giftCode = 1;
    ASSERT_NE(LoadScene("MainHome"), nullptr);
    Step();
    auto* home = engine::FindObjectOfType<HomePanel>();
    ASSERT_NE(home, nullptr);
    GiftInMapNewVersion* gift = home->GIM_newVer.get();
    ASSERT_TRUE(gift->gameObject()->activeSelf());
    EXPECT_EQ(Counts(gift), (std::vector<std::string>{"X2", "X2"}));
    const int max = Item("MaxPower")->Amount(), upTo5 = Item("UpTo5")->Amount();
    Back();
    Back();  // within the claim's second: ignored
    EXPECT_EQ(Item("MaxPower")->Amount(), max + 2);
    EXPECT_EQ(Item("UpTo5")->Amount(), upTo5 + 2);
    EXPECT_EQ(BrackleDataManager::App_CurrentGiftVersion(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("GIFTINMAP_ISRECEIVERGiftNewVersion1", 0), 1);
    EXPECT_EQ(TopConfirm(), nullptr);
    // The extra frames carry the game past the claim's second; by then the panel has closed
    // itself.
    Step(70);
    EXPECT_FALSE(gift->gameObject()->activeSelf());

    gift->Show(true);
    Step();
    // Past that second and with the gift taken, the back key brings up the notice, and the amount
    // stays at a single grant.
    Back();
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->MessageText(), "Already claimed");
    EXPECT_EQ(Item("MaxPower")->Amount(), max + 2);
}

}  // namespace
