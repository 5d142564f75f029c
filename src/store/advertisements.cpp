/*
 * Picks the ad settings, builds the network adapters from them and routes ad requests to those
 * adapters. Start launches two remote lookups side by side: the first service's answer goes
 * straight to Initialize, while DelayInitAPI polls and turns to the second service only if the
 * first timed out. Initialize runs its body once and fills the adapter lists that UseOrder later
 * searches in settings order. Until then the lists are empty, so requests find no ad. The second
 * service shares nothing with the front but a block of atomic flags.
 */
#include "store/advertisements.h"

#include <algorithm>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "store/ad_placeholders.h"
#include "store/custom_admob.h"
#include "store/custom_velmora.h"
#include "store/runtime_helper.h"

namespace MyAPI {

using engine::Debug::Log;

// The pointer refers into advertiserSettings, so it holds only while that list is unchanged.
const std::vector<PlatformSettings>* AdSettings::GetPlatformSettings(SupportedAdvertisers advertiser) const {
    for (const AdvertiserSettings& entry : advertiserSettings) {
        if (entry.advertiser == static_cast<int>(advertiser)) return &entry.platformSettings;
    }
    return nullptr;
}

// Line feeds stay: "a\r\nb" becomes "a\nb". A text of nothing but carriage returns becomes empty,
// which InitAPI treats as no value.
std::string MyAPIExtention::CheckCorrect(const std::string* input) {
    if (input == nullptr) return {};
    std::string text = *input;
    std::erase(text, '\r');
    return text;
}

void Advertisements::VisitFields(engine::FieldVisitor& v) {
    v("adSettings", adSettings);
    v("bannerStart", bannerStart);
    v("idTest", idTest);
    v("isTest", isTest);
    v("enableLog", enableLog);
}

// Registers the method under the text that Start passes to Invoke and ApplyRemoteSettings to
// CancelInvoke; the three strings must match.
void Advertisements::DeclareMethods(engine::MethodRegistrar<Advertisements>& m) {
    m("WaitTimeOutVelmoraRemote", &Advertisements::WaitTimeOutVelmoraRemote);
}

// The first front to wake becomes Ins, persists across scenes and registers as the IAdsFront. A
// later one destroys its own object and returns before it touches the console setting or the
// runtime helper.
void Advertisements::Awake() {
    if (!Ins) {
        Ins = this;
        engine::DontDestroyOnLoad(gameObject());
        Vantorel::ServiceFactory::Instance().RegisterSingleton<IAdsFront>(this);
    } else if (Ins.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    engine::Console::SetSilent(!enableLog);
    MyUtils::RuntimeHelper::Init();
}

// The comparison matters when a duplicate dies: it must not clear the reference to the surviving
// front.
void Advertisements::OnDestroy() {
    if (Ins.get() == this) Ins = {};
}

void Advertisements::Start() {
    // Keeps a duplicate rejected by Awake from starting a second round of remote lookups.
    if (Ins.get() != this) return;
    // The scene settings are the starting value, so an empty answer from the first service leaves
    // a usable configuration in place.
    adSettingsCurrent = adSettings;
    InitVelmoraRemoteConfig();
    // After 4 seconds without an answer the status goes from 0 to 1, which lets DelayInitAPI turn
    // to the second service.
    Invoke("WaitTimeOutVelmoraRemote", 4.0f);
    InitFirebase();
    StartRoutine(DelayInitAPI());
}

void Advertisements::InitVelmoraRemoteConfig() {
    // The answer can arrive after the front is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<Advertisements> self = this;
    engine::RemoteConfig::FetchConfigs([self](const engine::RemoteConfig::Values& values) {
        if (self) self->ApplyRemoteSettings(values);
    });
}

// Takes the first service's answer, in time or late. A late one still replaces adSettingsCurrent,
// but if the adapters were already built Initialize returns at once. The network list then stays
// as it was, while the new interstitial cooldown takes effect, because CanShowFull reads it from
// adSettingsCurrent.
void Advertisements::ApplyRemoteSettings(const engine::RemoteConfig::Values& values) {
    auto found = values.find(KeyRemoteAds);
    // A missing key counts as an empty object, which leaves the network list empty and so leads to
    // the scene settings below.
    const std::string json = found != values.end() ? found->second : "{}";
    if (!json.empty()) {
        // Parsed into a separate object so that a failed parse cannot leave adSettingsCurrent half
        // filled.
        AdSettings parsed;
        if (engine::FromJson(json, parsed)) {
            adSettingsCurrent = std::move(parsed);
        } else {
            adSettingsCurrent = adSettings;
            engine::Debug::LogError("json error format=" + json);
        }
    }
    // Settings without networks are replaced whole: an answer holding just a cooldown of 30 loses
    // that 30 too, and the scene's cooldown applies.
    if (adSettingsCurrent.advertiserSettings.empty()) adSettingsCurrent = adSettings;
    CancelInvoke("WaitTimeOutVelmoraRemote");
    // Set before Initialize; DelayInitAPI sees 2 and does not start the second path.
    fetchedVelmoraStatus = 2;
    Log("load=" + json);
    Initialize();
}

void Advertisements::WaitTimeOutVelmoraRemote() {
    Log("Time out remote velmora");
    // Moves only from 0 to 1, so a time-out cannot overwrite the 2 of an answer already applied.
    if (fetchedVelmoraStatus == 0) fetchedVelmoraStatus = 1;
}

void Advertisements::InitFirebase() {
    // The continuations run on the service's worker thread: they touch only the shared flags
    // and the service itself, never the front.
    std::shared_ptr<SecondService> state = second;
    // Serialised here, before the continuations exist, because they may not read adSettings from
    // the worker thread.
    std::string defaults = engine::ToJson(adSettings);
    std::string key = KeyRemoteAds;
    engine::RemoteConfig::CheckDependencies([state, defaults, key](bool available) {
        if (available) {
            engine::RemoteConfig::SetDefault(key, defaults);
            engine::RemoteConfig::Fetch(0, [state](bool success) {
                // On failure the ready flag stays false and the remote getters keep returning
                // their callers' defaults.
                if (!success) return;
                // Activation comes before the flag, so a getter that sees the flag reads after
                // Activate has been called.
                engine::RemoteConfig::Activate();
                state->isFirebaseRemoteConfigReadyUse = true;
            });
            state->IsFirebaseInitSuccess = true;
        }
        // Raised whether or not the service is available, otherwise DelayInitAPI would wait for
        // its full limit. It comes after SetDefault, so a wait that ends on this flag finds the
        // default registered. It does not mean the fetch has finished.
        state->IsFirebaseInitCompleted = true;
    });
}

// Waits for both services to settle, then decides whether the second one is needed. The flags are
// polled from this routine because the worker thread must not call into the front.
engine::Routine Advertisements::DelayInitAPI() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // Both halves are required: the second service must have finished its check, and the first
    // must have answered or timed out.
    while (!(second->IsFirebaseInitCompleted && (fetchedVelmoraStatus == 1 || fetchedVelmoraStatus == 2))) {
        co_await engine::WaitForSeconds(0.1f);
        // The limit counts from process start, not from the start of this routine. If the first
        // service times out and the second stays silent, the wait ends once the clock passes 10
        // seconds.
        if (engine::Time::realtimeSinceStartup() > 10.0f) break;
        co_await engine::NextFrame{};
    }
    // With status 2 ApplyRemoteSettings has already called Initialize, so there is nothing left to
    // do.
    if (fetchedVelmoraStatus == 1) InitAPI();
}

// The second settings path: reads the same key from the other service, uses the scene settings
// when the value is empty, and ends in Initialize like the first path.
void Advertisements::InitAPI() {
    const std::string value = MyAPIExtention::CheckCorrect(engine::RemoteConfig::GetString(KeyRemoteAds));
    Log("FirebaseRemote - key " + KeyRemoteAds + "\n" + value);
    if (value.empty()) {
        adSettingsCurrent = adSettings;
    } else {
        // A value that does not parse falls back to the scene default, as the first path
        // does: otherwise nothing would ever initialise the ads.
        AdSettings parsed;
        if (engine::FromJson(value, parsed)) {
            adSettingsCurrent = std::move(parsed);
        } else {
            adSettingsCurrent = adSettings;
            engine::Debug::LogError("json error format=" + value);
        }
    }
    Initialize();
}

// Attaches the adapter for a network number as a component of the front's own object and returns
// it through the shared interface. The number comes from settings data and need not be a known
// one: 9, for example, matches no case and gives null, which Initialize skips.
ICustomAds* Advertisements::AddAdapter(int advertiser) {
    engine::GameObject* object = gameObject();
    switch (static_cast<SupportedAdvertisers>(advertiser)) {
        case SupportedAdvertisers::Admob: return object->AddComponent<CustomAdmob>();
        case SupportedAdvertisers::Velmora:
            Log("CustomVelmora");
            return object->AddComponent<CustomVelmora>();
        case SupportedAdvertisers::IronSource: return object->AddComponent<CustomIronsource>();
        case SupportedAdvertisers::AppLovin: return object->AddComponent<CustomAppLovin>();
        case SupportedAdvertisers::Facebook: return object->AddComponent<CustomFacebook>();
        case SupportedAdvertisers::MoPub: return object->AddComponent<CustomMoPub>();
        case SupportedAdvertisers::AdColony: return object->AddComponent<CustomAdColony>();
    }
    return nullptr;
}

// Builds the adapters in one pass and initialises them in a second, so allAdvertisers is complete
// before the first InitializeAds. Entries with useSDK off get no component at all.
void Advertisements::Initialize() {
    if (isInit) return;
    // Set before the work, so a second settings answer cannot attach the adapters again. If an
    // InitializeAds throws, the flag stays set and the per-type lists stay empty, because
    // ApplySettings is not reached.
    isInit = true;
    for (const AdvertiserSettings& entry : adSettingsCurrent.advertiserSettings) {
        if (!entry.useSDK) continue;
        ICustomAds* adapter = AddAdapter(entry.advertiser);
        if (adapter == nullptr) continue;
        allAdvertisers.push_back({static_cast<SupportedAdvertisers>(entry.advertiser), adapter, entry.platformSettings});
    }
    engine::Debug::LogError("allAdvertisers=" + std::to_string(allAdvertisers.size()));
    for (const Advertiser& advertiser : allAdvertisers) {
        advertiser.advertiserScript->InitializeAds(advertiser.platformSettings);
    }
    ApplySettings();
    // Back-dated by one cooldown so the first interstitial is allowed at once: at time 6 with a
    // cooldown of 20 this stores -14, and 6 - (-14) = 20 passes CanShowFull.
    lastTimeShowInterstitial = engine::Time::time() - adSettingsCurrent.lastTimeShowInterstitial;
    if (bannerStart) StartRoutine(IShowBanner());
}

// Asks for Admob by name; if it is not among the running networks, LoadBanner falls back to the
// first available one.
engine::Routine Advertisements::IShowBanner() {
    co_await engine::WaitForSeconds(1.0f);
    ShowBanner(BannerPosition::Bot, BannerType::SmartBanner, SupportedAdvertisers::Admob);
}

// The three lists start as equal copies, so each ad type uses the order of the settings. The
// adapter pointers inside are shared.
void Advertisements::ApplySettings() {
    bannerAdvertisers = allAdvertisers;
    interstitialAdvertisers = allAdvertisers;
    rewardedAdvertisers = allAdvertisers;
}

// Returns the first adapter able to serve the type, so an earlier entry in the settings has
// priority. Null means none can, or the list is still empty.
ICustomAds* Advertisements::UseOrder(const std::vector<Advertiser>& list, SupportedAdTypes adType) {
    for (const Advertiser& entry : list) {
        ICustomAds* ad = entry.advertiserScript;
        switch (adType) {
            case SupportedAdTypes::Banner:
                // Networks that report their banner as used are passed over; this is what moves a
                // retry on to the next network. ShowBanner resets that state.
                if (ad->IsBannerAvailable() && !ad->BannerAlreadyUsed()) return ad;
                break;
            case SupportedAdTypes::Interstitial:
                if (ad->IsInterstitialAvailable()) return ad;
                break;
            case SupportedAdTypes::Rewarded:
                if (ad->IsRewardVideoAvailable()) return ad;
                break;
            case SupportedAdTypes::None: break;
        }
    }
    return nullptr;
}

namespace {
std::string AdapterName(ICustomAds* ad) {
    // A cast across the hierarchy: ICustomAds is not a Component, but the concrete adapters derive
    // from both.
    auto* component = dynamic_cast<engine::Component*>(ad);
    return component != nullptr ? std::string(component->TypeName()) : "ICustomAds";
}
}  // namespace

// A key that was never stored reads as 0, so ads are allowed until RemoveAds writes 1.
bool Advertisements::CanShowAds() const { return engine::Prefs::GetInt(REMOVE_ADS, 0) == 0; }

bool Advertisements::CanShowFull() const {
    return engine::Time::time() - lastTimeShowInterstitial >= adSettingsCurrent.lastTimeShowInterstitial;
}

// InterstitialClosed is called here when no ad is shown, so a caller waiting to continue is not
// left hanging. Otherwise it is handed to the adapter.
void Advertisements::ShowInterstitial(std::function<void()> InterstitialClosed) {
    if (!CanShowAds() || !CanShowFull()) {
        if (InterstitialClosed) InterstitialClosed();
        return;
    }
    // The cooldown starts with the attempt, before an adapter is found. With a cooldown of 20, an
    // attempt at time 100 that finds no ad still blocks the next until 120.
    lastTimeShowInterstitial = engine::Time::time();
    ICustomAds* ad = UseOrder(interstitialAdvertisers, SupportedAdTypes::Interstitial);
    if (ad == nullptr) {
        Log("no ads show full");
        if (InterstitialClosed) InterstitialClosed();
        return;
    }
    Log("ShowInterstitial=" + AdapterName(ad));
    ad->ShowInterstitial(std::move(InterstitialClosed));
    LogEvent("show_full_" + AdapterName(ad));
}

// Independent of the ad-free flag and the cooldown. When no adapter has a video it returns without
// calling CompleteMethod, so callers need IsRewardVideoAvailable first.
void Advertisements::ShowRewardedVideo(std::function<void(bool)> CompleteMethod) {
    ICustomAds* ad = UseOrder(rewardedAdvertisers, SupportedAdTypes::Rewarded);
    if (ad == nullptr) return;
    Log("Rewarded video loaded from " + AdapterName(ad));
    ad->ShowRewardVideo(std::move(CompleteMethod));
    LogEvent("show_video_" + AdapterName(ad));
}

bool Advertisements::IsRewardVideoAvailable() {
    return UseOrder(rewardedAdvertisers, SupportedAdTypes::Rewarded) != nullptr;
}
bool Advertisements::IsInterstitialAvailable() {
    return UseOrder(interstitialAdvertisers, SupportedAdTypes::Interstitial) != nullptr;
}
bool Advertisements::IsBannerAvailable() { return UseOrder(bannerAdvertisers, SupportedAdTypes::Banner) != nullptr; }

void Advertisements::RemoveAds() {
    engine::Prefs::SetInt(REMOVE_ADS, 1);
    engine::Prefs::Save();
    // HideBanner also stops a banner chain in progress, since a later failure report then loads
    // nothing more.
    HideBanner();
}

// Begins a fresh banner request: usage marks are cleared so the networks can be tried again.
void Advertisements::ShowBanner(BannerPosition position, BannerType bannerType, SupportedAdvertisers typeAds) {
    if (!CanShowAds()) return;
    for (const Advertiser& entry : bannerAdvertisers) entry.advertiserScript->ResetBannerUsage();
    // Must be cleared before LoadBanner, because a failure report stops the chain while it is set.
    hideBanners = false;
    LoadBanner(position, bannerType, true, typeAds);
}

// With specificAdvertiser set, the named network is asked directly, without an availability check;
// if it is not running, the search by order follows. Without it, advertiser is ignored.
void Advertisements::LoadBanner(BannerPosition position, BannerType bannerType, bool specificAdvertiser,
                                SupportedAdvertisers advertiser) {
    // Adapters may report after the front is destroyed, so the report checks a Ref first.
    engine::Ref<Advertisements> self = this;
    auto report = [self](bool ok, BannerPosition p, BannerType t) {
        if (self) self->BannerDisplayedResult(ok, p, t);
    };
    if (specificAdvertiser) {
        auto it = std::ranges::find_if(bannerAdvertisers, [&](const Advertiser& e) { return e.typeAds == advertiser; });
        if (it != bannerAdvertisers.end()) {
            Log("Specific banner loaded from " + AdapterName(it->advertiserScript));
            it->advertiserScript->ShowBanner(position, bannerType, report);
            return;
        }
        Log(" has no banner ads");
    }
    // Tracks the adapter chosen by order; the named-network branch above returns without changing
    // it.
    customAdsBanner = UseOrder(bannerAdvertisers, SupportedAdTypes::Banner);
    if (customAdsBanner == nullptr) {
        isBannerOnScreen = false;
        Log("No Banners Available");
        return;
    }
    Log("Banner loaded from " + AdapterName(customAdsBanner));
    customAdsBanner->ShowBanner(position, bannerType, report);
}

// Success ends the chain and failure goes on to the next network. The chain stops when a banner
// shows, when HideBanner was called meanwhile, or when UseOrder finds no candidate.
void Advertisements::BannerDisplayedResult(bool succesfullyDisplayed, BannerPosition position, BannerType bannerType) {
    if (succesfullyDisplayed) {
        isBannerOnScreen = true;
        Log("Banner is on screen");
        return;
    }
    Log("Banner failed to load -> trying another advertiser");
    if (hideBanners) {
        Log("Stop Loading Banners");
        return;
    }
    // Admob merely fills the parameter here; with false before it, the value is not used.
    LoadBanner(position, bannerType, false, SupportedAdvertisers::Admob);
}

void Advertisements::HideBanner() {
    // Set before the adapters are told, so a failure reported during or after the hiding does not
    // bring up another banner.
    hideBanners = true;
    for (const Advertiser& entry : allAdvertisers) entry.advertiserScript->HideBanner();
    isBannerOnScreen = false;
}

float Advertisements::GetBannerHeightInPixel() {
    // 200 is the answer until a search by order has picked a network.
    return customAdsBanner == nullptr ? 200.0f : customAdsBanner->GetBannerHeightInPixels();
}

// The three getters share one rule: the caller's default holds until the second service's values
// are activated, and after that the service's answer is returned as it is, here without carriage
// returns.
std::string Advertisements::GetStringRemoteConfig(const std::string& key, const std::string& defaultValue) {
    if (!second->isFirebaseRemoteConfigReadyUse) return defaultValue;
    return MyAPIExtention::CheckCorrect(engine::RemoteConfig::GetString(key));
}

std::int64_t Advertisements::GetLongRemoteConfig(const std::string& key, std::int64_t defaultValue) {
    if (!second->isFirebaseRemoteConfigReadyUse) return defaultValue;
    return engine::RemoteConfig::GetLong(key);
}

bool Advertisements::GetBoolRemoteConfig(const std::string& key, bool defaultValue) {
    if (!second->isFirebaseRemoteConfigReadyUse) return defaultValue;
    return engine::RemoteConfig::GetBool(key);
}

}  // namespace MyAPI
