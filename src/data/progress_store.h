#pragma once
// The player's progress in the preference store: coins, mode, unlocked levels, scores and
// play counts, the daily mission, wheel and login counters, the rate prompt, the daily sale,
// purchase counters and the snapshot of an interrupted endless run.
//
// Nothing is cached: every read goes to the store and every write reaches the store before
// the call returns. Setters marked "flushes" also save the store to disk and return what the
// save returned (false when storage refused; the value stays readable and the next save
// tries again); the other setters leave saving to their callers.
//
// Dates are stored as the decimal text of the date's 64-bit binary form (DovrelX). A stored
// value that does not decode reads as the key's default, with an error logged; it is not
// overwritten.
//
// Keys are exact, including the trailing blank of "CAN_SHOW_RATE " and
// "LEVEL_HARDMODE_SHOWWARNING ". Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "services/frontend.h"

// Nearly all progress values at once (GetData / SetDataAll).
struct BrackleDataAll {
    int32_t InstallVersion = 0;
    int32_t temp_ShowHomeTime = 0;
    int32_t temp_playTime = 0;
    int32_t endless_lastCoin = 0;
    int32_t endless_lastScore = 0;
    int32_t endless_lastPower = 0;
    int32_t endless_buyTime = 0;
    int32_t endless_deadTime = 0;
    int32_t endless_lastBuy = 0;
    int32_t endless_lastPlay_wave = 0;
    int32_t endless_lastPlay_level = 0;
    int32_t App_CurrentGiftVersion = 0;
    int32_t Medal = 0;
    int32_t Coin = 0;
    int32_t CapsuleWarp = 0;
    int32_t SpinCount = 0;
    int32_t WatchVideoSpinCount = 0;
    int32_t CurrentShip = 0;
    std::string MissionID;
    std::string TargetID;
    int32_t MissionProgress = 0;
    engine::DateTime MissionExpire;
    bool IsDailyMissionRewarded = false;
    engine::DateTime GetLastInappRewardGift;
    engine::DateTime GetLastRewardGift;
    engine::DateTime LastLogin;
    int32_t LastLogDay = 0;
    bool GetRewardGift = false;
    bool IsMissionGetRewared = false;
    bool isHardModeWarning = false;
    int32_t HardValue = 0;
    bool FirstTime = false;
    bool CanShowRate = false;
    int32_t CountTillShowRate = 0;
    int32_t DailySaleShowTime = 0;
    bool DailySaleIsBuy = false;
    engine::DateTime DailySaleLastUpdate;
    int32_t DailySaleCurrentSaleIndex = 0;
    int32_t IAP_Time = 0;
    int32_t IAP_TimeCoin = 0;
    std::string AvatarLink;
    bool IsFirstReward = false;
    int32_t LEVEL_UNLOCKED = 0;
    int32_t LEVEL_UNLOCKED_HARD = 0;
    std::vector<int32_t> itemDatas;       // owned flag per ship of the store's catalogue
    std::vector<int32_t> itemDatasPower;  // power level per ship
    std::string SaveProductIDCache;
};

class BrackleDataManager {
public:
    // ---- constants
    static constexpr std::string_view HARD_VALUE_KEY = "HARD_VALUE_KEY";
    static constexpr std::string_view BEST_SCORE = "BEST_SCORE";
    static constexpr std::string_view LEVEL_PLAYTIME = "LEVEL_PLAYTIME";
    static constexpr std::string_view INAPP_DAILY_SALE_HISTORY = "INAPP_DAILY_SALE_HISTORY";
    static constexpr std::string_view INAPP_COUNT = "INAPP_COUNT_TIME";
    static constexpr double REWARD_TIME = 23.5;  // hours between free wheel spins
    static constexpr double LUCKY_WHEEL_REWARD_TIME = 23.5;
    static constexpr int32_t SPIN_COUNT_CONST = 1;
    static constexpr int32_t WATCH_VIDEO_SPIN_COUNT_CONST = 5;
    static constexpr int32_t RATE_COUNT_CONST = 3;
    static constexpr int32_t LEVELS_PER_ZONE = 6;  // the sixth is the zone's boss level
    // The mission progress a fresh store starts with.
    static constexpr int32_t kFreshMissionProgress = 20;

