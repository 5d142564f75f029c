/*
 * Keeps the player's progress as single values in engine::Prefs, with no cached copy, so every
 * getter reads the store anew and supplies the default for a missing key. Setters that return bool
 * save to disk at once, while most void setters only leave a pending value that the next flush
 * writes along with the rest. Dates go through DovrelX as text, and friend records are kept as
 * JSON text. The level and mission functions are built on the plain getters and setters, so a
 * key's default also shapes their results.
 */
#include "data/progress_store.h"

#include <algorithm>
#include <limits>

#include "data/dovrelx.h"
#include "data/flushed_prefs.h"
#include "services/core.h"
#include "services/service_factory.h"
#include "services/store.h"

using engine::DateTime;
using engine::Prefs;
namespace Debug = engine::Debug;
using data_detail::Cat;
using data_detail::Flush;
using data_detail::SetIntFlushed;

namespace {

DateTime ReadDate(std::string_view key, DateTime defaultValue) {
    return DovrelX::GetDateTime(key, defaultValue);
}

// Stores the text form made by DovrelX::DateText, which ReadDate must be able to parse again
// through DovrelX::GetDateTime. A change to one side needs the same change to the other.
bool WriteDateFlushed(std::string_view key, DateTime value) {
    Prefs::SetString(key, DovrelX::DateText(value));
    return Flush();
}

// Difficulty 0 has no suffix: level 7 gives "BEST_SCORE_7", and with hardValue 1 it gives
// "BEST_SCORE_7_1". Scores already stored are found only while this form stays the same.
std::string BestScoreKey(int32_t level, int32_t hardValue) {
    std::string key = "BEST_SCORE_" + std::to_string(level);
    if (hardValue != 0) key += "_" + std::to_string(hardValue);
    return key;
}

// Here the difficulty is part of the key even when it is 0, as in "LEVEL_PLAYTIMElevel=3_hard=0".
std::string PlayTimeKey(int32_t level, int32_t hardMode) {
    return "LEVEL_PLAYTIMElevel=" + std::to_string(level) + "_hard=" + std::to_string(hardMode);
}

// The version code is part of the key, so each version code has a flag of its own and counts as
// new until that flag is set.
std::string FirstTimeKey() {
    return "FIRST_TIME" + std::to_string(CoreShared::settingVersionCode);
}

// On a parse error the result is a fresh FriendData, not the record that may have been partly
// filled. The error goes to the log only, so callers cannot tell a broken record from an empty
// one; `what` is used just for that message.
FriendData ParseFriendRecord(std::string_view what, const std::string& text) {
    FriendData record;
    std::string error;
    if (!engine::FromJson(text, record, &error)) {
        Debug::LogError("stored " + std::string(what) + " record does not parse: " + error);
        return FriendData{};
    }
    return record;
}

}  // namespace

// Uses the injected clock when one is set and the system time otherwise. The gift, sale and login
// defaults go through here, while the mission expiry reads DateTime::Now directly and does not
// follow an injected clock.
DateTime BrackleDataManager::GameClockNow() {
    return gameClock_ ? gameClock_() : DateTime::Now();
}

// ---- plain keys

