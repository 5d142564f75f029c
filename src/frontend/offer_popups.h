#pragma once
// The home hub's offer popup: a switcher that shows either a banner counting down to the end
// of the cached timed offer ("CACHED_OFFER"), or a ship offer presenting one random unowned
// ship sold only in packs and leading to the shop's pack tab; and a small "PACKS" button that
// leads there too while some pack of its list is not owned. Offer ends are read on the game
// clock; an end that does not read as "dd/MM/yyyy" counts as no offer.
#include <optional>
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "core/messages.h"
#include "core/ui_helpers.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"
#include "services/store.h"

class InappController;
class InfinityItemInterface;
class IAPJumpBannerPanel;
class IAPJumpPopupPanel;

class IAPJumpMainPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(IAPJumpMainPanel, BaseSubPanel)
public:
    engine::Ref<IAPJumpBannerPanel> UI_panel_banner;
    engine::Ref<IAPJumpPopupPanel> UI_panel_ship;
    std::optional<OfferInfor> offerInfor;  // the record check2Show read last
    engine::AssetRef<ShopData> shop_player;
    static inline engine::DateTime timeEndOff;  // the offer's end, shared with the banner
    std::optional<InfinityItemData> item2Show;  // a copy of the offered ship; nothing reads it

    // Whether an offer runs: a cached record with `offer` set whose end is still ahead.
    virtual bool check2Show();
    bool OnPressEscape() override { return true; }

    void Awake() override;
    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class IAPJumpBannerPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(IAPJumpBannerPanel, BaseSubPanel)
public:
    engine::Ref<engine::Text> UI_Text_TimeCount;

    bool OnPressEscape() override { return true; }
    void OnClickHome();
    void OnClickShop();

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<IAPJumpBannerPanel>& m) {
        m("OnClickHome", &IAPJumpBannerPanel::OnClickHome);
        m("OnClickShop", &IAPJumpBannerPanel::OnClickShop);
    }
};

class IAPJumpPopupPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(IAPJumpPopupPanel, BaseSubPanel)
public:
    engine::Ref<InappController> inappController;
    engine::Ref<engine::Button> UI_Button_Buy;
    engine::Ref<InfinityItemInterface> UI_shipViewer;
    engine::AssetRef<ShopData> shipDB;
    engine::Ref<IAPJumpMainPanel> iapMainPanel;
    std::vector<InfinityItemData*> items2Show;
    InfinityItemData* item2Show = nullptr;
    engine::Ref<engine::Text> UI_Text_ButtonBuy;
    engine::Ref<engine::Text> UI_Text_SalePrice;
    engine::Ref<engine::Text> UI_Text_SalePercent;
    engine::Ref<engine::GameObject> UI_Panel_salePercent;
    engine::Ref<TextTween> UI_Text_UserCoins_TextTween;

    bool OnPressEscape() override { return true; }
    void InitData();
    void OnClickHome();
    void OnBuyItemClickEvent();
    void OnIAPShipSucssesEventHandler(GameEvent::OnIAPShipSucsses& message);

    void Awake() override;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<IAPJumpPopupPanel>& m) {
        m("OnClickHome", &IAPJumpPopupPanel::OnClickHome);
    }

private:
    void Refill();
};

class JumpToInappPack : public engine::Behaviour {
    ENGINE_BEHAVIOUR(JumpToInappPack, engine::Behaviour)
public:
    static constexpr std::string_view SaleOff_Key = "JumpToInappPack_startSaleOffTime";

    std::vector<std::string> packIDs;  // short product ids
    engine::Ref<InappController> inappController;
    engine::Ref<engine::Text> UI_Text_TimeCount;

    // The stored sale end in ticks; 0 when none is stored.
    static int64_t TimeEnd();
    static void SetTimeEnd(int64_t ticks);

    void ResetUI();
    void OnButtonClick();

    void Awake() override;
    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<JumpToInappPack>& m) {
        m("OnButtonClick", &JumpToInappPack::OnButtonClick);
    }
};
