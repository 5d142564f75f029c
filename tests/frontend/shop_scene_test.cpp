// The "Shop" scene: buying by buy type against the balance, the coin counter, the refund of
// the old ship record, the remembered tab, the store's ready call, the back steps, and the
// upgrade view's steps, costs, stars, effect and quest.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base_box.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "battle/player.h"
#include "frontend/infinity_scroll.h"
#include "frontend/shop_scene.h"
#include "frontend/shop_upgrade_panel.h"
#include "frontend_fixture.h"
#include "store/inapp_controller.h"
#include "store/inapp_panel.h"

namespace {

// Opens the "Shop" scene from stored coins, power and ship index, works it through its buttons and
// handlers, and compares labels, balance and records. State has to be stored before Open, which
// leaves any earlier shop, loads the scene and runs the frame in which the carousels get their
// lists. Buying and upgrading act on the centred item of the row filled or stepped last. The
// catalogue is an asset shared with the shop, so a test and the scene see the same item objects.
// The last suites film the ship preview and check the shipped catalogues. The numbers are places
// in the ship list.
enum Ship { Falcon = 0, Hornet = 1, Lancer = 2, Phantom = 5, Leviathan = 9 };

// Keeps each raise as a pair of quest id and progress, in order, so a test can check how often a
// quest was raised as well as with what.
class RecordingQuestService : public IQuestService {
public:
    void RaiseQuestProgress(int questId, int progressValue) override { raised.emplace_back(questId, progressValue); }
    bool IsCompleteQuest() override { return false; }
    std::vector<std::pair<int, int>> raised;
};

class ShopSceneTest : public frontend_testing::FrontendFixture {
protected:
    // Opens the shop on ship `ship` with `coins`; Start has run.
    ShopSceneManager* Open(int ship, int coins) {
        LoadScene("Empty");  // a shop open before stores its index as it goes
        BrackleDataManager::SetCoin(coins);
        engine::Prefs::SetInt("IScrollShips", ship);
        // Null when the scene does not load, so the tests assert on the result before they use it.
        if (LoadScene("Shop") == nullptr) return nullptr;
        Step();
        return ShopSceneManager::Instance.get();
    }
    // A reference into the shared catalogue's list, the same object the shop works on, so
    // addresses can be compared with currentScrollItem().
    static InfinityItemData& ShipItem(int ship) {
        return engine::AssetRef<ShopData>("Data/Shop/Ships")->itemDatas[ship];
    }
    // The stored power of a ship (its record knows its catalogue only once loaded).
    static void SetPower(int ship, int power) {
        ShipItem(ship).LoadData("Ships");
        ShipItem(ship).SetMaxPower(power);
    }
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    // Looks at the object's own switch only: an object that is on under a hidden parent still
    // counts as on, and an empty reference counts as off.
    static bool On(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    static bool On(const engine::Ref<engine::Text>& t) { return t && t->gameObject()->activeSelf(); }
};

// ---- buying

TEST_F(ShopSceneTest, CoinAndLevelBuysPayFromTheShopsBalanceEqualIncluded) {
    const struct {
        int ship, coins;
        bool bought;
        const char* coinLabel;  // before the buy
    } cases[] = {
        {Hornet, 4999, false, "5000"},  {Hornet, 5000, true, "5000"},
        {Hornet, 5001, true, "5000"},   {Lancer, 11999, false, "UNLOCK NOW \n 12000"},
        {Lancer, 12000, true, "UNLOCK NOW \n 12000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ship << " with " << c.coins);
        // Wipes the ownership left by the case before; without it Hornet would already be owned
        // when the 5001 case begins.
        engine::Prefs::DeleteAll();
        ShopSceneManager* shop = Open(c.ship, c.coins);
        ASSERT_NE(shop, nullptr);
        InfinityItemData& item = ShipItem(c.ship);
        ASSERT_EQ(shop->currentScrollItem(), &item);
        EXPECT_FALSE(On(shop->UI_Text_ButtonBuy));
        EXPECT_EQ(shop->UI_Text_ButtonBuyCoin->text(), c.coinLabel);
        // The glow marks coin items the balance covers (a level item's early unlock not).
        EXPECT_EQ(On(shop->UI_2light), c.bought && item.buyType == InfinityItemData::BuyType::COIN);
        shop->UI_Button_Buy->Press();
        EXPECT_EQ(item.checkBuy(), c.bought);
        // Paid in full from the balance: 5001 coins leave 1, and exactly 5000 leave 0. A refused
        // buy takes nothing.
        const int left = c.bought ? c.coins - item.valueCoin : c.coins;
        EXPECT_EQ(BrackleDataManager::Coin(), left);
        // The shop keeps its own copy of the balance beside the stored one, and the two must agree
        // after a purchase.
        EXPECT_EQ(shop->playerCoin(), left);
        if (c.bought) {
            EXPECT_EQ(TopConfirm(), nullptr);
            EXPECT_TRUE(On(shop->UI_Text_ButtonBuy));
            EXPECT_EQ(shop->UI_Text_ButtonBuy->text(), "UPGRADE");
            EXPECT_FALSE(On(shop->UI_Text_ButtonBuyCoin));
            // The button stays on the ship bought, not on the supporter row filled last.
            EXPECT_EQ(shop->currentScrollItem(), &item);
            // Once the item is owned, the glow no longer stands for its price but for whether the
            // balance covers the next upgrade.
            EXPECT_EQ(On(shop->UI_2light), item.canUseCoin());
            // The counter runs for about a second; 62 frames are just over that.
            Step(62);
            EXPECT_EQ(shop->UI_Text_UserCoins->text(), std::to_string(left));
        } else {
            ASSERT_NE(TopConfirm(), nullptr);
            EXPECT_EQ(TopConfirm()->MessageText(), "Not enough coins");
            TopConfirm()->OnClickNoButton();  // BUY COIN opens the coin tab
            EXPECT_TRUE(On(shop->UI_Panel_Inapp));
            EXPECT_FALSE(On(shop->UI_Panel_MainEvent));
        }
    }
}

TEST_F(ShopSceneTest, OwnedPackAndStoreItemsTakeTheirOwnPaths) {
    // Falcon is owned from the start, with nothing stored, so its button upgrades at once and the
    // 1000 coins are not spent on it.
    ShopSceneManager* shop = Open(Falcon, 1000);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->UI_Text_ButtonBuy->text(), "UPGRADE");
    shop->OnBuyItemClickEvent();
    EXPECT_TRUE(On(shop->UI_Panel_Upgrade));
    EXPECT_FALSE(On(shop->UI_Panel_Buy));
    EXPECT_EQ(shop->upgradePanel->itemData(), &ShipItem(Falcon));
    shop->OnBackButtonClick();
    EXPECT_TRUE(On(shop->UI_Panel_Buy));
    EXPECT_FALSE(On(shop->UI_Panel_Upgrade));

    auto& ships = *shop->infinityScrolls[0];
    // Back raises the index, so nine steps lead from Falcon at 0 to Leviathan at 9. The 14 frames
    // after each let the 0.2-s slide end; a click during it would be dropped and the walk would
    // stop short.
    for (int i = 0; i < Leviathan; ++i) {
        ships.OnClickBackEvent();
        Step(14);
    }
    // The ship row was stepped last, so its centred item is the shop's.
    ASSERT_EQ(shop->currentScrollItem(), &ShipItem(Leviathan));
    EXPECT_EQ(shop->UI_Text_ButtonBuy->text(), "INPACK ONLY");
    shop->OnBuyItemClickEvent();
    // The search includes inactive objects, so the panel is found whether or not it is showing.
    auto* panel = shop->UI_Panel_Inapp->GetComponentInChildren<InappPanel>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Logged("reload UI PACK"), 1u);
    EXPECT_TRUE(On(shop->UI_Panel_Inapp));
    shop->OnBackButtonClick();  // closes only the panel
    EXPECT_FALSE(On(shop->UI_Panel_Inapp));
    EXPECT_TRUE(On(shop->UI_Panel_MainEvent));
    // With the store panel open, back is used up by closing it, so no scene change may have been
    // logged.
    EXPECT_EQ(Logged("LoadLevelAsyn"), 0u);
}

TEST_F(ShopSceneTest, StoreReadyReloadsBeforeAndAfterTheFirstFrame) {
    BrackleDataManager::SetCoin(0);
    engine::Prefs::SetInt("IScrollShips", Hornet);
    // Loaded by hand because Open would also run the first frame, and the first ready call has to
    // come before it.
    ASSERT_NE(LoadScene("Shop"), nullptr);
    ShopSceneManager* shop = ShopSceneManager::Instance.get();
    ASSERT_NE(shop, nullptr);
    // The store may be ready at any time; this early the reload finds no lists and must leave the
    // current item null without failing.
    shop->inappController->onInitSuccess();  // before the carousels have their lists
    EXPECT_EQ(shop->currentScrollItem(), nullptr);
    Step();
    ASSERT_EQ(shop->currentScrollItem(), &ShipItem(Hornet));
    shop->inappController->onInitSuccess();
    // The reload fills both rows, and still the ship has to stay the current item, not the
    // supporter filled after it.
    EXPECT_EQ(shop->currentScrollItem(), &ShipItem(Hornet));
    EXPECT_EQ(shop->UI_Text_ButtonBuyCoin->text(), "5000");
}

TEST_F(ShopSceneTest, TheCounterCountsOnUnscaledTimeAndIgnoresAVideoReward) {
    ShopSceneManager* shop = Open(Hornet, 6000);
    ASSERT_NE(shop, nullptr);
    // Scaled time stands still from here on, so the counter can reach 6000 - 5000 = 1000 only on
    // unscaled time.
    engine::Time::SetTimeScale(0.0f);
    shop->OnBuyItemClickEvent();
    Step(62);
    EXPECT_EQ(shop->UI_Text_UserCoins->text(), "1000");
    // Set back before the test ends, so that a stopped clock does not carry over.
    engine::Time::SetTimeScale(1.0f);
    // A reward credited without the purchase-succeeded message leaves the shop's copy.
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + 200);
    EXPECT_EQ(shop->playerCoin(), 1000);
    // The message makes the shop read the stored balance again, and the label jumps to 1200 in the
    // same call, without counting up.
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    EXPECT_EQ(shop->playerCoin(), 1200);
    EXPECT_EQ(shop->UI_Text_UserCoins->text(), "1200");
}

