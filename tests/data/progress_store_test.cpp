/*
 * Checks the saved progress of the player: default values, exact key names, which setters write to
 * disk at once, level unlocks, daily missions, friend records and the copy of all progress. The
 * tests call the static functions of BrackleDataManager and look at the result through Prefs, the
 * counted saves, the log and fake services. Store, clocks and service locator are shared state, so
 * the order of calls inside a test often matters. The last tests run the setters in a child
 * process, kill it and read its SQLite file back, to show what survives a sudden end.
 */
#include "data/progress_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "data/account_store.h"
#include "data/dovrelx.h"
#include "data/ship_catalogue.h"
#include "data_fixture.h"

using engine::DateTime;
using engine::Prefs;
using engine::TimeSpan;
using B = BrackleDataManager;
namespace Console = engine::Console;

namespace {

// Adds a wall clock that stands still to the counting store of DataTest. Since time does not move
// between two calls, defaults such as "now minus 23.5 hours" can be compared for equality.
class ProgressStoreTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // A fixed wall clock: 2024-03-01 12:00 universal, in a zone two hours ahead.
        engine::TimeZoneInfo::SetLocal(
            engine::TimeZoneInfo::CreateCustomTimeZone("T", TimeSpan(2, 0, 0)));
        // The source gives universal time, so DateTime::Now() is 14:00 local on 1 March. In these
        // tests "23.5 hours ago" is then 14:30 on 29 February, and "8 hours ahead" is 22:00 the
        // same day.
        engine::WallClock::SetSource([] { return DateTime(2024, 3, 1, 12, 0, 0).Ticks(); });
    }
    void TearDown() override {
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
        DataTest::TearDown();
    }
};

// Records the scores reported to the leaderboards.
class FakeLeaderboards : public engine::Behaviour, public ILeaderboards {
    ENGINE_BEHAVIOUR(FakeLeaderboards, engine::Behaviour)
    void SubmitScore(int board, int64_t score) override { reports.emplace_back(board, score); }
    // Pairs of board and score in the order they were sent. Unlike the ads and store fakes, this
    // one does not register itself; a test has to put it in the locator.
    std::vector<std::pair<int, int64_t>> reports;
};

