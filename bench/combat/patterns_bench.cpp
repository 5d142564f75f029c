// The bullet-pattern engine's cost, each scenario beside the same work over flat arrays in the
// same run.
//
// BM_PatternMovers / BM_PatternMoversFlat: 2,000 shipped pattern bullets moved by their mover
// routines (a quarter each turning, accelerating, waving and homing on a target in the middle,
// all circling in view), against a loop of the same arithmetic (heading, rotation, step along
// the rotated up). "Routines_us" is the movers' work (the Routines phase, from
// Engine::profile()), "frame_us" the whole Engine::Step, with its other costly phases beside.
//
// BM_BattleFrame / BM_BattleFrameFlat: one 1/60 s Engine::Step with physics and the null
// render backend (visibility computed, nothing drawn) of 500 base enemies on endless path
// tweens, 5,000 pattern bullets on their movers and 300 player projectiles on a linear
// movement strategy, against the same moves, path evaluations and view tests over flat
// arrays. Report the medians ("_median") of the repetitions.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include "battle_view.h"

#include "battle/layer_collisions.h"
#include "combat/base_enemy.h"
#include "combat/bullet_container.h"
#include "combat/enemies_contain.h"
#include "combat/movement.h"
#include "combat/zep_shots.h"
#include "core/simple_pool.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerRepetition = 300;
constexpr int kRepetitions = 9;
constexpr float kBulletSpeed = 0.3f;
constexpr float kTurn = 30.0f;  // degrees per second: the bullets circle in view

// The four kinds of flight, by bullet index.
enum class Flight { Turning, Accelerating, Waving, Homing };
Flight FlightOf(int i) { return static_cast<Flight>(i % 4); }

Vector3 StartOf(engine::RandomSource& random) {
    return {random.Range(-2.0f, 2.0f), random.Range(-3.9f, 3.9f), 0.0f};
}

