#pragma once
// The ads front: the one place through which the game shows video ads and reads remote
// values. At start it takes the ad settings from the first remote service (4 s time-out),
// else from the second one, else the scene default; initialises one adapter per enabled
// network, once per process; then serves interstitials (gated by the ad-free flag and a
// cooldown on game time), rewarded videos (never gated) and banners. It registers in the
// locator as the IAdsFront and survives the locator's resets while its object lives.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/time.h"
#include "services/service_factory.h"
#include "services/store.h"
#include "store/ad_settings.h"

namespace MyAPI {

// One running network.
struct Advertiser {
    SupportedAdvertisers typeAds;
    ICustomAds* advertiserScript;
    // A copy: a late settings answer replaces adSettingsCurrent after initialisation.
    std::vector<PlatformSettings> platformSettings;
};

class Advertisements : public engine::Behaviour,
                       public IAdsFront,
                       public Vantorel::IMultiSceneSingleton {
    ENGINE_BEHAVIOUR(Advertisements, engine::Behaviour)
public:
    static inline engine::Ref<Advertisements> Ins;
    static constexpr const char* REMOVE_ADS = "RemoveAds";

    std::vector<Advertiser> allAdvertisers;
    std::vector<Advertiser> bannerAdvertisers, interstitialAdvertisers, rewardedAdvertisers;
    AdSettings adSettings;
    AdSettings adSettingsCurrent;
    // Set by the second service on its own thread; shared so a late answer outlives the front.
    struct SecondService {
        std::atomic<bool> IsFirebaseInitCompleted{false};
        std::atomic<bool> IsFirebaseInitSuccess{false};
        std::atomic<bool> isFirebaseRemoteConfigReadyUse{false};
    };
    std::shared_ptr<SecondService> second = std::make_shared<SecondService>();
    float lastTimeShowInterstitial = 0;
    std::string KeyRemoteAds = "APIInfo";
    bool bannerStart = false;
    std::string idTest;
    bool isTest = false;
    bool enableLog = true;
    int fetchedVelmoraStatus = 0;  // 0 waiting, 1 timed out, 2 settings applied
    bool isInit = false;
    bool hideBanners = false;
    bool isBannerOnScreen = false;
    ICustomAds* customAdsBanner = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<Advertisements>& m);

    void ShowInterstitial(std::function<void()> InterstitialClosed) override;
    void ShowRewardedVideo(std::function<void(bool)> CompleteMethod);
    bool IsRewardVideoAvailable();
    bool IsInterstitialAvailable();
    bool IsBannerAvailable();
    // Stores "RemoveAds" = 1 and saves the store at once (a paid-for state must outlive the
    // process), then hides the banners.
    void RemoveAds() override;
    bool CanShowAds() const;
    bool CanShowFull() const;
    bool AdsRemoved() const { return !CanShowAds(); }
    void ShowBanner(BannerPosition position, BannerType bannerType, SupportedAdvertisers typeAds);
    void HideBanner();
    float GetBannerHeightInPixel();
    std::string GetStringRemoteConfig(const std::string& key, const std::string& defaultValue);
    std::int64_t GetLongRemoteConfig(const std::string& key, std::int64_t defaultValue);
    bool GetBoolRemoteConfig(const std::string& key, bool defaultValue);
    void LogEvent(const std::string& name) {}
    void LogEvent(const std::string& name, const std::string& key, const std::string& value) {}
    void ShowBannerInGame() {}
    void HideBannerInGame() {}
    bool IsAndroid() const { return true; }
    bool IsIOS() const { return false; }

    void ApplyRemoteSettings(const std::map<std::string, std::string, std::less<>>& values);
    void WaitTimeOutVelmoraRemote();
    void InitAPI();
    void Initialize();

    engine::Routine HandleNewSceneLoaded() override { co_return; }

private:
    void InitVelmoraRemoteConfig();
    void InitFirebase();
    engine::Routine DelayInitAPI();
    engine::Routine IShowBanner();
    void ApplySettings();
    ICustomAds* UseOrder(const std::vector<Advertiser>& list, SupportedAdTypes adType);
    void LoadBanner(BannerPosition position, BannerType bannerType, bool specificAdvertiser,
                    SupportedAdvertisers advertiser);
    void BannerDisplayedResult(bool succesfullyDisplayed, BannerPosition position, BannerType bannerType);
    ICustomAds* AddAdapter(int advertiser);
};

}  // namespace MyAPI
