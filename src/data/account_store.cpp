/*
 * Keeps account flags, counters, dates and cached JSON in the preference store, one key or key
 * pattern per value. Most setters write their value, flush at once and return the outcome, while
 * getters supply a default for an absent key and map unusable text or numbers to a fallback.
 * Helpers at the top convert file times and JSON fields strictly, so that a damaged value is
 * noticed instead of half read. Granting coins goes through BrackleDataManager, and the login
 * gift's keys follow the same read and write pattern.
 */
#include "data/account_store.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "data/dovrelx.h"
#include "data/flushed_prefs.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "services/core.h"
#include "services/service_factory.h"

using engine::DateTime;
using engine::Prefs;
namespace Debug = engine::Debug;
using data_detail::Cat;
using data_detail::Flush;
using data_detail::SetIntFlushed;

namespace {

// Accepts a whole decimal number only. from_chars stops at the first character it cannot use, so
// the end check rejects "12a", which would otherwise read as 12. Leading spaces, a plus sign,
// empty text and values beyond 64 bits also give none.
std::optional<int64_t> ParseDecimal(std::string_view text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A file-time date: written from the local reading of the value, read back as local time.
DateTime ReadFileTime(std::string_view key, DateTime defaultValue) {
    // An absent key is the normal first-run case and returns the default without a log entry; the
    // error below is kept for stored text that cannot be used.
    if (!Prefs::HasKey(key)) return defaultValue;
    const std::optional<int64_t> fileTime = ParseDecimal(Prefs::GetString(key));
    // Negative values are turned away here; a value that FromFileTime refuses by throwing falls
    // through to the same log line and default.
    if (fileTime && *fileTime >= 0) {
        try {
            return DateTime::FromFileTime(*fileTime);
        } catch (const std::exception&) {
        }
    }
    Debug::LogError(Cat("Stored file time does not decode for ", key));
    return defaultValue;
}

bool WriteFileTime(std::string_view key, DateTime value) {
    try {
        // The conversion runs before SetString is entered, so a date that throws leaves the
        // previously stored text untouched.
        Prefs::SetString(key, std::to_string(value.ToFileTime()));
    } catch (const std::exception& e) {
        Debug::LogError(Cat("Date cannot be stored as a file time for ", key) + ": " + e.what());
        return false;
    }
    return Flush();
}

// A text field of a promoted app; absent or not text reads as empty.
std::string TextOf(const nlohmann::json& app, const char* key) {
    auto it = app.find(key);
    return it != app.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An integer field: a JSON integer or decimal text; none for anything else.
std::optional<int32_t> IntOf(const nlohmann::json& app, const char* key) {
    // Zero and none mean different things to the caller: an absent or null field counts as 0 and
    // the app is kept, while none makes GetCachedAds skip the app. For example "12" gives 12, but
    // 2.5, true and "abc" give none.
    auto it = app.find(key);
    if (it == app.end() || it->is_null()) return 0;
    std::optional<int64_t> v;
    if (it->is_number_integer()) {
        v = it->get<int64_t>();
    } else if (it->is_string()) {
        v = ParseDecimal(it->get<std::string>());
    }
    // The range check must come before the narrowing cast: 3000000000 fits 64 bits but exceeds
    // 2147483647, so it gives none instead of a wrapped number.
    if (!v || *v < std::numeric_limits<int32_t>::min() ||
        *v > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*v);
}

}  // namespace

// ---- DataManager

bool DataManager::User_isPremium() {
    return Prefs::GetInt(USER_ISPREMIUM_KEY, 0) != 0;
}
bool DataManager::SetUser_isPremium(bool value) {
    return SetIntFlushed(USER_ISPREMIUM_KEY, value ? 1 : 0);
}

bool DataManager::ISRemoveAds() {
    // Exactly 1 means removed; any other stored number reads as false.
    return Prefs::GetInt("CURRENT_VERSION", 0) == 1;
}

void DataManager::SetRemoveAds(bool value) {
    Prefs::SetInt("CURRENT_VERSION", value ? 1 : 0);
    if (!value) return;
    // A paid-for state must survive the process, whatever the ads front does: the batch's
    // end saves it here, once, with whatever the front writes.
    Prefs::SaveBatch batch;
    // Resolved while the batch is open, so that what the front writes falls under the same single
    // save.
    if (IAdsFront* ads = Vantorel::ServiceFactory::Instance().Resolve<IAdsFront>(true)) {
        ads->RemoveAds();
    } else {
        Debug::LogWarning("no ads front to remove ads from");
    }
}

int32_t DataManager::Cache_BuyTab() {
    return Prefs::GetInt(CACHE_BUYTAB, 0);
}
bool DataManager::SetCache_BuyTab(int32_t value) {
    return SetIntFlushed(CACHE_BUYTAB, value);
}

bool DataManager::SetCachedAds(std::string_view json) {
    Prefs::SetString(CACHED_ADS, json);
    return Flush();
}

// Expects an object holding "_embedded", which holds the array "apps". A fault in this outer
// structure gives an empty list, whereas a faulty entry costs only itself; the remaining apps keep
// their stored order.
std::vector<AppInfo> DataManager::GetCachedAds() {
    std::vector<AppInfo> apps;
    if (!Prefs::HasKey(CACHED_ADS)) return apps;
    // The false argument turns parse exceptions off; broken text yields a discarded value, tested
    // next.
    const nlohmann::json root = nlohmann::json::parse(Prefs::GetString(CACHED_ADS), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Debug::LogError("cached promoted apps are not a JSON object");
        return apps;
    }
    auto embedded = root.find("_embedded");
    if (embedded == root.end() || !embedded->is_object()) {
        Debug::LogError("cached promoted apps have no \"_embedded\" object");
        return apps;
    }
    auto list = embedded->find("apps");
    if (list == embedded->end() || !list->is_array()) {
        Debug::LogError("cached promoted apps have no \"apps\" array");
        return apps;
    }
    for (const nlohmann::json& element : *list) {
        if (!element.is_object()) {
            Debug::LogError("cached promoted app is not an object; skipped");
            continue;
        }
        AppInfo app;
        app.Id = TextOf(element, "id");
        app.AppId = TextOf(element, "appId");
        app.PackageName = TextOf(element, "packageName");
        app.Description = TextOf(element, "description");
        app.IconURL = TextOf(element, "icon");
        app.Name = TextOf(element, "name");
        app.URL = TextOf(element, "url");
        app.Display_App = TextOf(element, "displayApp");
        const std::optional<int32_t> zorder = IntOf(element, "zorder");
        const std::optional<int32_t> gold = IntOf(element, "gold");
        // Tested only after the text fields are filled, so the log line can name the package.
        if (!zorder || !gold) {
            Debug::LogError("cached promoted app " + app.PackageName +
                            " has a \"zorder\" or \"gold\" that is not an integer; skipped");
            continue;
        }
        app.zOrder = *zorder;
        app.Gold = *gold;
        apps.push_back(std::move(app));
    }
    return apps;
}

bool DataManager::SetCachedOffer(std::string_view json) {
    Prefs::SetString(CACHED_OFFER, json);
    return Flush();
}

std::optional<OfferInfor> DataManager::GetCachedOffer() {
    // The empty default lets an absent key and a stored empty text share one quiet exit, apart
    // from the logged parse error below.
    const std::string text = Prefs::GetString(CACHED_OFFER, "");
    if (text.empty()) return std::nullopt;
    OfferInfor offer;
    std::string error;
    if (!engine::FromJson(text, offer, &error)) {
        Debug::LogError("cached offer does not parse: " + error);
        return std::nullopt;
    }
    return offer;
}

AppInstallSate DataManager::GetAppState(std::string_view PackageName) {
    const int32_t v = Prefs::GetInt(Cat("DOWNLOAD_", PackageName), 0);
    // The range check keeps the cast within the three named states: a stored 3 or -1 reads as
    // NotInstall.
    return v >= 0 && v <= 2 ? static_cast<AppInstallSate>(v) : AppInstallSate::NotInstall;
}
bool DataManager::SetAppState(std::string_view PackageName, AppInstallSate state) {
    return SetIntFlushed(Cat("DOWNLOAD_", PackageName), static_cast<int32_t>(state));
}

// The words between the numbers keep keys distinct: zone 1 level 12 and zone 11 level 2 would both
// shorten to "112" without them. SetLevelStar must build the identical key.
int32_t DataManager::GetLevelStar(int32_t zone, int32_t levelIndex) {
    return Prefs::GetInt(
        Cat(KEY_LEVELSTAR, "zone=" + std::to_string(zone) + "level=" + std::to_string(levelIndex)),
        0);
}
bool DataManager::SetLevelStar(int32_t zone, int32_t levelIndex, int32_t star) {
    return SetIntFlushed(
        Cat(KEY_LEVELSTAR, "zone=" + std::to_string(zone) + "level=" + std::to_string(levelIndex)),
        star);
}
// The prefix is also the whole key of Cache_BuyTab, so shopName must not be empty if the two are
// to stay apart.
bool DataManager::SaveShopBought(std::string_view shopName, const std::vector<bool>& isBuy) {
    return DovrelX::SetBoolArray(Cat(CACHE_BUYTAB, shopName), isBuy);
}
std::vector<bool> DataManager::GetShopBought(std::string_view shopName, int defaultSize) {
    return DovrelX::GetBoolArray(Cat(CACHE_BUYTAB, shopName), false, defaultSize);
}

bool DataManager::SetMusic(bool isOn) {
    return SetIntFlushed(MUSIC_KEY, isOn ? 1 : 0);
}
bool DataManager::GetMusic() {
    // Music is on until a choice is stored; after that only 1 counts as on.
    return Prefs::GetInt(MUSIC_KEY, 1) == 1;
}
int32_t DataManager::InviteCount() {
    return Prefs::GetInt(INVITE_COUNT, 0);
}
bool DataManager::SetInviteCount(int32_t value) {
    return SetIntFlushed(INVITE_COUNT, value);
}
int32_t DataManager::SharedCount() {
    return Prefs::GetInt(SHARE_COUNT, 0);
}
bool DataManager::SetSharedCount(int32_t value) {
    return SetIntFlushed(SHARE_COUNT, value);
}
// Before the first invite this follows the clock, so the time elapsed since it is about zero on
// each call.
DateTime DataManager::LastInvite() {
    return ReadFileTime(LAST_INVITE, DateTime::Now());
}
bool DataManager::SetLastInvite(DateTime value) {
    return WriteFileTime(LAST_INVITE, value);
}
DateTime DataManager::LastShare() {
    return ReadFileTime(LAST_SHARE, DateTime::Now());
}
bool DataManager::SetLastShare(DateTime value) {
    return WriteFileTime(LAST_SHARE, value);
}
// The default lies one day back, so a player without a stored bonus appears to have had the last
// one a day ago.
DateTime DataManager::lastBonus() {
    return ReadFileTime(LAST_DAILY_BONUS, DateTime::Now().AddDays(-1));
}
bool DataManager::SetLastBonus(DateTime value) {
    return WriteFileTime(LAST_DAILY_BONUS, value);
}

// The id is used as the key without a prefix, so it must not equal another key of the store.
// Progress is kept apart by its suffix.
bool DataManager::AchievementCount(std::string_view id, int32_t num) {
    return SetIntFlushed(id, num);
}
int32_t DataManager::AchievementCount(std::string_view id) {
    return Prefs::GetInt(id, 0);
}
// Reads, adds and stores: a count of 3 plus 2 becomes 5, and an absent count starts from 0.
bool DataManager::AchievementCountPlus(std::string_view id, int32_t num) {
    return SetIntFlushed(id, AchievementCount(id) + num);
}
bool DataManager::AchievementProgess(std::string_view id, int32_t num) {
    return SetIntFlushed(Cat(id, "_PROGRESS"), num);
}
int32_t DataManager::AchievementProgess(std::string_view id) {
    return Prefs::GetInt(Cat(id, "_PROGRESS"), 0);
}

// Zones count from 1, so zone 1 leaves the level unchanged; with five levels per zone, zone 3
// level 2 gives 2 + 2 * 5 = 12.
int32_t DataManager::GetLevelRealIndex(int32_t zone, int32_t level) {
    return level + (zone - 1) * CoreShared::levelPerZone;
}

void DataManager::AddGolds(int32_t gold, const std::function<void()>& callback) {
    // Coins are granted and saved before the caller's next step runs, so a reward that was
    // announced is never lost. The balance saturates instead of wrapping.
    const int64_t total = int64_t{BrackleDataManager::Coin()} + gold;
    // The sum is formed in 64 bits so the clamp sees the true total: 2147483000 + 1000 is stored
    // as 2147483647. A negative grant stops at zero, so 30 - 50 leaves 0.
    BrackleDataManager::SetCoin(
        static_cast<int32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max())));
    if (callback) callback();
}