// The battle's layer pairs (enemy bullets meet only the ship). Player projectiles fly on a
// layer of their own that meets nothing, so none dies on an enemy and every frame is alike.
void BattleLayers() {
    engine::GameObject* layers = engine::GameObject::Create("Layers");
    layers->SetActive(false);
    layers->AddComponent<LayerCollisions>()->layers = {
        {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {11, "Bench", {}},
        {12, "EnemyBullet", {9}}};
    layers->SetActive(true);
}

// The engine side: pattern bullets from the shipped template, each launched by its mover.
struct Movers {
    std::vector<ZepBullet*> bullets;
    engine::Ref<engine::GameObject> target;

    void Launch(int count, engine::RandomSource& random) {
        engine::GameObject* container = engine::GameObject::Create("Bullets");
        container->AddComponent<BulletContainer>();
        target = engine::GameObject::Create("Target");
        ZepTimer::Instance();
        engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Bullets/Pattern_Small");
        for (int i = 0; i < count; ++i) {
            const float angle = random.Range(0.0f, 360.0f);
            engine::GameObject* object =
                ZepObjectPool::Instance().GetBulletObject(prefab, StartOf(random), Quaternion::identity(), false);
            auto* bullet = object->AddComponent<ZepBullet>();
            const Flight f = FlightOf(i);
            bullet->Shot(kBulletSpeed, angle, f == Flight::Accelerating ? 0.01f : 0.0f,
                         f == Flight::Homing ? 0.0f : kTurn, f == Flight::Homing, target->transform(), 90.0f,
                         f == Flight::Waving, 20.0f, 30.0f, false, 0.0f, 0.0f, ZepUtil::AXIS::X_AND_Y);
            bullets.push_back(bullet);
        }
    }
};

// The flat side: the same flights in arrays.
struct FlatMovers {
    std::vector<Vector3> at;
    std::vector<Quaternion> turn;
    std::vector<float> speed, stored, frames;

    void Launch(int count, engine::RandomSource& random) {
        for (int i = 0; i < count; ++i) {
            const float angle = random.Range(0.0f, 360.0f);
            at.push_back(StartOf(random));
            turn.push_back(Quaternion::Euler(0.0f, 0.0f, angle));
            speed.push_back(kBulletSpeed);
            stored.push_back(angle);
            frames.push_back(0.0f);
        }
    }
    void Frame(float dt) {
        const int count = static_cast<int>(at.size());
        for (int i = 0; i < count; ++i) {
            float heading = turn[i].eulerAngles().z;
            switch (FlightOf(i)) {
                case Flight::Homing: {
                    const float wanted = -ZepUtil::Get360Angle(std::atan2(-at[i].x, -at[i].y) * 57.29578f);
                    heading = engine::Mathf::MoveTowardsAngle(heading, wanted, dt * 90.0f);
                    break;
                }
                case Flight::Waving:
                    stored[i] += kTurn * dt;
                    heading = stored[i] + 15.0f * std::sin(20.0f * frames[i] / 100.0f);
                    frames[i] += 1.0f;
                    break;
                case Flight::Accelerating:
                    speed[i] += 0.01f * dt;
                    heading += kTurn * dt;
                    break;
                case Flight::Turning:
                    heading += kTurn * dt;
                    break;
            }
            turn[i] = Quaternion::Euler(0.0f, 0.0f, heading);
            at[i] = at[i] + (turn[i] * Vector3::up()).normalized() * (speed[i] * dt);
        }
    }
};

// Steps the engine once per iteration; the counters are the whole frame ("frame_us") and
// each phase that takes more than 20 us a frame ("<Phase>_us").
void StepAndProfile(engine::Engine& engine, benchmark::State& state) {
    double total = 0.0;
    std::array<double, static_cast<std::size_t>(engine::Phase::Count)> phases{};
    for (auto _ : state) {
        engine.Step(kFrame);
        const engine::FrameProfile& p = engine.profile();
        total += p.total;
        for (std::size_t k = 0; k < phases.size(); ++k) phases[k] += p.seconds[k];
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = total / frames * 1e6;
    for (std::size_t k = 0; k < phases.size(); ++k) {
        if (phases[k] / frames > 20e-6) {
            state.counters[std::string(engine::PhaseName(static_cast<engine::Phase>(k))) + "_us"] = phases[k] / frames * 1e6;
        }
    }
}

struct MoverScene {
    engine::Engine engine;
    Movers movers;
    MoverScene() {
        engine::Console::SetEcho(false);
        engine::AddEngineSystems(engine);
        BattleLayers();
        engine::RandomSource random(7);
        movers.Launch(2000, random);
        engine.Step(kFrame);
    }
};

void BM_PatternMovers(benchmark::State& state) {
    static MoverScene* scene = new MoverScene();  // kept: repetitions continue the flight
    StepAndProfile(scene->engine, state);
}
BENCHMARK(BM_PatternMovers)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(kRepetitions);

void BM_PatternMoversFlat(benchmark::State& state) {
    FlatMovers flat;
    engine::RandomSource random(7);
    flat.Launch(2000, random);
    for (auto _ : state) {
        flat.Frame(static_cast<float>(kFrame));
        benchmark::DoNotOptimize(flat.at.data());
    }
}
BENCHMARK(BM_PatternMoversFlat)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(kRepetitions);

// ---- the full battle frame

constexpr int kEnemies = 500;
constexpr int kPatternBullets = 5000;
constexpr int kProjectiles = 300;
constexpr float kEnemySpeed = 2.0f;

// Ten closed loops across the view; each enemy flies one from a point of its own.
std::vector<Vector3> EnemyLoop(int i) {
    const float cx = -1.5f + 0.75f * static_cast<float>(i % 5);
    const float cy = (i % 10 < 5) ? 2.0f : -1.0f;
    std::vector<Vector3> points;
    for (int k = 1; k <= 6; ++k) {
        const float a = 6.2831855f * static_cast<float>(k) / 6.0f;
        points.push_back({cx + 0.7f * std::cos(a), cy + 0.7f * std::sin(a), 0.0f});
    }
    points.push_back({cx + 0.7f, cy, 0.0f});
    return points;
}

bool InView(Vector3 p, float half) {
    return p.x + half >= -2.7f && p.x - half <= 2.7f && p.y + half >= -4.8f && p.y - half <= 4.8f;
}

// A player projectile handing its object to its strategy every frame, as the weapons' do.
class StrategyProjectile : public engine::Behaviour {
    ENGINE_BEHAVIOUR(StrategyProjectile, engine::Behaviour)
public:
    std::shared_ptr<IMovement> movement;
    void Update() override { movement->Move(gameObject()); }
};

struct Battle {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;
    Movers movers;
    std::vector<engine::GameObject*> projectiles;
    PathData loops[10];
    engine::Ref<engine::GameObject> owner;

    Battle() {
        render = combat_bench::MakeBattleView(engine);
        BattleLayers();
        auto* contain = engine::GameObject::Create("Enemies")->AddComponent<EnemiesContain>();
        contain->EnemyActive = engine::GameObject::Create("Active")->transform();
        owner = engine::GameObject::Create("Paths");
        auto scout = engine::Resources::Load<EnemyDatabase>("Data/Enemies/Scout");
        engine::GameObject* base = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Enemies/NormalEnemy");
        for (int i = 0; i < 10; ++i) {
            loops[i].pathArray = PointList(EnemyLoop(i));
            loops[i].loopValue = -1;
        }
        for (int i = 0; i < kEnemies; ++i) {
            const Vector3 start = EnemyLoop(i % 10)[(i / 10) % 7];
            auto* e = SimplePool::Spawn(base, start, Quaternion::identity())->GetComponent<BaseEnemy>();
            e->LoadData(scout);
            e->Start();
            e->ResetEnemy();
            e->MultiHP(false, 1.0f);
            e->transform()->SetParent(contain->EnemyActive.get());
            e->speedMove = kEnemySpeed;
            e->MoveByPath(PathRef(owner.get(), &loops[i % 10]), 0.0f, nullptr, EnemyMovePhase::StartPhase, false, true);
        }
        engine::RandomSource random(7);
        movers.Launch(kPatternBullets, random);
        auto linear = std::make_shared<LinearMovement>();
        linear->bullettSpeed = 0.3f;
        const engine::SpritePtr sprite = engine::Sprites::Find("Art/Bullets/Basic");
        for (int i = 0; i < kProjectiles; ++i) {
            engine::GameObject* go = engine::GameObject::Create("projectile");
            go->SetLayer(11);
            go->transform()->SetPosition(StartOf(random));
            go->transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, i % 2 == 0 ? 0.0f : 180.0f));
            go->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
            go->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
            go->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
            go->AddComponent<StrategyProjectile>()->movement = linear;
            projectiles.push_back(go);
        }
        engine.Step(kFrame);
    }
};

