// The shop panel through its shipped template, beside the shipped store front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialog_boxes.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/ui/ui.h"
#include "store/advertisements.h"
#include "store/inapp_panel.h"
#include "store_fixture.h"

using store_testing::Full;
using Tab = InappPanel::InappTab;
namespace Purchasing = engine::Purchasing;

namespace {

// Opens the shop panel from its template and checks what a player would see: the selected tab,
// hidden packs, the double-coin badge, prices, and the boxes after a video. Most tests start a
// store front first, then build the panel, act through its buttons or through purchases, and read
// the object tree by path. The handlers are free functions that write through this global to the
// fixture's list; each test registers only those it needs.
std::vector<std::string>* gRaised = nullptr;
void OnHome(HomeMessages::HomeMessage*) { gRaised->push_back("home"); }
void OnJump(HomeMessages::IAPJumpPopupFromIAP*) { gRaised->push_back("jump"); }
void OnGold(HomeMessages::GoldMessage*) { gRaised->push_back("gold"); }

class PanelTest : public store_testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        gRaised = &raised_;
    }
    // Passing false keeps the panel switched off, so a test can choose the tab before the first
    // switch-on.
    InappPanel* MakePanel(bool active = true) {
        engine::GameObject* panel = engine::Instantiate(LoadTemplate("Store/Prefabs/InappPanel"));
        panel->SetActive(active);
        return panel->GetComponent<InappPanel>();
    }
    // Gives null for a path the template lacks. Text and most callers use the result directly, so
    // their paths must exist.
    static engine::GameObject* Child(InappPanel* panel, std::string_view path) {
        engine::Transform* t = panel->transform()->Find(path);
        return t != nullptr ? t->gameObject() : nullptr;
    }
    static std::string Text(InappPanel* panel, std::string_view path) {
        return Child(panel, path)->GetComponent<engine::Text>()->text();
    }
    // The shown page and the tab drawn as selected, as "COIN/COIN".
    static std::string Shown(InappPanel* panel) {
        std::string page, tab;
        // The three arrays run in parallel: one index stands for a name, its page and its tab
        // marker.
        const char* names[] = {"COIN", "PACK", "ITEM"};
        const char* pages[] = {"Pages/CoinPage", "Pages/PackPage", "Pages/ItemPage"};
        const char* tabs[] = {"Tabs/TabCoin/Selected", "Tabs/TabPack/Selected", "Tabs/TabItem/Selected"};
        // All three are visited without stopping at the first hit, so two open pages would read
        // "COINPACK" and no page would read "", and either fails the comparison.
        for (int i = 0; i < 3; ++i) {
            if (Child(panel, pages[i])->activeSelf()) page += names[i];
            if (Child(panel, tabs[i])->activeSelf()) tab += names[i];
        }
        return page + "/" + tab;
    }
    std::vector<std::string> raised_;
};

TEST_F(PanelTest, OpensTheTabAskedFor) {
    StartedFront();
    InappPanel* panel = MakePanel(false);
    struct Row {
        Tab tab;
        const char* shown;
    };
    // NONE falls back to the coin tab. COIN comes again last, after ITEM, so it is also tested as
    // a real change of tab.
    const Row rows[] = {{Tab::NONE, "COIN/COIN"}, {Tab::PACK, "PACK/PACK"}, {Tab::ITEM, "ITEM/ITEM"}, {Tab::COIN, "COIN/COIN"}};
    for (const Row& row : rows) {
        panel->SetTabToOpen(row.tab);
        panel->gameObject()->SetActive(true);
        EXPECT_EQ(Shown(panel), row.shown);
        // Switching on uses up the request, so a later opening does not inherit it.
        EXPECT_EQ(panel->TabToOpen(), Tab::NONE);
        // Switched off again so that the next row's SetActive(true) is a real switch-on.
        panel->gameObject()->SetActive(false);
    }
    panel->gameObject()->SetActive(true);
    // Set while the panel is already on: ReloadUI shows the tab but, unlike a switch-on, keeps the
    // request.
    panel->SetTabToOpen(Tab::ITEM);
    panel->ReloadUI();
    EXPECT_EQ(Shown(panel), "ITEM/ITEM");
    EXPECT_EQ(panel->TabToOpen(), Tab::ITEM);  // the next switch-on selects it again

    Child(panel, "Tabs/TabPack")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Shown(panel), "PACK/PACK");
    Child(panel, "Tabs/TabPack")->GetComponent<engine::Button>()->onClick.Invoke();  // selected: nothing
    EXPECT_EQ(Shown(panel), "PACK/PACK");
    EXPECT_FALSE(Lines(engine::LogLevel::Log, "enableITEM").empty());
    EXPECT_FALSE(Lines(engine::LogLevel::Log, "reload UI ITEM").empty());
}

