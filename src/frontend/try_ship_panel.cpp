#include "frontend/try_ship_panel.h"

#include "core/context.h"
#include "core/game_utils.h"
#include "frontend/select_item_box.h"

void TryShipPanel::Show() {
    if (SelectItemBox* box = SelectItemBox::Setup()) box->ConfirmBuy();
    Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
}