// The order of this test matters: the getters that only return a default are read first, so the
// save count is still 0, and the three that write their default come last.
TEST_F(ProgressStoreTest, FreshStoreDefaults) {
    EXPECT_EQ(B::Coin(), 0);
    EXPECT_EQ(B::CapsuleWarp(), 2);
    EXPECT_EQ(B::SpinCount(), 1);
    EXPECT_EQ(B::WatchVideoSpinCount(), 1);
    EXPECT_EQ(B::DailySaleCurrentSaleIndex(), -1);
    EXPECT_EQ(B::endless_lastBuy(), -1);
    EXPECT_EQ(B::InstallVersion(), -1);
    EXPECT_EQ(B::LastLogDay(), -1);
    EXPECT_EQ(B::MissionID(), "1");
    EXPECT_EQ(B::TargetID(), "1");
    EXPECT_TRUE(B::CanShowRate());
    EXPECT_TRUE(B::FirstTime());
    EXPECT_FALSE(B::IsDailyMissionRewarded());
    EXPECT_TRUE(B::IsFirstReward());
    EXPECT_TRUE(B::GetRewardGift());
    EXPECT_FALSE(B::isHardModeWarning());
    EXPECT_FALSE(B::DailySaleIsBuy());
    EXPECT_EQ(B::AvatarLink(), "");
    EXPECT_EQ(B::GetPlayScoreText("x"), "{}");
    EXPECT_EQ(B::GetBestScoreLevelText("1-1"), "{}");
    EXPECT_TRUE(B::Endless_reset);
    // Every other counter of the catalogue starts at 0 (or false).
    const std::pair<const char*, std::function<int32_t()>> zeros[] = {
        {"HardValue", B::HardValue},
        {"CurrentShip", B::CurrentShip},
        {"Medal", B::Medal},
        {"App_CurrentGiftVersion", B::App_CurrentGiftVersion},
        {"CountTillShowRate", B::CountTillShowRate},
        {"temp_playTime", B::temp_playTime},
        {"temp_ShowHomeTime", B::temp_ShowHomeTime},
        {"DailySaleShowTime", B::DailySaleShowTime},
        {"IAP_Time", B::IAP_Time},
        {"IAP_TimeCoin", B::IAP_TimeCoin},
        {"endless_lastPlay_wave", B::endless_lastPlay_wave},
        {"endless_lastPlay_level", B::endless_lastPlay_level},
        {"endless_lastPower", B::endless_lastPower},
        {"endless_lastScore", B::endless_lastScore},
        {"endless_lastCoin", B::endless_lastCoin},
        {"endless_deadTime", B::endless_deadTime},
        {"endless_buyTime", B::endless_buyTime},
        {"LEVEL_UNLOCKED", [] { return B::GetLevelUnlocked(0); }},
        {"LEVEL_UNLOCKED_HARD", [] { return B::GetDirectLevelUnlocked(1); }},
        {"BEST_SCORE_3", [] { return B::GetBestScore(3, 0); }},
        {"LEVEL_PLAYTIME", [] { return B::GetLevelPlayTime(3, 1); }},
        {"OWNED_SHIP", [] { return int32_t{B::IsOwned(2)}; }},
        {"CLAIMED_", [] { return int32_t{B::FriendClaimed("u")}; }},
    };
    // Flags are widened to integers, so 0 also stands for false. The name is printed because the
    // index of a failing entry would say little.
    for (const auto& [name, read] : zeros) EXPECT_EQ(read(), 0) << name;
    // Reading the defaults above stored nothing.
    EXPECT_EQ(Saves(), 0);

    // Defaults measured on the game clock, not stored.
    const DateTime now = DateTime::Now();
    // A default of just under a day ago, and 14:30 on 29 February with the fixed clock. It is
    // computed at each read, and the check below confirms that the key stays absent.
    EXPECT_EQ(B::GetLastRewardGift(), now.AddHours(-23.5));
    EXPECT_EQ(B::GetLastInappRewardGift(), now.AddHours(-23.5));
    EXPECT_EQ(B::DailySaleLastUpdate(), now.AddDays(-1));
    EXPECT_FALSE(Prefs::HasKey("LAST_REWARD_GIFT"));

    // The three getters that create their keys on first read.
    EXPECT_EQ(B::MissionProgress(), 20);
    EXPECT_EQ(Prefs::GetInt("MISSION_PROGRESS"), 20);
    EXPECT_EQ(B::LastLogin(), now.AddDays(-2));
    EXPECT_EQ(DovrelX::GetDateTime("LAST_LOGIN", DateTime()), now.AddDays(-2));
    EXPECT_EQ(B::MissionExpire(), now.AddHours(8));
    // One save for each of the three first reads. A read of these getters is therefore also a
    // write, which matters to code that counts saves or checks whether a key exists.
    EXPECT_EQ(Saves(), 3);
    EXPECT_EQ(B::MissionExpire(), now.AddHours(8));  // read back, not written again
    EXPECT_EQ(Saves(), 3);
}