int32_t BrackleDataManager::Coin() {
    return Prefs::GetInt("COIN", 0);
}
bool BrackleDataManager::SetCoin(int32_t value) {
    return SetIntFlushed("COIN", value);
}
int32_t BrackleDataManager::CapsuleWarp() {
    // Without a stored value the count is 2, not 0, so a missing key and a stored zero mean
    // different things.
    return Prefs::GetInt("CAPSULE_WARP", 2);
}
bool BrackleDataManager::SetCapsuleWarp(int32_t value) {
    return SetIntFlushed("CAPSULE_WARP", value);
}
int32_t BrackleDataManager::HardValue() {
    return Prefs::GetInt(HARD_VALUE_KEY, 0);
}
bool BrackleDataManager::SetHardValue(int32_t value) {
    return SetIntFlushed(HARD_VALUE_KEY, value);
}
int32_t BrackleDataManager::CurrentShip() {
    return Prefs::GetInt("CURRENT_SHIP", 0);
}
bool BrackleDataManager::SetCurrentShip(int32_t value) {
    return SetIntFlushed("CURRENT_SHIP", value);
}
int32_t BrackleDataManager::Medal() {
    return Prefs::GetInt("MEDAL", 0);
}
bool BrackleDataManager::SetMedal(int32_t value) {
    return SetIntFlushed("MEDAL", value);
}
std::string BrackleDataManager::AvatarLink() {
    return Prefs::GetString("AVATAR_LINK", "");
}
// Only a pending write: the link reaches the disk with the next flush, whichever setter triggers
// it.
void BrackleDataManager::SetAvatarLink(std::string_view value) {
    Prefs::SetString("AVATAR_LINK", value);
}
int32_t BrackleDataManager::App_CurrentGiftVersion() {
    return Prefs::GetInt("APP_CURRENT_VERSION", 0);
}
bool BrackleDataManager::SetApp_CurrentGiftVersion(int32_t value) {
    return SetIntFlushed("APP_CURRENT_VERSION", value);
}
int32_t BrackleDataManager::InstallVersion() {
    // The default of -1 stands for "nothing stored yet", which keeps 0 usable as a real value.
    return Prefs::GetInt("INSTALL_VERSION", -1);
}
void BrackleDataManager::SetInstallVersion(int32_t value) {
    Prefs::SetInt("INSTALL_VERSION", value);
}

bool BrackleDataManager::FirstTime() {
    return Prefs::GetInt(FirstTimeKey(), 0) == 0;
}
void BrackleDataManager::SetFirstTime(bool) {
    Prefs::SetInt(FirstTimeKey(), 1);
}

// The key ends in a space, here and in the setter. Trimming it would point to a different entry
// and lose the stored choice. The same holds for the hard mode warning key below.
bool BrackleDataManager::CanShowRate() {
    return DovrelX::GetBool("CAN_SHOW_RATE ", true);
}
bool BrackleDataManager::SetCanShowRate(bool value) {
    DovrelX::SetBool("CAN_SHOW_RATE ", value);
    return Flush();
}
int32_t BrackleDataManager::CountTillShowRate() {
    return Prefs::GetInt("COUNT_TILL_SHOW_RATE", 0);
}
bool BrackleDataManager::SetCountTillShowRate(int32_t value) {
    return SetIntFlushed("COUNT_TILL_SHOW_RATE", value);
}
bool BrackleDataManager::isHardModeWarning() {
    return DovrelX::GetBool("LEVEL_HARDMODE_SHOWWARNING ", false);
}
bool BrackleDataManager::SetIsHardModeWarning(bool value) {
    DovrelX::SetBool("LEVEL_HARDMODE_SHOWWARNING ", value);
    return Flush();
}
// This and the following temp value are written without a flush, so a change can be lost if the
// program ends before something else saves.
int32_t BrackleDataManager::temp_playTime() {
    return Prefs::GetInt("TEMP_PLAYTIME", 0);
}
void BrackleDataManager::SetTemp_playTime(int32_t value) {
    Prefs::SetInt("TEMP_PLAYTIME", value);
}
int32_t BrackleDataManager::temp_ShowHomeTime() {
    return Prefs::GetInt("TEMP_SHOWHOMETIME", 0);
}
void BrackleDataManager::SetTemp_ShowHomeTime(int32_t value) {
    Prefs::SetInt("TEMP_SHOWHOMETIME", value);
}

