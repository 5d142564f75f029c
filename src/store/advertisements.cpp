#include "store/advertisements.h"

#include "engine/prefs/prefs.h"

namespace MyAPI {

void Advertisements::Awake() {
    Ins = this;
    DataServices::adsFront = static_cast<IAdsFront*>(this);
}

void Advertisements::OnDestroy() {
    if (DataServices::adsFront.get() == static_cast<IAdsFront*>(this))
        DataServices::adsFront = nullptr;
}

void Advertisements::RemoveAds() {
    engine::Prefs::SetInt("RemoveAds", 1);
    engine::Prefs::Save();
}

bool Advertisements::AdsRemoved() const {
    return engine::Prefs::GetInt("RemoveAds", 0) == 1;
}

}  // namespace MyAPI
