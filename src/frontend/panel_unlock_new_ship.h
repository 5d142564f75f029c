#pragma once
// The battle's new-ship popup, announcing the ship a first clear earned. While it is shown the
// time scale is 0; switched off by any means it gives back the scale it found when it was
// switched on. The battle HUD reaches it through the seam's INewShipPanel.
#include "data/ship_catalogue.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"

class PanelUnlockNewShip : public engine::Behaviour, public INewShipPanel {
    ENGINE_BEHAVIOUR(PanelUnlockNewShip, engine::Behaviour)
public:
    engine::Ref<engine::Image> UI_image_ship;
    engine::Ref<engine::Text> UI_text_shipName;

    void LoadData(InfinityItemData& item) override;
    // The popup's button and the battle's back key.
    void Done() override;

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareMethods(engine::MethodRegistrar<PanelUnlockNewShip>& m) { m("Done", &PanelUnlockNewShip::Done); }
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("UI_image_ship", UI_image_ship);
        v("UI_text_shipName", UI_text_shipName);
    }

private:
    InfinityItemData _item;
    float _cacheScale = 1.0f;
};
