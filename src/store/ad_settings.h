#pragma once
// The ad settings: which networks run, with their unit ids, and the interstitial cooldown.
// Read from the remote key "APIInfo" as JSON (keys are the field names, enumerations as
// integers, a missing key keeps the default) or taken from the scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/object/object.h"

namespace MyAPI {

enum class SupportedAdvertisers { Admob = 0, Velmora = 1, IronSource = 2, AppLovin = 3, Facebook = 4, MoPub = 5, AdColony = 6 };
enum class SupportedAdTypes { None = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };
enum class BannerType { Banner = 0, SmartBanner = 1, Adaptive = 2 };
enum class BannerPosition { Bot = 0, Top = 1 };
enum class SupportedPlatforms { Android = 0, iOS = 1 };

struct PlatformSettings {
    int platform = 0;  // SupportedPlatforms
    bool enabled = false;
    std::string appId;
    std::string idBanner;
    std::string idInterstitial;
    std::string idRewarded;

    void VisitFields(engine::FieldVisitor& v) {
        v("platform", platform);
        v("enabled", enabled);
        v("appId", appId);
        v("idBanner", idBanner);
        v("idInterstitial", idInterstitial);
        v("idRewarded", idRewarded);
    }
};

struct AdvertiserSettings {
    int advertiser = 0;  // SupportedAdvertisers
    bool useSDK = false;
    std::vector<PlatformSettings> platformSettings;

    AdvertiserSettings() = default;
    explicit AdvertiserSettings(SupportedAdvertisers network) : advertiser(static_cast<int>(network)) {}

    void VisitFields(engine::FieldVisitor& v) {
        v("advertiser", advertiser);
        v("useSDK", useSDK);
        v("platformSettings", platformSettings);
    }
};

struct AdSettings {
    float lastTimeShowInterstitial = 20;  // the interstitial cooldown, seconds of game time
    std::vector<AdvertiserSettings> advertiserSettings;

    // The platform list of the first entry for `advertiser`, or null.
    const std::vector<PlatformSettings>* GetPlatformSettings(SupportedAdvertisers advertiser) const;

    void VisitFields(engine::FieldVisitor& v) {
        v("lastTimeShowInterstitial", lastTimeShowInterstitial);
        v("advertiserSettings", advertiserSettings);
    }
};

// The adapter contract every network adapter implements, in slot order.
class ICustomAds {
public:
    virtual ~ICustomAds() = default;
    virtual void InitializeAds(const std::vector<PlatformSettings>& platformSettings) = 0;
    virtual bool IsRewardVideoAvailable() = 0;
    virtual void ShowRewardVideo(std::function<void(bool)> CompleteMethod) = 0;
    virtual float GetBannerHeightInPixels() = 0;
    virtual bool IsInterstitialAvailable() = 0;
    virtual void ShowInterstitial(std::function<void()> InterstitialClosed) = 0;
    virtual bool IsBannerAvailable() = 0;
    virtual void ShowBanner(BannerPosition position, BannerType bannerType,
                            std::function<void(bool, BannerPosition, BannerType)> DisplayResult) = 0;
    virtual void HideBanner() = 0;
    virtual void ResetBannerUsage() = 0;
    virtual bool BannerAlreadyUsed() = 0;
};

// An empty text for none, else the input without carriage returns.
struct MyAPIExtention {
    static std::string CheckCorrect(const std::string* input);
    static std::string CheckCorrect(const std::string& input) { return CheckCorrect(&input); }
};

}  // namespace MyAPI