TEST_F(ShopSceneTest, TheOldGuardianRecordIsRefundedOnce) {
    const std::string buy = "GuardianShopPlayerKEYBUY_InfinityItemData";
    const std::string power = "GuardianShopPlayerKEYPOWER_InfinityItemData";
    // An owned ship with power 17 under the old keys is what sets off the refund.
    engine::Prefs::SetInt(buy, 1);
    engine::Prefs::SetInt(power, 17);
    ShopSceneManager* shop = Open(Falcon, 500);
    ASSERT_NE(shop, nullptr);
    auto* box = dynamic_cast<ConfirmBigBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Return coins");
    // The refund is 100000 on top of the 500 the shop was opened with, in the stored balance and
    // in the shop's copy alike.
    EXPECT_EQ(BrackleDataManager::Coin(), 100500);
    EXPECT_EQ(shop->playerCoin(), 100500);
    // The old record is reset to not owned and to the base power of 10. That is what keeps a
    // second opening from paying again.
    EXPECT_EQ(engine::Prefs::GetInt(buy, -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt(power, -1), 10);
    Step(62);
    EXPECT_EQ(shop->UI_Text_UserCoins->text(), "100500");

    // Closed first, so that a big box found after the second opening could only be a new one.
    box->CloseCurrentBox();
    shop = Open(Falcon, 500);
    // Open stores 500 again, so a balance still at 500 means that nothing was added this time.
    EXPECT_EQ(BrackleDataManager::Coin(), 500);
    EXPECT_EQ(dynamic_cast<ConfirmBigBox*>(BaseBox::currentBaseBox()), nullptr);
}

TEST_F(ShopSceneTest, TheRememberedTabIsFilledAgainBeforeTheFirstFrame) {
    for (const int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        engine::Prefs::DeleteAll();
        DataManager::SetCache_BuyTab(tab);
        ShopSceneManager* shop = Open(Hornet, 0);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(Logged("Load ship tab"), tab == 0 ? 1u : 0u);
        EXPECT_EQ(Logged("Load support tab"), tab == 1 ? 1u : 0u);
        // Tab 0 fills the ship row again, which makes the ship current. Tab 1 fills the supporters
        // again, and tab 2 fills neither, so the supporter row, filled last on opening, stays
        // current in both.
        InfinityItemData* expected = tab == 0 ? &ShipItem(Hornet)
                                              : shop->infinityScrolls[1]->currentView()->currentData();
        EXPECT_EQ(shop->currentScrollItem(), expected);
        // Logged counts all lines kept so far, so each tab needs an empty console.
        engine::Console::ClearLines();
    }
}

TEST_F(ShopSceneTest, BackLeavesForTheMapAfterABattleAndForHomeOtherwise) {
    const struct {
        const char* previous;
        const char* target;
    } cases[] = {{"Level", "LoadLevelAsyn Choose"}, {"MainHome", "LoadLevelAsyn MainHome"},
                 {"Choose", "LoadLevelAsyn MainHome"}, {"", "LoadLevelAsyn MainHome"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        // Set before the scene loads. The shop must leave it as it is, both for its own back step
        // and for the scene that follows, which the check after Back covers.
        DataManager::preSceneName = c.previous;
        ShopSceneManager* shop = Open(Hornet, 0);
        ASSERT_NE(shop, nullptr);
        Back();
        EXPECT_EQ(Logged(c.target), 1u);
        EXPECT_EQ(DataManager::preSceneName, c.previous);
        engine::Console::ClearLines();
    }
}

// ---- the upgrade view

TEST_F(ShopSceneTest, AnUpgradePaysEqualBalancesAndShowsTheNextStep) {
    // Each price is tried one coin short and exactly met: 300 at power 10, 1350 at 15 and 4450 at
    // 19, where the step reaches the top.
    const struct {
        int power, coins;
        bool paid;
    } cases[] = {{10, 299, false}, {10, 300, true}, {10, 301, true}, {15, 1349, false},
                 {15, 1350, true}, {19, 4449, false}, {19, 4450, true}, {19, 9000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.power << " with " << c.coins);
        engine::Prefs::DeleteAll();
        // After the wipe, which would delete it, and before Open, which shows it.
        SetPower(Falcon, c.power);
        ShopSceneManager* shop = Open(Falcon, c.coins);
        ASSERT_NE(shop, nullptr);
        shop->OnBuyItemClickEvent();
        ShopUpgradePanel* view = shop->upgradePanel.get();
        EXPECT_EQ(view->UI_Text_powerText->text(), "+" + std::to_string(c.power - 10));
        // Read before the upgrade, because the label moves on to the next step's price afterwards.
        // At the top there is no next price, and the label must still show this one.
        const int cost = std::stoi(view->UI_Text_UpgradeValue->text());
        view->UpgradeItem();
        const int now = c.paid ? c.power + 1 : c.power;
        EXPECT_EQ(ShipItem(Falcon).MaxPower(), now);
        EXPECT_EQ(BrackleDataManager::Coin(), c.paid ? c.coins - cost : c.coins);
        EXPECT_EQ(TopConfirm() != nullptr, !c.paid);
        // One star for each step above 10: power 16 lights stars 0 to 5 and leaves four dark.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(view->UI_image_UpgradeStars[i]->gameObject()->activeSelf(), i < now - 10);
        EXPECT_EQ(view->UI_Button_Upgrade->gameObject()->activeSelf(), now < 20);
        if (now == 20) {
            EXPECT_EQ(view->UI_Text_powerText->text(), "MAX");
            EXPECT_EQ(view->UI_text_upgradeDetaild->text(), "");
            EXPECT_EQ(view->UI_Text_UpgradeValue->text(), std::to_string(cost));  // keeps its value
        }
        // A refused upgrade leaves its box open, and the next case would take it for its own.
        if (BaseBox* box = BaseBox::currentBaseBox()) box->CloseCurrentBox();
    }
}

TEST_F(ShopSceneTest, TenUpgradesFromTenSpendTheWholeLightTableAndRaiseTheQuestOnce) {
    // 16350 is the sum of the ten step prices, so the balance ends at exactly 0 with the ship at
    // 20.
    ShopSceneManager* shop = Open(Falcon, 16350);
    ASSERT_NE(shop, nullptr);
    RecordingQuestService quests;
    // The factory is handed a pointer to a local object, so it has to be reset before this test
    // returns.
    Vantorel::ServiceFactory::Instance().RegisterSingleton<IQuestService>(&quests);
    shop->OnBuyItemClickEvent();
    ShopUpgradePanel* view = shop->upgradePanel.get();
    for (int i = 0; i < 11; ++i) view->UI_Button_Upgrade->Press();
    view->UpgradeItem();  // the eleventh press, the button being hidden
    EXPECT_EQ(ShipItem(Falcon).MaxPower(), 20);
    EXPECT_EQ(view->UI_Text_powerText->text(), "MAX");
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
    for (const auto& star : view->UI_image_UpgradeStars) EXPECT_TRUE(star->gameObject()->activeSelf());
    // Ten upgrades, but quest 4 is raised a single time with progress 1.
    EXPECT_EQ(quests.raised, (std::vector<std::pair<int, int>>{{4, 1}}));
    // With no coins left, a step past the top opens no "not enough coins" box: the end of the
    // table is checked before the balance.
    EXPECT_EQ(TopConfirm(), nullptr);
    Vantorel::ServiceFactory::Instance().Reset();
}

TEST_F(ShopSceneTest, TheEffectStaysOneSecondAfterTheLastUpgrade) {
    ShopSceneManager* shop = Open(Falcon, 5000);
    ASSERT_NE(shop, nullptr);
    shop->OnBuyItemClickEvent();
    ShopUpgradePanel* view = shop->upgradePanel.get();
    EXPECT_FALSE(view->Effect_Upgrade->activeSelf());
    view->UpgradeItem();
    Step(30);  // 0.5 s
    // The second upgrade starts the second anew. The check 54 frames later is 84 frames after the
    // first upgrade, when a timer left running would have hidden the effect; 8 more make 62 since
    // the last, just past the limit.
    view->UpgradeItem();
    Step(54);  // 0.9 s after the second
    EXPECT_TRUE(view->Effect_Upgrade->activeSelf());
    Step(8);
    EXPECT_FALSE(view->Effect_Upgrade->activeSelf());
}

TEST_F(ShopSceneTest, ThePreviewFliesTheOwnedPowerInTheUpgradeViewAndFullPowerOutside) {
    SetPower(Falcon, 13);
    ShopSceneManager* shop = Open(Falcon, 5000);
    ASSERT_NE(shop, nullptr);
    engine::GameObject* preview = ShipItem(Falcon).inGameplayPrefab_temp.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->activeSelf());
    auto* ship = preview->GetComponent<MainCharacterController>();
    ASSERT_NE(ship, nullptr);
    // The weapon index is the power less one. The buying view flies the top power of 20 as 19
    // whatever the player owns.
    EXPECT_EQ(ship->weaponIndex, 19);
    shop->OnBuyItemClickEvent();
    // Now the owned power counts: 13 gives index 12, and the two upgrades below move it to 13 and
    // 14 at once.
    EXPECT_EQ(ship->weaponIndex, 12);
    shop->upgradePanel->UpgradeItem();
    EXPECT_EQ(ship->weaponIndex, 13);
    shop->upgradePanel->UpgradeItem();
    EXPECT_EQ(ship->weaponIndex, 14);
    shop->OnUpgradeBackButton();
    EXPECT_EQ(ship->weaponIndex, 19);
    EXPECT_TRUE(On(shop->UI_Panel_Buy));
    EXPECT_FALSE(On(shop->UI_Panel_Upgrade));
    // 13 and two upgrades make 15. The ship's card was filled before that, so going back has to
    // fill it again.
    EXPECT_EQ(shop->infinityScrolls[0]->currentView()->UI_textPower->text(), "+5");
}

TEST_F(ShopSceneTest, ATableShorterThanTenHasNoStepBeyondItsEnd) {
    InfinityItemData& falcon = ShipItem(Falcon);
    // Three entries cover the steps from 10 to 13, so a ship at 12 has just the last one left.
    falcon.UpgradeData->upgradeDatas.resize(3);
    SetPower(Falcon, 12);
    ShopSceneManager* shop = Open(Falcon, 90000);
    ASSERT_NE(shop, nullptr);
    shop->OnBuyItemClickEvent();
    ShopUpgradePanel* view = shop->upgradePanel.get();
    EXPECT_TRUE(view->UI_Button_Upgrade->gameObject()->activeSelf());
    view->UpgradeItem();
    EXPECT_EQ(falcon.MaxPower(), 13);
    EXPECT_FALSE(view->UI_Button_Upgrade->gameObject()->activeSelf());
    // "MAX" is kept for power 20; a short table ends with the plain number and a hidden button.
    EXPECT_EQ(view->UI_Text_powerText->text(), "+3");
    view->UpgradeItem();
    EXPECT_EQ(falcon.MaxPower(), 13);
    // Only the third entry's 550 was paid; the call past the end takes neither coins nor power.
    EXPECT_EQ(BrackleDataManager::Coin(), 90000 - 550);
}

// A store ship is bought through the purchase service stand-in: the button starts the
// purchase, and its completion owns the ship, relabels the button and lands the effect on the
// ship's card.
TEST_F(ShopSceneTest, AStoreShipIsOwnedWhenItsPurchaseCompletes) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "kelvarin-shop-store-ship";
    // Clears what an interrupted run may have left, since a stored purchase could make the ship
    // owned before the test buys it.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    engine::DataFolder::SetRoot(root);
    engine::Purchasing::SetPriceTable(
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    // With Wait a purchase stays open until AnswerOldest is called, which lets the test look at
    // the shop in between.
    engine::Purchasing::SetSettings({.answer = engine::Purchasing::Answer::Wait});
    ShopSceneManager* shop = Open(Phantom, 0);
    ASSERT_NE(shop, nullptr);
    // The store starts up over several frames and delivers its results through the pump, so each
    // try pumps the platform as well as stepping.
    ASSERT_TRUE(StepUntil([&] {
        engine::Platform::Pump();
        return shop->inappController->IsInitialized();
    }));
    InfinityItemData& phantom = ShipItem(Phantom);
    ASSERT_EQ(shop->currentScrollItem(), &phantom);
    EXPECT_EQ(shop->UI_Text_ButtonBuy->text(), phantom.valueMoney);
    // "?" would mean that the price had not come in from the table.
    EXPECT_NE(phantom.valueMoney, "?");

    shop->OnBuyItemClickEvent();
    const auto started = engine::Platform::CallsNamed("PurchaseStart");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args[0], "com.tamsel.kelvarin.ship5");
    // Pumped once with the purchase still open, to show that delivery alone does not hand over the
    // ship.
    engine::Platform::Pump();
    EXPECT_FALSE(phantom.checkBuy()) << "nothing before the answer";

    ASSERT_TRUE(engine::Purchasing::AnswerOldest(engine::Purchasing::Answer::Complete));
    ASSERT_TRUE(StepUntil([&] {
        engine::Platform::Pump();
        return phantom.checkBuy();
    }));
    // One more frame for the shop to follow the completed purchase before its labels are read.
    Step();
    EXPECT_EQ(shop->UI_Text_ButtonBuy->text(), "UPGRADE");
    EXPECT_FALSE(On(shop->UI_Text_ButtonBuyCoin));
    EXPECT_EQ(shop->currentScrollItem(), &phantom) << "not the supporter row reloaded last";
    std::vector<engine::Vector3> effects;
    for (AutoDel* effect : engine::FindObjectsOfType<AutoDel>())
        effects.push_back(effect->transform()->position());
    // Exactly one: the purchase must not play its effect twice, nor may another AutoDel object be
    // taken for it.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], phantom.trans->position());
    std::filesystem::remove_all(root);
}