    // In memory only, true when the process starts: the next endless run starts afresh
    // instead of resuming the stored snapshot.
    static inline bool Endless_reset = true;

    // ---- the key catalogue (getter, setter)
    static int32_t Coin();
    static bool SetCoin(int32_t value);         // flushes
    static int32_t CapsuleWarp();               // default 2
    static bool SetCapsuleWarp(int32_t value);  // flushes
    static int32_t HardValue();
    static bool SetHardValue(int32_t value);  // flushes
    static int32_t CurrentShip();
    static bool SetCurrentShip(int32_t value);  // flushes
    static int32_t Medal();
    static bool SetMedal(int32_t value);  // flushes
    static std::string AvatarLink();
    static void SetAvatarLink(std::string_view value);
    static int32_t App_CurrentGiftVersion();
    static bool SetApp_CurrentGiftVersion(int32_t value);  // flushes
    static int32_t InstallVersion();                       // default -1
    static void SetInstallVersion(int32_t value);
    // True while "FIRST_TIME" + the settings version code holds 0 or nothing; any write
    // stores 1.
    static bool FirstTime();
    static void SetFirstTime(bool value);
    static bool CanShowRate();               // default true
    static bool SetCanShowRate(bool value);  // flushes
    static int32_t CountTillShowRate();
    static bool SetCountTillShowRate(int32_t value);  // flushes
    static bool isHardModeWarning();
    static bool SetIsHardModeWarning(bool value);  // flushes
    static int32_t temp_playTime();
    static void SetTemp_playTime(int32_t value);
    static int32_t temp_ShowHomeTime();
    static void SetTemp_ShowHomeTime(int32_t value);
    static int32_t DailySaleCurrentSaleIndex();               // default -1
    static bool SetDailySaleCurrentSaleIndex(int32_t value);  // flushes
    static bool DailySaleIsBuy();
    static bool SetDailySaleIsBuy(bool value);      // flushes
    static engine::DateTime DailySaleLastUpdate();  // default: game clock now minus 1 day
    static bool SetDailySaleLastUpdate(engine::DateTime value);  // flushes
    static int32_t DailySaleShowTime();
    static bool SetDailySaleShowTime(int32_t value);  // flushes
    static int32_t IAP_Time();
    static bool SetIAP_Time(int32_t value);  // flushes
    static int32_t IAP_TimeCoin();
    static bool SetIAP_TimeCoin(int32_t value);   // flushes
    static engine::DateTime GetLastRewardGift();  // default: game clock now minus 23.5 hours
    static bool SetLastRewardGift(engine::DateTime value);  // flushes
    static bool IsFirstReward();                       // true while "LAST_REWARD_GIFT" is absent
    static engine::DateTime GetLastInappRewardGift();  // default: game clock now minus 23.5 hours
    static bool SetLastInappRewardGift(engine::DateTime value);  // flushes
    static bool GetRewardGift();                                 // default true
    static bool SetGetRewardGift(bool value);                    // flushes
    static int32_t SpinCount();                                  // default 1
    static bool SetSpinCount(int32_t value);                     // flushes
    static int32_t WatchVideoSpinCount();                        // default 1
    static bool SetWatchVideoSpinCount(int32_t value);           // flushes
    // When absent, the first read stores game clock now minus 2 days (flushed).
    static engine::DateTime LastLogin();
    static bool SetLastLogin(engine::DateTime value);  // flushes
    static int32_t LastLogDay();                       // default -1
    static void SetLastLogDay(int32_t value);
    static std::string MissionID();                    // default "1"
    static bool SetMissionID(std::string_view value);  // flushes
    static std::string TargetID();                     // default "1"
    static bool SetTargetID(std::string_view value);   // flushes
    // When absent, the first read stores 20 (flushed).
    static int32_t MissionProgress();
    static bool SetMissionProgress(int32_t value);  // flushes
    // When absent, the first read stores device now plus 8 hours (flushed).
    static engine::DateTime MissionExpire();
    static bool SetMissionExpire(engine::DateTime value);  // flushes
    // Kept inverted: 1 (the default) means not rewarded; only 0 reads true.
    static bool IsDailyMissionRewarded();
    static void SetIsDailyMissionRewarded(bool value);

