/*
 * Supplies stand-alone adapters for networks without a working integration, so the front can
 * attach and list them like real ones. Two base classes carry the behaviour, and the concrete
 * classes add little more than the component identity that AddComponent needs. An inert adapter
 * answers that nothing is available, so the front's ordered search passes over it. A refusing
 * adapter throws from its first use, which is InitializeAds.
 */
#pragma once
// Adapters of networks this build does not run. Two are inert (nothing available, nothing
// shown); the other three refuse every call with a not-implemented error, so enabling one in
// the settings ends the front's initialisation at its InitializeAds.
#include "engine/object/object.h"
#include "store/ad_settings.h"

namespace MyAPI {

// The callbacks passed to the Show methods are dropped without being called, so a caller must
// check availability first.
class InertAds : public ICustomAds {
public:
    void InitializeAds(const std::vector<PlatformSettings>&) override {}
    bool IsRewardVideoAvailable() override { return false; }
    void ShowRewardVideo(std::function<void(bool)>) override {}
    float GetBannerHeightInPixels() override { return 200; }
    bool IsInterstitialAvailable() override { return false; }
    void ShowInterstitial(std::function<void()>) override {}
    bool IsBannerAvailable() override { return false; }
    void ShowBanner(BannerPosition, BannerType, std::function<void(bool, BannerPosition, BannerType)>) override {}
    void HideBanner() override {}
    void ResetBannerUsage() override {}
    bool BannerAlreadyUsed() override { return false; }
};

// The banner height is the exception: it returns 200 and does not throw, as in InertAds.
class NotImplementedAds : public ICustomAds {
public:
    void InitializeAds(const std::vector<PlatformSettings>&) override { Refuse(); }
    bool IsRewardVideoAvailable() override { Refuse(); }
    void ShowRewardVideo(std::function<void(bool)>) override { Refuse(); }
    float GetBannerHeightInPixels() override { return 200; }
    bool IsInterstitialAvailable() override { Refuse(); }
    void ShowInterstitial(std::function<void()>) override { Refuse(); }
    bool IsBannerAvailable() override { Refuse(); }
    void ShowBanner(BannerPosition, BannerType, std::function<void(bool, BannerPosition, BannerType)>) override { Refuse(); }
    void HideBanner() override { Refuse(); }
    void ResetBannerUsage() override { Refuse(); }
    bool BannerAlreadyUsed() override { Refuse(); }

protected:
    // Marked noreturn so that the bool methods above can end in Refuse() without a return
    // statement.
    [[noreturn]] static void Refuse();
};

// Behaviour makes it attachable to a game object; InertAds makes it convertible to the ICustomAds
// pointer the front stores.
class CustomIronsource : public engine::Behaviour, public InertAds {
    ENGINE_BEHAVIOUR(CustomIronsource, engine::Behaviour)
};

class CustomFacebook : public engine::Behaviour, public InertAds {
    ENGINE_BEHAVIOUR(CustomFacebook, engine::Behaviour)
public:
    using InertAds::ShowInterstitial;
    // An overload without arguments would hide the inherited one by name; the using declaration
    // keeps both callable.
    void ShowInterstitial() {}
};

class CustomAppLovin : public engine::Behaviour, public NotImplementedAds {
    ENGINE_BEHAVIOUR(CustomAppLovin, engine::Behaviour)
public:
    static constexpr float reloadInterval = 20;
    static constexpr int maxRetryCount = 10;
    using NotImplementedAds::ShowBanner;
    // Two-argument overload that refuses like the three-argument one, which the using declaration
    // keeps visible.
    void ShowBanner(BannerPosition, BannerType) { Refuse(); }
};

class CustomMoPub : public engine::Behaviour, public NotImplementedAds {
    ENGINE_BEHAVIOUR(CustomMoPub, engine::Behaviour)
};

class CustomAdColony : public engine::Behaviour, public NotImplementedAds {
    ENGINE_BEHAVIOUR(CustomAdColony, engine::Behaviour)
};

}  // namespace MyAPI
