/*
 * Runs the shop scene around one selected item and a cached coin balance. The scroll lists
 * announce a selection by message; its handler keeps the item in currentScrollItem_, which the
 * buy, upgrade, reload and effect steps all read. Coin purchases finish within the click, while
 * money purchases start there and finish when the store's success message arrives. playerCoin_
 * copies the stored balance and decides whether an item is affordable, so code that changes the
 * balance must refresh it too. Awake registers the handlers and OnDestroy resets them together
 * with the pool and the shared sound source.
 */
#include "frontend/shop_scene.h"

#include "battle/player.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/message_router.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "frontend/infinity_scroll.h"
#include "frontend/not_enough_coins.h"
#include "frontend/shop_upgrade_panel.h"
#include "store/inapp_controller.h"
#include "store/inapp_panel.h"

void ShopSceneManager::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("shipPreviewTexture", shipPreviewTexture);
    v("shipPreviewCamera", shipPreviewCamera);
    v("UI_Panel_MainEvent", UI_Panel_MainEvent);
    v("UI_Panel_Inapp", UI_Panel_Inapp);
    v("UI_Panel_Buy", UI_Panel_Buy);
    v("UI_Panel_Upgrade", UI_Panel_Upgrade);
    v("UI_Text_UserCoins", UI_Text_UserCoins);
    v("infinityScrolls", infinityScrolls);
    v("upgradePanel", upgradePanel);
    v("UI_2light", UI_2light);
    v("UI_Button_Buy", UI_Button_Buy);
    v("UI_Text_ButtonBuy", UI_Text_ButtonBuy);
    v("UI_Text_ButtonBuyCoin", UI_Text_ButtonBuyCoin);
    v("Prefab_EffectUnlock", Prefab_EffectUnlock);
    v("inappController", inappController);
}

void ShopSceneManager::Awake() {
    Instance = this;
    // The handlers below are not removed one by one; OnDestroy ends them together through
    // EventHandlerReset.
    GameUtils::EventHandlerIni();
    GameUtils::AddHandler<GameEvent::OnItemShopSelectEvent>(this, &ShopSceneManager::OnItemShopSelectChangeHandler);
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &ShopSceneManager::OnIAPDoneHandler);
    GameUtils::AddHandler<GameEvent::OnIAPShipSucsses>(this, &ShopSceneManager::OnIAPShipDoneHandler);
    GameUtils::AddHandler<HomeMessages::InappMessage>(this, &ShopSceneManager::OnIAPButtonsClickHandler);
    GameUtils::AddHandler<HomeMessages::HomeMessage>(this, &ShopSceneManager::HandleHomeMessage);
    // The store may finish its setup after this scene is gone, so the callback holds a Ref and
    // tests it instead of capturing this.
    if (inappController)
        inappController->onInitSuccess = [self = engine::Ref<ShopSceneManager>(this)] {
            if (self) self->OnStoreReady();
        };
    if (UI_2light) UI_2light->SetActive(false);
}

// The catalogue is loaded before the lists are reloaded, so they redraw from the fresh data.
void ShopSceneManager::OnStoreReady() {
    if (inappController)
        if (ShopData* ships = inappController->shipDB.get()) ships->LoadShopData();
    ReloadAll(true);
}

void ShopSceneManager::Start() {
    // The source belongs to the music manager, not to this scene, so OnDestroy has to unmute it
    // again.
    if (MusicManager* music = MusicManager::Instance())
        if (music->shotSource) music->shotSource->SetMute(true);
    if (UI_Panel_Upgrade) UI_Panel_Upgrade->SetActive(false);
    if (shipPreviewCamera) shipPreviewCamera->SetTargetTexture(shipPreviewTexture.get());

    // The stored tab is also the index into infinityScrolls: 0 for ships, 1 for supporters. Any
    // other value, or a missing list, loads nothing here.
    const int tab = DataManager::Cache_BuyTab();
    if (tab == 1 && infinityScrolls.size() > 1 && infinityScrolls[1]) {
        engine::Debug::Log("Load support tab");
        infinityScrolls[1]->LoadCachedData();
    } else if (tab == 0 && !infinityScrolls.empty() && infinityScrolls[0]) {
        engine::Debug::Log("Load ship tab");
        infinityScrolls[0]->LoadCachedData();
    }

    if (UI_Button_Buy) UI_Button_Buy->onClick.AddListener([this] { OnBuyItemClickEvent(); });

    // Must be read before Refund, which counts the display up from this value.
    playerCoin_ = BrackleDataManager::Coin();
    if (UI_Text_UserCoins) {
        UI_Text_UserCoins->SetText(std::to_string(playerCoin_));
        UI_Text_UserCoins_TextTween = UI_Text_UserCoins->GetComponent<TextTween>();
    }
    Refund();
}