    // The endless snapshot: one logical record written when an endless run is left and read
    // when one starts; no setter flushes (the battle saves when its scene is torn down).
    static int32_t endless_lastPlay_wave();
    static void SetEndless_lastPlay_wave(int32_t value);
    static int32_t endless_lastPlay_level();
    static void SetEndless_lastPlay_level(int32_t value);
    static int32_t endless_lastPower();
    static void SetEndless_lastPower(int32_t value);
    static int32_t endless_lastScore();
    static void SetEndless_lastScore(int32_t value);
    static int32_t endless_lastCoin();
    static void SetEndless_lastCoin(int32_t value);
    static int32_t endless_deadTime();
    static void SetEndless_deadTime(int32_t value);
    static int32_t endless_lastBuy();  // default -1
    static void SetEndless_lastBuy(int32_t value);
    static int32_t endless_buyTime();
    static void SetEndless_buyTime(int32_t value);

    // ---- levels
    static int32_t GetDirectLevelUnlocked(int32_t hardValue);
    // Mode 0: the stored normal value; any other: the smaller of the normal value minus 1
    // and the stored hard value, so the hard mode never runs ahead of the normal mode.
    static int32_t GetLevelUnlocked(int32_t hardValue);
    // Only raises (compared with GetLevelUnlocked); reports value + 1 to the mode's
    // leaderboard, stores and flushes. Modes other than 0 and 1 do nothing.
    static void SetLevelUnlocked(int32_t value, int32_t hardValue);
    // "1-1" .. "1-5", "BOSS 1", "2-1", ...
    static std::string GetLevelName(int32_t level);

    static int32_t GetBestScore(int32_t level, int32_t hardValue);
    static bool SetBestScore(int32_t level, int32_t hardValue, int32_t score);  // flushes
    static int32_t GetLevelPlayTime(int32_t levelIndex, int32_t hardMode);
    static bool SetLevelPlayTime(int32_t levelIndex, int32_t hardMode, int32_t value);  // flushes

    static bool IsOwned(int32_t ship_id);
    static bool SetOwnedShip(int32_t ship_id, bool val);  // flushes
    static bool FriendClaimed(std::string_view userID);
    static void SetFriendClaimed(std::string_view userID, bool val);
    // A friend's score record, stored as JSON text.
    static void SetPlayScore(std::string_view facebookID, std::string_view data);
    static std::string GetPlayScoreText(std::string_view facebookID);  // default "{}"
    // The record read from the stored JSON; an empty record when the text does not parse
    // (logged).
    static FriendData GetPlayScore(std::string_view facebookID);
    static void SetBestScoreLevel(std::string_view levelName, std::string_view data);
    static std::string GetBestScoreLevelText(std::string_view levelName);  // default "{}"
    static FriendData GetBestScoreLevel(std::string_view levelName);

    // ---- the daily mission, drawn from the front end's mission database
    static void AddMissionProgress(std::string_view ID);
    // False when the stored mission id is not in the database.
    static bool IsMissionComplete(const MissionDatabase& database);
    static void ValidateNewMission(const MissionDatabase& database);
    // Logs an error and changes nothing when the list is empty.
    static void CreateNewMission(const MissionDatabase& missionDatabase);

    // ---- all progress at once
    static BrackleDataAll GetData();
    static void SetDataAll(const BrackleDataAll* data);

    // The game clock the daily rewards and sales are measured on: the device's local time
    // unless a source is installed (the framework's game clock, which may run at an offset).
    static engine::DateTime GameClockNow();
    static void SetGameClock(std::function<engine::DateTime()> source) {
        gameClock_ = std::move(source);
    }

private:
    static inline std::function<engine::DateTime()> gameClock_;
};