// Which setters save the store to disk before they return, and under which exact key.
TEST_F(ProgressStoreTest, KeyCatalogueAndFlushingSetters) {
    const DateTime d(2023, 5, 6, 7, 8, 9, engine::DateTimeKind::Utc);
    struct Case {
        // Matched exactly, including the space at the end of "CAN_SHOW_RATE " and
        // "LEVEL_HARDMODE_SHOWWARNING ". Composed keys are listed with sample arguments: level 12
        // gives BEST_SCORE_12 in mode 0 and BEST_SCORE_12_1 in mode 1.
        const char* key;
        std::function<void()> set;
        // The exact number of saves, not just whether one happened. The date of the daily sale
        // expects two, the other dates one.
        int saves;
    };
    const std::vector<Case> cases = {
        {"COIN", [] { B::SetCoin(5); }, 1},
        {"CAPSULE_WARP", [] { B::SetCapsuleWarp(5); }, 1},
        {"HARD_VALUE_KEY", [] { B::SetHardValue(1); }, 1},
        {"CURRENT_SHIP", [] { B::SetCurrentShip(3); }, 1},
        {"MEDAL", [] { B::SetMedal(3); }, 1},
        {"AVATAR_LINK", [] { B::SetAvatarLink("http://a"); }, 0},
        {"APP_CURRENT_VERSION", [] { B::SetApp_CurrentGiftVersion(3); }, 1},
        {"INSTALL_VERSION", [] { B::SetInstallVersion(3); }, 0},
        {"FIRST_TIME2019061701", [] { B::SetFirstTime(false); }, 0},
        {"CAN_SHOW_RATE ", [] { B::SetCanShowRate(false); }, 1},
        {"COUNT_TILL_SHOW_RATE", [] { B::SetCountTillShowRate(4); }, 1},
        {"LEVEL_HARDMODE_SHOWWARNING ", [] { B::SetIsHardModeWarning(true); }, 1},
        {"TEMP_PLAYTIME", [] { B::SetTemp_playTime(2); }, 0},
        {"TEMP_SHOWHOMETIME", [] { B::SetTemp_ShowHomeTime(2); }, 0},
        {"INAPP_DAILY_SALE_TODAY", [] { B::SetDailySaleCurrentSaleIndex(2); }, 1},
        {"INAPP_DAILY_SALE_ISBUY", [] { B::SetDailySaleIsBuy(true); }, 1},
        {"INAPP_DAILY_SALE_LASTUPDATE", [d] { B::SetDailySaleLastUpdate(d); }, 2},
        {"INAPP_DAILY_SHOWTIME", [] { B::SetDailySaleShowTime(2); }, 1},
        {"INAPP_COUNT_TIME", [] { B::SetIAP_Time(2); }, 1},
        {"INAPP_COUNT_COIN", [] { B::SetIAP_TimeCoin(2); }, 1},
        {"LAST_REWARD_GIFT", [d] { B::SetLastRewardGift(d); }, 1},
        {"LAST_INAPP_REWARD_GIFT", [d] { B::SetLastInappRewardGift(d); }, 1},
        {"GET_REWARD_GIFT", [] { B::SetGetRewardGift(false); }, 1},
        {"REWARD_SPIN_COUNT", [] { B::SetSpinCount(2); }, 1},
        {"WATCH_VIDEO_SPIN_COUNT", [] { B::SetWatchVideoSpinCount(2); }, 1},
        {"LAST_LOGIN", [d] { B::SetLastLogin(d); }, 1},
        {"LAST_LOGIN_DAY", [] { B::SetLastLogDay(60); }, 0},
        {"MISSION_ID", [] { B::SetMissionID("4"); }, 1},
        {"TARGET_ID", [] { B::SetTargetID("4"); }, 1},
        {"MISSION_PROGRESS", [] { B::SetMissionProgress(4); }, 1},
        {"MISSION_EXPIRE", [d] { B::SetMissionExpire(d); }, 1},
        {"IS_DAILY_MISSION_REWARDED", [] { B::SetIsDailyMissionRewarded(true); }, 0},
        {"ENDLESS_LASTPLAY_WAVE", [] { B::SetEndless_lastPlay_wave(1); }, 0},
        {"ENDLESS_LASTPLAY_LEVEL", [] { B::SetEndless_lastPlay_level(1); }, 0},
        {"ENDLESS_LASTPOWER", [] { B::SetEndless_lastPower(1); }, 0},
        {"ENDLESS_LASTSCORE", [] { B::SetEndless_lastScore(1); }, 0},
        {"ENDLESS_LASTCOIN", [] { B::SetEndless_lastCoin(1); }, 0},
        {"ENDLESS_LASTPLAY_DEATHTIME", [] { B::SetEndless_deadTime(1); }, 0},
        {"ENDLESS_LASTBUY", [] { B::SetEndless_lastBuy(1); }, 0},
        {"ENDLESS_BUYTIME", [] { B::SetEndless_buyTime(1); }, 0},
        {"BEST_SCORE_12", [] { B::SetBestScore(12, 0, 9); }, 1},
        {"BEST_SCORE_12_1", [] { B::SetBestScore(12, 1, 9); }, 1},
        {"BEST_SCORE_-1", [] { B::SetBestScore(-1, 0, 9); }, 1},
        {"LEVEL_PLAYTIMElevel=3_hard=0", [] { B::SetLevelPlayTime(3, 0, 9); }, 1},
        {"OWNED_SHIP7", [] { B::SetOwnedShip(7, true); }, 1},
        {"CLAIMED_u1", [] { B::SetFriendClaimed("u1", true); }, 0},
        {"FRIEND42", [] { B::SetPlayScore("42", "{}"); }, 0},
        {"BEST_SCORE_LEVEL_1-1", [] { B::SetBestScoreLevel("1-1", "{}"); }, 0},
    };
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        // Taken after DeleteAll, so that a save made by clearing the store is not charged to the
        // setter. The empty store also means a key found afterwards was written by this case.
        const int before = Saves();
        c.set();
        EXPECT_TRUE(Prefs::HasKey(c.key)) << c.key;
        EXPECT_EQ(Saves() - before, c.saves) << c.key;
    }
}

