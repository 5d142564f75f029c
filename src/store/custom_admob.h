#pragma once
// The mobile-ads network's adapter: interstitial, rewarded video and banner. The network
// reports on its own thread; there the adapter only updates flags and counters, reloads a
// closed interstitial and retries a failed rewarded load. Every callback into the game is
// handed to the main thread through the dispatcher, in the order the events came.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "engine/object/object.h"
#include "engine/platform/platform.h"
#include "store/ad_settings.h"

namespace MyAPI {

class CustomAdmob : public engine::Behaviour, public ICustomAds {
    ENGINE_BEHAVIOUR(CustomAdmob, engine::Behaviour)
public:
    using AdId = engine::MobileAds::AdId;

    AdId bannerView = 0;
    std::atomic<AdId> interstitial{0};
    AdId rewardBasedVideo = 0;
    std::atomic<bool> triggerRewarded{false};
    std::function<void()> OnInterstitialClosed;
    std::function<void(bool)> OnRewardComplete;
    std::string appId;
    std::string rewardedVideoId, interstitialId, bannerId;
    std::atomic<bool> isOpeningVideo{false};
    std::atomic<bool> isAdFullOpening{false};
    bool isOpeningBanner = false;
    bool isRemovedAds = false;
    bool isEnable = false;
    bool triggerRewardedVideoCallback = false, triggerInterstitialCallback = false;
    std::function<void(bool, BannerPosition, BannerType)> DisplayResult;
    BannerPosition position = BannerPosition::Bot;
    BannerType bannerType = BannerType::Banner;
    bool bannerLoaded = false;
    bool forceReload = false;
    bool bannerUsed = false;
    std::atomic<int> currentRetryInterstitial{0}, currentRetryRewardedVideo{0};
    int maxRetryCount = 1;

    void InitializeAds(const std::vector<PlatformSettings>& platformSettings) override;
    bool IsRewardVideoAvailable() override;
    void ShowRewardVideo(std::function<void(bool)> CompleteMethod) override;
    float GetBannerHeightInPixels() override;
    bool IsInterstitialAvailable() override;
    void ShowInterstitial(std::function<void()> InterstitialClosed) override;
    bool IsBannerAvailable() override { return true; }
    void ShowBanner(BannerPosition position, BannerType bannerType,
                    std::function<void(bool, BannerPosition, BannerType)> DisplayResult) override;
    void HideBanner() override;
    void ResetBannerUsage() override { bannerUsed = false; }
    bool BannerAlreadyUsed() override { return bannerUsed; }

    void InitComplete();
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void RequestBanner(BannerPosition position, BannerType bannerType);

    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("isRemovedAds", isRemovedAds);
        v("maxRetryCount", maxRetryCount);
    }

private:
    // Network-thread handlers.
    void InterstitialLoaded();
    void InterstitialFailed();
    void Interstitial_OnAdOpening();
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoClosed();
    void BannerLoadSucces();
    void BannerLoadFailed(const std::string& message);

    // Main thread: hands the pending banner request its answer, then forgets it.
    void Report(bool shown);
    // Posts `action` to the main thread, where it runs only while this adapter still exists.
    void OnMain(std::function<void(CustomAdmob&)> action);
    engine::Routine CompleteMethodInterstitial();

    // Interstitial loads come from both threads (the main thread's first load and focus
    // retries, the network's reload after a close).
    std::mutex interstitialLock_;
};

}  // namespace MyAPI