int32_t BrackleDataManager::DailySaleCurrentSaleIndex() {
    return Prefs::GetInt("INAPP_DAILY_SALE_TODAY", -1);
}
bool BrackleDataManager::SetDailySaleCurrentSaleIndex(int32_t value) {
    return SetIntFlushed("INAPP_DAILY_SALE_TODAY", value);
}
bool BrackleDataManager::DailySaleIsBuy() {
    return DovrelX::GetBool("INAPP_DAILY_SALE_ISBUY", false);
}
bool BrackleDataManager::SetDailySaleIsBuy(bool value) {
    DovrelX::SetBool("INAPP_DAILY_SALE_ISBUY", value);
    return Flush();
}
// With no stored date the answer is one day before now. It is not written back, so it moves along
// with the clock until a real date is set.
DateTime BrackleDataManager::DailySaleLastUpdate() {
    return ReadDate("INAPP_DAILY_SALE_LASTUPDATE", GameClockNow().AddDays(-1));
}
bool BrackleDataManager::SetDailySaleLastUpdate(DateTime value) {
    // The date form saves once by itself; the second save is the setter's own.
    const bool first = DovrelX::SetDateTime("INAPP_DAILY_SALE_LASTUPDATE", value);
    return Flush() || first;
}
int32_t BrackleDataManager::DailySaleShowTime() {
    return Prefs::GetInt("INAPP_DAILY_SHOWTIME", 0);
}
bool BrackleDataManager::SetDailySaleShowTime(int32_t value) {
    return SetIntFlushed("INAPP_DAILY_SHOWTIME", value);
}
int32_t BrackleDataManager::IAP_Time() {
    return Prefs::GetInt(INAPP_COUNT, 0);
}
bool BrackleDataManager::SetIAP_Time(int32_t value) {
    return SetIntFlushed(INAPP_COUNT, value);
}
int32_t BrackleDataManager::IAP_TimeCoin() {
    return Prefs::GetInt("INAPP_COUNT_COIN", 0);
}
bool BrackleDataManager::SetIAP_TimeCoin(int32_t value) {
    return SetIntFlushed("INAPP_COUNT_COIN", value);
}

// A gift that was never taken looks as if it was taken exactly REWARD_TIME hours ago, so the whole
// waiting time has already passed. The default must not be stored, because IsFirstReward judges by
// the presence of this key.
DateTime BrackleDataManager::GetLastRewardGift() {
    return ReadDate("LAST_REWARD_GIFT", GameClockNow().AddHours(-REWARD_TIME));
}
bool BrackleDataManager::SetLastRewardGift(DateTime value) {
    return WriteDateFlushed("LAST_REWARD_GIFT", value);
}
bool BrackleDataManager::IsFirstReward() {
    return !Prefs::HasKey("LAST_REWARD_GIFT");
}
DateTime BrackleDataManager::GetLastInappRewardGift() {
    return ReadDate("LAST_INAPP_REWARD_GIFT", GameClockNow().AddHours(-REWARD_TIME));
}
bool BrackleDataManager::SetLastInappRewardGift(DateTime value) {
    return WriteDateFlushed("LAST_INAPP_REWARD_GIFT", value);
}
// A missing key counts as true, and any stored number other than 1 as false.
bool BrackleDataManager::GetRewardGift() {
    return Prefs::GetInt("GET_REWARD_GIFT", 1) == 1;
}
bool BrackleDataManager::SetGetRewardGift(bool value) {
    return SetIntFlushed("GET_REWARD_GIFT", value ? 1 : 0);
}
int32_t BrackleDataManager::SpinCount() {
    return Prefs::GetInt("REWARD_SPIN_COUNT", 1);
}
bool BrackleDataManager::SetSpinCount(int32_t value) {
    return SetIntFlushed("REWARD_SPIN_COUNT", value);
}
int32_t BrackleDataManager::WatchVideoSpinCount() {
    return Prefs::GetInt("WATCH_VIDEO_SPIN_COUNT", 1);
}
bool BrackleDataManager::SetWatchVideoSpinCount(int32_t value) {
    return SetIntFlushed("WATCH_VIDEO_SPIN_COUNT", value);
}

// Unlike the gift dates, the first read writes its default: two days ago, fixed at that moment.
// Later reads then return the same date instead of one that moves with the clock. A failed save is
// not reported, and the caller still gets the date.
DateTime BrackleDataManager::LastLogin() {
    if (!Prefs::HasKey("LAST_LOGIN")) {
        const DateTime first = GameClockNow().AddDays(-2);
        WriteDateFlushed("LAST_LOGIN", first);
        return first;
    }
    return ReadDate("LAST_LOGIN", GameClockNow().AddDays(-2));
}
bool BrackleDataManager::SetLastLogin(DateTime value) {
    return WriteDateFlushed("LAST_LOGIN", value);
}
int32_t BrackleDataManager::LastLogDay() {
    return Prefs::GetInt("LAST_LOGIN_DAY", -1);
}
void BrackleDataManager::SetLastLogDay(int32_t value) {
    Prefs::SetInt("LAST_LOGIN_DAY", value);
}

