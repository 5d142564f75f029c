/*
 * Places the 18 zone levels and the easy endless level, and checks their content against the rules
 * of the game's design: waves, bosses, formations, paths, strength and special events. PlaceAll
 * loads the two level databases and hands each record to Place, which sets the current zone,
 * instantiates the level's template and notes the boss that the script preloaded. Each test places
 * the levels anew and walks the resulting objects, mostly without running a frame. The level's
 * name goes into the failure messages, so that a broken level can be found from the output. Zones
 * have six levels each, and the levels' order in the database gives their number within the zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/gameplay_controller.h"
#include "combat/enemy_house_controller.h"
#include "combat/enemy_move_controller.h"
#include "combat/wave_contain_manager.h"
#include "combat/showers.h"
#include "combat/wave_event.h"
#include "combat/wave_spawn_manager.h"
#include "core/game_utils.h"
#include "data/content_database.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Rule = enum EnemyHouseController::MoveOnHouseRule;
using Mode = enum EnemyHouseController::FallOutMode;

// One shipped level: its record and its template placed beside a battle controller that is
// never switched on (it loads the zone's boss for the script; nothing spawns in the first
// frames).
struct PlacedLevel {
    Level record;
    bool endless = false;
    // Stays 0 for the endless level, which has no place in a zone, so code that indexes by number
    // has to test endless first.
    int number = 0;  // level within its zone, 1..6
    // The root and the script stay null when the template cannot be loaded; the tests assert on
    // one of them before they go on.
    GameObject* root = nullptr;
    WaveSpawnManager* script = nullptr;
    BaseCharacter* boss = nullptr;  // what the script preloaded
};

// Gives the tests a battle controller for the level scripts to find, the content databases, and
// the helpers that place levels and look up enemy hit points.
class LevelContentTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::GameObject* stand = MakeObject("Gameplay");
        stand->SetActive(false);
        battle_ = stand->AddComponent<GameplayController>();
        // Set by hand, as the controller's object is switched off before the component is added
        // and stays so. The placed levels leave their boss on this controller, where Place picks
        // it up.
        GameplayController::Instance = battle_;
        engine::Instantiate(LoadTemplate("Pindle/Prefabs/Databases/DBController"));
        engine::Console::ClearLines();  // the levels' lines only
    }

    std::vector<PlacedLevel> PlaceAll() {
        std::vector<PlacedLevel> out;
        auto db = engine::Resources::Load<LevelDatabase>("Data/Levels/LevelDatabase");
        auto endless = engine::Resources::Load<EndlessDatabase>("Data/Levels/EndlessDatabase");
        // EXPECT and an early return are used because ASSERT works only in functions that return
        // void. A missing database thus fails the test and gives an empty list.
        EXPECT_TRUE(db && endless);
        if (!db || !endless) return out;
        EXPECT_EQ(db->listLevel.size(), 18u);
        for (std::size_t i = 0; i < db->listLevel.size(); ++i) {
            // The list runs zone by zone, six levels each: index 7 gives 7 % 6 + 1 = 2, the second
            // level of zone 2.
            out.push_back(Place(db->listLevel[i], false, static_cast<int>(i % 6) + 1));
        }
        out.push_back(Place(endless->LevelEasy, true, 0));
        return out;
    }

    // Ids by the enemy records' hit points: the ordinary records and the zones' kinds.
    float HitPoints(int id, int zone) const {
        // Indexed by id - 1, so the order of the names is part of the meaning: id 3 reads the
        // Drone record. Ids must be -1 or 1 to 8, and the zone 1 to 3.
        static const char* const kKinds[] = {"Scout", "Wasp", "Drone", "Striker", "Bulwark", "Reaper", "Golden", "Carrier"};
        static const char* const kZoneKinds[] = {"Drone", "Striker", "Reaper"};
        // The id -1 stands for the zone's own kind: in zone 2 it reads the Striker record, the
        // same one as id 4.
        const std::string kind = id == -1 ? kZoneKinds[zone - 1] : kKinds[id - 1];
        engine::AssetRef<EnemyDatabase> record("Data/Enemies/" + kind);
        EXPECT_TRUE(record) << kind;
        // A record that did not load has already failed the test; 0 lets the sum of the level's
        // strength go on.
        return record ? record->HP : 0.0f;
    }

    static std::vector<EnemyMoveController*> Groups(GameObject* root) {
        return root->GetComponentsInChildren<EnemyMoveController>(true);
    }
    static std::vector<EnemyHouseController*> Formations(GameObject* root) {
        return root->GetComponentsInChildren<EnemyHouseController>(true);
    }

private:
    PlacedLevel Place(const Level& record, bool endless, int number) {
        PlacedLevel level{record, endless, number};
        GameUtils::currentZone = record.zoneIndex;
        // Cleared before the level is made, because the script puts its boss here while the level
        // is being placed. Otherwise level 1-4 would seem to have the mini boss left by 1-3. The
        // zone, too, has to be set first, as it decides which boss is loaded.
        battle_->Boss = nullptr;
        GameObject* prototype = LoadTemplate("Pindle/Levels/Level_" + record.LevelName);
        if (!prototype) return level;
        level.root = engine::Instantiate(prototype);
        level.script = level.root->GetComponentInChildren<WaveSpawnManager>(true);
        level.boss = battle_->Boss.get();
        return level;
    }

    GameplayController* battle_ = nullptr;
};

// Takes the bounds themselves as inside. It checks both axes in one expectation, so that a failure
// prints the whole point along with the place it belongs to.
void ExpectInField(const std::string& where, Vector3 p) {
    EXPECT_TRUE(p.x >= -4.0f && p.x <= 4.0f && p.y >= -6.0f && p.y <= 7.0f) << where << " (" << p.x << ", " << p.y << ")";
}

TEST_F(LevelContentTest, EveryLevelLoadsAndStartsWithoutAnErrorLine) {
    const std::vector<PlacedLevel> levels = PlaceAll();
    ASSERT_EQ(levels.size(), 19u);
    // Two frames let the placed objects start, so that lines logged during the start are caught as
    // well as those from loading.
    Step(2);
    // Each logged line becomes a failure of its own, so one run shows the full list of content
    // errors.
    for (const std::string& line : Lines(engine::LogLevel::Error)) ADD_FAILURE() << line;
    for (const std::string& line : Lines(engine::LogLevel::Warning)) ADD_FAILURE() << line;
    for (const PlacedLevel& level : levels) {
        ASSERT_NE(level.script, nullptr) << level.record.LevelName;
        EXPECT_GT(level.script->totalTime, 0) << level.record.LevelName;
        EXPECT_FALSE(level.script->Item_Upgrade_Rule.empty()) << level.record.LevelName;
    }
}

// Main waves: 6 in the first level of a zone up to 9 in the sixth, each a WaveCount of 1 to 3
// sub-waves; the last main wave of x-3 and x-6 opens with the boss event, and no other wave
// holds a boss event.
TEST_F(LevelContentTest, MainWavesAndBossWaves) {
    for (const PlacedLevel& level : PlaceAll()) {
        const std::string& name = level.record.LevelName;
        ASSERT_NE(level.script, nullptr) << name;
        engine::Transform* script = level.script->transform();
        const int expected[] = {6, 7, 7, 8, 8, 9};
        // The endless level has number 0, which would index the table at -1, so it is checked
        // against the range 6 to 9 instead.
        if (level.endless) {
            EXPECT_GE(script->childCount(), 6) << name;
            EXPECT_LE(script->childCount(), 9) << name;
        } else {
            EXPECT_EQ(script->childCount(), expected[level.number - 1]) << name;
        }
        // The direct children of the script are the main waves; the script's own count must agree
        // with them.
        EXPECT_EQ(level.script->totalWave, script->childCount()) << name;
        for (int w = 0; w < script->childCount(); ++w) {
            GameObject* wave = script->GetChild(w)->gameObject();
            ASSERT_NE(wave->GetComponent<WaveCount>(), nullptr) << name << " " << wave->name();
            EXPECT_GE(wave->transform()->childCount(), 1) << name << " " << wave->name();
            EXPECT_LE(wave->transform()->childCount(), 3) << name << " " << wave->name();
        }
        std::vector<WaveEvent*> events = level.root->GetComponentsInChildren<WaveEvent>(true);
        // Only boss events remain, since rock, gift and golden bird events may sit in any level
        // and have their own test below.
        std::erase_if(events, [](WaveEvent* e) { return e->waveEvent != WaveEvent::WaveEventType::CALLBOSSSTART; });
        const bool boss = !level.endless && (level.number == 3 || level.number == 6);
        ASSERT_EQ(events.size(), boss ? 1u : 0u) << name;
        if (!boss) {
            // A level without a boss event must not have preloaded a boss either.
            EXPECT_EQ(level.boss, nullptr) << name;
            continue;
        }
        ASSERT_NE(level.boss, nullptr) << name;
        // Instantiate adds "(Clone)" to the name, so level 2-3 expects MiniBoss2(Clone) and level
        // 2-6 expects Boss2(Clone).
        EXPECT_EQ(level.boss->name(), (level.number == 3 ? "MiniBoss" : "Boss") + std::to_string(level.record.zoneIndex) + "(Clone)");
        WaveEvent* event = events.front();
        EXPECT_EQ(event->waveEvent, WaveEvent::WaveEventType::CALLBOSSSTART) << name;
        EXPECT_EQ(event->bossType, level.number == 3 ? WaveEvent::BossType::MINIBOSS : WaveEvent::BossType::BIGBOSS);
        engine::Transform* last = script->GetChild(script->childCount() - 1);
        // Comparing the transforms ties the event to one exact object: a boss event elsewhere in
        // the last wave would fail.
        EXPECT_EQ(event->transform(), last->GetChild(0)) << name << ": the boss is the last main wave's first sub-wave";
    }
}

// Each formation carries its container, holds only groups, lists them all, and each group
// takes one slot of the grid per spawn with the grid's id for it; its fly-outs and chases
// name slots of the grid.
TEST_F(LevelContentTest, FormationsFitTheirGrids) {
    for (const PlacedLevel& level : PlaceAll()) {
        const std::string& name = level.record.LevelName;
        ASSERT_NE(level.root, nullptr) << name;
        const std::vector<EnemyHouseController*> formations = Formations(level.root);
        EXPECT_GE(formations.size(), 2u) << name;
        for (EnemyHouseController* f : formations) {
            const std::string where = name + " " + f->gameObject()->name();
            EXPECT_NE(f->GetComponent<WaveContainManager>(), nullptr) << where;
            ASSERT_TRUE(f->mapRoot) << where;
            ASSERT_TRUE(f->StandData) << where;
            EXPECT_TRUE(f->StandData.GetPath().starts_with("Pindle/Levels/Grids/")) << where;
            // Reads the grid named by StandData into houseInfor, on whose slots the checks below
            // rest. The two assertions before it make sure that there is a map root and a grid to
            // read.
            f->GetDataFromHouseFile();
            const int slots = static_cast<int>(f->houseInfor->pos.size());
            ASSERT_GT(slots, 0) << where;
            // An assertion, because the loop below uses one index for both the children and this
            // list; the order has to match too.
            ASSERT_EQ(f->enemyMove.size(), static_cast<std::size_t>(f->transform()->childCount())) << where;
            // Shared by the formation's groups, so a slot used twice is found both within one
            // group and between two.
            std::set<int> taken;
            for (int i = 0; i < f->transform()->childCount(); ++i) {
                EnemyMoveController* group = f->transform()->GetChild(i)->GetComponent<EnemyMoveController>();
                ASSERT_NE(group, nullptr) << where << " child " << i;
                EXPECT_EQ(f->enemyMove[static_cast<std::size_t>(i)].get(), group) << where;
                // The two lists run in parallel: spawn k is of kind enemieIdsOnWave[k] and takes
                // slot houseAssetPosition[k]. With ids {1, 1, 2} and slots {0, 1, 5}, the third
                // spawn sits in slot 5, where the grid must also say 2.
                ASSERT_EQ(group->houseAssetPosition.size(), group->enemieIdsOnWave.size()) << where;
                for (std::size_t k = 0; k < group->houseAssetPosition.size(); ++k) {
                    const int slot = group->houseAssetPosition[k];
                    // Asserted rather than expected, because the slot is used as an index into the
                    // grid a few lines on.
                    ASSERT_TRUE(slot >= 0 && slot < slots) << where << " slot " << slot;
                    EXPECT_TRUE(taken.insert(slot).second) << where << " slot " << slot << " taken twice";
                    EXPECT_EQ(group->enemieIdsOnWave[k], f->houseInfor->enemisInfor[static_cast<std::size_t>(slot)])
                        << where << " slot " << slot;
                }
            }
            for (const FlyoutInfor& out : f->flyOuts) {
                EXPECT_FALSE(out.startPosID.empty()) << where;
                for (int slot : out.startPosID) EXPECT_TRUE(slot >= 0 && slot < slots) << where << " fly-out " << slot;
            }
            for (const ChaseInfor& chase : f->flyOutsChase) {
                EXPECT_TRUE(chase.EnemyIndex >= 0 && chase.EnemyIndex < slots) << where;
                EXPECT_GT(chase.TimeMove, 0.0f) << where;
            }
            // The fall-out mode decides which list the formation draws on: ByPath needs fly-outs,
            // the other mode needs chases. The list of the unused mode may be empty.
            EXPECT_EQ(f->FallOutMode == Mode::ByPath ? f->flyOuts.empty() : f->flyOutsChase.empty(), false) << where;
        }
    }
}

// Groups fly paths inside x +-4, y -6..7 (fly-outs as flipped and moved at play); every group
// has its ids, its fire between 30 and 80 percent every 1.5 to 0.6 s, speed 2.5 to 5.
TEST_F(LevelContentTest, GroupsAndPathsStayInRange) {
    for (const PlacedLevel& level : PlaceAll()) {
        const std::string& name = level.record.LevelName;
        ASSERT_NE(level.root, nullptr) << name;
        for (EnemyMoveController* g : Groups(level.root)) {
            const std::string where = name + " " + g->gameObject()->name();
            EXPECT_FALSE(g->enemieIdsOnWave.empty()) << where;
            ExpectInField(where, g->transform()->position());
            // Start path points are checked as they are stored, while the fly-outs below are first
            // put through their flips and offset.
            for (const Vector3& p : *g->startMoveNodesData.pathArray) ExpectInField(where, p);
            EXPECT_TRUE(g->shootPercent >= 30 && g->shootPercent <= 80) << where;
            // The small tolerance keeps a value stored as exactly 0.6 or 1.5 from failing through
            // float rounding.
            EXPECT_TRUE(g->shootUpdateTime >= 0.6f - 1e-4f && g->shootUpdateTime <= 1.5f + 1e-4f) << where;
            EXPECT_TRUE(g->speedMove >= 2.5f - 1e-4f && g->speedMove <= 5.0f + 1e-4f) << where;
        }
        for (EnemyHouseController* f : Formations(level.root)) {
            for (const FlyoutInfor& out : f->flyOuts) {
                const PathData& path = out.pathData;
                // The points are computed as at play, since a path that fits as stored can leave
                // the field once it is mirrored or shifted.
                for (const Vector3& p : PathUtil::GetListPoint(*path.pathArray, path.flipX, path.flipY, path.offet)) {
                    ExpectInField(name + " " + f->gameObject()->name() + " fly-out", p);
                }
            }
        }
    }
}

// Strength (spawns x record HP x the groups' multiplier) never falls within a zone, and level
// k of a zone is stronger than level k of the zone before; multipliers 1, 2, 3 by zone from
// the fourth level. Kinds: zone 1 flies 1-3, zone 2 adds 4-5, zone 3 adds 6 and 8; the zone's
// kind (-1) from the third level on; one golden (7) group per zone.
TEST_F(LevelContentTest, DifficultyRisesAndKindsFollowTheZones) {
    // Keyed by level name, such as "2-4", which the comparison at the end builds again from zone
    // and number.
    std::map<std::string, float> strength;
    std::map<int, int> goldenGroups;
    for (const PlacedLevel& level : PlaceAll()) {
        const std::string& name = level.record.LevelName;
        ASSERT_NE(level.root, nullptr) << name;
        const int zone = level.record.zoneIndex;
        // The kinds add up from zone to zone: zone 3 may also use what zones 1 and 2 have. The ids
        // -1 and 7 are left out, as they follow rules of their own.
        std::set<int> allowed = {1, 2, 3};
        if (zone >= 2) allowed.insert({4, 5});
        if (zone >= 3) allowed.insert({6, 8});
        bool zoneKind = false;
        float total = 0.0f;
        for (EnemyMoveController* g : Groups(level.root)) {
            const std::string where = name + " " + g->gameObject()->name();
            // HPMultiValue counts only with overrideHP switched on; without it a group has its
            // records' plain hit points.
            const int multi = g->overrideHP ? g->HPMultiValue : 1;
            if (!level.endless) {
                EXPECT_EQ(multi, level.number >= 4 ? zone : 1) << where;
            }
            // Golden means that each id of the group is 7. A single 7 among other kinds is not
            // golden and fails the check of allowed ids. An empty list would count as golden too,
            // but the range test above demands ids.
            const bool golden = std::all_of(g->enemieIdsOnWave.begin(), g->enemieIdsOnWave.end(), [](int id) { return id == 7; });
            if (golden && !level.endless) ++goldenGroups[zone];
            for (int id : g->enemieIdsOnWave) {
                if (id == -1) {
                    zoneKind = true;
                    EXPECT_TRUE(!level.endless && level.number >= 3) << where << ": the zone's kind comes from x-3";
                } else if (!golden) {
                    EXPECT_TRUE(allowed.contains(id)) << where << ": id " << id;
                }
                // Each spawn adds its record's hit points times the multiplier: three spawns of 10
                // hit points in a group with multiplier 2 add 60. Golden groups count as well.
                total += HitPoints(id, zone) * static_cast<float>(multi);
            }
        }
        // Checked in both directions: the zone's kind has to appear from the third level on and
        // must not appear before it.
        EXPECT_EQ(zoneKind, !level.endless && level.number >= 3) << name;
        strength[name] = total;
    }
    for (int zone = 1; zone <= 3; ++zone) {
        EXPECT_EQ(goldenGroups[zone], 1) << "zone " << zone;
        // Level 2-4 is compared with 2-3, where equal strength is enough, and with 1-4, which it
        // must exceed. A name missing from the map reads as 0, so the record names have to follow
        // this zone-number form.
        for (int k = 1; k <= 6; ++k) {
            const std::string here = std::to_string(zone) + "-" + std::to_string(k);
            if (k > 1) {
                EXPECT_GE(strength[here], strength[std::to_string(zone) + "-" + std::to_string(k - 1)]) << here;
            }
            if (zone > 1) {
                EXPECT_GT(strength[here], strength[std::to_string(zone - 1) + "-" + std::to_string(k)]) << here;
            }
        }
    }
}

// At least six grids of at most seven cells a row, every row ending "."; each zone uses four
// of them or more; across the game every dance and both fall-outs are used.
TEST_F(LevelContentTest, GridsDancesAndFallOutsAcrossTheGame) {
    std::set<std::string> grids;
    std::map<int, std::set<std::string>> byZone;
    std::set<Rule> dances;
    std::set<Mode> fallOuts;
    for (const PlacedLevel& level : PlaceAll()) {
        ASSERT_NE(level.root, nullptr) << level.record.LevelName;
        for (EnemyHouseController* f : Formations(level.root)) {
            grids.insert(f->StandData.GetPath());
            byZone[level.record.zoneIndex].insert(f->StandData.GetPath());
            dances.insert(f->MoveOnHouseRule);
            fallOuts.insert(f->FallOutMode);
        }
    }
    EXPECT_GE(grids.size(), 6u);
    for (int zone = 1; zone <= 3; ++zone) EXPECT_GE(byZone[zone].size(), 4u) << "zone " << zone;
    // Counts distinct values, so each of the 11 dances has to occur in at least one formation.
    EXPECT_EQ(dances.size(), 11u);
    EXPECT_EQ(fallOuts.size(), 2u);
    // A grid used by several formations is read once here, since the set holds each path only
    // once.
    for (const std::string& path : grids) {
        engine::AssetRef<engine::TextAsset> grid(path);
        ASSERT_TRUE(grid) << path;
        const std::string text = engine::Trim(grid->text());
        EXPECT_TRUE(text.ends_with(".")) << path;
        // The text ends with a dot, so the last piece after the split is empty and is skipped.
        // "1,1,2." gives one row of three cells, counted by its commas.
        for (const std::string& row : engine::Split(text, U'.')) {
            const std::string cells = engine::Trim(row);
            if (cells.empty()) continue;
            EXPECT_LE(engine::Split(cells, U',').size(), 7u) << path << ": " << cells;
        }
    }
}

}  // namespace

namespace {

// One special wave per level, each with settings of its own: every zone has a rock shower, a
// gift shower and a golden bird; the endless level (which keeps only rock showers) a rock
// shower. Rock totals 30 to 60, big percents 30 to 70, angles that fall down.
TEST_F(LevelContentTest, EveryZoneHasARockShowerAGiftShowerAndTheGoldenBird) {
    using Type = WaveEvent::WaveEventType;
    std::map<int, std::set<Type>> byZone;
    // Gathered over the whole game and compared at the end: a single level is free in its choice
    // of angle, while the levels together must use the three.
    std::set<int> rockAngles, giftAngles;
    for (const PlacedLevel& level : PlaceAll()) {
        const std::string& name = level.record.LevelName;
        ASSERT_NE(level.root, nullptr) << name;
        std::vector<WaveEvent*> specials;
        for (WaveEvent* e : level.root->GetComponentsInChildren<WaveEvent>(true)) {
            if (e->waveEvent != Type::CALLBOSSSTART) specials.push_back(e);
        }
        ASSERT_EQ(specials.size(), 1u) << name;
        const WaveEvent* e = specials.front();
        // The event has to sit directly under a main wave, which is the object that carries
        // WaveCount.
        EXPECT_NE(e->transform()->parent()->GetComponent<WaveCount>(), nullptr) << name << ": a sub-wave";
        if (level.endless) {
            EXPECT_EQ(e->waveEvent, Type::CALLROCKATTACK) << name;
        } else {
            // The endless level is kept out of the zone sets, so its rock shower cannot stand in
            // for one that a zone lacks.
            byZone[level.record.zoneIndex].insert(e->waveEvent);
        }
        switch (e->waveEvent) {
            case Type::CALLROCKATTACK: {
                // Without the override the wave would not carry settings of its own, and the
                // numbers checked below would mean nothing.
                ASSERT_TRUE(e->overrideRockAttackData) << name;
                const RockAttackData& d = e->rockAttackData;
                EXPECT_TRUE(d.totalRock >= 30 && d.totalRock <= 60) << name;
                EXPECT_TRUE(d.percentBigRock >= 30 && d.percentBigRock <= 70) << name;
                EXPECT_GT(d.speedRock, 0.0f) << name;
                rockAngles.insert(d.angleRock);
                break;
            }
            case Type::CALLGIFTATTACK:
                ASSERT_TRUE(e->overrideGiftAttackData) << name;
                EXPECT_GT(e->giftAttackData.totalGift, 0) << name;
                giftAngles.insert(e->giftAttackData.angle);
                break;
            case Type::CALLGOLDBRACKLE:
                // One of the two limits is enough: a largest number of coins or a largest time.
                EXPECT_TRUE(e->ShowBonus_maxCoin >= 1 || e->ShowBonus_maxTime >= 1) << name << ": a limit ends the bird";
                break;
            default:
                ADD_FAILURE() << name << ": an unexpected event";
        }
    }
    const std::set<Type> all = {Type::CALLROCKATTACK, Type::CALLGIFTATTACK, Type::CALLGOLDBRACKLE};
    // Compares whole sets, so a zone lacking one of the three kinds fails.
    for (int zone = 1; zone <= 3; ++zone) EXPECT_EQ(byZone[zone], all) << "zone " << zone;
    // Equality asks both that no other angle occurs and that each of the three is used. All are
    // negative, hence downward, with -90 straight down.
    EXPECT_EQ(rockAngles, (std::set<int>{-120, -90, -60}));
    EXPECT_EQ(giftAngles, (std::set<int>{-120, -90, -60}));
}

}  // namespace
