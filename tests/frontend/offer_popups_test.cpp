// The offer popup on the game clock: whether an offer runs, which sub-panel the switcher shows,
// the banner's countdown, the ship offer from the shipped template, and the pack shortcut.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dialog_boxes.h"
#include "data/account_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/infinity_scroll.h"
#include "frontend/offer_popups.h"
#include "frontend_fixture.h"
#include "store/inapp_controller.h"

namespace {

using engine::DateTime;
using engine::Prefs;
using Tab = HomeMessages::InappMessage::InappTab;

// The handlers below are plain functions, so what they record lives at file scope and SetUp has to
// reset it for each test.
int homeRaised = 0;
std::vector<Tab> shopTabs;
void OnHome(HomeMessages::HomeMessage&) { ++homeRaised; }
void OnShop(HomeMessages::InappMessage& message) { shopTabs.push_back(message.tab); }

class OfferTest : public frontend_testing::FrontendFixture {
protected:
    // The handlers are added after EventHandlerIni has set up the message system, and the records
    // are cleared so that counts start at zero.
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<HomeMessages::HomeMessage>(&OnHome);
        GameUtils::AddHandler<HomeMessages::InappMessage>(&OnShop);
        homeRaised = 0;
        shopTabs.clear();
        DataManager::OnSale = false;
    }
    void TearDown() override {
        // The sale flag is global state that a test may leave on, so it is cleared after the test
        // as well as before it.
        DataManager::OnSale = false;
        FrontendFixture::TearDown();
    }
    static void CacheOffer(const std::string& json) { Prefs::SetString("CACHED_OFFER", json); }
    // The copy is switched off before its component is handed out. A caller passing false can
    // therefore run check2Show first and activate the popup afterwards, which is when the
    // sub-panel is chosen.
    IAPJumpMainPanel* Popup(bool active = true) {
        engine::GameObject* prototype = LoadTemplate("Store/Prefabs/Online/OfferPopup");
        EXPECT_NE(prototype, nullptr);
        engine::GameObject* copy = engine::Instantiate(prototype);
        copy->SetActive(false);
        auto* popup = copy->GetComponent<IAPJumpMainPanel>();
        if (active) copy->SetActive(true);
        return popup;
    }
};

TEST_F(OfferTest, AnOfferRunsUntilMidnightOfItsDayFirstEndDate) {
    struct Row {
        const char* name;
        std::optional<std::string> cached;
        DateTime now;
        bool runs;
    };
    // The last second of 31 January. "01/02/2030" read day first is 1 February, so the offer still
    // runs here and ends one second later; read month first it would be 2 January and long over.
    const DateTime eve(2030, 1, 31, 23, 59, 59);
    for (const Row& row : {Row{"no key", std::nullopt, eve, false},
                           Row{"offer off", R"({"offer": false, "end_time": "01/02/2030"})", eve, false},
                           Row{"the second before", R"({"offer": true, "end_time": "01/02/2030"})", eve, true},
                           Row{"at midnight", R"({"offer": true, "end_time": "01/02/2030"})", DateTime(2030, 2, 1), false},
                           Row{"a bad date", R"({"offer": true, "end_time": "2030-02-01"})", eve, false}}) {
        SCOPED_TRACE(row.name);
        // Each row starts from empty prefs, so the offer cached by the row before cannot decide
        // this one.
        Prefs::DeleteAll();
        if (row.cached) CacheOffer(*row.cached);
        SetNow(row.now);
        EXPECT_EQ(MakeWith<IAPJumpMainPanel>("Popup")->check2Show(), row.runs);
    }
    // Only the badly formed date is reported as an error; a missing key, a switched-off offer and
    // a past date are ordinary cases. The log line below comes once per call, five rows in all.
    EXPECT_EQ(ErrorCount("end_time \"2030-02-01\" is not dd/MM/yyyy: no offer"), 1u);
    EXPECT_EQ(Logged("========>check 2 shjow offer"), 5u);
}

