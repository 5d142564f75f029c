/*
 * Runs the battle's database objects against the shipped content and against small tables built in
 * the tests. Most tests spawn the DBController template, then ask it for levels, bosses or ships
 * and compare the answers with the lists it holds. Ship tests share state through Prefs,
 * FrontendShared::shipInTry and the controller's own cache and mainChar, so the order of calls
 * inside a test matters. The content checks read what is shipped instead of fixed copies, and
 * therefore also fail when edited data breaks a rule. Missing or broken data is expected to give a
 * null, a clamped index or -1, mostly with a console line that is counted.
 */
#include "data/content_database.h"

#include <filesystem>
#include <map>
#include <set>

#include "data/data.h"
#include "data/progress_store.h"
#include "data_fixture.h"
#include "engine/ui/ui.h"

using engine::GameObject;
using engine::Prefs;
using engine::Resources::Load;
namespace Console = engine::Console;
using BuyType = InfinityItemData::BuyType;

namespace {

// Records what the trial-ship offer was handed.
class FakeTryShipBuy : public engine::Behaviour, public ITryShipBuy {
    ENGINE_BEHAVIOUR(FakeTryShipBuy, engine::Behaviour)
    void InitData(InfinityItemData& ship) override { shown.push_back(ship.ID); }
    // Ids in the order offered, with repeats kept, so a second offer of the same ship would show.
    std::vector<int32_t> shown;
};

class ContentDatabaseTest : public DataTest {
protected:
    // The battle's database as the shipped template sets it up.
    DBController* Spawn() {
        // A failure here is an EXPECT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one. Callers therefore assert the result themselves.
        GameObject* prototype = Load<GameObject>("Pindle/Prefabs/Databases/DBController");
        EXPECT_NE(prototype, nullptr);
        GameObject* db = engine::Instantiate(prototype);
        return db ? db->GetComponent<DBController>() : nullptr;
    }
    static std::vector<int32_t> Ids(const std::vector<InfinityItemData*>& ships) {
        std::vector<int32_t> ids;
        for (const InfinityItemData* s : ships) ids.push_back(s->ID);
        return ids;
    }
};

TEST_F(ContentDatabaseTest, ShippedLevelsFormThreeZonesWithRisingRewards) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(DBController::Instance.get(), db);
    EXPECT_TRUE(Console::Contains("TEST DB 1"));  // the first level's background: its zone's
    const std::vector<Level>& levels = db->LevelDB->listLevel;
    // Three zones of six levels make 18. With i / 6 + 1, indexes 0 to 5 fall in zone 1 and index
    // 17 in zone 3.
    ASSERT_GE(levels.size(), 18u);
    for (size_t i = 0; i < levels.size(); ++i) {
        Level level;
        EXPECT_NE(db->GetLevelByIndex(static_cast<int32_t>(i), level), nullptr) << i;
        EXPECT_EQ(level.zoneIndex, static_cast<int32_t>(i / 6) + 1) << i;
        EXPECT_EQ(level.backgroundID, level.zoneIndex) << i;
        EXPECT_EQ(level.LevelUIName, BrackleDataManager::GetLevelName(static_cast<int32_t>(i)));
        // Six places back is the same position in the zone before, for example index 7 against
        // index 1. Rewards of neighbours inside one zone are not compared.
        if (i >= 6) {
            EXPECT_GT(level.goldFisrtTime, levels[i - 6].goldFisrtTime) << i;
            EXPECT_GT(level.goldAgainTime, levels[i - 6].goldAgainTime) << i;
        }
    }
    for (int zone = 1; zone <= 3; ++zone) {
        EXPECT_NE(db->GetBossByZone(zone, 0), nullptr) << zone;
        EXPECT_NE(db->GetBossByZone(zone, 1), nullptr) << zone;
    }
    EXPECT_EQ(db->GetBossByZone(3, 1)->name(), "Boss3");
    // A zone with no boss gives null quietly: the warning count at the end of the test must still
    // be zero.
    EXPECT_EQ(db->GetBossByZone(4, 2), nullptr);
    // Every endless step only names levels of the list.
    for (const EndlessStep& step : db->EndlessDB->levelSteps) {
        for (int32_t index : step.steps) EXPECT_LT(index, static_cast<int32_t>(levels.size()));
    }
    EXPECT_EQ(db->GetEndlessItemRules(), db->EndlessDB->itemRules);
    EXPECT_EQ(Console::Count(engine::LogLevel::Warning), 0u);
}

