/*
 * Serves interstitials and rewarded videos through engine::VideoAds, with the adapter itself as
 * listener for start, load and show events. Loading begins once initialization completes, and the
 * placement id tells each handler which of the two ads an event concerns. Each ad has an
 * availability flag, lowered when a load is requested and raised when it arrives. When a show ends
 * or fails, the stored callback is released and the next load is requested.
 */
#include "store/custom_velmora.h"

#include "engine/base/base.h"

using engine::Debug::Log;

void CustomVelmora::DeclareMethods(engine::MethodRegistrar<CustomVelmora>& m) {
    // OnFailedToLoad passes these names to Invoke as strings, so a renamed method must change in
    // both places or the delayed reload will not find it.
    m("LoadInterstitialAd", &CustomVelmora::LoadInterstitialAd);
    m("LoadRewardedVideo", &CustomVelmora::LoadRewardedVideo);
}

void CustomVelmora::InitializeAds(const std::vector<MyAPI::PlatformSettings>& platformSettings) {
    auto entry = std::ranges::find_if(platformSettings, [](const auto& p) { return p.platform == 0; });
    // Without an Android entry the adapter stays idle rather than failing the front's start.
    if (entry == platformSettings.end()) {
        Log(std::string(name()) + " has no Android settings");
        return;
    }
    if (!entry->enabled) return;
    velmoraAdsId = entry->appId;
    bannerPlacement = entry->idBanner;
    videoAdPlacement = entry->idInterstitial;
    rewardedVideoAdPlacement = entry->idRewarded;
    if (debug) {
        const std::string n(name());
        Log(n + " Initialization Started");
        Log(n + " App ID: " + velmoraAdsId);
        Log(n + " Banner placement ID: " + bannerPlacement);
        Log(n + " Interstitial Placement ID: " + videoAdPlacement);
        Log(n + " Rewarded Video Placement ID: " + rewardedVideoAdPlacement);
    }
    // The placement ids are filled in before this call because OnInitializationComplete loads with
    // them.
    engine::VideoAds::Initialize(velmoraAdsId, false, this);
}

void CustomVelmora::OnInitializationComplete() {
    Log("Velmora Ads Inited");
    LoadInterstitialAd();
    LoadRewardedVideo();
}

void CustomVelmora::OnInitializationFailed(int, const std::string& message) { Log("Velmora Ads=" + message); }

void CustomVelmora::LoadInterstitialAd() {
    // Lowered before the request, so ShowInterstitial treats the ad as missing until OnAdLoaded
    // reports this placement.
    interstitialAvailable = false;
    engine::VideoAds::Load(videoAdPlacement, this);
}

void CustomVelmora::LoadRewardedVideo() {
    rewardedAvailable = false;
    engine::VideoAds::Load(rewardedVideoAdPlacement, this);
}

void CustomVelmora::OnAdLoaded(const std::string& placementId) {
    if (placementId == videoAdPlacement) {
        interstitialAvailable = true;
        Log("Velmora Ads Full loaded");
    }
    if (placementId == rewardedVideoAdPlacement) {
        rewardedAvailable = true;
        Log("Velmora Ads video loaded");
    }
}

void CustomVelmora::OnFailedToLoad(const std::string& placementId, int, const std::string&) {
    // The counter rises before the comparison and only for its own placement. With maxRetryCount
    // 3, the first two failures in a row schedule a reload after reloadInterval, and the third
    // gives 3 < 3, which is false, and schedules none. OnShowStart sets the counter back to 0; a
    // load alone does not.
    if (placementId == videoAdPlacement && ++retryNumberInterstitial < maxRetryCount) {
        Invoke("LoadInterstitialAd", reloadInterval);
    }
    if (placementId == rewardedVideoAdPlacement && ++retryNumberRewarded < maxRetryCount) {
        Invoke("LoadRewardedVideo", reloadInterval);
    }
}

void CustomVelmora::OnShowStart(const std::string& placementId) {
    Log("OnVelmoraAdsShowStart=" + placementId);
    if (placementId == videoAdPlacement) retryNumberInterstitial = 0;
    if (placementId == rewardedVideoAdPlacement) retryNumberRewarded = 0;
}

void CustomVelmora::OnShowFailure(const std::string& placementId, int, const std::string&) {
    Log("OnVelmoraAdsShowFail=" + placementId);
    // The caller was told the ad was ready and waits for its end: release it once, as a
    // close without reward, so a continue or a scene change does not hang.
    if (placementId == videoAdPlacement) {
        if (auto closed = std::exchange(OnInterstitialClosed, nullptr)) closed();
        LoadInterstitialAd();
    }
    if (placementId == rewardedVideoAdPlacement) {
        if (auto complete = std::exchange(OnCompleteMethod, nullptr)) complete(false);
        LoadRewardedVideo();
    }
}

void CustomVelmora::OnShowComplete(const std::string& placementId, int state) {
    static constexpr const char* kStates[] = {"SKIPPED", "COMPLETED", "UNKNOWN"};
    // The range check keeps an unexpected state from indexing past the table: 0 logs "SKIPPED",
    // while 7 or -1 logs "UNKNOWN".
    Log("OnVelmoraAdsShowComplete=" + placementId + "_" + (state >= 0 && state <= 2 ? kStates[state] : "UNKNOWN"));
    if (placementId == videoAdPlacement) {
        if (auto closed = std::exchange(OnInterstitialClosed, nullptr)) closed();
        LoadInterstitialAd();
    }
    if (placementId == rewardedVideoAdPlacement) {
        // Only state 1 earns the reward; a skipped or unknown end answers false. The
        // interstitial's callback above runs whatever the state.
        if (auto complete = std::exchange(OnCompleteMethod, nullptr)) complete(state == 1);
        LoadRewardedVideo();
    }
}

void CustomVelmora::ShowInterstitial(std::function<void()> InterstitialClosed) {
    if (!interstitialAvailable) {
        // With no ad loaded the callback runs inside this call and is not stored, so the caller
        // must be ready for it before ShowInterstitial returns.
        if (InterstitialClosed) InterstitialClosed();
        return;
    }
    OnInterstitialClosed = std::move(InterstitialClosed);
    engine::VideoAds::Show(videoAdPlacement, this);
}

void CustomVelmora::ShowRewardVideo(std::function<void(bool)> CompleteMethod) {
    if (!rewardedAvailable) return;
    // Stored before Show, so the end or failure event finds the callback to release.
    OnCompleteMethod = std::move(CompleteMethod);
    engine::VideoAds::Show(rewardedVideoAdPlacement, this);
}

void CustomVelmora::HideBanner() {
    if (debug) Log(std::string(name()) + "Hide Banner");
    engine::VideoAds::HideBanner(true);
}