struct FlatBattle {
    std::vector<engine::tween::PathGeometry> paths;
    std::vector<float> travelled;
    std::vector<Vector3> enemyAt;
    FlatMovers bullets;
    std::vector<Vector3> projectileAt, projectileDir;
    std::vector<char> visible;

    FlatBattle() {
        for (int i = 0; i < kEnemies; ++i) {
            std::vector<Vector3> points = EnemyLoop(i % 10);
            points.insert(points.begin(), points[(i / 10) % 7]);
            paths.emplace_back(points, engine::tween::PathType::CatmullRom, BaseEnemy::PATH_RESOLUTION);
            travelled.push_back(0.0f);
            enemyAt.push_back(points.front());
        }
        engine::RandomSource random(7);
        bullets.Launch(kPatternBullets, random);
        for (int i = 0; i < kProjectiles; ++i) {
            projectileAt.push_back(StartOf(random));
            projectileDir.push_back({0.0f, i % 2 == 0 ? 1.0f : -1.0f, 0.0f});
        }
        visible.assign(kEnemies + kPatternBullets + kProjectiles, 0);
    }
    void Frame(float dt) {
        for (int i = 0; i < kEnemies; ++i) {
            travelled[i] = std::fmod(travelled[i] + kEnemySpeed * dt, paths[i].Length());
            enemyAt[i] = paths[i].PointAtDistance(travelled[i]);
            visible[i] = InView(enemyAt[i], 0.4f);
        }
        bullets.Frame(dt);
        for (int i = 0; i < kPatternBullets; ++i) visible[kEnemies + i] = InView(bullets.at[i], 0.1f);
        for (int i = 0; i < kProjectiles; ++i) {
            projectileAt[i] = projectileAt[i] + projectileDir[i] * (0.3f * dt);
            visible[kEnemies + kPatternBullets + i] = InView(projectileAt[i], 0.1f);
        }
    }
};

void BM_BattleFrame(benchmark::State& state) {
    static Battle* battle = new Battle();
    StepAndProfile(battle->engine, state);
    int alive = 0;
    for (ZepBullet* b : battle->movers.bullets) alive += b->gameObject()->activeSelf() ? 1 : 0;
    state.counters["bullets_alive"] = alive;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(kRepetitions);

void BM_BattleFrameFlat(benchmark::State& state) {
    FlatBattle flat;
    for (auto _ : state) {
        flat.Frame(static_cast<float>(kFrame));
        benchmark::DoNotOptimize(flat.visible.data());
        benchmark::DoNotOptimize(flat.enemyAt.data());
    }
}
BENCHMARK(BM_BattleFrameFlat)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(kRepetitions);

}  // namespace

BENCHMARK_MAIN();
