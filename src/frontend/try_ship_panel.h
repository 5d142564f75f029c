#pragma once
// The ship trial. `TryShipPanel`, on the level map, offers on some level starts to fly a
// randomly drawn ship the player does not own (and that no level grants) for one level, paid
// by a rewarded video; the ship's ID travels to the battle in ID_ShipInTry, whose content
// database puts it first in the ship list, hands it to `TryShipBuy` and sets the ID back to
// -1. `TryShipBuy`, on the battle's result screen after a win flown on trial, offers to buy
// it by its buy type. A trial ship that is not bought is gone from the next ship list.
//
// With no candidate the offer is never shown: Show commits the boosters and loads "Level".
#include <cstdint>
#include <vector>

#include "core/base_scene.h"
#include "core/messages.h"
#include "core/ui_helpers.h"
#include "data/ship_catalogue.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"
#include "services/store.h"

class InfinityItemInterface;
class InappController;

class TryShipPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(TryShipPanel, BaseSubPanel)
    // After the map controller, whose back key closes the offer first (and stays on the map).
    ENGINE_EXECUTION_ORDER(TryShipPanel, 100)
public:
    // The ID of the ship the player will try in the next battle, -1 for none.
    static inline int32_t& ID_ShipInTry = FrontendShared::shipInTry;

    engine::Ref<InfinityItemInterface> UI_shipViewer;
    engine::AssetRef<ShopData> shipDB;

    bool OnPressEscape() override { return true; }
    void Update() override;

    // Draws the offered ship from the candidates and switches the panel off.
    void InitData();
    // With candidates switches the panel on; without, commits the boosters and loads "Level".
    void Show();
    void OnClickTry();
    void OnClickCancel();
    void HandleVideoReward(AdShowResult result);

    const std::vector<InfinityItemData*>& candidates() const { return items2Show; }
    InfinityItemData* offered() const { return item2Show; }

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<TryShipPanel>& m) {
        m("OnClickTry", &TryShipPanel::OnClickTry);
        m("OnClickCancel", &TryShipPanel::OnClickCancel);
    }

private:
    static void StartLevel();

    std::vector<InfinityItemData*> items2Show;
    InfinityItemData* item2Show = nullptr;
};

class TryShipBuy : public engine::Behaviour, public ITryShipBuy {
    ENGINE_BEHAVIOUR(TryShipBuy, engine::Behaviour)
public:
    engine::Ref<InfinityItemInterface> UI_shipViewer;
    engine::Ref<engine::Button> UI_Button_Buy;
    engine::Ref<engine::Button> UI_Button_cancelBuy;
    engine::Ref<TextTween> UI_Text_UserCoins_TextTween;
    engine::Ref<InappController> inappController;

    void Start() override;
    void OnDestroy() override;

    void InitData(InfinityItemData& data) override;
    void OnBuyItemClickEvent();
    void OnCanelBuyClickEvent();

    InfinityItemData* data() const { return _data; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnIAPShipDoneHandler(GameEvent::OnIAPShipSucsses* message);
    static void ShowBuyTryShip(bool active);

    InfinityItemData* _data = nullptr;
};
