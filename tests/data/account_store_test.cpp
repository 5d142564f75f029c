/*
 * Checks the account settings kept in Prefs: the defaults read from an empty store, the exact key
 * each setter writes, and whether that setter also saves. Most tests write through DataManager or
 * LWDataManager, then read back through the same class or look at the raw Prefs entry, so a
 * renamed key or changed format shows up even when the round trip still works. Saves() gives the
 * running number of saves, and its expected values therefore depend on the order of calls within a
 * test. Cached JSON and timestamps are also fed with malformed text, which must lead to an empty
 * result or the fallback.
 */
#include "data/account_store.h"

#include <functional>

#include "data/progress_store.h"
#include "data_fixture.h"

using engine::DateTime;
using engine::Prefs;
namespace Console = engine::Console;

namespace {

class AccountStoreTest : public DataTest {};

// The defaults of a fresh store, read without storing anything.
TEST_F(AccountStoreTest, FreshStoreDefaults) {
    // A fixed clock makes the Now() inside a getter equal the Now() in the expectation; on a
    // running clock the two readings could differ by some ticks.
    engine::WallClock::SetSource([] { return DateTime(2024, 3, 1, 12, 0, 0).Ticks(); });
    EXPECT_FALSE(DataManager::User_isPremium());
    EXPECT_FALSE(DataManager::ISRemoveAds());
    EXPECT_EQ(DataManager::Cache_BuyTab(), 0);
    EXPECT_TRUE(DataManager::GetMusic());
    EXPECT_EQ(DataManager::InviteCount(), 0);
    EXPECT_EQ(DataManager::SharedCount(), 0);
    EXPECT_EQ(DataManager::AchievementCount("kill"), 0);
    EXPECT_EQ(DataManager::AchievementProgess("kill"), 0);
    EXPECT_EQ(DataManager::GetLevelStar(1, 1), 0);
    EXPECT_EQ(DataManager::LastInvite(), DateTime::Now());
    EXPECT_EQ(DataManager::LastShare(), DateTime::Now());
    // The default lies a full day back, unlike the invite and share dates, which default to the
    // present moment.
    EXPECT_EQ(DataManager::lastBonus(), DateTime::Now().AddDays(-1));
    EXPECT_EQ(LWDataManager::GetLastDayRewardIndex(), -1);
    EXPECT_FALSE(LWDataManager::IsGetRewarded(0));
    EXPECT_FALSE(LWDataManager::IsOwnedCharacter("hero"));
    EXPECT_EQ(LWDataManager::LastVersionCode(), 0);
    // Zero saves after all these reads shows that asking for a default does not flush anything.
    EXPECT_EQ(Saves(), 0);
    // The fixed source is static state, so it is taken out again before another test reads the
    // time.
    engine::WallClock::Reset();
}

// Every key of the account store, and which setters save the store before they return.
TEST_F(AccountStoreTest, KeyCatalogueAndFlushingSetters) {
    // The UTC kind keeps the expected file time below independent of the time zone of the machine
    // running the test.
    const DateTime d(2023, 5, 6, 7, 8, 9, engine::DateTimeKind::Utc);
    struct Case {
        const char* key;
        std::function<void()> set;
        int saves;
    };
    // The last column is the number of saves made inside the call. A 0 marks a setter that writes
    // its key but leaves saving to a later call, as with SetRemoveAds(false) and SaveShopBought.
    const std::vector<Case> cases = {
        {"USER_ISPREMIUM_KEY", [] { DataManager::SetUser_isPremium(true); }, 1},
        {"CURRENT_VERSION", [] { DataManager::SetRemoveAds(false); }, 0},
        {"CACHE_BUYTAB", [] { DataManager::SetCache_BuyTab(1); }, 1},
        {"CACHED_ADS", [] { DataManager::SetCachedAds("{}"); }, 1},
        {"CACHED_OFFER", [] { DataManager::SetCachedOffer("{}"); }, 1},
        {"DOWNLOAD_com.x", [] { DataManager::SetAppState("com.x", AppInstallSate::Installing); },
         1},
        {"KEY_LEVELSTARzone=1level=5", [] { DataManager::SetLevelStar(1, 5, 2); }, 1},
        {"CACHE_BUYTABShips", [] { DataManager::SaveShopBought("Ships", {true}); }, 0},
        {"MUSIC_KEY", [] { DataManager::SetMusic(false); }, 1},
        {"INVITE_COUNT", [] { DataManager::SetInviteCount(2); }, 1},
        {"SHARE_COUNT", [] { DataManager::SetSharedCount(2); }, 1},
        {"LAST_INVITE", [d] { DataManager::SetLastInvite(d); }, 1},
        {"LAST_SHARE", [d] { DataManager::SetLastShare(d); }, 1},
        {"LAST_DAILY_BONUS", [d] { DataManager::SetLastBonus(d); }, 1},
        {"kill", [] { DataManager::AchievementCount("kill", 2); }, 1},
        {"kill", [] { DataManager::AchievementCountPlus("kill", 2); }, 1},
        {"kill_PROGRESS", [] { DataManager::AchievementProgess("kill", 2); }, 1},
        {"LAST_DAY_REWARD2_INDEX", [] { LWDataManager::SetLastDayRewardIndex(2); }, 1},
        {"GET_REWARD2_2", [] { LWDataManager::SetGetRewarded(2, true); }, 1},
        {"LAST_DAY_REWARDED2", [d] { LWDataManager::WriteTimestamp(d); }, 1},
        {"OWNED_CHARACTER_hero", [] { LWDataManager::SetOwnedCharacter("hero", true); }, 1},
    };
    for (const Case& c : cases) {
        // Starting from an empty store proves that this very setter wrote the key; "kill", for
        // example, appears in two rows. The save count is taken afterwards, so the wipe cannot add
        // to the difference.
        Prefs::DeleteAll();
        const int before = Saves();
        c.set();
        EXPECT_TRUE(Prefs::HasKey(c.key)) << c.key;
        EXPECT_EQ(Saves() - before, c.saves) << c.key;
    }
    // File times are decimal 100-nanosecond counts since 1601, universal time.
    DataManager::SetLastInvite(d);
    // That instant is 13,327,830,489 seconds after the start of 1601, times ten million ticks per
    // second.
    EXPECT_EQ(Prefs::GetString("LAST_INVITE"), "133278304890000000");
    EXPECT_EQ(DataManager::LastInvite(), d.ToLocalTime());
    LWDataManager::SetLastVersionCode();
    EXPECT_FALSE(Prefs::HasKey("LAST_VERSION_CODE"));
}

TEST_F(AccountStoreTest, RemovingAdsTellsTheAdsFrontOnceAndLasts) {
    EXPECT_FALSE(DataManager::ISRemoveAds());
    DataManager::SetRemoveAds(false);
    // The fallback of 9 tells a stored 0 from an absent key, which a fallback of 0 would hide.
    EXPECT_EQ(Prefs::GetInt("CURRENT_VERSION", 9), 0);
    EXPECT_EQ(Saves(), 0);

    auto* ads = MakeWith<FakeAdsFront>("Ads");
    // Passing false with an ads front present must not tell it to remove anything; the call with
    // true below accounts for the single removal.
    DataManager::SetRemoveAds(false);
    EXPECT_EQ(ads->removals, 0);
    DataManager::SetRemoveAds(true);
    EXPECT_TRUE(DataManager::ISRemoveAds());
    EXPECT_EQ(ads->removals, 1);
    EXPECT_EQ(Prefs::GetInt("RemoveAds"), 1);
    // The paid-for state is saved before the call returns.
    EXPECT_EQ(Saves(), 1);

    // With no ads front the flag is still saved.
    engine::Object::DestroyImmediate(ads->gameObject());
    DataManager::SetRemoveAds(true);
    EXPECT_EQ(Saves(), 2);
}

TEST_F(AccountStoreTest, CachedPromotedAppsAreReadDefensively) {
    EXPECT_TRUE(DataManager::GetCachedAds().empty());
    // A well-formed reply with no apps is a normal answer, as is no reply at all: both give an
    // empty list. The single save belongs to this setter, not to the reads.
    DataManager::SetCachedAds(R"({"_embedded":{"apps":[]}})");
    EXPECT_TRUE(DataManager::GetCachedAds().empty());
    EXPECT_EQ(Saves(), 1);

    // Numbers may come as text or as JSON numbers: "2" and 1 are both accepted for zorder. A gold
    // value of "lots" drops its own entry with one error naming the package, while entries with
    // missing fields stay.
    DataManager::SetCachedAds(R"({"_embedded":{"apps":[
        {"id":"7","appId":"a7","packageName":"com.x.seven","name":"Seven","description":"d",
         "icon":"http://i/7.png","url":"http://u/7","displayApp":"yes","zorder":"2","gold":"500"},
        {"id":"8","packageName":"com.x.eight","zorder":3,"gold":"lots"},
        {"id":"9","packageName":"com.x.nine","zorder":1}
    ]}})");
    const std::vector<AppInfo> apps = DataManager::GetCachedAds();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].Id, "7");
    EXPECT_EQ(apps[0].AppId, "a7");
    EXPECT_EQ(apps[0].PackageName, "com.x.seven");
    EXPECT_EQ(apps[0].Name, "Seven");
    EXPECT_EQ(apps[0].Description, "d");
    EXPECT_EQ(apps[0].IconURL, "http://i/7.png");
    EXPECT_EQ(apps[0].URL, "http://u/7");
    EXPECT_EQ(apps[0].Display_App, "yes");
    EXPECT_EQ(apps[0].zOrder, 2);
    EXPECT_EQ(apps[0].Gold, 500);
    // The list keeps the order of the reply: this app has zorder 1 yet follows the one with zorder
    // 2.
    EXPECT_EQ(apps[1].PackageName, "com.x.nine");
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "com.x.eight"), 1u);

    // Each text breaks at a deeper level: no JSON at all, an array as the root, a number for
    // _embedded, and an object where the apps array belongs. Clearing the console first ties the
    // single error to its own case.
    for (const char* bad :
         {"not json", "[1,2]", R"({"_embedded":5})", R"({"_embedded":{"apps":{}}})"}) {
        Console::ClearLines();
        DataManager::SetCachedAds(bad);
        EXPECT_TRUE(DataManager::GetCachedAds().empty()) << bad;
        EXPECT_EQ(Console::Count(engine::LogLevel::Error), 1u) << bad;
    }
}