// Owned packs are hidden at switch-on and after a purchase message; a pack the store does
// not know is left as the content has it. The badge stays until a normal coin pack.
TEST_F(PanelTest, PacksAndBadgeFollowPurchases) {
    engine::Purchasing::PriceTable table =
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json"));
    // Removed before the front starts, so the service comes up without knowing combo2.
    table.erase(Full("combo2"));
    Purchasing::SetPriceTable(table);
    // Sets the ownership key directly, which makes combo3 owned without a purchase.
    engine::Prefs::SetInt("ProductID:" + Full("combo3"), 1);
    InappController* front = StartedFront();
    InappPanel* panel = MakePanel();
    Frame();
    EXPECT_TRUE(Child(panel, "Pages/PackPage/Card1")->activeSelf());
    EXPECT_TRUE(Child(panel, "Pages/PackPage/Card2")->activeSelf());  // unknown: unchanged
    EXPECT_FALSE(Child(panel, "Pages/PackPage/Card3")->activeSelf());
    EXPECT_TRUE(Child(panel, "Pages/CoinPage/BadgeX2")->activeSelf());

    // An item pack is a purchase but not a coin pack, so the badge must survive it.
    Child(panel, "Pages/ItemPage/Card1")->GetComponent<InappCoinItem>()->OnClickBuy();
    Frame(3);
    EXPECT_TRUE(Child(panel, "Pages/CoinPage/BadgeX2")->activeSelf());
    // The twin is a coin pack yet leaves the badge too; only the normal pack in Row1 takes it
    // away.
    Buy(front, "coin2_sale");
    EXPECT_TRUE(Child(panel, "Pages/CoinPage/BadgeX2")->activeSelf());
    Buy(front, "combo1");
    EXPECT_FALSE(Child(panel, "Pages/PackPage/Card1")->activeSelf());
    Child(panel, "Pages/CoinPage/Row1")->GetComponent<InappCoinItem>()->OnClickBuy();
    Frame(3);
    EXPECT_FALSE(Child(panel, "Pages/CoinPage/BadgeX2")->activeSelf());
    // The twin at its plain 8000, combo1 with 15000, and Row1 doubled as the first normal pack,
    // 1500 x 2 = 3000. The item pack adds no coins.
    EXPECT_EQ(BrackleDataManager::Coin(), 8000 + 15000 + 3000);
}

// Coin-pack prices are filled when the service starts while the panel holds the slot; pack
// prices only once before their first frame.
TEST_F(PanelTest, PricesFollowTheSlot) {
    // Holds back the service's start, so the panel draws its first frame before any price is
    // known.
    Purchasing::SetSettings({.delayPumps = 30});
    for (bool slotTaken : {false, true}) {
        SCOPED_TRACE(slotTaken ? "slot taken" : "slot held");
        InappController* front = MakeFront();
        InappPanel* panel = MakePanel();
        Frame();
        EXPECT_EQ(Text(panel, "Pages/CoinPage/Row1/BuyButton/Price"), "?");
        // Coin amounts and the video reward are there before the service starts; only prices wait
        // for it.
        EXPECT_EQ(Text(panel, "Pages/CoinPage/Row1/Coins"), "1500");
        EXPECT_EQ(Text(panel, "Pages/CoinPage/VideoButton/Reward"), "200");
        // The slot holds a single callback, so assigning it drops the panel's own, and the coin
        // prices stay "?" after the start.
        if (slotTaken) front->onInitSuccess = [] {};
        ASSERT_TRUE(FrameUntil([&] { return front->IsInitialized(); }));
        EXPECT_EQ(Text(panel, "Pages/CoinPage/Row1/BuyButton/Price"), slotTaken ? "?" : "0.99 $");
        EXPECT_EQ(Text(panel, "Pages/CoinPage/Row2/WasPrice"), slotTaken ? "?" : "8.32 $");
        // Expected in both rounds: the pack cards had their first frame before the service
        // started, and the callback does not fill them.
        EXPECT_EQ(Text(panel, "Pages/PackPage/Card1/BuyButton/Price"), "?");
        engine::Object::DestroyImmediate(panel->gameObject());
        engine::Object::DestroyImmediate(front->gameObject());
    }
}