// ---- LWDataManager

int32_t LWDataManager::GetLastDayRewardIndex() {
    // The default of -1 keeps "no reward yet" distinct from day index 0.
    return Prefs::GetInt("LAST_DAY_REWARD2_INDEX", -1);
}
bool LWDataManager::SetLastDayRewardIndex(int32_t dayIndex) {
    return SetIntFlushed("LAST_DAY_REWARD2_INDEX", dayIndex);
}
bool LWDataManager::IsGetRewarded(int32_t dayIndex) {
    return Prefs::GetInt("GET_REWARD2_" + std::to_string(dayIndex), 0) == 1;
}
bool LWDataManager::SetGetRewarded(int32_t dayIndex, bool isGet) {
    return SetIntFlushed("GET_REWARD2_" + std::to_string(dayIndex), isGet ? 1 : 0);
}
DateTime LWDataManager::ReadTimestamp(DateTime defaultValue) {
    return DovrelX::GetDateTime("LAST_DAY_REWARDED2", defaultValue);
}
bool LWDataManager::WriteTimestamp(DateTime time) {
    // Stored in the text form of DovrelX, which ReadTimestamp decodes, not as the file time used
    // for the invite, share and bonus dates.
    Prefs::SetString("LAST_DAY_REWARDED2", DovrelX::DateText(time));
    return Flush();
}
bool LWDataManager::IsOwnedCharacter(std::string_view character) {
    return Prefs::GetInt(Cat("OWNED_CHARACTER_", character), 0) == 1;
}
bool LWDataManager::SetOwnedCharacter(std::string_view character, bool isOwned) {
    return SetIntFlushed(Cat("OWNED_CHARACTER_", character), isOwned ? 1 : 0);
}
int32_t LWDataManager::LastVersionCode() {
    return Prefs::GetInt("LAST_VERSION_CODE", 0);
}
