/*
 * Checks how a formation turns a text grid into slots, links its enemy groups, and then moves the
 * seated enemies and sends them out. Each test writes its grid into a temporary content folder,
 * builds a formation that is still switched off, and starts it with Begin, which parses the grid.
 * Enemies are then seated by hand, because the idle groups are not meant to spawn them, and
 * SetEndMove starts the dance and the fly-outs. Positions are compared after a number of frames,
 * with 60 frames to the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/enemies.h"
#include "combat/enemy_move_controller.h"
#include "combat/enemy_house_controller.h"
#include "idle_group.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using Rule = enum EnemyHouseController::MoveOnHouseRule;

class FormationTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The test's name is part of the folder name, so tests of one run do not see each other's
        // grids.
        root_ = std::filesystem::temp_directory_path() /
                ("formation_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "Grids");
        engine::Resources::SetContentRoot(root_);
    }
    void TearDown() override {
        // The engine is shut down before the folder goes, so nothing it still holds refers to
        // deleted files.
        EngineFixture::TearDown();
        std::filesystem::remove_all(root_);
    }

    // A grid text asset "Grids/<name>".
    std::string Grid(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // completely on disk before a formation loads it. The returned path leaves out the
        // extension.
        std::ofstream(root_ / "Grids" / (name + ".txt")) << text;
        return "Grids/" + name;
    }
    // A formation (not yet started) over `grid` with one group child linked in `enemyMove`.
    EnemyHouseController* Formation(const std::string& grid, Vector3 rootAt = {}) {
        GameObject* o = MakeObject("formation");
        // The formation must be off while its fields are filled in, since it parses the grid and
        // collects its groups when it starts.
        o->SetActive(false);
        EnemyHouseController* f = o->AddComponent<EnemyHouseController>();
        // The map root stands outside the formation, because start-up goes through the formation's
        // children and reports one that carries no group.
        GameObject* mapRoot = MakeObject("mapRoot");
        mapRoot->transform()->SetPosition(rootAt);
        f->mapRoot = mapRoot->transform();
        f->StandData.SetPath(grid);
        // group_ is replaced on each call, so Seat links enemies to the group of the formation
        // made last.
        group_ = IdleGroup(MakeObject("group", o));
        group_->gameObject()->SetActive(false);
        f->enemyMove = {group_};
        return f;
    }
    void Begin(EnemyHouseController* f) {
        f->gameObject()->SetActive(true);
        Step();
    }
    // An enemy of the group sitting in `slot`.
    BaseEnemy* Seat(EnemyHouseController* f, int slot) {
        // Works only after Begin, which creates the slot positions and sizes the enemies list. A
        // seat needs both directions: the enemy's inHouseIndex and the formation's entry must
        // agree, or the slot no longer counts as held.
        BaseEnemy* e = MakeWith<BaseEnemy>("enemy" + std::to_string(slot));
        e->transform()->SetPosition(f->houseInfor->pos[static_cast<size_t>(slot)]);
        e->inHouseIndex = slot;
        e->myMoveParent = group_;
        f->enemies[static_cast<size_t>(slot)] = e;
        return e;
    }
    std::vector<BaseEnemy*> SeatAll(EnemyHouseController* f) {
        std::vector<BaseEnemy*> out;
        for (int i = 0; i < static_cast<int>(f->enemies.size()); ++i) out.push_back(Seat(f, i));
        return out;
    }

    std::filesystem::path root_;
    EnemyMoveController* group_ = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(FormationTest, GridParseAndSlotPositions) {
    struct Case {
        const char* text;
        Vector3 root;
        float h;
        std::vector<Vector3> pos;
        std::vector<int> ids;
    };
    // h counts the pieces between dots, so "1,1,1." has h 2 because of the empty piece after the
    // dot. Row r lies at root y + (h / 2 - 1 - r) * 0.5, which gives 0 for h 2 and -0.25 for h 1.
    // Columns are 0.75 apart, centred on the root, starting at the positive x end. A 0 or an empty
    // cell makes no slot but still takes up its column.
    const std::vector<Case> cases = {
        {"1,1,1.", {}, 2, {{0.75f, 0, 0}, {0, 0, 0}, {-0.75f, 0, 0}}, {1, 1, 1}},
        {"1,1,1", {}, 1, {{0.75f, -0.25f, 0}, {0, -0.25f, 0}, {-0.75f, -0.25f, 0}}, {1, 1, 1}},
        {"1,1,1.0,2,0.", {}, 3, {{0.75f, 0.25f, 0}, {0, 0.25f, 0}, {-0.75f, 0.25f, 0}, {0, -0.25f, 0}}, {1, 1, 1, 2}},
        {" 3 , 0 , 4\r\n\t.", {}, 2, {{0.75f, 0, 0}, {-0.75f, 0, 0}}, {3, 4}},
        {"1,,1.", {}, 2, {{0.75f, 0, 0}, {-0.75f, 0, 0}}, {1, 1}},
        {"1,1,.", {}, 2, {{0.75f, 0, 0}, {0, 0, 0}}, {1, 1}},
        {"5.\n6,7.", {1, 2, 3}, 3, {{1, 2.25f, 3}, {1.375f, 1.75f, 3}, {0.625f, 1.75f, 3}}, {5, 6, 7}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EnemyHouseController* f = Formation(Grid("g" + std::to_string(n++), c.text), c.root);
        Begin(f);
        EXPECT_FLOAT_EQ(f->h, c.h);
        ASSERT_EQ(f->houseInfor->pos.size(), c.pos.size());
        for (size_t i = 0; i < c.pos.size(); ++i) ExpectNear(f->houseInfor->pos[i], c.pos[i]);
        EXPECT_EQ(f->houseInfor->enemisInfor, c.ids);
        EXPECT_EQ(f->houseInfor->checker, std::vector<bool>(c.pos.size(), false));
        EXPECT_EQ(f->enemies.size(), c.pos.size());
        // The group holds the formation's own slot data, not a copy, so both see the same checker
        // flags.
        EXPECT_EQ(group_->houseInfor, f->houseInfor);
        EXPECT_EQ(group_->myEnemyHouse.get(), f);
    }
    EXPECT_EQ(ErrorCount(), 0u);
}

// A grid of holes only, or a group given no slot entry: the group would spawn nothing and
// never end, so it removes itself, and the formation has nothing to dance.
TEST_F(FormationTest, AGroupWithoutSlotsRemovesItselfWithAnError) {
    for (bool holes : {true, false}) {
        EnemyHouseController* f = Formation(Grid(holes ? "holes" : "row", holes ? "0,0." : "1,1."));
        // The second pass uses a grid with two slots but takes the group's slot entry away, so the
        // group ends up without slots although the formation has them.
        if (!holes) group_->houseAssetPosition.clear();
        // The Ref turns false once the group is destroyed, which a plain pointer like group_ could
        // not show.
        engine::Ref<EnemyMoveController> group = group_;
        Begin(f);
        Step();
        EXPECT_FALSE(group) << holes;
        EXPECT_EQ(f->enemies.size(), holes ? 0u : 2u);
        EXPECT_EQ(ErrorCount("group: the formation gives the group no slot; it removes itself"), 1u);
        // With its only group gone, the formation must still get through the end of the move
        // without an enemy to dance.
        f->SetEndMove();
        engine::Console::ClearLines();
    }
}

TEST_F(FormationTest, CellThatIsNoNumberStaysASlotWithoutId) {
    EnemyHouseController* f = Formation(Grid("bad", "2,x1,3."));
    Begin(f);
    // The unreadable cell gets id 0 but keeps its slot, unlike a written 0, which makes none. That
    // way the ids and positions of its neighbours do not shift.
    EXPECT_EQ(f->houseInfor->enemisInfor, (std::vector<int>{2, 0, 3}));
    EXPECT_EQ(ErrorCount("Grids/bad: cell \"x1\" of row 1 is no enemy id"), 1u);
}

TEST_F(FormationTest, StartLinksTheGroupsAndSwitchesThemOn) {
    EnemyHouseController* f = Formation(Grid("g", "1,1."));
    GameObject* stray = MakeObject("stray", f->gameObject());
    stray->SetActive(false);
    // This group is only a child and is not listed in enemyMove. The formation has to find it by
    // itself and number it after the linked one.
    EnemyMoveController* second = IdleGroup(MakeObject("second", f->gameObject()));
    second->gameObject()->SetActive(false);
    // The null entry costs one warning and is left out of the count, so the total stays 2.
    f->enemyMove.push_back(nullptr);
    engine::Ref<GameObject> strayRef = stray;
    Begin(f);
    EXPECT_EQ(f->totalEnemyMove, 2);
    EXPECT_TRUE(group_->gameObject()->activeSelf());
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_EQ(group_->_spawnIndex, 1);
    EXPECT_EQ(second->_spawnIndex, 2);
    EXPECT_EQ(second->_spawnIndexTotal, 2);
    Step();
    EXPECT_FALSE(strayRef);
    EXPECT_EQ(ErrorCount("formation: child stray carries no enemy group"), 1u);
    EXPECT_EQ(Lines(LogLevel::Warning, "WARNING: Move on enemyMove null").size(), 1u);
}

TEST_F(FormationTest, WithoutMapRootNothingIsParsed) {
    EnemyHouseController* f = Formation(Grid("g", "1,1."));
    engine::DestroyImmediate(f->mapRoot->gameObject());
    Begin(f);
    EXPECT_EQ(ErrorCount("MAP ROOT FAIL"), 1u);
    EXPECT_TRUE(f->enemies.empty());
    EXPECT_FALSE(group_->houseInfor);
    f->SetEndMove();  // nothing to move
}

// Slots 0, 1 and 4 of a row of five (x = 1.5, 0.75, -1.5 at y = 0), timeMove 1 s, linear:
// positions when the dance starts, half way and after one step. The moves inside the
// sequences (AROUND, MOVEX, MOVEXY) keep the tweens' default ease (out-quad), the linear
// ease goes on the whole sequence: half way through a move is three quarters of its way.
TEST_F(FormationTest, DanceTable) {
    struct Case {
        Rule rule;
        // First index is the slot, second the moment: the start, half of timeMove and the full
        // timeMove.
        Vector3 at[3][3];  // [slot 0, 1, 4][0, T/2, T]
    };
    const Vector3 s0{1.5f, 0, 0}, s1{0.75f, 0, 0}, s4{-1.5f, 0, 0};
    // TWOPARTX drives the halves apart by 0.5, so 1.5 becomes 2 and -1.5 becomes -2. WAVEJUMP
    // falls at 0.5 per second but starts 0.2 s later per slot: slot 1 is at -(0.5 - 0.2) * 0.5 =
    // -0.15 half way, and slot 4, starting at 0.8 s, ends at -0.1. SWITCH sends slot i to slot 4 -
    // i. MOVEX covers 0.5 with the out-quad ease, so slot 0 is at 1.5 + 0.75 * 0.5 = 1.875 half
    // way.
    const std::vector<Case> cases = {
        {Rule::NOTMOVE, {{s0, s0, s0}, {s1, s1, s1}, {s4, s4, s4}}},
        {Rule::STAYANDJUMP, {{s0, {1.5f, -0.25f, 0}, {1.5f, -0.5f, 0}}, {s1, {0.75f, -0.25f, 0}, {0.75f, -0.5f, 0}}, {s4, {-1.5f, -0.25f, 0}, {-1.5f, -0.5f, 0}}}},
        {Rule::TWOPARTX, {{s0, {1.75f, 0, 0}, {2, 0, 0}}, {s1, {1, 0, 0}, {1.25f, 0, 0}}, {s4, {-1.75f, 0, 0}, {-2, 0, 0}}}},
        {Rule::TWOPARTY, {{s0, {1.5f, -0.25f, 0}, {1.5f, -0.5f, 0}}, {s1, {0.75f, -0.25f, 0}, {0.75f, -0.5f, 0}}, {s4, {-1.5f, -0.25f, 0}, {-1.5f, -0.5f, 0}}}},
        {Rule::WAVEJUMP, {{s0, {1.5f, -0.25f, 0}, {1.5f, -0.5f, 0}}, {s1, {0.75f, -0.15f, 0}, {0.75f, -0.4f, 0}}, {s4, s4, {-1.5f, -0.1f, 0}}}},
        {Rule::SWITCH, {{s0, {0, 0, 0}, s4}, {s1, {0, 0, 0}, {-0.75f, 0, 0}}, {s4, {0, 0, 0}, s0}}},
        {Rule::AROUND, {{s0, s0, s0}, {s1, s1, {0.09375f, 0, 0}}, {s4, s4, s4}}},
        {Rule::MOVEX, {{s0, {1.875f, 0, 0}, {2, 0, 0}}, {s1, {1.125f, 0, 0}, {1.25f, 0, 0}}, {s4, {-1.125f, 0, 0}, {-1, 0, 0}}}},
        {Rule::MOVEXY, {{s0, {2.25f, 0.75f, 0}, {2.5f, 1, 0}}, {s1, {1.5f, 0.75f, 0}, {1.75f, 1, 0}}, {s4, {-0.75f, 0.75f, 0}, {-0.5f, 1, 0}}}},
    };
    const std::string grid = Grid("row", "1,1,1,1,1.");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        EnemyHouseController* f = Formation(grid);
        f->MoveOnHouseRule = c.rule;
        f->timeMove = 1.0f;
        Begin(f);
        std::vector<BaseEnemy*> seated = SeatAll(f);
        f->SetEndMove();
        for (int step = 0; step < 3; ++step) {
            if (step > 0) Step(30);
            const int slots[] = {0, 1, 4};
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE("slot " + std::to_string(slots[k]) + " step " + std::to_string(step));
                ExpectNear(seated[static_cast<size_t>(slots[k])]->transform()->position(), c.at[k][step]);
            }
        }
        const bool sequence = c.rule == Rule::AROUND || c.rule == Rule::MOVEX || c.rule == Rule::MOVEXY;
        // Copied here because the formation is destroyed below, and the handles are needed
        // afterwards to see that its sequences stopped with it.
        const std::vector<engine::tween::Sequence> dances = f->_selist;
        ASSERT_EQ(dances.size(), sequence ? 5u : 0u);
        if (sequence) {
            EXPECT_EQ(seated[0]->MySequence(), dances[0]);
        }
        engine::Destroy(f->gameObject());
        Step();
        for (const engine::tween::Sequence& dance : dances) EXPECT_FALSE(dance.IsActive());
        // The seated enemies are not children of the formation, so they have to be destroyed
        // separately before the next rule seats its own.
        for (BaseEnemy* e : seated) engine::Destroy(e->gameObject());
    }
}

TEST_F(FormationTest, MoveXEndsItsLoopShortAndRestarts) {
    EnemyHouseController* f = Formation(Grid("one", "1."));
    f->MoveOnHouseRule = Rule::MOVEX;
    f->timeMove = 1.0f;
    Begin(f);
    BaseEnemy* e = Seat(f, 0);
    f->SetEndMove();
    // 210 frames are 3.5 s. The third move covers 0.45 and is eased, so half its time gives three
    // quarters of the way: -0.5 + 0.75 * 0.45 = -0.1625.
    Step(210);  // half way through the third move: from x - 0.5 toward x - 0.05
    ExpectNear(e->transform()->position(), {-0.1625f, 0, 0});
    Step(30);   // the loop ends short, and starts again from x
    // At 4 s the move would end at -0.05. Reading 0 within 0.001 shows the jump back to the start
    // of the loop.
    ExpectNear(e->transform()->position(), {0.0f, 0, 0});
}

TEST_F(FormationTest, RandomLowersTimeMoveAndStaysNearAndInsideTheView) {
    // The two slots lie at x 2.375 and 1.625, y 4. From the first, a full step of 1 would reach
    // 3.375, so the limit of 2.6 really comes into play.
    EnemyHouseController* f = Formation(Grid("corner", "1,1."), {2.0f, 4.0f, 0});
    f->MoveOnHouseRule = Rule::RANDOM;
    f->timeMove = 5.0f;
    Begin(f);
    std::vector<BaseEnemy*> seated = SeatAll(f);
    std::vector<Vector3> start;
    for (BaseEnemy* e : seated) start.push_back(e->transform()->position());
    f->SetEndMove();
    EXPECT_FLOAT_EQ(f->timeMove, 3.0f);
    // 360 frames are 6 s, two moves of the lowered 3 s, so targets picked after the first move are
    // checked too.
    for (int frame = 0; frame < 360; ++frame) {
        Step();
        for (size_t i = 0; i < seated.size(); ++i) {
            const Vector3 p = seated[i]->transform()->position();
            EXPECT_LE(std::abs(p.x - start[i].x), 1.0f + 1e-4f);
            EXPECT_LE(p.x, 2.6f + 1e-4f);
            EXPECT_LE(p.y, 4.7f + 1e-4f);
        }
    }
}

TEST_F(FormationTest, RandomSwitchTradesPlaces) {
    EnemyHouseController* f = Formation(Grid("row", "1,1,1,1,1."));
    f->MoveOnHouseRule = Rule::RANDOMSWITCH;
    f->timeMove = 1.0f;
    Begin(f);
    std::vector<BaseEnemy*> seated = SeatAll(f);
    f->SetEndMove();
    Step(60);
    std::vector<float> xs;
    for (BaseEnemy* e : seated) xs.push_back(e->transform()->position().x);
    std::vector<float> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<float> slots = {-1.5f, -0.75f, 0, 0.75f, 1.5f};
    // Sorted positions equal to the slots mean that each slot is taken exactly once after the
    // trade. The comparison below with the starting order then makes sure that somebody moved.
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_NEAR(sorted[i], slots[i], 1e-3f);
    EXPECT_NE(xs, (std::vector<float>{1.5f, 0.75f, 0, -0.75f, -1.5f}));
    EXPECT_EQ(Lines(LogLevel::Log, "RANDOM SWITCH").size(), 1u);
}

// An enemy that died (back in the pool, off) or that flies for another slot or formation is
// neither danced nor sent out; for a switch its slot offers the zero vector.
TEST_F(FormationTest, OnlySlotsStillHeldDanceAndFlyOut) {
    EnemyHouseController* f = Formation(Grid("row", "1,1,1."));
    f->MoveOnHouseRule = Rule::SWITCH;
    f->timeMove = 1.0f;
    f->flyOuts = {FlyoutInfor{{0, 1, 2}, 3.0f, PathData{.pathArray = PointList({{0, 5, 0}})}}};
    Begin(f);
    std::vector<BaseEnemy*> seated = SeatAll(f);
    // Slots 1 and 2 stop being held in two ways: one enemy is switched off, the other names slot 7
    // while the formation's list still has it in slot 2.
    seated[1]->gameObject()->SetActive(false);
    seated[2]->inHouseIndex = 7;
    f->SetEndMove();
    Step(60);
    // Slot 0 danced to slot 2's zero vector and flies out from there along its path.
    ExpectNear(seated[1]->transform()->position(), {0, 0, 0});  // it never moved
    ExpectNear(seated[2]->transform()->position(), {-0.75f, 0, 0});
    EXPECT_EQ(seated[0]->currentMovePhase, EnemyMoveController::EnemyMovePhase::EndPhase);
    EXPECT_EQ(seated[1]->currentMovePhase, EnemyMoveController::EnemyMovePhase::StartPhase);
    EXPECT_EQ(seated[2]->currentMovePhase, EnemyMoveController::EnemyMovePhase::StartPhase);
    // The fly-out logs a line for each of its three slots, but a slot that is no longer held logs
    // Null and leaves its enemy in StartPhase.
    EXPECT_EQ(Lines(LogLevel::Log, "e name= enemy0").size(), 1u);
    EXPECT_EQ(Lines(LogLevel::Log, "e name= Null").size(), 2u);
}

TEST_F(FormationTest, FlyOutPathIsFlippedOnceOnThePlacedCopy) {
    EnemyHouseController* f = Formation(Grid("row", "1,1."));
    PathData path{.delay = 0.5f, .pathArray = PointList({{1, 0, 0}, {2, -1, 0}}), .flipX = true, .offet = {0, 1, 0}};
    // Slots 5 and -1 do not exist in a row of two and must be skipped. The second fly-out has no
    // path, so the enemy in slot 0 stays where it is.
    f->flyOuts = {FlyoutInfor{{1, 5, -1}, 3.0f, path}, FlyoutInfor{{0}, 4.0f, PathData{}}};
    f->MoveOnHouseRule = Rule::NOTMOVE;
    GameObject* copy = engine::Instantiate(f->gameObject());
    EnemyHouseController* placed = copy->GetComponent<EnemyHouseController>();
    // The copy is still switched off, so the search must include inactive objects. Seat then uses
    // the copy's group instead of the template's.
    group_ = copy->GetComponentInChildren<EnemyMoveController>(true);
    Begin(placed);
    // The flip negates x and the offset adds 1 to y: (2, -1, 0) becomes (-2, 0, 0). A second flip
    // would bring back positive x. The template's list must stay unchanged, or later copies would
    // start from points already flipped.
    const std::vector<Vector3> flipped = {{-1, 1, 0}, {-2, 0, 0}};
    EXPECT_EQ(*placed->flyOuts[0].pathData.pathArray, flipped);
    EXPECT_EQ(*f->flyOuts[0].pathData.pathArray, *path.pathArray);
    std::vector<BaseEnemy*> seated = SeatAll(placed);
    placed->SetEndMove();
    // 40 frames go past the 30 that the delay takes.
    Step(40);  // the fly-out's 0.5 s delay
    ASSERT_TRUE(seated[1]->currentPathVector);
    EXPECT_EQ(*seated[1]->currentPathVector, flipped);
    EXPECT_FLOAT_EQ(seated[1]->speedMove, 3.0f);
    EXPECT_EQ(seated[1]->currentMovePhase, EnemyMoveController::EnemyMovePhase::EndPhase);
    EXPECT_EQ(seated[0]->currentMovePhase, EnemyMoveController::EnemyMovePhase::StartPhase);
    // Only slot 1 logs a line. Slots out of range and the fly-out without a path do not even log
    // Null.
    EXPECT_EQ(Lines(LogLevel::Log, "e name= ").size(), 1u);
}

}  // namespace