TEST_F(OfferTest, TheSwitcherShowsTheBannerWhileTheOfferRunsElseTheShipOffer) {
    struct Row {
        std::optional<std::string> cached;
        bool banner;
    };
    // At nine in the morning of 10 March an offer ending on "10/03/2026" has been over for nine
    // hours, since it ends at the midnight that begins that day. 31 February is no date at all and
    // counts as no offer.
    SetNow(DateTime(2026, 3, 10, 9, 0, 0));
    for (const Row& row : {Row{R"({"offer": true, "end_time": "12/03/2026"})", true},
                           Row{R"({"offer": true, "end_time": "10/03/2026"})", false},
                           Row{R"({"offer": true, "end_time": "31/02/2026"})", false},
                           Row{std::nullopt, false}}) {
        SCOPED_TRACE(row.cached.value_or("none"));
        Prefs::DeleteAll();
        if (row.cached) CacheOffer(*row.cached);
        IAPJumpMainPanel* popup = Popup(false);
        // Asked while the popup is still inactive: the answer has to be there when activation
        // picks between the banner and the ship offer.
        popup->check2Show();
        popup->gameObject()->SetActive(true);
        EXPECT_EQ(popup->UI_panel_banner->gameObject()->activeSelf(), row.banner);
        EXPECT_EQ(popup->UI_panel_ship->gameObject()->activeSelf(), !row.banner);
    }
}

TEST_F(OfferTest, TheBannerCountsDownWithoutDaysAndEndsStrictlyAfterTheEnd) {
    CacheOffer(R"({"offer": true, "end_time": "12/03/2026"})");
    SetNow(DateTime(2026, 3, 10, 9, 0, 0));
    IAPJumpMainPanel* popup = Popup(false);
    ASSERT_TRUE(popup->check2Show());
    popup->gameObject()->SetActive(true);
    engine::Text* clock = popup->UI_panel_banner->UI_Text_TimeCount.get();
    const DateTime end(2026, 3, 12);
    struct Row {
        engine::TimeSpan before;
        const char* text;
    };
    // Set by hand, so that the loop shows the banner leaving it on while time remains and the last
    // step shows the banner turning it off.
    DataManager::OnSale = true;
    // 26 hours are one day and 2 hours, and the label drops the day: "02:00:00". With exactly
    // nothing left it still counts as running. The remaining times do not fall from row to row, so
    // the text must come from the clock and not from a running counter.
    for (const Row& row : {Row{engine::TimeSpan(1, 5, 0), "01:05:00"}, Row{engine::TimeSpan(26, 0, 0), "02:00:00"},
                           Row{engine::TimeSpan(int64_t{0}), "00:00:00"}}) {
        SetNow(end - row.before);
        Step();
        EXPECT_EQ(clock->text(), row.text);
        EXPECT_TRUE(DataManager::OnSale);
    }
    // One second past the end is the first moment that counts as over.
    SetNow(end + engine::TimeSpan(0, 0, 1));
    Step();
    EXPECT_EQ(clock->text(), "SALE OFF END");
    EXPECT_FALSE(DataManager::OnSale);
}

