#pragma once
// The ads front, as far as the data layer uses it: removing ads after a purchase. It
// registers itself in the locator as the IAdsFront when it is created and, like every
// service of the seam, survives the locator's resets while its object lives.
#include "engine/object/object.h"
#include "services/service_factory.h"
#include "services/store.h"

namespace MyAPI {

class Advertisements : public engine::Behaviour,
                       public IAdsFront,
                       public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(Advertisements, engine::Behaviour)
    static inline engine::Ref<Advertisements> Ins;

    void Awake() override;

    // Stores "RemoveAds" = 1 and saves the store at once (a paid-for state must outlive the
    // process), then hides the banners.
    void RemoveAds() override;
    bool AdsRemoved() const;

    engine::Routine HandleNewSceneLoaded() override { co_return; }
};

}  // namespace MyAPI
