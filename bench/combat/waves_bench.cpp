// The wave script's two costs on the null render backend.
//
// BM_LevelPlaythrough: level 3-5 flown to its end as the playthrough test flies it (headless,
// the autopilot's sweep, power 10, no damage, stopping where the script ends the level).
// Counters: "game_s" the level's length in game seconds, "wall_s" the whole run's wall-clock
// seconds (start-up included), "speed" game seconds per wall-clock second (real time is 1),
// "steps_speed" the same over the engine steps alone, "median_frame_us" the median step.
//
// BM_FormationAround/1: a formation of 120 enemies of the shipped base template dancing
// AROUND (one endless yoyo sequence each) while 4 free-flying groups spawn 8 enemies each and
// fire at the ship; /0 the same frame without the dance. BM_BareSequences: the same 120
// sequences on bare objects, stepped alone. Counters: "frame_us" the whole step, "tweens_us"
// its tween phase; the dance costs the tween phase of /1 less that of /0, against the bare
// sequences' tween phase. Each repetition builds its stage afresh (one engine at a time) and
// steps it 300 frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_view.h"

#include "app/app.h"
#include "battle/gameplay_controller.h"
#include "battle/layer_collisions.h"
#include "battle/player.h"
#include "combat/base_enemy.h"
#include "combat/bullet_container.h"
#include "combat/enemies_contain.h"
#include "combat/enemy_house_controller.h"
#include "combat/enemy_move_controller.h"
#include "core/simple_pool.h"
#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

using engine::Vector3;
namespace tween = engine::tween;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kDancers = 120;
constexpr int kGroups = 4;
constexpr int kFramesPerRepetition = 300;
const Vector3 kRoot{0.0f, 2.0f, 0.0f};

// Slot i of a 12 x 10 block around the map root, 0.4 apart.
Vector3 Slot(int i) { return {kRoot.x - 1.8f + 0.4f * static_cast<float>(i % 10), kRoot.y + 1.2f - 0.3f * static_cast<float>(i / 10), 0.0f}; }

// The AROUND dance's sequence of an enemy at `p`, as the formation builds it.
tween::Sequence Around(engine::Transform* t, Vector3 p) {
    tween::Sequence s = tween::NewSequence();
    s.AppendInterval(std::abs(p.x));
    s.Append(tween::MoveX(t, 2.0f * kRoot.x - p.x, 1.0f));
    s.Append(tween::MoveY(t, 2.0f * kRoot.y - p.y, 1.0f));
    s.Append(tween::MoveX(t, p.x, 1.0f));
    s.Append(tween::MoveY(t, p.y, 1.0f));
    s.SetLoops(-1, tween::LoopType::Yoyo);
    return s;
}

struct Counters {
    double total = 0.0, tweens = 0.0;
    void Add(const engine::FrameProfile& p) {
        total += p.total;
        tweens += p.seconds[static_cast<std::size_t>(engine::Phase::Tweens)];
    }
    void Report(benchmark::State& state) const {
        const double frames = static_cast<double>(state.iterations());
        state.counters["frame_us"] = total / frames * 1e6;
        state.counters["tweens_us"] = tweens / frames * 1e6;
    }
};

struct Battle {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;
    EnemyHouseController* house = nullptr;
    engine::GameObject* groups = nullptr;