// Pays a one-time refund for an item looked up by name rather than through the catalogue. A
// temporary record loads the stored state; if it is not owned, nothing happens. Clearing the owned
// flag is what makes the refund happen once, because the next visit stops at checkBuy.
void ShopSceneManager::Refund() {
    InfinityItemData record;
    record.itemName = std::string(kRefundItem);
    record.LoadData(kRefundShop);
    if (!record.checkBuy()) return;
    Context::ConfirmBig()->AddMessageYes(
        "Return coins",
        "You have been refunded <color=red>" + std::to_string(kRefundCoins) +
            "</color> coins for the ship that was lost during previous version.We apologize for any "
            "inconvenience this may cause",
        nullptr, {}, "OK");
    // The balance write saves the two record writes with it.
    record.SaveData(false);
    // The power goes back to its minimum as well, so no upgrade level outlives the ownership.
    record.SetMaxPower(InfinityItemData::POWER_MIN);
    // playerCoin_ still holds the balance from before the refund here, so the count must start
    // before the lines below update it.
    CountCoins(playerCoin_, playerCoin_ + kRefundCoins);
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + kRefundCoins);
    playerCoin_ = BrackleDataManager::Coin();
}

// Changes the display alone; the caller stores the balance. Without a tween component the text
// jumps straight to the final value and from is ignored.
void ShopSceneManager::CountCoins(int from, int to) {
    if (!UI_Text_UserCoins_TextTween) {
        if (UI_Text_UserCoins) UI_Text_UserCoins->SetText(std::to_string(to));
        return;
    }
    UI_Text_UserCoins_TextTween->Init(from, to, kCountTime);
    UI_Text_UserCoins_TextTween->PlayTween(0.0f);
}

void ShopSceneManager::OnDestroy() {
    if (MusicManager* music = MusicManager::Instance())
        if (music->shotSource) {
            // Undoes the mute from Start and leaves the shared source stopped and not looping for
            // the next scene.
            music->shotSource->SetMute(false);
            music->shotSource->SetLoop(false);
            music->shotSource->Stop();
        }
    engine::Prefs::Save();
    SimplePool::ClearPool();
    if (auto* router = Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>(true)) router->Reset();
    GameUtils::EventHandlerReset();
    // Cleared only while it still points here, so a newer shop scene that has already registered
    // itself in Awake is kept.
    if (Instance.get() == this) Instance = nullptr;
}

void ShopSceneManager::OnItemShopSelectChangeHandler(GameEvent::OnItemShopSelectEvent* message) {
    // Stored before the null check, so an empty selection also replaces the old item and a later
    // buy click does nothing.
    currentScrollItem_ = message->item;
    InfinityItemData* item = currentScrollItem_;
    if (item == nullptr) return;
    // Two labels share the buy button, and each branch below shows one and hides the other. A
    // hidden label keeps its old text.
    auto show = [](const engine::Ref<engine::Text>& text, bool on, std::string value) {
        if (!text) return;
        text->gameObject()->SetActive(on);
        if (on) text->SetText(std::move(value));
    };
    using BuyType = InfinityItemData::BuyType;
    // Ownership is tested before the buy type, in the same order as the click handler, so an owned
    // item reads UPGRADE however it was sold.
    if (item->checkBuy()) {
        show(UI_Text_ButtonBuy, true, "UPGRADE");
        show(UI_Text_ButtonBuyCoin, false, {});
    } else if (item->buyType == BuyType::COIN) {
        show(UI_Text_ButtonBuy, false, {});
        show(UI_Text_ButtonBuyCoin, true, std::to_string(item->valueCoin));
    } else if (item->buyType == BuyType::MONEY) {
        show(UI_Text_ButtonBuy, true, item->valueMoney);
        show(UI_Text_ButtonBuyCoin, false, {});
    } else if (item->buyType == BuyType::ONPACK) {
        show(UI_Text_ButtonBuy, true, "INPACK ONLY");
        show(UI_Text_ButtonBuyCoin, false, {});
    } else if (item->buyType == BuyType::LEVEL) {
        show(UI_Text_ButtonBuy, false, {});
        // A level item can be bought early for coins: with a valueCoin of 500 the label shows 500
        // on its second line, and the click takes the same path as a COIN item.
        show(UI_Text_ButtonBuyCoin, true, "UNLOCK NOW \n " + std::to_string(item->valueCoin));
    }
    if (UI_Button_Buy) UI_Button_Buy->SetInteractable(true);
    if (UI_2light) UI_2light->SetActive(item->canUseCoin());
}