// Leaving the shop gives the shot source back, forgets the pools and the shop, and keeps the
// scene left last.
TEST_F(ShopSceneTest, LeavingTheShopUndoesWhatItSetUp) {
    DataManager::preSceneName = "Level";
    ShopSceneManager* shop = Open(Hornet, 5000);
    ASSERT_NE(shop, nullptr);
    MusicManager* music = MusicManager::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->shotSource);
    // The shop mutes the shot source while it is open, so the previewed ships fire without sound;
    // leaving has to undo this.
    EXPECT_TRUE(music->shotSource->mute());
    // Sets a loop running on the shared source, so that there is something for the shop to stop on
    // its way out.
    music->PlayLoopOnShotSource(engine::AudioClips::Load("Pindle/Audio/ShopUpgrade"));
    EXPECT_TRUE(music->shotSource->loop());
    shop->OnBuyItemClickEvent();
    engine::GameObject* effectTemplate = shop->Prefab_EffectUnlock.get();
    ASSERT_NE(effectTemplate, nullptr);
    Step(120);  // the effect has gone back to its pool
    // The pool must hold something now, or the zero after leaving would prove nothing.
    ASSERT_GT(SimplePool::GetStackCount(effectTemplate), 0);
    // A false value on purpose: the carousel has to write Hornet's index over it as the scene
    // closes, or the 7 would remain.
    engine::Prefs::SetInt("IScrollShips", 7);

    ASSERT_NE(LoadScene("Empty"), nullptr);
    EXPECT_EQ(ShopSceneManager::Instance.get(), nullptr);
    ASSERT_EQ(MusicManager::Instance(), music) << "the music manager outlives the shop";
    EXPECT_FALSE(music->shotSource->mute());
    EXPECT_FALSE(music->shotSource->loop());
    EXPECT_FALSE(music->shotSource->isPlaying());
    EXPECT_EQ(SimplePool::GetStackCount(effectTemplate), 0);
    EXPECT_EQ(engine::Prefs::GetInt("IScrollShips"), Hornet) << "the carousel stored its index";
    EXPECT_EQ(DataManager::preSceneName, "Level");
}