// Every enemy kind shipped has its own id and a body that builds; every daily mission counts
// a kind that exists (or the coins, "30") and names an icon that loads.
TEST_F(ContentDatabaseTest, ShippedEnemyKindsAndDailyMissionsResolve) {
    std::map<int32_t, std::string> kinds;
    // Walking the folder instead of naming the files puts a newly added enemy under these checks
    // without a change here.
    const std::filesystem::path folder = engine::Resources::ContentRoot() / "Data/Enemies";
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        // Load takes the path without a file extension, hence the stem.
        const std::string path = "Data/Enemies/" + file.path().stem().string();
        const auto kind = Load<EnemyDatabase>(path);
        ASSERT_TRUE(kind) << path;
        // emplace leaves the first entry in place and reports false for an id already present,
        // which is how a repeated id is caught.
        EXPECT_TRUE(kinds.emplace(kind->ID, path).second) << path << " repeats id " << kind->ID;
        EXPECT_GT(kind->HP, 0.0f) << path;
        ASSERT_TRUE(kind->_skeData) << path;
        const std::shared_ptr<engine::SkeletonData> body = kind->_skeData->GetSkeletonData();
        ASSERT_NE(body, nullptr) << path;
        // The first skin is read below, so an empty list has to stop the test here.
        ASSERT_FALSE(body->skins.empty()) << path;
        ASSERT_NE(body->skins[0].sprite, nullptr) << path;
        EXPECT_FALSE(body->skins[0].sprite->isPlaceholder()) << path;
    }
    EXPECT_GE(kinds.size(), 8u);

    const auto missions = Load<MissionDatabase>("Data/Missions/MissionDatabase");
    ASSERT_TRUE(missions);
    ASSERT_FALSE(missions->listMission.empty());
    std::set<std::string> ids;
    for (const Mission& m : missions->listMission) {
        EXPECT_TRUE(ids.insert(m.ID).second) << m.ID;
        EXPECT_FALSE(m.missionName.empty()) << m.ID;
        EXPECT_GT(m.total, 0) << m.ID;
        EXPECT_GT(m.reward, 0) << m.ID;
        EXPECT_GT(m.expireTime, 0.0f) << m.ID;
        // The coin target is compared first; other targets must be numeric, since std::stoi throws
        // on text that does not start with a number.
        const bool counted = m.targetID == "30" || kinds.count(std::stoi(m.targetID)) == 1;
        EXPECT_TRUE(counted) << m.ID << " counts " << m.targetID;
        ASSERT_TRUE(m.iconPrefab) << m.ID;
        EXPECT_NE(m.iconPrefab->GetComponent<engine::Image>(), nullptr) << m.ID;
    }
    // A fresh store's current mission is "1", so the table must have it.
    EXPECT_EQ(ids.count("1"), 1u);
    // The streamed text is evaluated only if the check fails, so the last console line is not
    // asked for on a normal run.
    EXPECT_EQ(Problems(), 0u) << engine::Console::Lines().back().text;
}

TEST_F(ContentDatabaseTest, LevelIndexIsClampedWithAnErrorLine) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    const int32_t count = static_cast<int32_t>(db->LevelDB->listLevel.size());
    struct Case {
        int32_t index;
        int32_t expected;
        bool logged;
    };
    // Below the range the first level is used and above it the last. The index equal to count is
    // the nearest one past the end, and 1000 counts as outside as long as the list is not longer
    // than that.
    const Case cases[] = {{-3, 0, true},
                          {0, 0, false},
                          {count - 1, count - 1, false},
                          {count, count - 1, true},
                          {1000, count - 1, true}};
    for (const Case& c : cases) {
        // Each case counts its own error lines, so the lines of the case before are dropped.
        Console::ClearLines();
        Level level;
        GameObject* t = db->GetLevelByIndex(c.index, level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(level.LevelName,
                  db->LevelDB->listLevel[static_cast<size_t>(c.expected)].LevelName);
        EXPECT_EQ(t->name(), "Level_" + level.LevelName);
        EXPECT_EQ(Console::Count(engine::LogLevel::Error, "index null"), c.logged ? 1u : 0u)
            << c.index;
    }
}

