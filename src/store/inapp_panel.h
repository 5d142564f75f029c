#pragma once
// The in-app shop panel: three tabs (coin packs, combo packs, item packs), the double-coins
// badge of the first coin pack, a rewarded video paying coins, and a home button. Each
// product button is an InappCoinItem that shows the store front's price texts and buys
// through it. Packs the player owns are hidden.
#include <string>
#include <string_view>
#include <vector>

#include "battle/game_scene.h"
#include "core/base_scene.h"
#include "core/messages.h"
#include "core/ui_helpers.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"
#include "store/inapp_controller.h"

template <>
struct engine::EnumText<HomeMessages::InappMessage::InappTab> {
    using T = HomeMessages::InappMessage::InappTab;
    static constexpr engine::EnumEntry<T> entries[] = {
        {T::COIN, "COIN"}, {T::PACK, "PACK"}, {T::ITEM, "ITEM"}, {T::NONE, "NONE"}};
};

class InappCoinItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InappCoinItem, engine::Behaviour)
public:
    std::string inappID;  // short id
    float salePercent = 0.0f;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> fakePriceText;  // optional
    engine::Ref<engine::Text> receiveText;    // optional

    void Init(InappController* controller) { inappController_ = controller; }
    void Start() override { UpdatePrice(); }
    // The texts from the store front; "?" without one.
    void UpdatePrice();
    // Buys through the store front; nothing without one.
    void OnClickBuy();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("inappID", inappID);
        v("salePercent", salePercent);
        v("priceText", priceText);
        v("fakePriceText", fakePriceText);
        v("receiveText", receiveText);
    }
    static void DeclareMethods(engine::MethodRegistrar<InappCoinItem>& m) { m("OnClickBuy", &InappCoinItem::OnClickBuy); }

private:
    engine::Ref<InappController> inappController_;
};

class InappPanel : public BaseSubPanel, public IStorePanel {
    ENGINE_BEHAVIOUR(InappPanel, BaseSubPanel)
public:
    using InappTab = HomeMessages::InappMessage::InappTab;
    static constexpr int videoReward = 200;

    engine::Ref<InappController> inappController;
    engine::Ref<engine::GameObject> Image_x2Coin;
    std::vector<engine::Ref<InappCoinItem>> inappTextPrice;  // coin packs
    std::vector<engine::Ref<InappCoinItem>> inappPack;       // combo and item packs
    engine::Ref<engine::Text> videoRewardText;
    std::vector<engine::Ref<ButtonChangeObject>> buttonsToggle;  // COIN, PACK, ITEM

    InappTab TabToOpen() const { return tabToOpen_; }
    void SetTabToOpen(InappTab tab) override { tabToOpen_ = tab; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ReloadUI();
    void UpdatePrice();
    bool OnPressEscape() override;
    void OnClickHome();
    void OnClickWatchVideo();
    void CountDailyReward() {}

    void VisitFields(engine::FieldVisitor& v) override {
        BaseSubPanel::VisitFields(v);
        v("inappController", inappController);
        v("Image_x2Coin", Image_x2Coin);
        v("inappTextPrice", inappTextPrice);
        v("inappPack", inappPack);
        v("videoRewardText", videoRewardText);
        v("buttonsToggle", buttonsToggle);
        v("TabToOpen", tabToOpen_);
    }
    static void DeclareMethods(engine::MethodRegistrar<InappPanel>& m) {
        m("OnClickHome", &InappPanel::OnClickHome);
        m("OnClickWatchVideo", &InappPanel::OnClickWatchVideo);
    }

private:
    void RefreshPackUI();
    void SelectTab(InappTab tab);
    void OnClickActive(ButtonChangeObject* pressed);
    void OnClickDisactive(ButtonChangeObject* released);
    void HandlePurchased(GameEvent::OnIAPSucsses* message);
    void OnVideoResult(bool watched);

    InappTab tabToOpen_ = InappTab::NONE;
};

