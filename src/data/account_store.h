#pragma once
// Account-level flags (premium, ads removed), the shop tab to open next, the
// cross-promotion caches, a few in-memory values carried between scenes, and the keys of the
// daily login gift. Like the progress store, every read goes to the preference store.
//
// Cached JSON (promoted apps, the sale offer) is outside input: text that does not parse,
// or fields of the wrong kind, are logged and read as the empty list or an empty record.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "services/store.h"

// Install state of a promoted app, stored per package.
enum class AppInstallSate : int32_t { NotInstall = 0, Installing = 1, Removed = 2 };

namespace AccountType {
inline constexpr int32_t GUEST_USER = 0;
inline constexpr int32_t FACEBOOK = 2;
}  // namespace AccountType

// Key names kept for the settings screens; nothing stores under them.
namespace StoreKey {
inline constexpr std::string_view KEY_VOLUME = "setting-volume";
inline constexpr std::string_view KEY_AUTO_SIT = "setting-autoSit";
inline constexpr std::string_view KEY_NOTIFICATIONS = "setting-notifications";
inline constexpr std::string_view KEY_LANGUAGE_ID = "setting-language";
inline constexpr std::string_view KEY_VIBRATE = "setting-vibrate";
inline constexpr std::string_view KEY_LAST_ACCOUNT_TYPE = "lastAccountType";
inline constexpr std::string_view KEY_USERNAME = "username";
inline constexpr std::string_view KEY_PASSWORD = "password";
inline constexpr std::string_view KEY_DEVICE_TOKEN = "deviceToken";
inline constexpr std::string_view KEY_USER_ITEM = "useritems";
}  // namespace StoreKey

class DataManager {
public:
    static constexpr std::string_view KEY_LEVELSTAR = "KEY_LEVELSTAR";
    static constexpr std::string_view CACHE_BUYTAB = "CACHE_BUYTAB";
    static constexpr std::string_view MUSIC_KEY = "MUSIC_KEY";
    static constexpr std::string_view LAST_INVITE = "LAST_INVITE";
    static constexpr std::string_view INVITE_COUNT = "INVITE_COUNT";
    static constexpr std::string_view LAST_SHARE = "LAST_SHARE";
    static constexpr std::string_view SHARE_COUNT = "SHARE_COUNT";
    static constexpr std::string_view LAST_DAILY_BONUS = "LAST_DAILY_BONUS";
    static constexpr std::string_view CACHED_ADS = "CACHED_ADS";
    static constexpr std::string_view CACHED_OFFER = "CACHED_OFFER";
    static constexpr std::string_view USER_ISPREMIUM_KEY = "USER_ISPREMIUM_KEY";

    // ---- in memory only
    static inline std::string preSceneName;
    static inline int32_t Cache_ChooseTab = 0;  // 0 the level list, 1 the ship selection
    static inline bool OnSale = false;

    // ---- stored (setters that flush return the save's outcome)
    static bool User_isPremium();
    static bool SetUser_isPremium(bool value);  // flushes
    static bool ISRemoveAds();
    // Stores 1 or 0 under "CURRENT_VERSION"; when true, tells the ads front (if any) to
    // remove ads and saves the store once before it returns.
    static void SetRemoveAds(bool value);
    static int32_t Cache_BuyTab();
    static bool SetCache_BuyTab(int32_t value);  // flushes

    static bool SetCachedAds(std::string_view json);  // flushes
    static std::vector<AppInfo> GetCachedAds();
    static bool SetCachedOffer(std::string_view json);  // flushes
    // None when the key is absent or empty, or the text is not an offer record (logged).
    static std::optional<OfferInfor> GetCachedOffer();

    static AppInstallSate GetAppState(std::string_view PackageName);
    static bool SetAppState(std::string_view PackageName, AppInstallSate state);  // flushes

    static int32_t GetLevelStar(int32_t zone, int32_t levelIndex);
    static bool SetLevelStar(int32_t zone, int32_t levelIndex, int32_t star);  // flushes
    static bool SaveShopBought(std::string_view shopName, const std::vector<bool>& isBuy);
    static std::vector<bool> GetShopBought(std::string_view shopName, int defaultSize);

    static bool SetMusic(bool isOn);  // flushes
    static bool GetMusic();           // default true
    static int32_t InviteCount();
    static bool SetInviteCount(int32_t value);  // flushes
    static int32_t SharedCount();
    static bool SetSharedCount(int32_t value);  // flushes
    // Stored as decimal file time (universal), read back as local time; default now (and
    // for lastBonus now minus 1 day).
    static engine::DateTime LastInvite();
    static bool SetLastInvite(engine::DateTime value);  // flushes
    static engine::DateTime LastShare();
    static bool SetLastShare(engine::DateTime value);  // flushes
    static engine::DateTime lastBonus();
    static bool SetLastBonus(engine::DateTime value);  // flushes

    static bool AchievementCount(std::string_view id, int32_t num);  // flushes
    static int32_t AchievementCount(std::string_view id);
    static bool AchievementCountPlus(std::string_view id, int32_t num);  // flushes
    static bool AchievementProgess(std::string_view id, int32_t num);    // flushes
    static int32_t AchievementProgess(std::string_view id);

    // level + (zone - 1) * the levels of a zone of the older zone map (5).
    static int32_t GetLevelRealIndex(int32_t zone, int32_t level);

    // Grants `gold` coins (stored and flushed), then runs `callback` when given.
    static void AddGolds(int32_t gold, const std::function<void()>& callback);
};

// The keys of the daily login gift.
class LWDataManager : public DataManager {
public:
    static int32_t GetLastDayRewardIndex();               // default -1
    static bool SetLastDayRewardIndex(int32_t dayIndex);  // flushes
    static bool IsGetRewarded(int32_t dayIndex);
    static bool SetGetRewarded(int32_t dayIndex, bool isGet);  // flushes
    // The stored date, or `defaultValue` when absent, "0" or not decodable (logged).
    static engine::DateTime ReadTimestamp(engine::DateTime defaultValue);
    static bool WriteTimestamp(engine::DateTime time);  // flushes
    static bool IsOwnedCharacter(std::string_view character);
    static bool SetOwnedCharacter(std::string_view character, bool isOwned);  // flushes
    static int32_t LastVersionCode();
    static void SetLastVersionCode() {}
};