TEST_F(ContentDatabaseTest, EndlessStepsByLevelCount) {
    // The steps widen unevenly: 3 and 4 share step 2, 7 alone has step 4, 10 and 13 both give step
    // 6, and from 14 on it stays at 7. Zero and negative counts fall back to step 0.
    const std::pair<int32_t, int32_t> table[] = {{-5, 0}, {0, 0},  {1, 0},  {2, 1}, {3, 2}, {4, 2},
                                                 {5, 3},  {6, 3},  {7, 4},  {8, 5}, {9, 5}, {10, 6},
                                                 {13, 6}, {14, 7}, {15, 7}, {99, 7}};
    for (auto [L, step] : table) EXPECT_EQ(DBController::EndlessStepOf(L), step) << L;

    // Each step of this table holds one level only, so the draw is known.
    EndlessDatabase table8;
    // The stored number is 100 plus the step, so a result names the step it came from: 101 can
    // come from step 1 alone. Step 0 gives -1 although its entry holds 100, because -1 stands for
    // the easy level.
    for (int32_t s = 0; s < 8; ++s) table8.levelSteps.push_back({{100 + s}});
    EXPECT_EQ(table8.GetLevelByHardLevel(0), -1);
    EXPECT_EQ(table8.GetLevelByHardLevel(1), 101);
    EXPECT_EQ(table8.GetLevelByHardLevel(7), 107);
    EXPECT_EQ(table8.GetLevelByHardLevel(-4), -1);
    EndlessDatabase table4;
    for (int32_t s = 0; s < 4; ++s) table4.levelSteps.push_back({{100 + s}});
    EXPECT_EQ(table4.GetLevelByHardLevel(7), 103);  // clamped to the last entry

    // Broken editor data plays the easy level, logged.
    EndlessDatabase empty;
    EXPECT_EQ(empty.GetLevelByHardLevel(3), -1);
    // An entry that exists but holds no levels has nothing to draw from. Together with the empty
    // table it makes the two errors counted below; clamping step 7 logged none.
    table4.levelSteps[2].steps.clear();
    EXPECT_EQ(table4.GetLevelByHardLevel(2), -1);
    EXPECT_EQ(Console::Count(engine::LogLevel::Error), 2u);
}

TEST_F(ContentDatabaseTest, EndlessRunPlaysTheEasyLevelFirstThenDrawsFromItsStep) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    // Run 1 asks for step 0 with a count of 0, and run 2 does so with a count of 1, so both play
    // the easy level.
    for (int32_t run : {1, 2}) {
        Level level;
        GameObject* t = db->GetLevelEndless(run, level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(level.LevelName, "Endless_Easy");
    }
    const std::vector<Level>& levels = db->LevelDB->listLevel;
    for (int32_t run : {3, 15}) {
        // The run number is one ahead of the count of levels played: run 3 looks up 2 and gets
        // step 1, run 15 looks up 14 and gets step 7, the last one.
        const EndlessStep& step =
            db->EndlessDB->levelSteps[static_cast<size_t>(DBController::EndlessStepOf(run - 1))];
        // The level is drawn at random from the step, so one draw proves little; twenty give a
        // stray level more chances to appear.
        for (int draw = 0; draw < 20; ++draw) {
            Level level;
            ASSERT_NE(db->GetLevelEndless(run, level), nullptr);
            bool fromStep = false;
            for (int32_t index : step.steps)
                fromStep |= levels[static_cast<size_t>(index)].LevelName == level.LevelName;
            EXPECT_TRUE(fromStep) << run << " " << level.LevelName;
        }
    }
    EXPECT_TRUE(Console::Contains("WARNING : NOT CARE IF LOAD BOSS LEVEL"));
}

TEST_F(ContentDatabaseTest, TrialShipComesFirstAndIsOfferedOnce) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    auto* offer = MakeWith<FakeTryShipBuy>("Offer");
    // The cast selects the interface part of the fake, which is both a behaviour and an
    // ITryShipBuy.
    db->tryShipBuy = static_cast<ITryShipBuy*>(offer);

    FrontendShared::shipInTry = 2;
    // Ship 0 is the one already available in a fresh store; the ship on trial, 2, is put in front
    // of it. Building the list uses up the request, which is why shipInTry is back at -1.
    const std::vector<int32_t> first = Ids(db->ShipUnlocked());
    EXPECT_EQ(first, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(FrontendShared::shipInTry, -1);
    ASSERT_NE(db->ShipTry(), nullptr);
    EXPECT_EQ(db->ShipTry()->ID, 2);
    EXPECT_EQ(offer->shown, std::vector<int32_t>{2});
    // Cached: a trial chosen later in the same scene is not seen.
    FrontendShared::shipInTry = 3;
    // ShipUnlocked hands back the list built earlier, while GetShipsUnlocked, used from here on,
    // builds it anew and reads shipInTry each time.
    EXPECT_EQ(Ids(db->ShipUnlocked()), first);

    // An owned ship on trial is not added twice.
    FrontendShared::shipInTry = 0;
    EXPECT_EQ(Ids(db->GetShipsUnlocked()), std::vector<int32_t>{0});
    EXPECT_TRUE(Console::Contains("WTF?try already bought ship?"));
    // An id no catalogue ship has adds nothing and is still reset.
    FrontendShared::shipInTry = 77;
    EXPECT_EQ(Ids(db->GetShipsUnlocked()), std::vector<int32_t>{0});
    EXPECT_EQ(FrontendShared::shipInTry, -1);
    // The trial ship is the one the last rebuild chose: none of these three chose one.
    EXPECT_EQ(db->ShipTry(), nullptr);
    FrontendShared::shipInTry = 2;
    // This rebuild takes the trial and resets the request, so the next one finds none and clears
    // ShipTry again.
    db->GetShipsUnlocked();
    ASSERT_NE(db->ShipTry(), nullptr);
    db->GetShipsUnlocked();  // no trial asked for
    EXPECT_EQ(db->ShipTry(), nullptr);
}