std::string BrackleDataManager::MissionID() {
    return Prefs::GetString("MISSION_ID", "1");
}
bool BrackleDataManager::SetMissionID(std::string_view value) {
    Prefs::SetString("MISSION_ID", value);
    return Flush();
}
std::string BrackleDataManager::TargetID() {
    return Prefs::GetString("TARGET_ID", "1");
}
bool BrackleDataManager::SetTargetID(std::string_view value) {
    Prefs::SetString("TARGET_ID", value);
    return Flush();
}
// The first read stores the starting value, so a getter can cause a disk write here. After that
// the key exists and the default in the last line is not needed.
int32_t BrackleDataManager::MissionProgress() {
    if (!Prefs::HasKey("MISSION_PROGRESS"))
        SetIntFlushed("MISSION_PROGRESS", kFreshMissionProgress);
    return Prefs::GetInt("MISSION_PROGRESS", kFreshMissionProgress);
}
bool BrackleDataManager::SetMissionProgress(int32_t value) {
    return SetIntFlushed("MISSION_PROGRESS", value);
}
// The first call fixes a deadline eight hours ahead and saves it. Without that write, each read
// would push the deadline back again and it would never be reached.
DateTime BrackleDataManager::MissionExpire() {
    if (!Prefs::HasKey("MISSION_EXPIRE")) {
        const DateTime expire = DateTime::Now().AddHours(8);
        WriteDateFlushed("MISSION_EXPIRE", expire);
        return expire;
    }
    return ReadDate("MISSION_EXPIRE", DateTime::Now().AddHours(8));
}
bool BrackleDataManager::SetMissionExpire(DateTime value) {
    return WriteDateFlushed("MISSION_EXPIRE", value);
}
// Stored the other way round: 0 means rewarded and 1 means not yet. The default of 1 therefore
// reads as not rewarded. Getter and setter must keep the same inversion.
bool BrackleDataManager::IsDailyMissionRewarded() {
    return Prefs::GetInt("IS_DAILY_MISSION_REWARDED", 1) == 0;
}
void BrackleDataManager::SetIsDailyMissionRewarded(bool value) {
    Prefs::SetInt("IS_DAILY_MISSION_REWARDED", value ? 0 : 1);
}

// ---- endless snapshot

int32_t BrackleDataManager::endless_lastPlay_wave() {
    return Prefs::GetInt("ENDLESS_LASTPLAY_WAVE", 0);
}
// The setters of this group do not save, so the snapshot's values stay pending together until a
// flush. A caller that needs the snapshot on disk has to make sure one follows.
void BrackleDataManager::SetEndless_lastPlay_wave(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTPLAY_WAVE", v);
}
int32_t BrackleDataManager::endless_lastPlay_level() {
    return Prefs::GetInt("ENDLESS_LASTPLAY_LEVEL", 0);
}
void BrackleDataManager::SetEndless_lastPlay_level(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTPLAY_LEVEL", v);
}
int32_t BrackleDataManager::endless_lastPower() {
    return Prefs::GetInt("ENDLESS_LASTPOWER", 0);
}
void BrackleDataManager::SetEndless_lastPower(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTPOWER", v);
}
int32_t BrackleDataManager::endless_lastScore() {
    return Prefs::GetInt("ENDLESS_LASTSCORE", 0);
}
void BrackleDataManager::SetEndless_lastScore(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTSCORE", v);
}
int32_t BrackleDataManager::endless_lastCoin() {
    return Prefs::GetInt("ENDLESS_LASTCOIN", 0);
}
void BrackleDataManager::SetEndless_lastCoin(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTCOIN", v);
}
int32_t BrackleDataManager::endless_deadTime() {
    return Prefs::GetInt("ENDLESS_LASTPLAY_DEATHTIME", 0);
}
void BrackleDataManager::SetEndless_deadTime(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTPLAY_DEATHTIME", v);
}
// -1 means that nothing is stored, whereas the other values of the snapshot start at 0.
int32_t BrackleDataManager::endless_lastBuy() {
    return Prefs::GetInt("ENDLESS_LASTBUY", -1);
}
void BrackleDataManager::SetEndless_lastBuy(int32_t v) {
    Prefs::SetInt("ENDLESS_LASTBUY", v);
}
int32_t BrackleDataManager::endless_buyTime() {
    return Prefs::GetInt("ENDLESS_BUYTIME", 0);
}
void BrackleDataManager::SetEndless_buyTime(int32_t v) {
    Prefs::SetInt("ENDLESS_BUYTIME", v);
}

