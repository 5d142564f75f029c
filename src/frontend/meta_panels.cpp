/*
 * Sends the player back to the home panel by raising a message.
 */
#include "frontend/meta_panels.h"

#include "core/game_utils.h"
#include "core/messages.h"

void FramePanel::OnClickHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}