    explicit Battle(bool dance) {
        render = combat_bench::MakeBattleView(engine);
        engine::GameObject* layers = engine::GameObject::Create("Layers");
        layers->SetActive(false);
        layers->AddComponent<LayerCollisions>()->layers = {
            {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {12, "EnemyBullet", {9}}};
        layers->SetActive(true);
        engine::GameObject* stand = engine::GameObject::Create("Gameplay");
        stand->SetActive(false);
        auto* battle = stand->AddComponent<GameplayController>();
        battle->enemyBase.SetPath("Pindle/Prefabs/Enemies/NormalEnemy");
        battle->enemiesNormalDB.emplace_back("Data/Enemies/Scout");
        GameplayController::EnemyNumber = 1;
        GameplayController::Instance = battle;
        engine::GameObject* player = engine::GameObject::Create("Player");
        player->SetActive(false);
        player->transform()->SetPosition({0.0f, -3.0f, 0.0f});
        PlayerContainer::Instance = player->AddComponent<PlayerContainer>();
        engine::GameObject* container = engine::GameObject::Create("Enemies");
        auto* contain = container->AddComponent<EnemiesContain>();
        contain->EnemyActive = engine::GameObject::Create("Active")->transform();
        engine::GameObject::Create("Bullets")->AddComponent<BulletContainer>();

        // The formation with its enemies seated, as when its last group is in.
        engine::GameObject* formation = engine::GameObject::Create("Formation");
        formation->SetActive(false);
        house = formation->AddComponent<EnemyHouseController>();
        house->mapRoot = engine::GameObject::Create("mapRoot")->transform();
        house->mapRoot->SetPosition(kRoot);
        house->MoveOnHouseRule = EnemyHouseController::MoveOnHouseRule::AROUND;
        engine::GameObject* seated = engine::GameObject::Create("Seated");
        seated->SetActive(false);
        auto* group = seated->AddComponent<EnemyMoveController>();
        group->myEnemyHouse = house;
        auto scout = engine::Resources::Load<EnemyDatabase>("Data/Enemies/Scout");
        for (int i = 0; i < kDancers; ++i) {
            auto* e = SimplePool::Spawn(battle->enemyBase.get(), Slot(i), engine::Quaternion::identity())->GetComponent<BaseEnemy>();
            e->LoadData(scout);
            e->Start();
            e->ResetEnemy();
            e->MultiHP(false, 1.0f);
            e->transform()->SetParent(contain->EnemyActive.get());
            e->inHouseIndex = i;
            e->myMoveParent = group;
            e->currentMovePhase = EnemyMovePhase::HousePhase;
            house->enemies.emplace_back(e);
        }
        formation->SetActive(true);
        engine.Step(kFrame);
        if (dance) house->SetEndMove();
        StartGroups();
    }

    // Four groups that enter from the sides, cross the view and leave, firing at the ship.
    void StartGroups() {
        groups = engine::GameObject::Create("Groups");
        for (int k = 0; k < kGroups; ++k) {
            const float side = k % 2 == 0 ? -1.0f : 1.0f;
            engine::GameObject* o = engine::GameObject::Create("group", groups->transform());
            o->SetActive(false);
            o->transform()->SetPosition({3.8f * side, 0.5f + 0.6f * static_cast<float>(k), 0.0f});
            auto* g = o->AddComponent<EnemyMoveController>();
            g->enemieIdsOnWave.assign(8, 1);
            g->startMoveNodesData.pathArray =
                PointList({{1.5f * side, 0.0f, 0.0f}, {-1.5f * side, -1.0f, 0.0f}, {-3.8f * side, 0.5f, 0.0f}});
            g->speedMove = 4.0f;
            g->moveOffset = 0.25f;
            g->maxBulletCanShoot = -1;
            g->shootStartDelay = 0.2f;
            g->shootUpdateTime = 0.1f;
            g->shootPercent = 100;
            o->SetActive(true);
        }
    }
};

void BM_FormationAround(benchmark::State& state) {
    Battle battle(state.range(0) != 0);
    Counters counters;
    for (auto _ : state) {
        battle.engine.Step(kFrame);
        counters.Add(battle.engine.profile());
    }
    counters.Report(state);
}

struct Bare {
    engine::Engine engine;

    Bare() {
        engine::Console::SetEcho(false);
        engine::AddEngineSystems(engine);
        for (int i = 0; i < kDancers; ++i) {
            engine::GameObject* o = engine::GameObject::Create("bare");
            o->transform()->SetPosition(Slot(i));
            Around(o->transform(), Slot(i));
        }
        engine.Step(kFrame);
    }
};

void BM_BareSequences(benchmark::State& state) {
    Bare bare;
    Counters counters;
    for (auto _ : state) {
        bare.engine.Step(kFrame);
        counters.Add(bare.engine.profile());
    }
    counters.Report(state);
}

void BM_LevelPlaythrough(benchmark::State& state) {
    constexpr int kFrames = 36000;
    engine::Console::SetEcho(false);
    const auto dir = std::filesystem::temp_directory_path() / "kelvarin-waves-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto pilot = dir / "pilot.txt";
    const std::string command = "bash '" + (std::filesystem::path(KELVARIN_CONTENT_DIR) / ".." / "scripts" / "autopilot").string() +
                                "' " + std::to_string(kFrames) + " > '" + pilot.string() + "'";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("scripts/autopilot failed");
        return;
    }
    for (auto _ : state) {
        kelvarin::RunOptions options;
        options.headless = true;
        options.frames = kFrames;
        options.dataDir = (dir / "data").string();
        options.seed = 7;
        options.invulnerable = true;
        options.stopAtEnd = true;
        options.inputScript = pilot;
        options.battle.level = 16;  // 3-5
        options.battle.power = 10;
        std::vector<double> frames;
        frames.reserve(kFrames);
        options.afterFrame = [&frames](double seconds) { frames.push_back(seconds); };
        const auto start = std::chrono::steady_clock::now();
        const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!summary.ok || frames.empty()) {
            state.SkipWithError(summary.error.c_str());
            return;
        }
        double steps = 0.0;
        for (double f : frames) steps += f;
        std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
        const double game = static_cast<double>(summary.frames) * kFrame;
        state.counters["game_s"] = game;
        state.counters["wall_s"] = wall;
        state.counters["speed"] = game / wall;
        state.counters["steps_speed"] = game / steps;
        state.counters["median_frame_us"] = frames[frames.size() / 2] * 1e6;
        state.counters["kills"] = summary.kills;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_LevelPlaythrough)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormationAround)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);
BENCHMARK(BM_BareSequences)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

BENCHMARK_MAIN();