TEST_F(ProgressStoreTest, ValuesReadBackThroughTheirStoredForms) {
    B::SetFirstTime(true);  // any write means "done"
    EXPECT_FALSE(B::FirstTime());
    B::SetIsDailyMissionRewarded(true);
    // This flag is stored upside down: 0 means rewarded and 1 means not rewarded. A stored 2 reads
    // as not rewarded too, and so does an absent key, so only an explicit 0 counts as rewarded.
    EXPECT_EQ(Prefs::GetInt("IS_DAILY_MISSION_REWARDED"), 0);
    EXPECT_TRUE(B::IsDailyMissionRewarded());
    Prefs::SetInt("IS_DAILY_MISSION_REWARDED", 2);
    EXPECT_FALSE(B::IsDailyMissionRewarded());
    B::SetCanShowRate(false);
    EXPECT_EQ(Prefs::GetInt("CAN_SHOW_RATE "), 0);
    // The name without the space at its end must stay unused; a tidied key would lose the stored
    // choice.
    EXPECT_FALSE(Prefs::HasKey("CAN_SHOW_RATE"));
    EXPECT_FALSE(B::CanShowRate());

    const DateTime local(2024, 1, 2, 3, 4, 5, engine::DateTimeKind::Local);
    B::SetLastRewardGift(local);
    // Storing a reward date is what ends the "first reward" state; no separate flag is set here.
    EXPECT_FALSE(B::IsFirstReward());
    EXPECT_EQ(B::GetLastRewardGift(), local);
    // Equality of dates is not enough here, so the kind is checked on its own: the date has to
    // return as local time.
    EXPECT_EQ(B::GetLastRewardGift().Kind(), engine::DateTimeKind::Local);
    EXPECT_EQ(Prefs::GetString("LAST_REWARD_GIFT"), DovrelX::DateText(local));

    B::SetBestScore(4, 0, 100);
    B::SetBestScore(4, 1, 200);
    EXPECT_EQ(Prefs::GetInt("BEST_SCORE_4"), 100);
    EXPECT_EQ(Prefs::GetInt("BEST_SCORE_4_1"), 200);
    EXPECT_EQ(B::GetBestScore(4, 1), 200);
}

// Separates defaults that follow the game clock from the mission expiry, which does not. The game
// clock is set to 2030 and the wall clock stays in 2024, so a mix-up would be years off.
TEST_F(ProgressStoreTest, DefaultsFollowAnInstalledGameClock) {
    const DateTime game(2030, 1, 1, 0, 0, 0, engine::DateTimeKind::Local);
    B::SetGameClock([game] { return game; });
    EXPECT_EQ(B::DailySaleLastUpdate(), game.AddDays(-1));
    // This first read also stores the date it returns. LastLogin would keep giving that 2030 date
    // after the game clock is removed, which is why the last check uses GetLastRewardGift, whose
    // default is not stored.
    EXPECT_EQ(B::LastLogin(), game.AddDays(-2));
    // The mission expiry is measured on the device clock, not the game clock.
    EXPECT_EQ(B::MissionExpire(), DateTime::Now().AddHours(8));
    B::SetGameClock(nullptr);
    EXPECT_EQ(B::GetLastRewardGift(), DateTime::Now().AddHours(-23.5));
}

TEST_F(ProgressStoreTest, UndecodableDateReadsAsDefaultAndIsKept) {
    Prefs::SetString("LAST_LOGIN", "yesterday");
    Prefs::SetInt("COIN", 77);
    // LastLogin stores its default only when the key is absent. A text that is there but cannot be
    // decoded gives the same default without being overwritten, and the checks below confirm that
    // the text stays.
    EXPECT_EQ(B::LastLogin(), DateTime::Now().AddDays(-2));
    // Exactly one line, so LastLogin may be read only once before this check; another read would
    // log again.
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "LAST_LOGIN"), 1u);
    EXPECT_EQ(Prefs::GetString("LAST_LOGIN"), "yesterday");
    EXPECT_EQ(B::Coin(), 77);
}

