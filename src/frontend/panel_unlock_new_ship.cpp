/*
 * Keeps a copy of the earned item to show and later save, and stops game time while the popup is
 * enabled.
 */
#include "frontend/panel_unlock_new_ship.h"

#include "engine/time/time.h"

void PanelUnlockNewShip::LoadData(InfinityItemData& item) {
    _item = item;
    if (UI_text_shipName) UI_text_shipName->SetText(_item.itemDesc);
    if (UI_image_ship) UI_image_ship->SetSprite(_item.itemSprite.get());
}

void PanelUnlockNewShip::Done() {
    _item.SaveData(true);
    engine::Time::SetTimeScale(_cacheScale);
    // Runs OnDisable, which sets the same cached scale again.
    gameObject()->SetActive(false);
}

void PanelUnlockNewShip::OnEnable() {
    _cacheScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
}

void PanelUnlockNewShip::OnDisable() { engine::Time::SetTimeScale(_cacheScale); }