// Chooses the action for the selected item: upgrade when owned, otherwise by buy type. Keep the
// cases in step with the labels set by the selection handler, or the button will promise something
// else than it does.
void ShopSceneManager::OnBuyItemClickEvent() {
    engine::Debug::Log("on buy item shop click");
    InfinityItemData* item = currentScrollItem_;
    if (item == nullptr) return;
    if (item->checkBuy()) {
        OnUpgradeButtonClick(item);
        return;
    }
    using BuyType = InfinityItemData::BuyType;
    switch (item->buyType) {
        case BuyType::COIN:
        case BuyType::LEVEL: {
            // Having exactly the price is enough: 500 coins buy a 500-coin item and leave 0.
            if (playerCoin_ < item->valueCoin) {
                ShowNotEnoughCoins();
                return;
            }
            {
                // The debit and the owned flag reach the disk together.
                engine::Prefs::SaveBatch buy;
                // The inner braces end the batch right after both writes, before any of the
                // display work below.
                SpentCoin(item->valueCoin);
                item->SaveData(true);
            }
            if (UI_Button_Buy) UI_Button_Buy->SetInteractable(true);
            ShowOwnedLabel();
            ReloadAll(false);
            SpawnUnlockEffect();
            break;
        }
        case BuyType::MONEY:
            // Starts the purchase and nothing more. The label, lists and effect wait for
            // OnIAPShipDoneHandler.
            if (InappController* store = inappController.get()) store->BuyShip(item->IDIAP);
            break;
        case BuyType::ONPACK: {
            // Takes the message route instead of opening the panel directly, so
            // OnIAPButtonsClickHandler does the switch with the pack tab selected.
            HomeMessages::InappMessage message;
            message.tab = HomeMessages::InappMessage::InappTab::PACK;
            GameUtils::RaiseMessage(message);
            break;
        }
    }
}

// Repeats the owned branch of the selection handler, for an item that becomes owned while it is
// already selected.
void ShopSceneManager::ShowOwnedLabel() {
    if (UI_Text_ButtonBuy) {
        UI_Text_ButtonBuy->gameObject()->SetActive(true);
        UI_Text_ButtonBuy->SetText("UPGRADE");
    }
    if (UI_Text_ButtonBuyCoin) UI_Text_ButtonBuyCoin->gameObject()->SetActive(false);
}

void ShopSceneManager::SpawnUnlockEffect() {
    InfinityItemData* item = currentScrollItem_;
    // The effect is decoration: with no item, no transform or no prefab it is skipped and the
    // purchase stands.
    if (item == nullptr || !item->trans || !Prefab_EffectUnlock) return;
    SimplePool::Spawn(Prefab_EffectUnlock.get(), item->trans->position(), engine::Quaternion::identity());
}

void ShopSceneManager::ReloadAll(bool reloadAgain) {
    // Taken before the loop, so a reload that selects another item cannot change which list is
    // treated as the acted-on one.
    InfinityItemData* actedOn = currentScrollItem_;
    for (const auto& scroll : infinityScrolls)
        if (scroll) scroll->Reload(reloadAgain);
    if (actedOn == nullptr) return;
    // The acted-on item's list is reloaded once more so that it comes last. With two lists, an
    // item in the first gives the order 0, 1, 0; an item in the second gives 0, 1, as its list is
    // already last.
    if (auto* own = dynamic_cast<InfinityScroll*>(actedOn->_currentScroll.get()))
        if (own != infinityScrolls.back().get()) own->Reload(false);
}

// Display, store and cache all derive from one read of the balance: 1200 coins less 500 counts
// from 1200 to 700, stores 700 and caches 700. There is no check for a shortfall, so the caller
// must have made sure the coins suffice.
void ShopSceneManager::SpentCoin(int coin) {
    const int balance = BrackleDataManager::Coin();
    CountCoins(balance, balance - coin);
    BrackleDataManager::SetCoin(balance - coin);
    playerCoin_ = balance - coin;
}

void ShopSceneManager::OnUpgradeButtonClick(InfinityItemData* itemData) {
    if (UI_Panel_Buy) UI_Panel_Buy->SetActive(false);
    if (UI_Panel_Upgrade) UI_Panel_Upgrade->SetActive(true);
    if (upgradePanel) upgradePanel->Init(itemData);
    InfinityItemData* item = currentScrollItem_;
    if (item == nullptr || !item->inGameplayPrefab_temp) return;
    // Max power counts from 1 and the weapon index from 0, so a MaxPower of 3 selects weapon 2.
    // Without a preview object, or one that is not upgradeable, the panel still opens.
    if (auto* ship = item->inGameplayPrefab_temp->GetComponent<IUpgradeable>()) ship->SetWeapon(item->MaxPower() - 1);
}