TEST_F(ContentDatabaseTest, ShipLookups) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    // Marks ship 3 as bought, so the ships free to fly are 0 and 3. The ship count checked next
    // still covers the whole catalogue.
    db->ShipDB->itemDatas[3].SaveData(true);
    EXPECT_EQ(db->GetShipNumber(), static_cast<int32_t>(db->ShipDB->itemDatas.size()));

    InfinityItemData* ship = db->GetShipByID(3);
    ASSERT_NE(ship, nullptr);
    // The lookup has a side effect: the ship found also becomes mainChar.
    EXPECT_EQ(db->mainChar, ship);
    EXPECT_TRUE(Console::Contains("we get 3_" + ship->itemChangeSprite.GetPath()));
    Console::ClearLines();
    EXPECT_EQ(db->GetShipByID(5), nullptr);  // not owned
    EXPECT_FALSE(Console::Contains("we get"));

    engine::SpritePtr change, ring;
    // The index runs over the unlocked ships, not the catalogue: with 0 and 3 available, index 1
    // is ship 3.
    db->GetShipSpriteByIndex(1, change, ring);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change, ship->itemChangeSprite.get());
    EXPECT_EQ(ring, ship->itemChangeSpriteRing.get());
    EXPECT_FALSE(change->isPlaceholder());
    EXPECT_EQ(db->GetShipSprite(3), change);
    // With two ships available index 9 is out of range, and the sprite from the earlier call must
    // be overwritten with null, not left in place.
    db->GetShipSpriteByIndex(9, change, ring);
    EXPECT_EQ(change, nullptr);

    // The captive ship always gets a flyable ship, whatever id is drawn.
    for (int i = 0; i < 50; ++i) {
        InfinityItemData* drawn = db->GetRandomShip();
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->ID == 0 || drawn->ID == 3) << drawn->ID;
    }
}

// With nothing flyable there is no ship to hand out: none, with an error line, rather than
// a ship the player may not fly.
TEST_F(ContentDatabaseTest, RandomShipIsNoneWhenNothingIsFlyable) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    // A ship can be flown by default or through a saved purchase, so both are taken away. The loop
    // works on references and thus changes the catalogue the controller uses.
    for (InfinityItemData& item : db->ShipDB->itemDatas) {
        item.defaultUnlock = false;
        item.SaveData(false);
    }
    Console::ClearLines();
    EXPECT_EQ(db->GetRandomShip(), nullptr);
    // A failed draw must not leave a ship in mainChar either.
    EXPECT_EQ(db->mainChar, nullptr);
    EXPECT_EQ(Console::Count(engine::LogLevel::Error, "GetRandomShip: no flyable ship"), 1u);
}

TEST_F(ContentDatabaseTest, LevelClearUnlocksAtMostOneShip) {
    DBController* db = Spawn();
    ASSERT_NE(db, nullptr);
    // Two LEVEL ships for the same level: only the first is unlocked per call.
    for (InfinityItemData& item : db->ShipDB->itemDatas) {
        if (item.ID == 2 || item.ID == 4) {
            item.buyType = BuyType::LEVEL;
            item.levelUnlock = 6;
        }
    }
    // The argument is a level index counted from 0 while levelUnlock counts from 1, so index 5
    // matches the 6 set above.
    InfinityItemData* first = db->GetUnlockShip(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ID, 2);
    EXPECT_EQ(Prefs::GetInt(first->BuyKey()), 1);
    EXPECT_FALSE(db->ShipDB->itemDatas[4].checkBuy());
    // Ship 2 is now bought and is passed over, so the same level hands out ship 4; a third call
    // finds nothing left.
    EXPECT_EQ(db->GetUnlockShip(5)->ID, 4);
    EXPECT_EQ(db->GetUnlockShip(5), nullptr);
    EXPECT_EQ(db->GetUnlockShip(40), nullptr);
}

