/*
 * Forwards to the ads front, which is looked up anew on each call, so no pointer to it is kept.
 */
#include "store/iron_src_reward.h"

#include <stdexcept>

#include "engine/base/base.h"
#include "store/advertisements.h"

void IronSrcReward::OnAwake() { Vantorel::ServiceFactory::Instance().RegisterSingleton<IRewardedVideo>(this); }

bool IronSrcReward::IsReady() {
    MyAPI::Advertisements* front = MyAPI::Advertisements::Ins.get();
    return front != nullptr && front->IsRewardVideoAvailable();
}

void IronSrcReward::Show(std::function<void()> OnAdsOpen, std::function<void(AdShowResult)> OnRewarded) {
    // Tested before the front is looked up, so an empty callback throws even when there is no
    // front.
    if (!OnRewarded) throw std::invalid_argument("OnRewarded");
    engine::Debug::Log("<color=green>Show Video Reward</color>");
    MyAPI::Advertisements* front = MyAPI::Advertisements::Ins.get();
    if (front == nullptr) return;
    front->ShowRewardedVideo([OnRewarded = std::move(OnRewarded)](bool earned) {
        // Failed stands for any outcome without an earned reward.
        OnRewarded(earned ? AdShowResult::Finished : AdShowResult::Failed);
    });
}
