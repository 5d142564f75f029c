/*
 * Gives the analytics hooks empty bodies, so a reported moment has no effect, and works out from
 * an offer's end date text whether the offer is over.
 */
#include "services/store.h"

void Analytics::LogAppOpen() {}
void Analytics::LogSceneName(std::string_view) {}
void Analytics::LogGamePlay(std::string_view) {}
void Analytics::LogPlayLevel() {}
void Analytics::LogGameEndless() {}
void Analytics::LogHearthRespawn() {}
void Analytics::LogCoinRespawn() {}
void Analytics::LogVideoRespawn() {}
void Analytics::LogEndGameWin(std::string_view) {}
void Analytics::LogEndGameLose(std::string_view) {}
void Analytics::LogPlayTwicePerDay() {}
void Analytics::LogVideoSpin() {}
void Analytics::LogVideoInapp() {}
void Analytics::LogVideoTryShip(std::string_view) {}
void Analytics::LogBuyShip(std::string_view) {}
void Analytics::LogBuyItem(std::string_view) {}
void Analytics::LogSpentCredit(std::string_view, int) {}
void Analytics::LogUpgradeShip(int) {}
void Analytics::LogPurchase(float, std::string_view, std::string_view) {}
void Analytics::LogDailyLogin(int) {}
void Analytics::LogRate() {}
void Analytics::LogClickCrossPromotion(std::string_view) {}
void Analytics::LogClaimFriend() {}
void Analytics::LogGamePlayPVP() {}
void Analytics::LogGamePlayWorldBoss() {}
void Analytics::LogGamePlayTrial() {}
void Analytics::LogInviteSuccess() {}
void Analytics::LogInviteError() {}
void Analytics::LogInviteCancel() {}
void Analytics::LogPlay3Minute() {}

std::optional<engine::DateTime> OfferInfor::getEndTime() const {
    return engine::DateTime::TryParseExact(end_time, "dd/MM/yyyy");
}

bool OfferInfor::isOfferEnd(engine::DateTime now) const {
    const std::optional<engine::DateTime> end = getEndTime();
    // The empty case must be tested first, since `*end` needs a value. The end is the start of the
    // named day: an offer ending on the 5th is already over at 00:00 on the 5th. The `offer` flag
    // is not consulted here.
    return !end || *end <= now;
}