// Second half of a money purchase: does the display work that the coin branch does at once.
void ShopSceneManager::OnIAPShipDoneHandler(GameEvent::OnIAPShipSucsses* message) {
    InfinityItemData* item = currentScrollItem_;
    if (item != nullptr)
        engine::Debug::Log("buy ship done " + std::to_string(item->ID) + " " + item->itemName + " " +
                           (item->checkBuy() ? "True" : "False"));
    else
        engine::Debug::LogWarning("buy ship done with no item on show");
    ShowOwnedLabel();
    ReloadAll(true);
    SpawnUnlockEffect();
}

void ShopSceneManager::OnIAPDoneHandler(GameEvent::OnIAPSucsses* message) {
    // The coins were granted elsewhere, so the cache is reread from the store; otherwise the
    // affordability check would go on using the old balance. The text is set at once, without
    // counting.
    playerCoin_ = BrackleDataManager::Coin();
    if (UI_Text_UserCoins) UI_Text_UserCoins->SetText(std::to_string(playerCoin_));
    if (UI_2light) UI_2light->SetActive(currentScrollItem_ != nullptr && currentScrollItem_->canUseCoin());
}

void ShopSceneManager::OnIAPButtonsClickHandler(HomeMessages::InappMessage& message) {
    if (UI_Panel_MainEvent) UI_Panel_MainEvent->SetActive(false);
    if (UI_Panel_Inapp) {
        if (auto* panel = UI_Panel_Inapp->GetComponentInChildren<InappPanel>(true)) {
            // The tab is chosen and the content rebuilt before the panel is activated, so it
            // appears on the requested tab.
            panel->SetTabToOpen(message.tab);
            panel->ReloadUI();
        }
        UI_Panel_Inapp->SetActive(true);
    }
}

// Closes one layer per click, topmost first: the in-app panel, then the upgrade panel, and with
// neither open the scene itself.
void ShopSceneManager::OnBackButtonClick() {
    if (UI_Panel_Inapp && UI_Panel_Inapp->activeSelf()) {
        if (UI_Panel_MainEvent) UI_Panel_MainEvent->SetActive(true);
        UI_Panel_Inapp->SetActive(false);
        return;
    }
    if (UI_Panel_Upgrade && UI_Panel_Upgrade->activeSelf()) {
        if (UI_Panel_Buy) UI_Panel_Buy->SetActive(true);
        UI_Panel_Upgrade->SetActive(false);
        if (UI_Panel_Inapp) UI_Panel_Inapp->SetActive(false);
        return;
    }
    // A player who came from the battle goes to the selection scene; from anywhere else the way
    // back is home.
    if (DataManager::preSceneName == GameUtils::SceneName::PLAY_SCENE)
        Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true);
    else
        Context::LoadLevelAsyn(GameUtils::SceneName::HOME_SCENE, false, true);
}

void ShopSceneManager::OnUpgradeBackButton() {
    if (InfinityItemData* item = currentScrollItem_)
        if (auto* own = dynamic_cast<InfinityScroll*>(item->_currentScroll.get())) own->Reload(true);
    if (UI_Panel_Buy) UI_Panel_Buy->SetActive(true);
    if (UI_Panel_Upgrade) UI_Panel_Upgrade->SetActive(false);
    // Every list rereads its power levels after an upgrade visit, including those the reload above
    // did not touch.
    for (const auto& scroll : infinityScrolls)
        if (scroll) scroll->LoadMaxPowerAllItems();
}

void ShopSceneManager::AddCoin() {
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + 10000);
    // Read back rather than added to, so the cache equals what the store holds.
    playerCoin_ = BrackleDataManager::Coin();
    if (UI_Text_UserCoins) UI_Text_UserCoins->SetText(std::to_string(playerCoin_));
}

void ShopSceneManager::ClearShopPurchase() {
    for (const auto& scroll : infinityScrolls) {
        if (!scroll) continue;
        if (ShopData* shop = scroll->shopInputData.get()) {
            // Purchases and upgrades are cleared together, so an item bought again does not return
            // with its old upgrades. The coin balance is left as it is.
            shop->ClearShopPurchase();
            shop->ClearShopUpgrade();
        }
        scroll->Reload(false);
    }
    // The upgrade panel may still hold an item whose levels were just cleared.
    if (upgradePanel) upgradePanel->Reload();
}