// A zone takes six indexes: five levels and a boss. Index 4 is the fifth level of zone 1, 5 its
// boss and 6 the first level of zone 2; 17 closes zone 3 and 18 opens zone 4. Index -1, one before
// the first level, gives "BOSS 0".
TEST_F(ProgressStoreTest, LevelNames) {
    const std::pair<int32_t, const char*> names[] = {{-1, "BOSS 0"}, {0, "1-1"}, {4, "1-5"},
                                                     {5, "BOSS 1"},  {6, "2-1"}, {11, "BOSS 2"},
                                                     {17, "BOSS 3"}, {18, "4-1"}};
    for (auto [level, name] : names) EXPECT_EQ(B::GetLevelName(level), name) << level;
}

TEST_F(ProgressStoreTest, UnlockOnlyRaisesAndReportsTheNewFrontier) {
    auto* boards = MakeWith<FakeLeaderboards>("Services");
    Vantorel::ServiceFactory::Instance().RegisterSingleton<ILeaderboards>(boards);

    Prefs::SetInt("LEVEL_UNLOCKED", 7);
    Prefs::SetInt("LEVEL_UNLOCKED_HARD", 9);
    EXPECT_EQ(B::GetLevelUnlocked(0), 7);
    // Hard mode has 9 stored but reads as 6, one below the 7 of normal mode.
    // GetDirectLevelUnlocked skips this cap and returns the 9, and its mode 5 reads the hard key
    // as well.
    EXPECT_EQ(B::GetLevelUnlocked(1), 6);
    EXPECT_EQ(B::GetDirectLevelUnlocked(1), 9);
    EXPECT_EQ(B::GetDirectLevelUnlocked(5), 9);
    // The capped value is what is compared, so this stores a value below the 9 there.
    B::SetLevelUnlocked(8, 1);
    EXPECT_EQ(Prefs::GetInt("LEVEL_UNLOCKED_HARD"), 8);
    // The report carries the level index plus one: index 8 goes to board 1 as 9. The yellow log
    // line belongs to normal mode, so it must not appear for this call.
    EXPECT_EQ(boards->reports, (std::vector<std::pair<int, int64_t>>{{1, 9}}));
    EXPECT_FALSE(Console::Contains("LEADERBOARD"));

    struct Case {
        int32_t unlocked;
        int32_t value;
        int32_t mode;
        int32_t stored;
        bool reported;
    };
    // The rows are a lower value, which changes nothing; a higher one, which is stored, saved and
    // reported; and a higher one in mode 2, which is ignored. Mode 2 does not fall back to the
    // hard key either, as the check for its absence shows.
    const Case cases[] = {{5, 3, 0, 5, false}, {2, 3, 0, 3, true}, {2, 4, 2, 2, false}};
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        boards->reports.clear();
        Console::ClearLines();
        Prefs::SetInt("LEVEL_UNLOCKED", c.unlocked);
        const int before = Saves();
        B::SetLevelUnlocked(c.value, c.mode);
        EXPECT_EQ(Prefs::GetInt("LEVEL_UNLOCKED"), c.stored);
        EXPECT_FALSE(Prefs::HasKey("LEVEL_UNLOCKED_HARD"));
        EXPECT_EQ(boards->reports.size(), c.reported ? 1u : 0u);
        // Setting up the row uses Prefs directly and the count is taken after it, so the one save
        // here is made by SetLevelUnlocked. The calls that store nothing must not save.
        EXPECT_EQ(Saves() - before, c.reported ? 1 : 0);
        if (c.reported) {
            // Index 3 is reported as 4, to board 0 for normal mode.
            EXPECT_EQ(boards->reports[0], (std::pair<int, int64_t>{0, 4}));
            EXPECT_TRUE(Console::Contains("<color=yellow>LEADERBOARD TOP LEVEL 4</color>"));
        }
    }

    // Without the game services the level is still stored; the lost report is logged.
    engine::Object::DestroyImmediate(boards->gameObject());
    // The last row left 2 stored, so 9 is a raise and reaches the report step. There the destroyed
    // leaderboards leave only a warning, and the new level must still be kept.
    B::SetLevelUnlocked(9, 0);
    EXPECT_EQ(B::GetLevelUnlocked(0), 9);
    EXPECT_EQ(Console::Count(engine::LogLevel::Warning, "no game services"), 1u);
}