TEST_F(AccountStoreTest, CachedOffer) {
    EXPECT_FALSE(DataManager::GetCachedOffer());
    DataManager::SetCachedOffer(R"({"offer":true,"end_time":"2024-03-01","show":3})");
    const auto offer = DataManager::GetCachedOffer();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->offer);
    EXPECT_EQ(offer->end_time, "2024-03-01");
    EXPECT_EQ(offer->show, 3);
    // One field of the wrong type rejects the whole offer. The error count of 1 also shows that
    // the earlier read of an absent offer logged no such line.
    DataManager::SetCachedOffer(R"({"offer":"maybe"})");
    EXPECT_FALSE(DataManager::GetCachedOffer());
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "cached offer"), 1u);
}

TEST_F(AccountStoreTest, LoginGiftTimestampKeepsItsKind) {
    const DateTime fallback(2000, 1, 1);
    EXPECT_EQ(LWDataManager::ReadTimestamp(fallback), fallback);
    // A stored "0" counts as no timestamp, and so does text with trailing letters such as "12ab"
    // further down; both give the caller's fallback.
    Prefs::SetString("LAST_DAY_REWARDED2", "0");
    EXPECT_EQ(LWDataManager::ReadTimestamp(fallback), fallback);
    const DateTime t(2024, 5, 6, 7, 8, 9, engine::DateTimeKind::Utc);
    LWDataManager::WriteTimestamp(t);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(LWDataManager::ReadTimestamp(fallback), t);
    // The kind is checked on its own so that the test does not rely on the equality above to cover
    // it.
    EXPECT_EQ(LWDataManager::ReadTimestamp(fallback).Kind(), engine::DateTimeKind::Utc);
    Prefs::SetString("LAST_DAY_REWARDED2", "12ab");
    EXPECT_EQ(LWDataManager::ReadTimestamp(fallback), fallback);

    EXPECT_EQ(LWDataManager::GetLastDayRewardIndex(), -1);
    LWDataManager::SetLastDayRewardIndex(3);
    LWDataManager::SetGetRewarded(3, true);
    EXPECT_TRUE(LWDataManager::IsGetRewarded(3));
    EXPECT_EQ(Prefs::GetInt("GET_REWARD2_3"), 1);
    // One save from the timestamp plus one from each of the two setters above; the direct Prefs
    // writes and the reads add none.
    EXPECT_EQ(Saves(), 3);
}

