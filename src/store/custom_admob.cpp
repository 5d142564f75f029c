/*
 * Drives one rewarded ad, one interstitial and one banner through engine::MobileAds, each held as
 * a handle where 0 means none. InitializeAds copies the settings and creates the rewarded ad; the
 * first loads wait until the network's start has reported back. A show call stores the caller's
 * callback, and a later event takes it out with std::exchange on the main thread, so one request
 * is answered at most once. The rewarded handle is kept and loaded again, while a new interstitial
 * or banner load gets a new handle.
 */
#include "store/custom_admob.h"

#include <algorithm>
#include <utility>

#include "engine/base/base.h"
#include "engine/time/time.h"
#include "store/runtime_helper.h"

namespace MyAPI {

using engine::Debug::Log;
namespace Ads = engine::MobileAds;

void CustomAdmob::OnMain(std::function<void(CustomAdmob&)> action) {
    // The Ref is made while the adapter is alive and resolved only when the action runs; if the
    // adapter was destroyed in between, get() gives null and the action is dropped.
    MyUtils::RuntimeHelper::RunOnMainThread([self = engine::Ref<CustomAdmob>(this), action = std::move(action)] {
        if (CustomAdmob* adapter = self.get()) action(*adapter);
    });
}

void CustomAdmob::InitializeAds(const std::vector<PlatformSettings>& platformSettings) {
    auto entry = std::ranges::find_if(platformSettings, [](const auto& p) { return p.platform == 0; });
    // Without an Android entry the adapter stays idle rather than failing the front's start.
    if (entry == platformSettings.end()) {
        Log(std::string(name()) + " has no Android settings");
        return;
    }
    isEnable = entry->enabled;
    // A disabled adapter stops before any id is copied or any ad is created, and isEnable also
    // keeps OnApplicationFocus from requesting loads for it.
    if (!isEnable) return;
    interstitialId = entry->idInterstitial;
    bannerId = entry->idBanner;
    rewardedVideoId = entry->idRewarded;
    Ads::SetPauseAppDuringFullScreenAds(true);
    rewardBasedVideo = Ads::CreateRewarded(rewardedVideoId);
    Ads::Subscribe(rewardBasedVideo,
                   {.failedToLoad = [this](const std::string&) { HandleRewardBasedVideoFailedToLoad(); },
                    .closed = [this] { HandleRewardBasedVideoClosed(); },
                    .earnedReward = [this] { HandleRewardBasedVideoRewarded(); }});
    // The start is tied to no ad, so destroying the adapter does not wait for it: the handle is
    // made here, while the adapter surely lives, not on the network thread.
    Ads::Start([self = engine::Ref<CustomAdmob>(this)] {
        MyUtils::RuntimeHelper::RunOnMainThread([self] {
            if (CustomAdmob* adapter = self.get()) adapter->InitComplete();
        });
    });
}

void CustomAdmob::OnDestroy() {
    // Destroying waits for a handler of that ad running on the network thread, so none runs
    // on a gone adapter afterwards.
    Ads::Destroy(rewardBasedVideo);
    Ads::Destroy(bannerView);
    std::lock_guard guard(interstitialLock_);
    Ads::Destroy(interstitial.exchange(0));
}

void CustomAdmob::InitComplete() {
    if (!rewardedVideoId.empty()) RequestRewardBasedVideo();
    if (!interstitialId.empty()) RequestInterstitial();
}

void CustomAdmob::RequestRewardBasedVideo() {
    // A handle of 0, as before InitializeAds has created the ad, takes this exit too and logs the
    // same message; nothing is requested in either case.
    if (rewardBasedVideo == 0 || Ads::IsLoaded(rewardBasedVideo)) {
        Log("video has loaded");
        return;
    }
    Ads::Load(rewardBasedVideo);
}

void CustomAdmob::RequestInterstitial() {
    if (isRemovedAds) return;
    // A focus retry can meet the reload after a close. Under the lock, checking the old ad and
    // putting the new one in its place is a single step, so a second caller sees the first
    // caller's ad instead of creating another beside it.
    std::lock_guard guard(interstitialLock_);
    if (const AdId old = interstitial.load(); old != 0) {
        if (Ads::IsLoaded(old)) return;
        Ads::Destroy(old);
    }
    const AdId fresh = Ads::CreateInterstitial(interstitialId);
    // The handlers are attached before Load, so even a quick result finds them in place.
    Ads::Subscribe(fresh, {.loaded = [this] { InterstitialLoaded(); },
                           .failedToLoad = [this](const std::string&) { InterstitialFailed(); },
                           .failedToShow =
                               [this](const std::string&) {
                                   // Told the ad was ready, the caller waits for its close.
                                   isAdFullOpening = false;
                                   OnMain([](CustomAdmob& a) {
                                       if (auto closed = std::exchange(a.OnInterstitialClosed, nullptr)) closed();
                                   });
                               },
                           .opening = [this] { Interstitial_OnAdOpening(); },
                           .closed = [this] { HandleInterstitialClosed(); }});
    interstitial = fresh;
    Ads::Load(fresh);
}

void CustomAdmob::InterstitialLoaded() {
    currentRetryInterstitial = 0;
}

void CustomAdmob::InterstitialFailed() {
    // A failed interstitial is only counted here, not reloaded; the next attempt comes from
    // OnApplicationFocus. The cap at maxRetryCount leaves that method at least one try, since it
    // compares with "<=".
    if (currentRetryInterstitial < maxRetryCount) ++currentRetryInterstitial;
}

void CustomAdmob::Interstitial_OnAdOpening() {
    isAdFullOpening = true;
}

void CustomAdmob::HandleInterstitialClosed() {
    isAdFullOpening = false;
    RequestInterstitial();
    // OnInterstitialClosed is a plain std::function without a lock, so it is taken on the main
    // thread, where ShowInterstitial also sets it. Emptying it before the call lets the callback
    // start another show without its new callback being wiped.
    OnMain([](CustomAdmob& a) {
        if (auto closed = std::exchange(a.OnInterstitialClosed, nullptr)) closed();
    });
}

void CustomAdmob::HandleRewardBasedVideoFailedToLoad() {
    // With maxRetryCount 1, the first failure raises the counter from 0 to 1 and reloads at once;
    // a second failure finds 1 < 1 false and stops. OnApplicationFocus shares this counter.
    if (currentRetryRewardedVideo < maxRetryCount) {
        ++currentRetryRewardedVideo;
        RequestRewardBasedVideo();
    }
}

void CustomAdmob::HandleRewardBasedVideoRewarded() {
    // Lowered before the close event that follows a reward, so HandleRewardBasedVideoClosed
    // returns early and does not post a "no reward" answer for a view that earned one.
    triggerRewarded = false;
    isOpeningVideo = false;
    OnMain([](CustomAdmob& a) {
        a.RequestRewardBasedVideo();
        if (auto complete = std::exchange(a.OnRewardComplete, nullptr)) complete(true);
    });
}

void CustomAdmob::HandleRewardBasedVideoClosed() {
    isOpeningVideo = false;
    if (!triggerRewarded) return;
    OnMain([](CustomAdmob& a) {
        a.RequestRewardBasedVideo();
        if (auto complete = std::exchange(a.OnRewardComplete, nullptr)) complete(false);
    });
}

void CustomAdmob::OnApplicationFocus(bool focused) {
    if (!focused || !isEnable) return;
    const AdId shown = interstitial.load();
    // With maxRetryCount 1, a failed load leaves the counter at 1; regaining focus passes 1 <= 1,
    // raises it to 2 and requests again. If that fails too, further focus changes do nothing,
    // because 2 <= 1 is false. A successful load sets the interstitial's counter back to 0.
    if ((shown == 0 || !Ads::IsLoaded(shown)) && currentRetryInterstitial <= maxRetryCount) {
        ++currentRetryInterstitial;
        if (!interstitialId.empty()) RequestInterstitial();
    }
    if ((rewardBasedVideo == 0 || !Ads::IsLoaded(rewardBasedVideo)) && currentRetryRewardedVideo <= maxRetryCount) {
        ++currentRetryRewardedVideo;
        RequestRewardBasedVideo();
    }
}

bool CustomAdmob::IsRewardVideoAvailable() {
    return rewardBasedVideo != 0 && Ads::IsLoaded(rewardBasedVideo);
}

bool CustomAdmob::IsInterstitialAvailable() {
    const AdId shown = interstitial.load();
    return shown != 0 && Ads::IsLoaded(shown);
}

float CustomAdmob::GetBannerHeightInPixels() {
    // Without a banner there is no handle to measure, so a fixed 200 is returned.
    return bannerView == 0 ? 200.0f : Ads::BannerHeightInPixels(bannerView);
}

void CustomAdmob::ShowInterstitial(std::function<void()> InterstitialClosed) {
    OnInterstitialClosed = std::move(InterstitialClosed);
    triggerInterstitialCallback = true;
    if (IsInterstitialAvailable()) {
        Ads::Show(interstitial.load());
        return;
    }
    // With no ad ready the callback still runs, but on the next frame rather than inside this
    // call, so the caller's own code finishes first.
    StartRoutine(CompleteMethodInterstitial());
}

engine::Routine CustomAdmob::CompleteMethodInterstitial() {
    co_await engine::NextFrame{};
    if (auto closed = std::exchange(OnInterstitialClosed, nullptr)) closed();
}

void CustomAdmob::ShowRewardVideo(std::function<void(bool)> CompleteMethod) {
    OnRewardComplete = std::move(CompleteMethod);
    triggerRewarded = true;
    triggerRewardedVideoCallback = true;
    if (!IsRewardVideoAvailable()) return;
    // A show that fails after the ad was reported ready answers "no reward" once, so the
    // caller (the battle's continue) is not left waiting.
    Ads::Subscribe(rewardBasedVideo,
                   {.failedToLoad = [this](const std::string&) { HandleRewardBasedVideoFailedToLoad(); },
                    .failedToShow =
                        [this](const std::string&) {
                            // A close event arriving after the failed show then returns early
                            // instead of requesting and answering again.
                            triggerRewarded = false;
                            OnMain([](CustomAdmob& a) {
                                a.RequestRewardBasedVideo();
                                if (auto complete = std::exchange(a.OnRewardComplete, nullptr)) complete(false);
                            });
                        },
                    .closed = [this] { HandleRewardBasedVideoClosed(); },
                    .earnedReward = [this] { HandleRewardBasedVideoRewarded(); }});
    Ads::Show(rewardBasedVideo);
}

void CustomAdmob::Report(bool shown) {
    // Sends the members position and bannerType, so they must already describe the request being
    // answered; RequestBanner sets them before it loads.
    if (auto report = std::exchange(DisplayResult, nullptr)) report(shown, position, bannerType);
}

void CustomAdmob::ShowBanner(BannerPosition position, BannerType bannerType,
                             std::function<void(bool, BannerPosition, BannerType)> DisplayResult) {
    this->DisplayResult = std::move(DisplayResult);
    bannerUsed = true;
    bannerLoaded = false;
    if (bannerId.empty()) {
        Log("Admob not support Banner");
        // The members still describe the previous banner here, so the arguments are passed
        // directly instead of going through Report.
        if (auto report = std::exchange(this->DisplayResult, nullptr)) report(false, position, bannerType);
        return;
    }
    // An existing banner is reused only for the same place and type. After HideBanner has
    // cancelled a load, forceReload stays set until a loaded banner is hidden, and until then each
    // show requests a new banner.
    if (bannerView != 0 && this->position == position && this->bannerType == bannerType && !forceReload) {
        Log("Admob Show banner");
        bannerLoaded = true;
        Ads::Show(bannerView);
        Report(true);
        return;
    }
    RequestBanner(position, bannerType);
}

void CustomAdmob::RequestBanner(BannerPosition position, BannerType bannerType) {
    if (bannerId.empty()) {
        Log("Admob not support Banner");
        bannerLoaded = false;
        if (auto report = std::exchange(DisplayResult, nullptr)) report(false, position, bannerType);
        return;
    }
    Log("Admob  Start Loading Banner");
    if (bannerView != 0) Ads::Destroy(std::exchange(bannerView, 0));
    this->position = position;
    this->bannerType = bannerType;
    const Ads::BannerSize size = bannerType == BannerType::Adaptive    ? Ads::BannerSize::AnchoredAdaptive
                                 : bannerType == BannerType::SmartBanner ? Ads::BannerSize::SmartBanner
                                                                         : Ads::BannerSize::Banner;
    bannerView = Ads::CreateBanner(bannerId, size,
                                   position == BannerPosition::Top ? Ads::BannerPlace::Top : Ads::BannerPlace::Bottom);
    // The handlers carry their own banner's handle and compare it on the main thread. If banner 7
    // is replaced by banner 8 before 7's result is handled, 8 == 7 is false and the late result is
    // ignored, so it cannot answer the newer request.
    const AdId view = bannerView;
    Ads::Subscribe(view, {.loaded = [this, view] {
                              OnMain([view](CustomAdmob& a) {
                                  if (a.bannerView == view) a.BannerLoadSucces();
                              });
                          },
                          .failedToLoad = [this, view](const std::string& message) {
                              OnMain([view, message](CustomAdmob& a) {
                                  if (a.bannerView == view) a.BannerLoadFailed(message);
                              });
                          }});
    Ads::Load(view);
}

void CustomAdmob::BannerLoadSucces() {
    Log("Admob Banner Loaded");
    bannerLoaded = true;
    Ads::Show(bannerView);
    Report(true);
}

void CustomAdmob::BannerLoadFailed(const std::string& message) {
    Log("Admob Banner Failed To Load " + message);
    // The handle is zeroed before Report runs, so a callback that asks for a banner again starts a
    // new load instead of showing the failed one.
    Ads::Destroy(std::exchange(bannerView, 0));
    bannerLoaded = false;
    Report(false);
}

void CustomAdmob::HideBanner() {
    Log("Admob Hide banner");
    if (bannerView == 0) return;
    // A loaded banner is only hidden and can be shown again without a load. One still loading is
    // cancelled below: its request is answered false, and with bannerView at 0 a late load event
    // no longer matches.
    if (bannerLoaded) {
        Ads::Hide(bannerView);
        forceReload = false;
        return;
    }
    Report(false);
    Ads::Destroy(std::exchange(bannerView, 0));
    forceReload = true;
}

}  // namespace MyAPI
