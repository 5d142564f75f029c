#pragma once
// The ads front, as far as the data layer uses it: removing ads after a purchase.
#include "data/services.h"
#include "engine/object/object.h"

namespace MyAPI {

class Advertisements : public engine::Behaviour, public IAdsFront {
    ENGINE_BEHAVIOUR(Advertisements, engine::Behaviour)
    static inline engine::Ref<Advertisements> Ins;

    void Awake() override;
    void OnDestroy() override;

    // Stores "RemoveAds" = 1 and saves the store at once (a paid-for state must outlive the
    // process), then hides the banners.
    void RemoveAds() override;
    bool AdsRemoved() const;
};

}  // namespace MyAPI
