/*
 * Declares one object that is both the game's ad provider and the video service's listener:
 * requests come in through the ICustomAds overrides and results come back through the Listener
 * ones. The availability queries answer from stored flags without asking the service. Interstitial
 * and rewarded ads each have their own flag, retry counter and load method. Banners are declined.
 */
#pragma once
// The video-ads network's adapter: interstitial and rewarded placements, no banner. The
// network calls its listener on the main thread, so the game's callbacks run from there.
// A failed load is retried 5 s of game time later, at most twice until a show starts.
#include <functional>
#include <string>

#include "engine/object/object.h"
#include "engine/platform/platform.h"
#include "store/ad_settings.h"

class CustomVelmora : public engine::Behaviour, public MyAPI::ICustomAds, public engine::VideoAds::Listener {
    ENGINE_BEHAVIOUR(CustomVelmora, engine::Behaviour)
public:
    static constexpr float reloadInterval = 5;
    static constexpr int maxRetryCount = 3;

    std::function<void(bool)> OnCompleteMethod;
    std::function<void()> OnInterstitialClosed;
    std::string velmoraAdsId, bannerPlacement, videoAdPlacement, rewardedVideoAdPlacement;
    bool debug = false;
    bool bannerUsed = false;
    MyAPI::BannerPosition position = MyAPI::BannerPosition::Bot;
    MyAPI::BannerType bannerType = MyAPI::BannerType::Banner;
    std::function<void(bool, MyAPI::BannerPosition, MyAPI::BannerType)> DisplayResult;
    bool interstitialAvailable = false, rewardedAvailable = false;
    // Counted apart, so failed loads of one kind do not use up the attempts of the other.
    int retryNumberInterstitial = 0, retryNumberRewarded = 0;

    void InitializeAds(const std::vector<MyAPI::PlatformSettings>& platformSettings) override;
    bool IsRewardVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardVideo(std::function<void(bool)> CompleteMethod) override;
    // A constant, not a measurement; it does not depend on what is on screen.
    float GetBannerHeightInPixels() override { return 200; }
    bool IsInterstitialAvailable() override { return interstitialAvailable; }
    void ShowInterstitial(std::function<void()> InterstitialClosed) override;
    bool IsBannerAvailable() override { return false; }
    // The callback is dropped uncalled, so a caller must not wait for it; IsBannerAvailable says
    // beforehand that no banner will come.
    void ShowBanner(MyAPI::BannerPosition, MyAPI::BannerType,
                    std::function<void(bool, MyAPI::BannerPosition, MyAPI::BannerType)>) override {}
    void HideBanner() override;
    void ResetBannerUsage() override { bannerUsed = false; }
    bool BannerAlreadyUsed() override { return bannerUsed; }

    void OnInitializationComplete() override;
    void OnInitializationFailed(int error, const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnFailedToLoad(const std::string& placementId, int error, const std::string& message) override;
    void OnShowFailure(const std::string& placementId, int error, const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string& placementId, int showCompletionState) override;

    void LoadInterstitialAd();
    void LoadRewardedVideo();

    // Withdraws this object as listener before it goes away, so that no later ad event is
    // delivered to it.
    void OnDestroy() override { engine::VideoAds::Forget(this); }
    // Only debug goes through the visitor; the ids, placements, flags and counters do not.
    void VisitFields(engine::FieldVisitor& v) override { v("debug", debug); }
    static void DeclareMethods(engine::MethodRegistrar<CustomVelmora>& m);
};