TEST_F(ProgressStoreTest, DailyMission) {
    MissionDatabase db;
    // The first mission needs a total of 5 for target "3" and lasts 8 hours. The second has a
    // total of 0, so it is complete as soon as it is drawn, and lasts 30 hours.
    db.listMission = {{"1", "kill", 5, "3", 100, 8.0f}, {"2", "coins", 0, "30", 50, 30.0f}};

    // The fresh mission id "1" is in the table; its progress starts at 20.
    B::ValidateNewMission(db);
    EXPECT_EQ(B::MissionID(), "1");
    // The starting progress of 20 already exceeds the total of 5, so the first mission is complete
    // without any play. ValidateNewMission left it alone because its id exists in the table.
    EXPECT_TRUE(B::IsMissionComplete(db));

    // Progress counts only when the given id equals the stored target. The target still has its
    // default "1" here, so "4" adds nothing; once the target is "3", an event for "3" moves 20 to
    // 21.
    B::AddMissionProgress("4");
    EXPECT_EQ(B::MissionProgress(), 20);
    B::SetTargetID("3");
    B::AddMissionProgress("3");
    EXPECT_EQ(B::MissionProgress(), 21);

    B::SetMissionID("gone");
    EXPECT_FALSE(B::IsMissionComplete(db));
    // Set to rewarded so that the reset by the new mission can be seen below; otherwise the flag
    // would read false anyway.
    B::SetIsDailyMissionRewarded(true);
    B::ValidateNewMission(db);
    // An id that is no longer in the table makes ValidateNewMission draw another mission. The draw
    // replaces id, target, expiry, progress and reward flag together, so nothing from the old
    // mission counts towards the new one.
    EXPECT_EQ(B::MissionProgress(), 0);
    const std::string id = B::MissionID();
    ASSERT_TRUE(id == "1" || id == "2");
    const Mission& m = id == "1" ? db.listMission[0] : db.listMission[1];
    EXPECT_EQ(B::TargetID(), m.targetID);
    EXPECT_EQ(B::MissionExpire(), DateTime::Now().AddHours(m.expireTime));
    EXPECT_FALSE(B::IsDailyMissionRewarded());
    // 1 is the stored form of "not rewarded", so the draw writes the flag and does not just delete
    // it.
    EXPECT_EQ(Prefs::GetInt("IS_DAILY_MISSION_REWARDED"), 1);
    // Progress is 0 after the draw, which already meets the total of the second mission but not
    // the 5 of the first.
    EXPECT_EQ(B::IsMissionComplete(db), m.total == 0);

    // Both missions get drawn over a few draws.
    std::set<std::string> drawn;
    // With two equally likely missions, 30 draws that all give the same one would happen about
    // twice in a billion tries.
    for (int i = 0; i < 30; ++i) {
        B::CreateNewMission(db);
        drawn.insert(B::MissionID());
    }
    EXPECT_EQ(drawn.size(), 2u);

    MissionDatabase empty;
    // There is nothing to draw from, so the call has to log one error and return, not index into
    // the empty list.
    B::CreateNewMission(empty);
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "mission list is empty"), 1u);
}

TEST_F(ProgressStoreTest, FriendRecordsRoundTripAsJson) {
    const FriendData f{"42", "http://pic", "Ann", {{"1-1", 100, "42"}, {"1-2", 250, "42"}}};
    f.Save();
    // Save files the record under its own facebookID, and the stored text is exactly what ToString
    // gives. The literal below pins field names and order, which records saved earlier depend on.
    EXPECT_EQ(B::GetPlayScoreText("42"), f.ToString());
    EXPECT_EQ(f.ToString(), R"({"facebookID":"42","Avatar":"http://pic","Name":"Ann","levelScore":)"
                            R"([{"LevelName":"1-1","Score":100,"FacebookID":"42"},)"
                            R"({"LevelName":"1-2","Score":250,"FacebookID":"42"}]})");
    const FriendData back = B::GetPlayScore("42");
    EXPECT_EQ(back.Name, "Ann");
    EXPECT_EQ(back.GetLevelScore("1-2"), 250);
    // A level without a score reads 0 with a warning instead of failing.
    EXPECT_EQ(back.GetLevelScore("BOSS 1"), 0);
    EXPECT_EQ(Console::Count(engine::LogLevel::Warning, "no score for level BOSS 1"), 1u);
    EXPECT_TRUE(B::GetPlayScore("absent").Name.empty());

    B::SetPlayScore("bad", "{not json");
    // A text that is not JSON gives an empty record and one error. As with dates, the stored text
    // is kept as it was.
    EXPECT_TRUE(B::GetPlayScore("bad").Name.empty());
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "FRIEND"), 1u);
    EXPECT_EQ(B::GetPlayScoreText("bad"), "{not json");
}

