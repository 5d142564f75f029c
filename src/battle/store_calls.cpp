/*
 * Resolves its service afresh on each call and keeps no pointer between calls; the result is
 * checked for null before it is used.
 */
#include "battle/store_calls.h"

#include "services/service_factory.h"

namespace BattleStore {

void ShowInterstitial() {
    if (IAdsFront* ads = Vantorel::ServiceFactory::Instance().Resolve<IAdsFront>(true)) ads->ShowInterstitial({});
}

IRewardedVideo* RewardedVideo() { return Vantorel::ServiceFactory::Instance().Resolve<IRewardedVideo>(true); }

bool IsVideoReady() {
    IRewardedVideo* video = RewardedVideo();
    return video != nullptr && video->IsReady();
}

}  // namespace BattleStore
