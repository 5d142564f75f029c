#include "store/advertisements.h"

#include "engine/prefs/prefs.h"

namespace MyAPI {

void Advertisements::Awake() {
    Ins = this;
    Vantorel::ServiceFactory::Instance().RegisterSingleton<IAdsFront>(this);
}

void Advertisements::RemoveAds() {
    engine::Prefs::SetInt("RemoveAds", 1);
    engine::Prefs::Save();
}

bool Advertisements::AdsRemoved() const {
    return engine::Prefs::GetInt("RemoveAds", 0) == 1;
}

}  // namespace MyAPI