// ---- the preview window

// The preview camera films the centred ship into the scene's render texture; the main camera
// draws none of it, so it reaches the screen only through the raw image.
class ShopPreviewTest : public ShopSceneTest {
protected:
    void SetUp() override {
        ShopSceneTest::SetUp();
        // The null backend is enough, because the pixels are read from the render texture and not
        // from a screen. The system is built on the engine from the base set-up and so goes before
        // it in TearDown.
        render = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend());
    }
    void TearDown() override {
        render.reset();
        ShopSceneTest::TearDown();
    }
    // Pixels that differ from the camera's background in the rows above the ship's nose and
    // the columns of its half of the window (the supporter stands in the other half), summed
    // over ten frames a tenth of a second apart.
    int FireAboveTheShip(const ShopSceneManager& shop) {
        const engine::RenderTexture& film = *shop.shipPreviewTexture.get();
        // Turned into the pixels' own format, so that an untouched pixel compares exactly equal.
        const engine::Color32 background(shop.shipPreviewCamera->backgroundColor());
        int lit = 0;
        for (int sample = 0; sample < 10; ++sample) {
            Step(6);
            // Rows count upward, so this skips the lowest third, where the ship stands: a film 300
            // rows high is read from row 100. The columns stop at half the width.
            for (int y = film.height() / 3; y < film.height(); ++y)
                for (int x = 0; x < film.width() / 2; ++x)
                    lit += film.data()[y * film.width() + x] != background;
        }
        // A sum over ten samples, so the same lit pixel can count up to ten times. It serves for
        // comparing two counts, not as an area.
        return lit;
    }
    // Every live renderer the main camera could draw, the scene's UI aside, lies outside its
    // view.
    static bool MainCameraDrawsNothing() {
        engine::Camera* main = engine::Camera::main();
        const engine::Rect view = main->WorldViewRect();
        for (engine::Renderer* r : engine::detail::AllRenderers()) {
            // Templates live in a scene of their own and are never drawn, so their renderers are
            // passed over along with the inactive ones.
            if (!r->isActiveAndEnabled() || r->gameObject()->scene() == engine::Scene::Prototypes()) continue;
            if (r->GetComponent<engine::Canvas>() != nullptr) continue;
            // The mask has one bit for each layer, so layer 5 is tested by shifting five places
            // and looking at the lowest bit. The mask is made unsigned so that a set top bit does
            // not spread in the shift.
            if (((static_cast<unsigned>(main->cullingMask()) >> r->gameObject()->layer()) & 1u) == 0) continue;
            const engine::Bounds b = r->bounds();
            // The usual overlap test in x and y, with equality included: bounds that just touch
            // the edge of the view already count as visible.
            if (b.max().x >= view.xMin() && b.min().x <= view.xMax() && b.max().y >= view.yMin() &&
                b.min().y <= view.yMax()) {
                ADD_FAILURE() << r->gameObject()->name() << " on layer " << r->gameObject()->layer();
                return false;
            }
        }
        return true;
    }
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(ShopPreviewTest, TheWindowShowsTheCentredShipFiringMoreAtFullPowerThanAtPlusZero) {
    for (const int ship : {Falcon, Leviathan}) {
        SCOPED_TRACE(ShipItem(ship).itemName);
        SetPower(ship, 10);
        // SetPower has loaded the item's record before this, so ownership is saved under the right
        // catalogue.
        ShipItem(ship).SaveData(true);  // owned, so the buy button opens the upgrade view
        ShopSceneManager* shop = Open(ship, 0);
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(shop->shipPreviewTexture);
        EXPECT_EQ(shop->shipPreviewCamera->targetTexture(), shop->shipPreviewTexture.get());
        // One second for the first shots to fill the window before counting.
        Step(60);
        const int fullPower = FireAboveTheShip(*shop);
        EXPECT_TRUE(MainCameraDrawsNothing());

        shop->OnBuyItemClickEvent();  // the upgrade view flies the owned power, set 9
        ASSERT_TRUE(On(shop->UI_Panel_Upgrade));
        Step(120);  // the full-power shots fly out of the window
        const int plusZero = FireAboveTheShip(*shop);
        EXPECT_GT(plusZero, 0) << "the ship fires at +0 too";
        // More than a quarter extra is asked for, so that chance differences between samples do
        // not decide: 1000 lit pixels at +0 need at least 1251 at full power.
        EXPECT_GT(fullPower, plusZero + plusZero / 4);
        EXPECT_TRUE(MainCameraDrawsNothing());
    }
}

}  // namespace

