/*
 * Answers the home button by raising two default-constructed messages in fixed order.
 */
#include "store/inapp_panel.h"

#include "core/game_utils.h"

void InappPanel::OnClickHome() {
    HomeMessages::HomeMessage home;
    GameUtils::RaiseMessage(home);
    HomeMessages::IAPJumpPopupFromIAP jump;
    GameUtils::RaiseMessage(jump);
}