// ---- levels

int32_t BrackleDataManager::GetDirectLevelUnlocked(int32_t hardValue) {
    return Prefs::GetInt(hardValue == 0 ? "LEVEL_UNLOCKED" : "LEVEL_UNLOCKED_HARD", 0);
}

// Hard progress is held at least one level behind normal progress: with 5 stored for normal and 9
// for hard, the hard result is 4. With nothing stored it is min(-1, 0) = -1, so callers must
// expect a negative value.
int32_t BrackleDataManager::GetLevelUnlocked(int32_t hardValue) {
    const int32_t normal = GetDirectLevelUnlocked(0);
    if (hardValue == 0) return normal;
    return std::min(normal - 1, GetDirectLevelUnlocked(1));
}

// Acts only on an advance over what GetLevelUnlocked returns, so repeating a level neither reports
// nor saves again. For hard mode that comparison uses the capped value, not the stored one.
void BrackleDataManager::SetLevelUnlocked(int32_t value, int32_t hardValue) {
    if (GetLevelUnlocked(hardValue) >= value) return;
    if (hardValue != 0 && hardValue != 1) return;
    // Levels count from 0 here but from 1 on the leaderboard, so value 4 is reported as 5. The sum
    // is made in 64 bits, so the largest int32_t does not overflow.
    const int64_t reported = int64_t{value} + 1;
    // May yield null, in which case a warning is logged and the progress is still saved below.
    // Missing game services must not cost the player the level.
    ILeaderboards* board = Vantorel::ServiceFactory::Instance().Resolve<ILeaderboards>(true);
    if (board != nullptr) {
        board->SubmitScore(hardValue, reported);
    } else {
        Debug::LogWarning("no game services to report level " + std::to_string(reported) + " to");
    }
    if (hardValue == 0) {
        Debug::Log("<color=yellow>LEADERBOARD TOP LEVEL " + std::to_string(reported) + "</color>");
    }
    SetIntFlushed(hardValue == 0 ? "LEVEL_UNLOCKED" : "LEVEL_UNLOCKED_HARD", value);
}

// Turns a level counted from 0 into its shown name, the last level of each zone being the boss. If
// a zone had 10 levels, level 0 would be "1-1", level 9 would give n = 10 and "BOSS 1", and level
// 10 would give "2-1". The zone number needs the extra 1 only outside the boss case, where the
// division has not yet reached the next whole zone.
std::string BrackleDataManager::GetLevelName(int32_t level) {
    const int64_t n = int64_t{level} + 1;
    const int64_t inZone = n % LEVELS_PER_ZONE;
    if (inZone != 0) return std::to_string(n / LEVELS_PER_ZONE + 1) + "-" + std::to_string(inZone);
    return "BOSS " + std::to_string(n / LEVELS_PER_ZONE);
}

int32_t BrackleDataManager::GetBestScore(int32_t level, int32_t hardValue) {
    return Prefs::GetInt(BestScoreKey(level, hardValue), 0);
}
// Overwrites without comparing, so a lower score replaces a higher one. Callers must check against
// GetBestScore first if only improvements should be kept.
bool BrackleDataManager::SetBestScore(int32_t level, int32_t hardValue, int32_t score) {
    return SetIntFlushed(BestScoreKey(level, hardValue), score);
}
int32_t BrackleDataManager::GetLevelPlayTime(int32_t levelIndex, int32_t hardMode) {
    return Prefs::GetInt(PlayTimeKey(levelIndex, hardMode), 0);
}
bool BrackleDataManager::SetLevelPlayTime(int32_t levelIndex, int32_t hardMode, int32_t value) {
    return SetIntFlushed(PlayTimeKey(levelIndex, hardMode), value);
}