TEST_F(OfferTest, TheShipOfferShowsAnUnownedPackShipAndLeadsToThePackTab) {
    Prefs::DeleteAll();
    IAPJumpMainPanel* popup = Popup(false);
    popup->gameObject()->SetActive(true);  // no offer: the ship offer, built now
    IAPJumpPopupPanel* offer = popup->UI_panel_ship.get();
    // The panel holds a pointer, null when there is nothing to buy, while the popup holds an
    // optional; the two are therefore matched by item name.
    ASSERT_NE(offer->item2Show, nullptr);
    EXPECT_EQ(offer->item2Show->buyType, InfinityItemData::BuyType::ONPACK);
    EXPECT_EQ(offer->UI_shipViewer->currentData(), offer->item2Show);
    ASSERT_TRUE(popup->item2Show.has_value());
    EXPECT_EQ(popup->item2Show->itemName, offer->item2Show->itemName);
    EXPECT_EQ(LoggedExactly("IAPJump init D\u00e2ta"), 1u);

    // The buy button sells nothing itself. It sends a shop message naming the pack tab, which
    // OnShop records.
    offer->UI_Button_Buy->onClick.Invoke();
    EXPECT_EQ(shopTabs, (std::vector<Tab>{Tab::PACK}));

    Step();  // Start: the ship grant handler
    // The message is one shared instance, so its ID is filled in before it is raised. The expected
    // answer is a confirm box and one home message.
    GameEvent::OnIAPShipSucsses::Instance()->ID = offer->item2Show->IDIAP;
    GameUtils::RaiseMessage(*GameEvent::OnIAPShipSucsses::Instance());
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "Ship were unlocked");
    EXPECT_EQ(homeRaised, 1);
}

TEST_F(OfferTest, WithEveryPackShipOwnedTheShipOfferHasNothingToBuy) {
    Prefs::DeleteAll();
    ShopData* ships = engine::Resources::Load<ShopData>("Data/Shop/Ships").get();
    ASSERT_NE(ships, nullptr);
    ships->LoadShopData();
    // Marks each ship that is sold in a pack as owned; ships with another buy type are left alone,
    // as the offer must not fall back to them.
    for (InfinityItemData& ship : ships->itemDatas)
        if (ship.buyType == InfinityItemData::BuyType::ONPACK) ship.SaveData(1);
    IAPJumpMainPanel* popup = Popup();
    IAPJumpPopupPanel* offer = popup->UI_panel_ship.get();
    EXPECT_EQ(offer->item2Show, nullptr);
    EXPECT_FALSE(popup->item2Show.has_value());
    EXPECT_EQ(ErrorCount("no ship to buy"), 1u);
    // Calls the click handler with no item behind it: it must cope with the null pointer and leave
    // the shop closed.
    offer->OnBuyItemClickEvent();
    EXPECT_TRUE(shopTabs.empty());
}

TEST_F(OfferTest, ThePackShortcutShowsWhileOnePackIsNotOwnedAndKeepsItsFirstSaleEnd) {
    Prefs::DeleteAll();
    SetNow(DateTime(2026, 3, 10, 9, 0, 0));
    struct Row {
        std::vector<std::string> ids;
        bool shown;
    };
    // Marks the first pack as bought. With both ids listed the second is still unowned, so the
    // shortcut shows; with only the first there is nothing left to sell, and an empty list hides
    // it too.
    Prefs::SetInt("ProductID:com.tamsel.kelvarin.combo1", 1);
    for (const Row& row : {Row{{"combo1", "combo2"}, true}, Row{{"combo1"}, false}, Row{{}, false}}) {
        engine::GameObject* object = MakeObject("Packs");
        // Kept inactive until the ids are filled in, because the component decides on activation
        // whether to show itself.
        object->SetActive(false);
        auto* button = object->AddComponent<JumpToInappPack>();
        button->packIDs = row.ids;
        object->SetActive(true);
        EXPECT_EQ(object->activeSelf(), row.shown) << row.ids.size();
    }
    // Three days after the first creation on 10 March at 09:00.
    EXPECT_EQ(JumpToInappPack::TimeEnd(), DateTime(2026, 3, 13, 9, 0, 0).Ticks());
    // Well past the stored end, so a button that renewed it when it ran out would be caught here.
    SetNow(DateTime(2026, 4, 1));
    MakeObject("Later")->AddComponent<JumpToInappPack>();
    EXPECT_EQ(JumpToInappPack::TimeEnd(), DateTime(2026, 3, 13, 9, 0, 0).Ticks()) << "written on the first creation";
}

}  // namespace