TEST_F(ProgressStoreTest, AllProgressCopiesOutAndBack) {
    B::SetCoin(1234);
    B::SetHardValue(1);
    B::SetMedal(9);        // not part of the copy
    B::SetMissionID("5");  // nor is the mission, though its expiry is
    const DateTime expire(2024, 3, 2, 6, 0, 0, engine::DateTimeKind::Local);
    B::SetMissionExpire(expire);
    Prefs::SetInt("LEVEL_UNLOCKED", 7);
    Prefs::SetString("SaveProductIDCache", "com.a/com.b");
    // The copy mixes values set through the setters with keys written directly, such as the
    // product list, so it must read the same keys the rest of the game uses.
    const BrackleDataAll all = B::GetData();
    EXPECT_EQ(all.Coin, 1234);
    EXPECT_EQ(all.LEVEL_UNLOCKED, 7);
    EXPECT_EQ(all.LEVEL_UNLOCKED_HARD, 0);
    EXPECT_EQ(all.SaveProductIDCache, "com.a/com.b");
    EXPECT_EQ(all.MissionExpire, expire);

    Prefs::DeleteAll();
    // A null copy must be accepted and change nothing; the store was just cleared, so the coins
    // still read 0.
    B::SetDataAll(nullptr);
    EXPECT_EQ(B::Coin(), 0);
    B::SetDataAll(&all);
    EXPECT_EQ(B::Coin(), 1234);
    EXPECT_EQ(B::HardValue(), 1);
    EXPECT_EQ(B::Medal(), 0);
    EXPECT_EQ(B::MissionID(), "1");
    EXPECT_EQ(B::MissionExpire(), expire);
    // Restoring marks the first run as done, although this test never called SetFirstTime.
    EXPECT_FALSE(B::FirstTime());
    EXPECT_EQ(B::GetLevelUnlocked(0), 7);
    // The product list is split at the slash and each part becomes a key of its own with value 1.
    // The check for an empty key makes sure that no blank part is turned into a product.
    EXPECT_EQ(Prefs::GetInt("com.a"), 1);
    EXPECT_EQ(Prefs::GetInt("com.b"), 1);
    EXPECT_FALSE(Prefs::HasKey(""));
}

// With a store front, the copy also carries each catalogue ship's owned flag and power.
TEST_F(ProgressStoreTest, AllProgressCarriesTheStoreCatalogueShips) {
    ShopData ships;
    ships.ShopName = "Ships";
    ships.itemDatas.resize(2);
    ships.itemDatas[0].itemName = "Lancer";
    ships.itemDatas[1].itemName = "Warden";
    auto* store = MakeWith<FakeStoreFront>("Store");
    store->ships = &ships;
    // Loaded before the ship is changed. The catalogue is a local variable that the fake store
    // only points to, so it has to outlive the calls that copy progress.
    ships.LoadShopData();
    ships.itemDatas[1].SaveData(true);
    ships.itemDatas[1].SetMaxPower(14);

    const BrackleDataAll all = B::GetData();
    // Both lists follow the order of the catalogue, so position 1 is the second ship. A ship whose
    // power was never set is copied with 10.
    EXPECT_EQ(all.itemDatas, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(all.itemDatasPower, (std::vector<int32_t>{10, 14}));

    Prefs::DeleteAll();
    B::SetDataAll(&all);
    // The ship objects may still hold the flags set earlier. Loading again after DeleteAll and
    // SetDataAll makes the checks depend on what the restore wrote to the store.
    ships.LoadShopData();
    EXPECT_EQ(ships.itemDatas[1].isBuy, 1);
    EXPECT_EQ(ships.itemDatas[1].MaxPower(), 14);
    EXPECT_EQ(ships.itemDatas[0].isBuy, 0);
}

// Runs `work` in a child process on the SQLite store at `path`, then kills the child with
// SIGKILL the moment `work` returns, as a crash or the system would.
void RunAndKill(const std::string& path, const std::function<void()>& work) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened in the child after the fork, because a SQLite connection must not be carried from
        // one process into another.
        engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(path));
        work();
        // SIGKILL cannot be caught and runs no destructors or exit handlers, so no closing code
        // gets a chance to save. The _exit below is reached only if the signal could not be sent,
        // and then the WIFSIGNALED check fails.
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    // Waiting guarantees that the child is gone before the file is opened here. Test failures
    // recorded inside `work` stay in the child's memory, so `work` should only act and the checks
    // belong in the parent afterwards.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Plays the part of the next start of the game: from here on the parent reads what reached the
    // file. A failed ASSERT above leaves only this function, so the caller would go on with the
    // store it had before.
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(path));
}