// Exactly 1 counts as owned; a missing key or any other number does not.
bool BrackleDataManager::IsOwned(int32_t ship_id) {
    return Prefs::GetInt("OWNED_SHIP" + std::to_string(ship_id), 0) == 1;
}
bool BrackleDataManager::SetOwnedShip(int32_t ship_id, bool val) {
    return SetIntFlushed("OWNED_SHIP" + std::to_string(ship_id), val ? 1 : 0);
}
bool BrackleDataManager::FriendClaimed(std::string_view userID) {
    return Prefs::GetInt(Cat("CLAIMED_", userID), 0) == 1;
}
// Left pending, unlike the ship flag above, so a claim is on disk only after a later flush.
void BrackleDataManager::SetFriendClaimed(std::string_view userID, bool val) {
    Prefs::SetInt(Cat("CLAIMED_", userID), val ? 1 : 0);
}
// The text is stored unchecked and unsaved. Malformed JSON is noticed only when GetPlayScore
// parses it, which logs the error and returns an empty record.
void BrackleDataManager::SetPlayScore(std::string_view facebookID, std::string_view data) {
    Prefs::SetString(Cat(FriendData::kKeyPrefix, facebookID), data);
}
// The default is an empty JSON object rather than an empty string, so an unknown friend still
// gives the parser well-formed text.
std::string BrackleDataManager::GetPlayScoreText(std::string_view facebookID) {
    return Prefs::GetString(Cat(FriendData::kKeyPrefix, facebookID), "{}");
}
FriendData BrackleDataManager::GetPlayScore(std::string_view facebookID) {
    return ParseFriendRecord("FRIEND", GetPlayScoreText(facebookID));
}
void BrackleDataManager::SetBestScoreLevel(std::string_view levelName, std::string_view data) {
    Prefs::SetString(Cat("BEST_SCORE_LEVEL_", levelName), data);
}
std::string BrackleDataManager::GetBestScoreLevelText(std::string_view levelName) {
    return Prefs::GetString(Cat("BEST_SCORE_LEVEL_", levelName), "{}");
}
FriendData BrackleDataManager::GetBestScoreLevel(std::string_view levelName) {
    return ParseFriendRecord("BEST_SCORE_LEVEL_", GetBestScoreLevelText(levelName));
}

// ---- daily mission

void BrackleDataManager::AddMissionProgress(std::string_view ID) {
    if (ID == TargetID()) SetMissionProgress(MissionProgress() + 1);
}

// The total comes from the database, not from the store. Comparing with >= allows for progress
// beyond it. An id that is no longer in the list counts as not complete, and if an id occurs twice
// the first entry decides.
bool BrackleDataManager::IsMissionComplete(const MissionDatabase& database) {
    const std::string id = MissionID();
    for (const Mission& mission : database.listMission) {
        if (mission.ID == id) return MissionProgress() >= mission.total;
    }
    return false;
}

// Replaces the current mission only when its id is missing from the database, for instance after
// the list has changed. Neither expiry nor completion is looked at here, so a mission that has run
// out stays in place.
void BrackleDataManager::ValidateNewMission(const MissionDatabase& database) {
    const std::string id = MissionID();
    for (const Mission& mission : database.listMission) {
        if (mission.ID == id) return;
    }
    CreateNewMission(database);
}

// Picks a random mission and resets all the state that goes with it. With an empty list it logs an
// error and leaves the old mission untouched.
void BrackleDataManager::CreateNewMission(const MissionDatabase& missionDatabase) {
    const std::vector<Mission>& list = missionDatabase.listMission;
    if (list.empty()) {
        Debug::LogError("CreateNewMission: the mission list is empty");
        return;
    }
    // Most of these setters save separately, so a stop in between can leave a mix of old and new.
    // Clearing the progress first means the new mission never starts with steps counted for the
    // old one.
    SetMissionProgress(0);
    const Mission& mission =
        list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    SetMissionID(mission.ID);
    // The hours come from the chosen mission, while the fixed eight hours in MissionExpire apply
    // only when no expiry was ever stored.
    SetMissionExpire(DateTime::Now().AddHours(mission.expireTime));
    SetTargetID(mission.targetID);
    // The only step here that does not save, so the cleared reward flag waits for the next flush.
    SetIsDailyMissionRewarded(false);
}
