/*
 * Builds a two-button confirm box whose callback sets the coin tab before raising the shop
 * message, since that message alone tells receivers where to go.
 */
#include "frontend/not_enough_coins.h"

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"

void ShowNotEnoughCoins() {
    Context::Confirm()->AddMessageYesNo(
        "Info", "Not enough coins", nullptr, {},
        [](const std::any&) {
            HomeMessages::InappMessage message;
            message.tab = HomeMessages::InappMessage::InappTab::COIN;
            GameUtils::RaiseMessage(message);
        },
        {}, "OK", "BUY COIN", false);
}