TEST_F(AccountStoreTest, SmallKeyedValues) {
    EXPECT_EQ(DataManager::GetLevelRealIndex(3, 2), 12);
    DataManager::SetLevelStar(2, 4, 3);
    EXPECT_EQ(DataManager::GetLevelStar(2, 4), 3);
    // The word "level" separates the two numbers, so zone 1 level 12 and zone 11 level 2 get
    // different keys.
    EXPECT_EQ(Prefs::GetInt("KEY_LEVELSTARzone=2level=4"), 3);
    EXPECT_EQ(DataManager::GetAppState("com.x"), AppInstallSate::NotInstall);
    DataManager::SetAppState("com.x", AppInstallSate::Removed);
    // The state is stored as its number, so reordering the enum would change the meaning of values
    // already saved.
    EXPECT_EQ(Prefs::GetInt("DOWNLOAD_com.x"), 2);
    // With nothing stored, the requested count of 3 sets the length of the list.
    EXPECT_EQ(DataManager::GetShopBought("Ships", 3), (std::vector<bool>{false, false, false}));
    DataManager::SaveShopBought("Ships", {true, false});
    // The exact stored text is pinned, because a changed encoding could still read back correctly
    // here and yet fail on stores written before.
    EXPECT_EQ(Prefs::GetString("CACHE_BUYTABShips"), "AgIAAAAB");
    EXPECT_TRUE(DataManager::GetMusic());
    // The Plus form adds to the stored count, 2 + 3 = 5, while the progress below lives under its
    // own key and leaves that count alone.
    DataManager::AchievementCountPlus("kill", 2);
    DataManager::AchievementCountPlus("kill", 3);
    EXPECT_EQ(DataManager::AchievementCount("kill"), 5);
    DataManager::AchievementProgess("kill", 1);
    EXPECT_EQ(Prefs::GetInt("kill_PROGRESS"), 1);

    // File-time dates read back as local time of the same instant.
    const DateTime when(2024, 2, 3, 4, 5, 6, engine::DateTimeKind::Local);
    DataManager::SetLastShare(when);
    EXPECT_EQ(DataManager::LastShare(), when);
    EXPECT_EQ(DataManager::LastShare().Kind(), engine::DateTimeKind::Local);
}

TEST_F(AccountStoreTest, AddGoldsGrantsTheCoinsBeforeTheCallback) {
    BrackleDataManager::SetCoin(100);
    int calls = 0;
    int32_t seen = 0;
    DataManager::AddGolds(250, [&] {
        ++calls;
        // Reading the balance inside the callback proves the order: 350 is 100 + 250, whereas a
        // callback run too early would see 100.
        seen = BrackleDataManager::Coin();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 350);
    // Adding the largest value to 350 would overflow 32 bits, so the balance must stop at
    // INT32_MAX. An empty callback is accepted as well.
    DataManager::AddGolds(INT32_MAX, nullptr);
    EXPECT_EQ(BrackleDataManager::Coin(), INT32_MAX);
}

}  // namespace
