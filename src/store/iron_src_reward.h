#pragma once
// The rewarded-video facade: readiness and showing through the ads front, with the front's
// yes/no outcome turned into a show result. It holds no state of its own.
#include <functional>

#include "core/singleton.h"

enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class IronSrcReward : public Singleton<IronSrcReward> {
    ENGINE_BEHAVIOUR(IronSrcReward, Singleton<IronSrcReward>)
public:
    bool IsReady();
    // OnAdsOpen is accepted and never called. An empty OnRewarded is an argument error.
    void Show(std::function<void()> OnAdsOpen, std::function<void(AdShowResult)> OnRewarded);
};
