#pragma once
// What the layers below the store call of the store, ads and online services: the analytics
// hooks, the purchase record of the build configuration, the promotion records the account
// store reads, and the interfaces of the store controller, the leaderboard and the ads front.
//
// The store's components implement these interfaces and register themselves in the locator
// (Vantorel::ServiceFactory) as multi-scene instances when they are created; callers resolve
// them with onlyExisting set, so a service that is not there reads as none and the caller
// does what the game does without it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/base.h"
#include "engine/object/object.h"

class ShopData;

// Analytics hooks. The game reports these moments; this build sends nothing, so every hook
// returns at once and no caller may rely on an effect.
class Analytics {
public:
    static void LogAppOpen();
    static void LogSceneName(std::string_view name);
    static void LogGamePlay(std::string_view level);
    static void LogPlayLevel();
    static void LogGameEndless();
    static void LogHearthRespawn();
    static void LogCoinRespawn();
    static void LogVideoRespawn();
    static void LogEndGameWin(std::string_view level);
    static void LogEndGameLose(std::string_view level);
    static void LogPlayTwicePerDay();
    static void LogVideoSpin();
    static void LogVideoInapp();
    static void LogVideoTryShip(std::string_view shipId);
    static void LogBuyShip(std::string_view itemId);
    static void LogBuyItem(std::string_view item);
    static void LogSpentCredit(std::string_view storeItem, int numGold);
    static void LogUpgradeShip(int shipID);
    static void LogPurchase(float priceAmount, std::string_view priceCurrency, std::string_view packageName);
    static void LogDailyLogin(int day);
    static void LogRate();
    static void LogClickCrossPromotion(std::string_view packageName);
    static void LogClaimFriend();
    static void LogGamePlayPVP();
    static void LogGamePlayWorldBoss();
    static void LogGamePlayTrial();
    static void LogInviteSuccess();
    static void LogInviteError();
    static void LogInviteCancel();
    static void LogPlay3Minute();
};

// One product of the older purchase box's catalogue (the build configuration's coin packs).
class Inapp {
public:
    std::string id;     // full store product id
    std::string price;  // display price
    int gold = 0;       // coins granted
    std::string title;
    std::string description;
    int diamond = 0;

    Inapp() = default;
    Inapp(std::string id, std::string price, int gold, std::string title, std::string description,
          int diamond)
        : id(std::move(id)),
          price(std::move(price)),
          gold(gold),
          title(std::move(title)),
          description(std::move(description)),
          diamond(diamond) {}
};

// A promoted app of the cross-promotion service. Built empty and filled field by field from
// the cached JSON.
struct AppInfo {
    std::string Id;
    std::string AppId;
    std::string PackageName;
    std::string Name;
    std::string Description;
    std::string IconURL;
    std::string URL;
    std::string Display_App;
    int32_t Gold = 0;    // coins for installing it
    int32_t zOrder = 0;  // display order
};

// The sale offer record of the cross-promotion service.
struct OfferInfor {
    bool offer = false;
    std::string end_time;
    int32_t show = 0;

    // Midnight of `end_time` read as "dd/MM/yyyy"; none when it does not read so.
    std::optional<engine::DateTime> getEndTime() const;
    // The end is at or before `now` (the game clock); an end that does not read is over.
    bool isOfferEnd(engine::DateTime now) const;

    void VisitFields(engine::FieldVisitor& v) {
        v("offer", offer);
        v("end_time", end_time);
        v("show", show);
    }
};

// The store controller (InappController).
class IStoreFront {
public:
    virtual ~IStoreFront() = default;
    // The localised price text of a store product by its short id; "?" while unknown.
    virtual std::string GetPrice(std::string_view id) = 0;
    // The price before a sale of `salePercent` percent; "?" while unknown.
    virtual std::string GetFakePrice(std::string_view id, float salePercent) = 0;
    // The ship catalogue the store loaded; may be null.
    virtual ShopData* ShipCatalogue() = 0;
};

// The game-services leaderboard (GoogleService). Board 0 is the normal mode's frontier,
// board 1 the hard mode's.
class ILeaderboards {
public:
    virtual ~ILeaderboards() = default;
    virtual void SubmitScore(int indexNumberLeaderboards, int64_t score) = 0;
};

// The ads front (MyAPI::Advertisements).
class IAdsFront {
public:
    virtual ~IAdsFront() = default;
    virtual void RemoveAds() = 0;
    // Returns at once. Shows an interstitial when ads are on and the gap since the last one
    // has passed; otherwise calls `closed` at once when one is given.
    virtual void ShowInterstitial(std::function<void()> closed) = 0;
};

// How a rewarded video ended.
enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// The rewarded-video facade (IronSrcReward).
class IRewardedVideo {
public:
    virtual ~IRewardedVideo() = default;
    virtual bool IsReady() = 0;
    // `onRewarded` hears Finished or Failed once the video closes, in a later frame;
    // `onAdsOpen` is never called.
    virtual void Show(std::function<void()> onAdsOpen, std::function<void(AdShowResult)> onRewarded) = 0;
};