TEST_F(PanelTest, HomeBackAndVideoWithoutAds) {
    StartedFront();
    InappPanel* panel = MakePanel();
    GameUtils::AddHandler<HomeMessages::HomeMessage>(&OnHome);
    GameUtils::AddHandler<HomeMessages::IAPJumpPopupFromIAP>(&OnJump);
    GameUtils::AddHandler<HomeMessages::GoldMessage>(&OnGold);
    Child(panel, "HomeButton")->GetComponent<engine::Button>()->onClick.Invoke();
    // The comparison includes order: the home message comes before the jump message.
    EXPECT_EQ(raised_, (std::vector<std::string>{"home", "jump"}));
    EXPECT_TRUE(panel->OnPressEscape());
    EXPECT_EQ(Lines(engine::LogLevel::Log, "inapp close").size(), 1u);

    // No ads front was made in this test, so the click ends in the "No Video" box and pays
    // nothing.
    Child(panel, "Pages/CoinPage/VideoButton")->GetComponent<engine::Button>()->onClick.Invoke();
    ConfirmBox* box = ConfirmBox::instance->GetComponent<ConfirmBox>();
    EXPECT_EQ(box->TitleText(), "No Video");
    EXPECT_EQ(box->MessageText(), "No video available at the moment!");
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
}

// The video for coins through the ads front on the local video-ads network.
TEST_F(PanelTest, VideoForCoins) {
    engine::RemoteConfig::SetTestControls({});
    auto* ads = MakeWith<MyAPI::Advertisements>("Ads");
    MyAPI::AdvertiserSettings entry(MyAPI::SupportedAdvertisers::Velmora);
    entry.useSDK = true;
    entry.platformSettings.push_back(
        {.platform = 0, .enabled = true, .appId = "app", .idInterstitial = "full", .idRewarded = "video"});
    ads->adSettings.advertiserSettings = {entry};
    StartedFront();
    InappPanel* panel = MakePanel();
    GameUtils::AddHandler<HomeMessages::GoldMessage>(&OnGold);
    struct Row {
        const char* name;
        engine::VideoAds::ShowOutcome outcome;
        bool onSale;
        // The balance carries over from row to row: 200 after the first video, still 200 after the
        // skipped one, then 200 + 400 = 600 on sale.
        int coins;  // after the row
        const char* title;
        const char* text;
    };
    const Row rows[] = {
        {"finished", engine::VideoAds::ShowOutcome::Finish, false, 200, "Info", "You have received 200"},
        {"skipped", engine::VideoAds::ShowOutcome::Skip, false, 200, "Error", "The ad failed to be shown."},
        {"on sale", engine::VideoAds::ShowOutcome::Finish, true, 600, "Info", "You have received 400"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row shows a video of its own, so each has to wait until one is available.
        ASSERT_TRUE(FrameUntil([&] { return ads->IsRewardVideoAvailable(); }));
        DataManager::OnSale = row.onSale;
        engine::VideoAds::QueueShowOutcome(row.outcome);
        // Set to true first, so that the check after the click proves OnClickWatchVideo cleared
        // it.
        Context::showPause = true;
        panel->OnClickWatchVideo();
        EXPECT_FALSE(Context::showPause);
        Frame(10);
        EXPECT_EQ(BrackleDataManager::Coin(), row.coins);
        ConfirmBox* box = ConfirmBox::instance->GetComponent<ConfirmBox>();
        EXPECT_EQ(box->TitleText(), row.title);
        EXPECT_EQ(box->MessageText(), row.text);
    }
    DataManager::OnSale = false;
    // Only the two finished videos raise the gold message; the skipped one raises none.
    EXPECT_EQ(raised_, (std::vector<std::string>{"gold", "gold"}));
    EXPECT_TRUE(engine::Prefs::HasKey("LAST_INAPP_REWARD_GIFT"));
    engine::RemoteConfig::JoinWorkers();
}

// Without a store front the panel says so once and its buttons read "?" and do nothing.
TEST_F(PanelTest, WithoutAStoreFront) {
    InappPanel* panel = MakePanel();
    Frame();
    // Exactly one error for the whole panel, although several of its buttons lack a front.
    EXPECT_EQ(ErrorCount("no inapp Controller"), 1u);
    EXPECT_EQ(Text(panel, "Pages/CoinPage/Row1/Coins"), "?");
    Child(panel, "Pages/CoinPage/Row1")->GetComponent<InappCoinItem>()->OnClickBuy();
    // The click must end before a purchase reaches the platform.
    EXPECT_TRUE(engine::Platform::CallsNamed("PurchaseStart").empty());
    EXPECT_EQ(Shown(panel), "COIN/COIN");
}

}  // namespace
