#pragma once
// The controller of the "Shop" scene: the coin counter, the ship and supporter carousels
// (infinityScrolls [0] and [1]), the buy button that follows the centred item, the upgrade
// view and the store's shop panel over the scene. An item is bought by its buy type: coins
// (COIN, and LEVEL unlocked early), the app store (MONEY), or only in a pack (ONPACK: the
// button opens the pack tab); an owned item's button opens the upgrade view. Before its
// first frame the scene settles the refund of a ship record of an earlier version.
//
// The coin-buy check reads `playerCoin`, the shop's copy of the balance, refreshed by the
// shop's own spends, the refund and every purchase-succeeded message (so not by the shop
// panel's video reward). A buy writes its debit and its grant in one save.
//
// Its creation starts the scene's message bus, so it is the first object of the scene; the
// carousels run their Start before this controller's (execution order), since the
// remembered carousel is filled again here.
#include <vector>

#include "core/base_scene.h"
#include "core/messages.h"
#include "core/ui_helpers.h"
#include "data/ship_catalogue.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

class InappController;
class InfinityScroll;
class ShopUpgradePanel;

class ShopSceneManager : public BaseScene {
    ENGINE_BEHAVIOUR(ShopSceneManager, BaseScene)
public:
    static constexpr std::string_view kRefundItem = "Guardian";
    static constexpr std::string_view kRefundShop = "ShopPlayer";
    static constexpr int kRefundCoins = 100000;
    static constexpr float kCountTime = 1.0f;  // s, unscaled

    static inline engine::Ref<ShopSceneManager> Instance;

    engine::TextureRef<engine::RenderTexture> shipPreviewTexture;
    engine::Ref<engine::Camera> shipPreviewCamera;
    engine::Ref<engine::GameObject> UI_Panel_MainEvent;
    engine::Ref<engine::GameObject> UI_Panel_Inapp;
    engine::Ref<engine::GameObject> UI_Panel_Buy;
    engine::Ref<engine::GameObject> UI_Panel_Upgrade;
    engine::Ref<engine::Text> UI_Text_UserCoins;
    std::vector<engine::Ref<InfinityScroll>> infinityScrolls;
    engine::Ref<ShopUpgradePanel> upgradePanel;
    engine::Ref<engine::GameObject> UI_2light;
    engine::Ref<engine::Button> UI_Button_Buy;
    engine::Ref<engine::Text> UI_Text_ButtonBuy;
    engine::Ref<engine::Text> UI_Text_ButtonBuyCoin;
    engine::AssetRef<engine::GameObject> Prefab_EffectUnlock;
    engine::Ref<InappController> inappController;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override { OnBackButtonClick(); }

    // Takes `coin` from the stored balance (flushed) and counts the counter down; callers
    // check the balance.
    void SpentCoin(int coin);
    void OnBuyItemClickEvent();
    void OnBackButtonClick();
    void OnUpgradeBackButton();
    // Debug actions nothing calls.
    void ClearShopPurchase();
    void AddCoin();

    InfinityItemData* currentScrollItem() const { return currentScrollItem_; }
    int playerCoin() const { return playerCoin_; }

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<ShopSceneManager>& m) {
        m("OnBuyItemClickEvent", &ShopSceneManager::OnBuyItemClickEvent);
        m("OnBackButtonClick", &ShopSceneManager::OnBackButtonClick);
        m("OnUpgradeBackButton", &ShopSceneManager::OnUpgradeBackButton);
        m("ClearShopPurchase", &ShopSceneManager::ClearShopPurchase);
        m("AddCoin", &ShopSceneManager::AddCoin);
    }

private:
    void OnItemShopSelectChangeHandler(GameEvent::OnItemShopSelectEvent* message);
    void OnIAPDoneHandler(GameEvent::OnIAPSucsses* message);
    void OnIAPShipDoneHandler(GameEvent::OnIAPShipSucsses* message);
    void OnIAPButtonsClickHandler(HomeMessages::InappMessage& message);
    void HandleHomeMessage(HomeMessages::HomeMessage& message) { OnBackButtonClick(); }
    void OnStoreReady();
    void OnUpgradeButtonClick(InfinityItemData* itemData);
    void Refund();
    // Every carousel in array order, then the carousel of the item acted on once more, so
    // the buy button stays on that item (each fill selects its carousel's centred item).
    void ReloadAll(bool reloadAgain);
    void ShowOwnedLabel();
    void SpawnUnlockEffect();
    void CountCoins(int from, int to);

    InfinityItemData* currentScrollItem_ = nullptr;
    engine::Ref<TextTween> UI_Text_UserCoins_TextTween;
    int playerCoin_ = 0;
};