// Gives each test its own folder for the database file. RunAndKill replaces the counting store
// that DataTest installed, so Saves() must not be used in these tests.
class KilledProcessTest : public ProgressStoreTest {
protected:
    void SetUp() override {
        ProgressStoreTest::SetUp();
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("kelvarin-kill-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an earlier, interrupted run may have left, as old progress would make the
        // checks pass without a save.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The SQLite store is replaced before its folder is deleted, so that the database is no
        // longer in use when the file goes.
        engine::Prefs::Install(nullptr);
        std::filesystem::remove_all(folder_);
        ProgressStoreTest::TearDown();
    }
    std::string Path() const { return (folder_ / "prefs.db").string(); }
    std::filesystem::path folder_;
};

// The next process reads what a flushing setter saved; only writes after the last flush
// are lost.
TEST_F(KilledProcessTest, FlushedProgressSurvives) {
    RunAndKill(Path(), [] {
        B::SetCoin(4321);
        B::SetTemp_playTime(5);  // not flushed by its setter
        B::SetLevelUnlocked(3, 0);
        // Zero is also the default of this counter, so the check after the restart tells a lost
        // write from a saved 9.
        B::SetTemp_ShowHomeTime(9);  // after the last flush: lost with the process
    });
    // The level unlock flushed after the play counter was set, so that is on disk too.
    EXPECT_EQ(B::Coin(), 4321);
    EXPECT_EQ(B::GetLevelUnlocked(0), 3);
    EXPECT_EQ(B::temp_playTime(), 5);
    EXPECT_EQ(B::temp_ShowHomeTime(), 0);
}

// An ads front that only hides its ads: it saves nothing.
class QuietAds : public engine::Behaviour, public IAdsFront {
    ENGINE_BEHAVIOUR(QuietAds, engine::Behaviour)
public:
    void Awake() override { Vantorel::ServiceFactory::Instance().RegisterSingleton<IAdsFront>(this); }
    // Writes its key without saving. If the key is found after the kill, SetRemoveAds must have
    // saved after it called the front, not before.
    void RemoveAds() override { engine::Prefs::SetInt("QUIET_ADS_OFF", 1); }
    void ShowInterstitial(std::function<void()>) override {}
};

// A paid ad removal is on disk as soon as the call returns, whatever ads front is installed,
// with what the front wrote.
TEST_F(KilledProcessTest, PaidAdRemovalSurvives) {
    const struct {
        const char* name;
        std::function<void()> install;
        // The key the front writes for itself, or null when no front is installed and there is
        // nothing more to check.
        const char* frontKey;
    } cases[] = {
        {"no ads front", [] {}, nullptr},
        {"ads front that saves", [this] { MakeWith<FakeAdsFront>("Ads"); }, "RemoveAds"},
        {"ads front that does not save", [this] { MakeWith<QuietAds>("Ads"); }, "QUIET_ADS_OFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without a database file, so the flag of the previous case cannot
        // satisfy this one.
        std::filesystem::remove(Path());
        RunAndKill(Path(), [&] {
            // Runs in the child, so the front is created there and dies with it. The parent has no
            // front of its own and can only see what was saved.
            c.install();
            DataManager::SetRemoveAds(true);
        });
        EXPECT_TRUE(DataManager::ISRemoveAds());
        if (c.frontKey) {
            EXPECT_EQ(Prefs::GetInt(c.frontKey), 1);
        }
    }
}

}  // namespace