namespace {

// ---- the shipped catalogues

class ShopContentTest : public frontend_testing::FrontendFixture {};

TEST_F(ShopContentTest, CataloguesArePricedAndTheirTablesRiseThroughTenSteps) {
    for (const char* path : {"Data/Shop/Ships", "Data/Shop/Supporters"}) {
        SCOPED_TRACE(path);
        engine::AssetRef<ShopData> shop(path);
        ASSERT_TRUE(shop);
        // "ShopPlayer" is part of the old Guardian record's keys, which the shop resets when it
        // opens; a catalogue of that name could have its own records caught up in the refund.
        EXPECT_NE(shop->ShopName, "ShopPlayer");
        ASSERT_FALSE(shop->itemDatas.empty());
        for (const InfinityItemData& item : shop->itemDatas) {
            SCOPED_TRACE(item.itemName);
            // A missing picture loads as a placeholder rather than as null, so both have to be
            // ruled out.
            EXPECT_TRUE(item.itemSprite.get() != nullptr && !item.itemSprite.get()->isPlaceholder());
            EXPECT_TRUE(item.starSprite.get() != nullptr && !item.starSprite.get()->isPlaceholder());
            ASSERT_TRUE(item.inGameplayPrefab);
            // A ship's preview flies every power level, 19 included.
            if (auto* ship = item.inGameplayPrefab->GetComponent<MainCharacterController>()) {
                ASSERT_NE(ship->WeaponDatabase(), nullptr);
                // Sets 0 to 19, one for each power from 1 to 20, so the full-power preview's index
                // of 19 is the last.
                EXPECT_EQ(ship->WeaponDatabase()->SetCount(), 20);
            }
            if (item.buyType == InfinityItemData::BuyType::LEVEL) {
                EXPECT_GT(item.valueCoin, 0);
                EXPECT_GE(item.levelUnlock, 1);
            }
            // Items unlocked by default may cost nothing, because nobody has to buy them.
            if (item.buyType == InfinityItemData::BuyType::COIN && !item.defaultUnlock) { EXPECT_GT(item.valueCoin, 0); }
            ASSERT_TRUE(item.UpgradeData);
            const auto& steps = item.UpgradeData->upgradeDatas;
            // Ten prices for the ten steps from power 10 to 20. A shorter table would end a ship's
            // upgrades before "MAX".
            ASSERT_EQ(steps.size(), 10u);
            // Starts at the second entry, as each price is compared with the one before it; two
            // equal prices in a row fail too.
            for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i].coin, steps[i - 1].coin) << i;
        }
    }
}

}  // namespace
