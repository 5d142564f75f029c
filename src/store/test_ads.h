#pragma once
// The ads test screen: four buttons that show and hide a banner and show an interstitial or
// a rewarded video through the ads front, and marks that switch on when those answer.
#include <vector>

#include "engine/object/object.h"
#include "engine/ui/ui.h"

class TestAds : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TestAds, engine::Behaviour)
public:
    engine::Ref<engine::Button> btnShowBanner;
    engine::Ref<engine::Button> btnHideBanner;
    engine::Ref<engine::Button> btnShowFull;
    engine::Ref<engine::Button> btnShowVideo;
    engine::Ref<engine::GameObject> completeFull;
    // [0] on when a video paid, [1] when one ended without the reward.
    std::vector<engine::Ref<engine::GameObject>> completeVideo;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
