#pragma once
// The rewarded-video facade: readiness and showing through the ads front, with the front's
// yes/no outcome turned into a show result. It holds no state of its own. The kept instance
// registers itself in the locator as the IRewardedVideo, so the battle reaches it through the
// seam.
#include <functional>

#include "core/singleton.h"
#include "services/service_factory.h"
#include "services/store.h"

class IronSrcReward : public Singleton<IronSrcReward>,
                      public IRewardedVideo,
                      public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(IronSrcReward, Singleton<IronSrcReward>)
public:
    bool IsReady() override;
    // OnAdsOpen is accepted and never called. An empty OnRewarded is an argument error.
    void Show(std::function<void()> OnAdsOpen, std::function<void(AdShowResult)> OnRewarded) override;
    engine::Routine HandleNewSceneLoaded() override { co_return; }

protected:
    void OnAwake() override;
};