TEST_F(ContentDatabaseTest, ShopBadgeShowsWhenCoinsCanBuyOrUpgrade) {
    for (int32_t coins : {0, 1000000}) {
        BrackleDataManager::SetCoin(coins);
        GameObject* badge = MakeObject("Badge");
        GameObject* go = MakeObject("DB");
        // The paths and the badge are set while the object is inactive, because the controller
        // works out the badge when it is switched on.
        go->SetActive(false);
        auto* db = go->AddComponent<DBController>();
        db->ShipDB.SetPath("Data/Shop/Ships");
        db->LevelDB.SetPath("Data/Levels/LevelDatabase");
        db->notifShop = badge;
        go->SetActive(true);
        EXPECT_EQ(badge->activeSelf(), coins > 0) << coins;
    }
}

TEST_F(ContentDatabaseTest, ShippedClipsLoadAndGroupsAreDrawnAtEveryRead) {
    GameObject* prototype = Load<GameObject>("Pindle/Prefabs/Databases/MusicDatabase");
    ASSERT_NE(prototype, nullptr);
    auto* music = engine::Instantiate(prototype)->GetComponent<MusicDatabase>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(MusicDatabase::Instance(), music);
    EXPECT_EQ(Problems(), 0u);

    // A reference that is set may still stand on a placeholder, so a clip must be set, be no
    // placeholder and hold samples.
    for (const MusicDatabase::Clip* single :
         {&music->BackgroundMusicBoss, &music->BackgroundMusicMenu, &music->Au_finalWin,
          &music->Au_finalLose, &music->Au_endGameLose, &music->Au_coinCollect, &music->Au_shipBomb,
          &music->Au_TimeOut, &music->Au_RockKill, &music->Boss_Shot, &music->Boss_explosion,
          &music->Boss_run, &music->Player_flyAway, &music->Au_Item_ChangeShip,
          &music->Au_Item_POW}) {
        ASSERT_TRUE(*single);
        EXPECT_FALSE((*single)->isPlaceholder()) << single->GetPath();
        EXPECT_GT((*single)->samples(), 0) << single->GetPath();
    }
    using Getter = engine::AudioClipPtr (MusicDatabase::*)() const;
    // Each group is paired with the member function that draws from it, so the loop below can call
    // it through the pointer and compare the results with the group.
    const std::pair<const std::vector<MusicDatabase::Clip>*, Getter> groups[] = {
        {&music->BackgroundMusicsNormal, &MusicDatabase::BackgroundMusicNormal},
        {&music->Au_NormalEnemies, &MusicDatabase::Au_NormalEnemy},
        {&music->Au_GoldEnemies, &MusicDatabase::Au_GoldEnemy},
        {&music->Aus_BossApear, &MusicDatabase::Au_BossApear},
        {&music->Aus_ShipStartGameReady, &MusicDatabase::Au_ShipStartGameReady},
        {&music->Aus_ShipEndGameVictory, &MusicDatabase::Au_ShipEndGameVictory},
        {&music->Aus_couwndown, &MusicDatabase::Au_coutdown},
    };
    for (const auto& [group, draw] : groups) {
        ASSERT_GE(group->size(), 2u);
        std::set<const engine::AudioClip*> seen;
        // If the draw is even, 60 tries on a group of two miss one of the clips with a chance of
        // about 2 in 2 to the 60th. The set compares addresses, so its size also demands that no
        // clip is listed twice.
        for (int i = 0; i < 60; ++i) seen.insert((music->*draw)().get());
        EXPECT_EQ(seen.size(), group->size());
        for (const MusicDatabase::Clip& clip : *group) {
            EXPECT_EQ(seen.count(clip.get()), 1u) << clip.GetPath();
            EXPECT_FALSE(clip->isPlaceholder()) << clip.GetPath();
        }
    }

    // Done last because it empties a group that the loop above needs. An empty group must give
    // null and one error line instead of reading past its end.
    music->Aus_couwndown.clear();
    EXPECT_EQ(music->Au_coutdown(), nullptr);
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "empty clip group"), 1u);
}

}  // namespace
