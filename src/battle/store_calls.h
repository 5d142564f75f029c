#pragma once
// The battle's calls into the ads front and the rewarded-video facade, which live in the store
// layer above it and are reached through the seam's locator. An absent service reads as none:
// no interstitial is shown, and no video is ready.
#include "services/store.h"

namespace BattleStore {
// Asks for an interstitial with no callback; returns at once.
void ShowInterstitial();
// The rewarded-video facade when one is registered, else null.
IRewardedVideo* RewardedVideo();
// A rewarded video can be shown now.
bool IsVideoReady();
}  // namespace BattleStore
