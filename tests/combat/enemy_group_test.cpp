/*
 * Runs enemy groups and formations frame by frame and checks spawning, fire, drops, turn-aways and
 * the ways a wave ends. MakeGroup and MakeFormation build their objects switched off, let the
 * test's setup change the fields and only then switch them on, so startup sees the final values.
 * Tests then step until enough enemies have spawned, kill some with TakeDamage or let them fly on,
 * and look at the group, its house and the wave-clear count. Groups and formations can destroy
 * themselves on the way, so tests that outlive them hold a Ref. The last two tests cover the point
 * lists that the paths are made of and need no stage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/enemy_house_controller.h"
#include "combat/enemy_move_controller.h"
#include "combat/paths.h"
#include "combat/wave_contain_manager.h"
#include "engine/time/time.h"
#include "enemy_fixture.h"

namespace {

using engine::Vector3;

// Globals, because the message handler is a plain function. SetUp resets the count but not the
// position, so lastClearAt means something only once waveClears has gone up.
int waveClears = 0;
Vector3 lastClearAt;
void CountClear(GameEvent::OnAWaveClear* msg) {
    ++waveClears;
    lastClearAt = msg->pos;
}

// A formation that counts the ends of its groups' fly-ins.
class CountingHouse : public EnemyHouseController {
    ENGINE_BEHAVIOUR(CountingHouse, EnemyHouseController)
public:
    int endMoves = 0;
    // Does not call the base version, so the formation's own reaction to the finished fly-in stays
    // out of these tests.
    void SetEndMove() override { ++endMoves; }
};

class GroupTest : public enemy_testing::EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        waveClears = 0;
        // Has to follow the base SetUp, which calls EventHandlerIni before any handler is added.
        GameUtils::AddHandler<GameEvent::OnAWaveClear>(&CountClear);
    }

    // A group at `at` whose fields `setup` fills before it is created; by default it flies
    // straight down through the view at 10 units per second and leaves below it.
    EnemyMoveController* MakeGroup(const std::function<void(EnemyMoveController&)>& setup,
                                   engine::GameObject* parent = nullptr, Vector3 at = {0.0f, 4.0f, 0.0f}) {
        engine::GameObject* o = MakeObject("group", parent);
        // Kept off until `setup` has run, so the group does not start with the default path, ids
        // or speed.
        o->SetActive(false);
        o->transform()->SetPosition(at);
        auto* g = o->AddComponent<EnemyMoveController>();
        g->startMoveNodesData.pathArray = PointList({{0.0f, 0.0f, 0.0f}, {0.0f, -7.0f, 0.0f}});
        g->enemieIdsOnWave = {1};
        g->speedMove = 10.0f;
        setup(*g);
        o->SetActive(true);
        return g;
    }
    // A formation group flying into slots 0.. of a row at y = 2.
    void MakeFormationGroup(EnemyMoveController& g, EnemyHouseController* house, int count) {
        auto grid = std::make_shared<HouseInfor>();
        // Six slots 0.6 apart and centred on x = 0: -1.5, -0.9, -0.3, 0.3, 0.9, 1.5. Slot entries
        // are clamped to 0..5.
        for (int i = 0; i < 6; ++i) grid->pos.push_back({-1.5f + 0.6f * i, 2.0f, 0.0f});
        g.houseInfor = grid;
        g.myEnemyHouse = house;
        // Overwrites ids, slot entries and path, so a caller that wants other values must set them
        // after this call.
        g.enemieIdsOnWave.assign(count, 1);
        g.houseAssetPosition.clear();
        for (int i = 0; i < count; ++i) g.houseAssetPosition.push_back(i);
        g.startMoveNodesData.pathArray = PointList({{0.0f, 3.0f, 0.0f}});
        g.moveSameTime = true;
    }
    bool WaitForSpawns(EnemyMoveController* g, int n) {
        // enemies_ined keeps its entries when enemies die, so it counts all spawns so far and its
        // indices stay valid after kills.
        return StepUntil([&] { return static_cast<int>(g->enemies_ined.size()) >= n; }, 1200);
    }
    // A Ref reads null once its object is destroyed, which a raw pointer could not show.
    static bool Gone(const engine::Ref<EnemyMoveController>& g) { return g.get() == nullptr; }

    // A formation as the levels build it: the shipped seven-slot line over a map root at
    // (0, 2) (or none), its group container, one group of seven flying into the slots from
    // above; no dance.
    struct Formation {
        // The formation and its group may be destroyed while a test still holds this struct.
        // `house` is a raw pointer, so it may be used only while `object` is set.
        engine::Ref<engine::GameObject> object;
        EnemyHouseController* house = nullptr;
        engine::Ref<EnemyMoveController> group;
    };
    Formation MakeFormation(bool withMapRoot, const std::function<void(EnemyHouseController&)>& setup) {
        engine::GameObject* o = MakeObject("formation");
        o->SetActive(false);
        auto* house = o->AddComponent<EnemyHouseController>();
        o->AddComponent<WaveContainManager>();
        if (withMapRoot) {
            engine::GameObject* root = MakeObject("mapRoot");
            root->transform()->SetPosition({0.0f, 2.0f, 0.0f});
            house->mapRoot = root->transform();
        }
        house->StandData.SetPath("Pindle/Levels/Grids/Line");
        house->MoveOnHouseRule = EnemyHouseController::MoveOnHouseRule::NOTMOVE;
        // Built as a child of `o` while `o` is still off, so the group cannot begin its fly-in
        // before the house knows it.
        EnemyMoveController* g = MakeGroup(
            [](EnemyMoveController& g) {
                g.enemieIdsOnWave.assign(7, 1);
                g.houseAssetPosition = {0, 1, 2, 3, 4, 5, 6};
                g.startMoveNodesData.pathArray = PointList({{0.0f, 3.5f, 0.0f}});
                g.moveSameTime = true;
            },
            o);
        g->gameObject()->SetActive(false);  // the formation switches it on
        house->enemyMove = {g};
        // Runs after the defaults and before the switch-on, so a test can add fly-outs or a chase
        // that the house sees from its start.
        setup(*house);
        o->SetActive(true);
        return {o, house, g};
    }
};

// ---- spawning

TEST_F(GroupTest, EnemyIdsPickTheirRecords) {
    struct Case {
        std::vector<int> ids;
        bool same;
        std::vector<float> hp;  // per spawn: record k has 10 (k + 1), the zone's record 99
    };
    // Ids count from 1. With `same`, the first id serves the whole wave, so {3, 5} gives 30 and
    // 30. An id of -1 takes the zone's record, while others are clamped into the list: 0 and -5
    // become 1 (HP 10), and 99 becomes 6 (HP 60).
    for (const Case& c : {Case{{3, 5}, true, {30, 30}}, Case{{3, 5}, false, {30, 50}}, Case{{0}, false, {10}},
                          Case{{-1}, false, {99}}, Case{{-5}, false, {10}}, Case{{99}, false, {60}}}) {
        EnemyMoveController* g = MakeGroup([&](EnemyMoveController& g) {
            g.enemieIdsOnWave = c.ids;
            g.enemiesSameForWave = c.same;
            g.moveOffset = 0.0f;
        });
        ASSERT_TRUE(WaitForSpawns(g, static_cast<int>(c.ids.size())));
        for (std::size_t i = 0; i < c.hp.size(); ++i) {
            EXPECT_FLOAT_EQ(g->enemies_ined[i]->HP, c.hp[i]) << "ids[0] " << c.ids[0] << " spawn " << i;
        }
    }
}

TEST_F(GroupTest, NoRecordsMeansTheZonesRecord) {
    // With an empty list there is nothing to clamp id 4 into, so the spawn falls back to the
    // zone's record with HP 99.
    UseRecords(0);
    EnemyMoveController* g = MakeGroup([](EnemyMoveController& g) { g.enemieIdsOnWave = {4}; });
    ASSERT_TRUE(WaitForSpawns(g, 1));
    EXPECT_FLOAT_EQ(g->enemies_ined[0]->HP, 99.0f);
}

TEST_F(GroupTest, SpawnIntervalsHaveTheirFloorsAndTheFormationsWait) {
    struct Case {
        std::string what;
        std::function<void(EnemyMoveController&)> setup;
        double dt;
        float interval;  // seconds between two spawns, within a frame
    };
    auto* house = MakeWith<CountingHouse>("house");
    // The same-time formation steps at 0.005 s because its 0.01 s interval is shorter than a frame
    // of 1/60 s and could not be measured with one.
    const std::vector<Case> cases = {
        {"free flyers, offset 0", [](EnemyMoveController& g) { g.moveOffset = 0.0f; }, 1.0 / 60.0, 0.2f},
        {"free flyers, offset 0.5", [](EnemyMoveController& g) { g.moveOffset = 0.5f; }, 1.0 / 60.0, 0.5f},
        {"formation, same time", [&](EnemyMoveController& g) { MakeFormationGroup(g, house, 3); }, 0.005,
         0.01f},
        {"first of four groups",
         [&](EnemyMoveController& g) {
             MakeFormationGroup(g, house, 3);
             g.moveSameTime = false;
             g._spawnIndexTotal = 4;
         },
         1.0 / 60.0, 2.333f},
        {"fourth of four groups",
         [&](EnemyMoveController& g) {
             MakeFormationGroup(g, house, 3);
             g.moveSameTime = false;
             g._spawnIndexTotal = 4;
             // The only change from the case before, and it shortens the wait by 0.25 s, from
             // 2.333 to 2.083.
             g._spawnIndex = 4;
         },
         1.0 / 60.0, 2.083f},
    };
    for (const Case& c : cases) {
        EnemyMoveController* g = MakeGroup([&](EnemyMoveController& g) {
            g.enemieIdsOnWave = {1, 1, 1};
            c.setup(g);
        });
        std::vector<float> at;
        for (int frame = 0; frame < 2000 && at.size() < 3; ++frame) {
            const std::size_t before = g->enemies_ined.size();
            Step(1, c.dt);
            // Notes one time per frame, however many spawned in it. Two of the three in one frame
            // would leave `at` short and fail the size check.
            if (g->enemies_ined.size() > before) at.push_back(engine::Time::time());
        }
        ASSERT_EQ(at.size(), 3u) << c.what;
        // Spawns are seen only at frame ends, so a gap can be off by one frame; the extra 1e-4
        // takes up float rounding. At 1/60 s, an interval of 0.5 may measure about 0.483 to 0.517.
        EXPECT_NEAR(at[2] - at[1], c.interval, c.dt + 1e-4) << c.what;
        EXPECT_NEAR(at[1] - at[0], c.interval, c.dt + 1e-4) << c.what;
        engine::Object::Destroy(g->gameObject());
        Step();
    }
}

TEST_F(GroupTest, AGroupWithoutPathPointsOrIdsRemovesItselfNamingIt) {
    for (int i = 0; i < 2; ++i) {
        // The first round has no path points and the second no ids. Each must log one warning,
        // which makes the two lines counted below, and the group destroys itself, hence the Ref.
        engine::Ref<EnemyMoveController> g = MakeGroup([i](EnemyMoveController& g) {
            if (i == 0) g.startMoveNodesData.pathArray = PointList();
            if (i == 1) g.enemieIdsOnWave.clear();
        });
        Step(90);
        EXPECT_TRUE(Gone(g));
    }
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "group: the enemy group has no start path points or no enemy ids").size(), 2u);
    EXPECT_TRUE(engine::FindObjectsOfType<BaseEnemy>().empty());
}

TEST_F(GroupTest, AFormationGroupWithTooFewSlotEntriesIsNamedAndSpawnsOnePerEntry) {
    auto* house = MakeWith<CountingHouse>("house");
    EnemyMoveController* g = MakeGroup([&](EnemyMoveController& g) {
        MakeFormationGroup(g, house, 3);
        g.enemieIdsOnWave.assign(5, 1);
        // Three entries for five ids limit the wave to three spawns. With six slots, 9 is clamped
        // to 5 and -2 to 0.
        g.houseAssetPosition = {0, 9, -2};
    });
    // Checked before any frame is stepped: the mismatch is reported as the group is switched on,
    // not when the entries run out.
    EXPECT_EQ(Lines(engine::LogLevel::Error, "group: 5 enemy ids but 3 slot entries").size(), 1u);
    ASSERT_TRUE(WaitForSpawns(g, 3));
    // Gives a fourth spawn time to appear, which waiting for three alone would not rule out.
    Step(30);
    EXPECT_EQ(g->enemies_ined.size(), 3u);
    EXPECT_EQ(g->enemies_ined[1]->inHouseIndex, 5) << "clamped into the slots";
    EXPECT_EQ(g->enemies_ined[2]->inHouseIndex, 0);
    EXPECT_EQ(house->enemies[5], g->enemies_ined[1]);
}

// ---- fire

TEST_F(GroupTest, TheFireBudgetAndTheTickChance) {
    struct Case {
        int budget;
        int percent;
        int ticks;
        int minOrders;
        int maxOrders;
    };
    // A budget of 3 stops the orders at three, and -1 sets no limit. The bounds fit a chance of
    // percent + 1 in 100: 99 orders on each tick, 0 still gives about 10 in 1000, and 50 gives
    // about 510.
    for (const Case& c : {Case{3, 99, 200, 3, 3}, Case{-1, 99, 200, 200, 200}, Case{-1, 0, 1000, 3, 20},
                          Case{-1, 50, 1000, 450, 570}}) {
        EnemyMoveController* g = MakeGroup([&](EnemyMoveController& g) {
            g.maxBulletCanShoot = c.budget;
            g.shootPercent = c.percent;
            g.startMoveNodesData.pathArray = PointList({{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}});
            g.speedMove = 0.001f;  // stays in view
        });
        ASSERT_TRUE(WaitForSpawns(g, 1));
        ASSERT_TRUE(g->enemies[0]->canShoot);
        // Calls the tick directly with no frame stepped between, so the group's own timer adds
        // nothing and the number of ticks is exact.
        for (int i = 0; i < c.ticks; ++i) g->ShootBullet();
        EXPECT_GE(g->_bulletCanShootCount, c.minOrders) << c.budget << " " << c.percent;
        EXPECT_LE(g->_bulletCanShootCount, c.maxOrders) << c.budget << " " << c.percent;
        engine::Object::Destroy(g->gameObject());
        Step();
    }
}

TEST_F(GroupTest, NoBudgetMeansNoTicksAndFlyersThatCannotShoot) {
    // Zero means no fire at all, unlike -1, which means no limit: the timer is never set up and
    // the flyer spawns unable to shoot.
    EnemyMoveController* g = MakeGroup([](EnemyMoveController& g) { g.maxBulletCanShoot = 0; });
    ASSERT_TRUE(WaitForSpawns(g, 1));
    EXPECT_FALSE(g->IsInvoking("ShootBullet"));
    EXPECT_FALSE(g->enemies_ined[0]->canShoot);
}

TEST_F(GroupTest, ATickIntervalOfZeroFiresAtMostOnceAFrame) {
    EnemyMoveController* g = MakeGroup([](EnemyMoveController& g) {
        g.maxBulletCanShoot = -1;
        // At 99 each tick gives an order, so the order count can stand for the number of ticks.
        g.shootPercent = 99;
        g.shootStartDelay = 0.0f;
        g.shootUpdateTime = 0.0f;
        g.startMoveNodesData.pathArray = PointList({{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}});
        g.speedMove = 0.001f;
    });
    ASSERT_TRUE(WaitForSpawns(g, 1));
    // Ticks may already have run while the test waited for the spawn, so only the growth over the
    // next 30 frames counts.
    const int before = g->_bulletCanShootCount;
    Step(30);
    EXPECT_GE(g->_bulletCanShootCount - before, 29);
    EXPECT_LE(g->_bulletCanShootCount - before, 30);
}

// ---- drops and turn-aways

TEST_F(GroupTest, OneSpawnCarriesTheChangeShipMarkAndTheFirstKillTheMaxPower) {
    EnemyMoveController* g = MakeGroup([](EnemyMoveController& g) {
        g.enemieIdsOnWave.assign(5, 1);
        g.moveOffset = 0.0f;
        g.dropChangeShipItem = true;
        g.dropMaxPowerItem = true;
        g.speedMove = 0.5f;
    });
    ASSERT_TRUE(WaitForSpawns(g, 5));
    int marked = 0;
    for (const auto& e : g->enemies_ined) marked += e->isDropChangeShipItem() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    // The group clears its own flag once an enemy has taken the mark, which keeps a wave of five
    // from dropping more than one.
    EXPECT_FALSE(g->dropChangeShipItem);
    std::vector<bool> answers;
    // Asking uses up the drop: the first enemy asked gets true and later ones false, whichever
    // enemy it is. Code that asks without dropping the item would lose it.
    for (int i = 0; i < 3; ++i) answers.push_back(g->enemies_ined[i]->isDropMaxPowerItem());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Lines(engine::LogLevel::Log, "drop max1").size(), 1u);
}

TEST_F(GroupTest, TheFirstKillsUseUpTheTurnAways) {
    EnemyMoveController* g = MakeGroup([](EnemyMoveController& g) {
        g.enemieIdsOnWave.assign(5, 1);
        g.moveOffset = 0.0f;
        g.numOfTurnaway = 2;
        g.startMoveNodesData.pathArray = PointList({{1.0f, 0.0f, 0.0f}, {2.0f, -3.0f, 0.0f}});
        g.speedMove = 0.2f;
    });
    ASSERT_TRUE(WaitForSpawns(g, 5));
    // Holding the first list keeps it alive for comparison, so the checks can tell a new list from
    // one changed in place.
    const auto start = g->startMoveNodesData.pathArray.shared();
    // Kills from the newest down, so enemy 0, the oldest, survives all four. Only the first two
    // kills turn the group; the other two find the allowance of 2 used up.
    for (int i = 4; i >= 1; --i) g->enemies_ined[i]->TakeDamage(100.0f, true);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Move other way").size(), 2u);
    EXPECT_EQ(g->_numOfTurnawyTemp, 2);
    EXPECT_NE(g->startMoveNodesData.pathArray.shared(), start);
    // Each turn mirrors the oldest enemy's own list, which is still the first one.
    EXPECT_EQ(g->startMoveNodesData.pathArray->front(), Vector3(-1, 0, 0));
    // A turn writes a new list and leaves the old one alone. Mirroring in place would make the
    // second turn undo the first and bring x back from -1 to 1.
    EXPECT_EQ(start->front(), Vector3(1, 0, 0));
}

// ---- ends

TEST_F(GroupTest, FreeFlyersThatLeaveEndTheGroupWithoutAWaveClear) {
    engine::Ref<EnemyMoveController> g = MakeGroup([](EnemyMoveController& g) {
        g.enemieIdsOnWave.assign(5, 1);
        g.moveOffset = 0.0f;
    });
    ASSERT_TRUE(WaitForSpawns(g.get(), 5));
    g->enemies_ined[0]->TakeDamage(100.0f, true);
    g->enemies_ined[3]->TakeDamage(100.0f, true);
    ASSERT_TRUE(StepUntil([&] { return Gone(g); }, 300));
    // Two were shot and three flew off. A wave clear needs the whole group shot down, so the group
    // ends silently.
    EXPECT_EQ(waveClears, 0);
    EXPECT_EQ(enemies->EnemyActive->childCount(), 3) << "left at the path's end under the flying parent";
    EXPECT_EQ(ActiveChildren(enemies->EnemyActive.get()), 0);
}

TEST_F(GroupTest, AWipedOutGroupTellsItsContainerOrRaisesTheWaveClear) {
    for (bool inContainer : {false, true}) {
        // SetUp resets the count once per test, not once per round of this loop.
        waveClears = 0;
        engine::GameObject* parent = nullptr;
        if (inContainer) {
            parent = MakeObject("container");
            parent->transform()->SetPosition({0.5f, 1.5f, 0.0f});
            parent->AddComponent<WaveContainManager>();
        }
        engine::Ref<EnemyMoveController> g = MakeGroup(
            [](EnemyMoveController& g) {
                g.enemieIdsOnWave.assign(5, 1);
                g.moveOffset = 0.0f;
                g.speedMove = 0.5f;
            },
            parent);
        ASSERT_TRUE(WaitForSpawns(g.get(), 5));
        // Enemy 4 dies last, so a group without a container must report its position; one in a
        // container reports the container's (0.5, 1.5).
        for (int i = 0; i < 5; ++i) g->enemies_ined[i]->TakeDamage(100.0f, true);
        const Vector3 last = g->enemies_ined[4]->transform()->position();
        Step();
        EXPECT_TRUE(Gone(g));
        // Exactly one message on either route: with a container present, the group must not raise
        // a second one of its own.
        EXPECT_EQ(waveClears, 1) << "container " << inContainer;
        EXPECT_EQ(lastClearAt, inContainer ? Vector3(0.5f, 1.5f, 0.0f) : last);
        EXPECT_EQ(g.get(), nullptr);
    }
}

TEST_F(GroupTest, AFormationDancesOnlyAfterEveryGroupsFlyIn) {
    for (bool wipeOne : {false, true}) {
        auto* house = MakeWith<CountingHouse>("house");
        // The house waits for this many groups. SetEndMove comes once for the whole formation, not
        // once per group, so the full run expects 1.
        house->totalEnemyMove = 2;
        house->enemies.resize(6);
        std::vector<engine::Ref<EnemyMoveController>> groups;
        for (int i = 0; i < 2; ++i) {
            groups.emplace_back(MakeGroup(
                [&](EnemyMoveController& g) {
                    MakeFormationGroup(g, house, 3);
                    // Group 0 takes slots 0 to 2 and group 1 slots 3 to 5, so no two enemies share
                    // a slot.
                    g.houseAssetPosition = {3 * i, 3 * i + 1, 3 * i + 2};
                    g.speedMove = 2.0f;  // a fly-in of about 1.4 s
                },
                house->gameObject()));
        }
        ASSERT_TRUE(WaitForSpawns(groups[0].get(), 3));
        ASSERT_TRUE(WaitForSpawns(groups[1].get(), 3));
        // Kills group 1 while it is still flying in, so it never reports an end and the house
        // stays one short of its two.
        if (wipeOne) {
            for (const auto& e : groups[1]->enemies_ined) e->TakeDamage(100.0f, true);
        }
        Step(20);
        EXPECT_EQ(house->endMoves, 0) << "the fly-in is not over";
        ASSERT_TRUE(StepUntil([&] { return groups[0]->currentWavePhase == EnemyMovePhase::HousePhase; }, 300));
        // Leaves time for a late or repeated SetEndMove to show up before the count is read.
        Step(30);
        EXPECT_EQ(house->endMoves, wipeOne ? 0 : 1) << "wipe one " << wipeOne;
        for (const auto& e : groups[0]->enemies) {
            EXPECT_EQ(e->currentMovePhase, EnemyMovePhase::HousePhase);
            EXPECT_TRUE(e->canShoot);
            // Compared exactly: at the end of the fly-in an enemy sits on its slot's position, not
            // just near it.
            EXPECT_EQ(e->transform()->position(), house->enemies[e->inHouseIndex]->housePosition);
        }
        engine::Object::Destroy(house->gameObject());
        Step();
    }
}

// ---- formations

TEST_F(GroupTest, WithoutAMapRootAFormationsGroupFliesFreeAndTheWaveEnds) {
    // A missing map root costs one error, not the wave: the group drops its house, and its enemies
    // fly the start path as free flyers and leave at its end.
    Formation f = MakeFormation(false, [](EnemyHouseController&) {});
    ASSERT_TRUE(WaitForSpawns(f.group.get(), 7));
    EXPECT_EQ(ErrorCount("MAP ROOT FAIL"), 1u);
    EXPECT_FALSE(f.group->haveHouse);
    for (const auto& e : f.group->enemies_ined) EXPECT_FALSE(e->haveHouse);
    ASSERT_TRUE(StepUntil([&] { return !f.object; }, 600)) << "the free flyers leave and the container ends the wave";
    EXPECT_EQ(ActiveChildren(enemies->EnemyActive.get()), 0);
}

TEST_F(GroupTest, AFlyOutLeavesAlongItsPathFlippedOnceAndDespawnsAtItsEnd) {
    const std::vector<Vector3> path = {{1.0f, 0.0f, 0.0f}, {3.0f, -6.0f, 0.0f}};
    Formation f = MakeFormation(true, [&](EnemyHouseController& h) {
        // All seven slots share this one path record, and flipX turns its x values 1 and 3 into -1
        // and -3.
        h.flyOuts = {FlyoutInfor{{0, 1, 2, 3, 4, 5, 6}, 10.0f,
                                 PathData{.delay = 0.5f, .pathArray = PointList(path), .flipX = true}}};
    });
    ASSERT_TRUE(WaitForSpawns(f.group.get(), 7));
    BaseEnemy* first = f.group->enemies_ined[0].get();
    const std::vector<Vector3> flipped = {{-1.0f, 0.0f, 0.0f}, {-3.0f, -6.0f, 0.0f}};
    ASSERT_TRUE(StepUntil([&] { return first->currentMovePhase == EnemyMovePhase::EndPhase; }, 600));
    // The path arrives only after the 0.5 s delay, so the enemy can be in EndPhase for a while
    // without it.
    ASSERT_TRUE(StepUntil([&] { return first->currentPathVector && *first->currentPathVector == flipped; }, 60));
    // The flip is written into the house's own record. Flipping again for a later enemy would turn
    // x back to 1, so it must happen only once.
    EXPECT_EQ(*f.house->flyOuts[0].pathData.pathArray, flipped);
    ASSERT_TRUE(StepUntil([&] { return !f.object; }, 600));
    EXPECT_EQ(ActiveChildren(enemies->EnemyActive.get()), 0);
    EXPECT_EQ(waveClears, 0) << "they left, none was shot down";
}

TEST_F(GroupTest, AChaseDivesAtTheShipAndBackUntilKilled) {
    Formation f = MakeFormation(true, [](EnemyHouseController& h) {
        h.FallOutMode = EnemyHouseController::FallOutMode::ChasePlayer;
        h.flyOutsChase = {ChaseInfor{3, 0.2f, 0.5f}};
    });
    ASSERT_TRUE(WaitForSpawns(f.group.get(), 7));
    ASSERT_TRUE(StepUntil([&] { return f.group->currentWavePhase == EnemyMovePhase::HousePhase; }, 600));
    // house->enemies is indexed by slot, not by spawn order, so 3 here is the slot named in the
    // ChaseInfor entry.
    BaseEnemy* diver = f.house->enemies[3].get();
    BaseEnemy* holder = f.house->enemies[0].get();
    const Vector3 slot = diver->housePosition;
    const Vector3 ship = PlayerContainer::Instance->transform()->position();
    // Movement goes in frame steps, so a diver is seen close to a turning point rather than
    // exactly on it.
    auto near = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 0.05f; };
    // Three rounds show that the dive repeats by itself after each return to the slot.
    for (int dive = 0; dive < 3; ++dive) {
        ASSERT_TRUE(StepUntil([&] { return near(diver->transform()->position(), ship); }, 120)) << dive;
        ASSERT_TRUE(StepUntil([&] { return near(diver->transform()->position(), slot); }, 120)) << dive;
    }
    diver->TakeDamage(1000.0f, true);
    Step();
    // Taken one frame after the kill and compared 120 frames later, the same span a dive is given
    // above to reach the ship, so a dive still running would move it.
    const Vector3 dead = diver->transform()->position();
    Step(120);
    EXPECT_FALSE(diver->gameObject()->activeSelf());
    EXPECT_EQ(diver->transform()->position(), dead) << "no dive after its death";
    EXPECT_EQ(holder->transform()->position(), holder->housePosition) << "a slot no entry names holds";
    EXPECT_TRUE(f.object);
}

// ---- point lists

TEST(PathUtilTest, GetListPointPassesItsInputOnWhenNothingApplies) {
    const std::vector<Vector3> pos = {{1, 2, 0}, {-3, 4, 1}};
    // With no flip and no offset, the caller gets its own list back, not a copy, so the result
    // lives only as long as the input.
    EXPECT_EQ(&PathUtil::GetListPoint(pos, false, false, Vector3::zero()), &pos);
    const auto& both = PathUtil::GetListPoint(pos, true, true, {1, 0, 0});
    EXPECT_EQ(&both, &PathUtil::ListPointTemp);
    // Flips come first, then the offset: x = 1 becomes -1 + 1 = 0 and x = -3 becomes 3 + 1 = 4,
    // with z kept. Adding the offset first would give -2 and 2.
    EXPECT_EQ(both, (std::vector<Vector3>{{0, -2, 0}, {4, -4, 1}}));
    // Mirrors about the line x = 1, as 2 * 1 - x: 1 stays 1 and -3 becomes 5. The flip writes the
    // same shared list, so `both` no longer holds its earlier points; callers must copy a result
    // they want to keep.
    EXPECT_EQ(PathUtil::ListPointFlipX(pos, 1.0f), (std::vector<Vector3>{{1, 2, 0}, {5, 4, 1}}));
    EXPECT_EQ(PathUtil::ListPointTemp, PathUtil::ListPointFlipX(pos, 1.0f));
}

TEST(PathDataTest, CopiesOfARecordHaveTheirOwnPointList) {
    PathData a = PathData::getSimplePath({{1, 1, 0}});
    PathData b = a;
    // Goes into b's list alone. Fly-outs flip a record's points in place, so a list shared between
    // copies would carry one formation's flip into another.
    b.pathArray->push_back({2, 2, 0});
    EXPECT_EQ(a.pathArray->size(), 1u);
    EXPECT_NE(a.pathArray.shared(), b.pathArray.shared());
}

}  // namespace
