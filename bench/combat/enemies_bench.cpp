// A busy wave's frame on the null render backend: 300 enemies of the shipped base template on
// endless speed-based Catmull-Rom path tweens turning to face their flight (lookOnMove at a
// turn factor of 0.2, so every frame turns), 1,000 enemy bullets of the shipped template
// moving themselves, and 500 projectiles under the five movement strategies (100 each).
// Against it, in the same run, the same work over flat arrays: the same path geometry
// evaluated at the same arc lengths, the same look-at and turn, the bullets' moves and
// countdowns, the five strategies' moves, and a visibility test of every box against the view.
//
// Counters of BM_WaveFrame: "frame_us" the whole frame, "nophys_us" the frame without the
// physics phases (physics steps and trigger dispatch, from Engine::profile()) and
// "physics_share" their part of the frame, with the update, tween, animation, render and
// trigger phases beside them; BM_FlatArrays is the baseline per frame.
// Each repetition steps a fixed 600 frames; bullets and projectiles turn back between
// repetitions, so that every bullet stays alive and in view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <memory>
#include <vector>

#include "battle_view.h"

#include "battle/layer_collisions.h"
#include "combat/base_bullet.h"
#include "combat/base_enemy.h"
#include "combat/bullet_container.h"
#include "combat/enemies_contain.h"
#include "combat/enemy_move_controller.h"
#include "combat/movement.h"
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

constexpr int kEnemies = 300;
constexpr int kBullets = 1000;
constexpr int kProjectiles = 500;
constexpr int kFramesPerRepetition = 600;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kEnemySpeed = 2.5f;
constexpr float kBulletSpeed = 0.4f;
constexpr float kTurn = 0.2f;

// Closed loops around the view's middle: each enemy flies one of them from its own start.
std::vector<Vector3> Loop(int i) {
    const float cx = -1.2f + 0.8f * static_cast<float>(i % 4);
    const float cy = -2.0f + 1.0f * static_cast<float>(i % 5);
    const float r = 0.6f + 0.1f * static_cast<float>(i % 3);
    std::vector<Vector3> points;
    for (int k = 1; k <= 6; ++k) {
        const float a = 6.2831855f * static_cast<float>(k) / 6.0f;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.0f});
    }
    points.push_back({cx + r, cy, 0.0f});
    return points;
}
// The five enemies of one loop start spread along it.
Vector3 LoopStart(int i) { return Loop(i % 60)[i / 60]; }

// A projectile handing its object to its strategy every frame, as the weapons' do.
class BenchProjectile : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BenchProjectile, engine::Behaviour)
public:
    std::shared_ptr<IMovement> movement;
    void Update() override { movement->Move(gameObject()); }
};

std::vector<std::shared_ptr<IMovement>> Strategies() {
    auto linear = std::make_shared<LinearMovement>();
    linear->bullettSpeed = 0.3f;
    auto bend = std::make_shared<BendLinearMovement>();
    bend->bullettSpeed = 0.3f;
    bend->turnSpeed = 20.0f;
    auto wave = std::make_shared<SenoidalMovement>();
    wave->speed = 0.3f;
    wave->amplitude = 0.2f;
    wave->frequency = 1.0f;
    auto seeker = std::make_shared<HeatSeekerMovement>();
    seeker->missileSpeed = 0.3f;
    seeker->missileTurnSpeed = 90.0f;
    auto delayed = std::make_shared<DelaySeekerMovement>();
    delayed->bullettSpeed = 0.3f;
    delayed->SetTargetPosition({0.0f, 3.0f, 0.0f});
    return {linear, bend, wave, seeker, delayed};
}

struct Wave {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;
    std::vector<BaseEnemy*> enemies;
    std::vector<BaseBullet*> bullets;
    std::vector<engine::GameObject*> projectiles;
    PathData loops[60];
    engine::Ref<engine::GameObject> owner;

    Wave() {
        render = combat_bench::MakeBattleView(engine);
        // The battle's layers: enemies meet the ship and its projectiles (layer 10 here), enemy
        // bullets only the ship. The projectiles here never die on a hit (the weapons' bench
        // times hits), so they fly on layer 11, which meets nothing: kept on layer 10 they
        // would sit inside enemies, touching them at every step as no game frame does.
        engine::GameObject* layers = engine::GameObject::Create("Layers");
        layers->SetActive(false);
        layers->AddComponent<LayerCollisions>()->layers = {
            {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {11, "Bench", {}},
            {12, "EnemyBullet", {9}}};
        layers->SetActive(true);
        engine::GameObject* container = engine::GameObject::Create("Enemies");
        auto* contain = container->AddComponent<EnemiesContain>();
        contain->EnemyActive = engine::GameObject::Create("Active")->transform();
        engine::GameObject* bulletRoot = engine::GameObject::Create("Bullets");
        bulletRoot->AddComponent<BulletContainer>();
        owner = engine::GameObject::Create("Paths");

        auto scout = engine::Resources::Load<EnemyDatabase>("Data/Enemies/Scout");
        engine::GameObject* base = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Enemies/NormalEnemy");
        for (int i = 0; i < 60; ++i) {
            loops[i].pathArray = PointList(Loop(i));
            loops[i].loopValue = -1;
        }
        for (int i = 0; i < kEnemies; ++i) {
            auto* e = SimplePool::Spawn(base, LoopStart(i), Quaternion::identity())->GetComponent<BaseEnemy>();
            e->LoadData(scout);
            e->Start();
            e->ResetEnemy();
            e->MultiHP(false, 1.0f);
            e->transform()->SetParent(contain->EnemyActive.get());
            e->lookOnMove = true;
            e->rotationSpeed = kTurn;
            e->speedMove = kEnemySpeed;
            e->MoveByPath(PathRef(owner.get(), &loops[i % 60]), 0.0f, nullptr, EnemyMovePhase::StartPhase, false, true);
            enemies.push_back(e);
        }
        engine::GameObject* bulletTemplate = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Bullets/Enemy_Scout");
        engine::RandomSource random(7);
        for (int i = 0; i < kBullets; ++i) {
            const Vector3 at(random.Range(-2.4f, 2.4f), random.Range(-0.5f, 0.5f), 0.0f);
            auto* b = SimplePool::Spawn(bulletTemplate, at, Quaternion::identity())->GetComponent<BaseBullet>();
            b->transform()->SetParent(bulletRoot->transform());
            b->Speed = kBulletSpeed;
            b->Ini({0.0f, i % 2 == 0 ? 1.0f : -1.0f, 0.0f}, nullptr);
            bullets.push_back(b);
        }
        const auto strategies = Strategies();
        const engine::SpritePtr sprite = engine::Sprites::Find("Art/Bullets/Basic");
        for (int i = 0; i < kProjectiles; ++i) {
            engine::GameObject* go = engine::GameObject::Create("projectile");
            go->SetLayer(11);
            go->transform()->SetPosition({random.Range(-2.4f, 2.4f), random.Range(-4.0f, -2.0f), 0.0f});
            go->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
            go->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
            go->AddComponent<BenchProjectile>()->movement = strategies[i % 5];
            projectiles.push_back(go);
        }
        engine.Step(kFrame);
    }
};

// ---- the same work over flat arrays

struct FlatWave {
    std::vector<engine::tween::PathGeometry> paths;
    std::vector<float> travelled;
    std::vector<Vector3> enemyAt;
    std::vector<Quaternion> enemyTurn, enemyTarget;
    std::vector<float> enemyCountdowns;
    std::vector<Vector3> bulletAt, bulletDir;
    std::vector<float> bulletCountdowns;
    std::vector<Vector3> projectileAt;
    std::vector<Quaternion> projectileTurn;
    std::vector<char> visible;
    float time = 0.0f;

    FlatWave() {
        engine::RandomSource random(7);
        for (int i = 0; i < kEnemies; ++i) {
            std::vector<Vector3> points = Loop(i % 60);
            points.insert(points.begin(), LoopStart(i));
            paths.emplace_back(points, engine::tween::PathType::CatmullRom, BaseEnemy::PATH_RESOLUTION);
            travelled.push_back(0.0f);
            enemyAt.push_back(LoopStart(i));
            enemyTurn.push_back(Quaternion::identity());
            enemyTarget.push_back(Quaternion::identity());
            enemyCountdowns.push_back(1e9f);
            enemyCountdowns.push_back(1e9f);
        }
        for (int i = 0; i < kBullets; ++i) {
            bulletAt.push_back({random.Range(-2.4f, 2.4f), random.Range(-0.5f, 0.5f), 0.0f});
            bulletDir.push_back({0.0f, i % 2 == 0 ? 1.0f : -1.0f, 0.0f});
            bulletCountdowns.push_back(1e9f);
        }
        for (int i = 0; i < kProjectiles; ++i) {
            projectileAt.push_back({random.Range(-2.4f, 2.4f), random.Range(-4.0f, -2.0f), 0.0f});
            projectileTurn.push_back(Quaternion::identity());
        }
        visible.assign(kEnemies + kBullets + kProjectiles, 0);
    }

    static bool InView(Vector3 p, float half) {
        return p.x + half >= -2.7f && p.x - half <= 2.7f && p.y + half >= -4.8f && p.y - half <= 4.8f;
    }

    void Frame(float dt) {
        time += dt;
        for (int i = 0; i < kEnemies; ++i) {
            const engine::tween::PathGeometry& path = paths[i];
            travelled[i] = std::fmod(travelled[i] + kEnemySpeed * dt, path.Length());
            const Vector3 next = path.PointAtDistance(travelled[i]);
            const Vector3 ahead = path.PointAtDistance(std::min(travelled[i] + 0.5f, path.Length()));
            const Vector3 d = ahead - next;
            enemyTarget[i] = Quaternion::Euler(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f - 90.0f);
            if (!(enemyTurn[i].eulerAngles() == enemyTarget[i].eulerAngles())) {
                enemyTurn[i] = Quaternion::Lerp(enemyTurn[i], enemyTarget[i], kTurn);
            }
            enemyAt[i] = next;
            enemyCountdowns[2 * i] -= dt;
            enemyCountdowns[2 * i + 1] -= dt;
            visible[i] = InView(next, 0.4f);
        }
        for (int i = 0; i < kBullets; ++i) {
            bulletCountdowns[i] -= dt;
            bulletAt[i] = bulletAt[i] + bulletDir[i] * (kBulletSpeed * dt);
            visible[kEnemies + i] = InView(bulletAt[i], 0.1f);
        }
        for (int i = 0; i < kProjectiles; ++i) {
            Quaternion& turn = projectileTurn[i];
            Vector3& at = projectileAt[i];
            switch (i % 5) {
                case 1:
                    turn = Quaternion::RotateTowards(turn, Quaternion::identity(), 20.0f * dt);
                    break;
                case 2:
                    at.x += 0.2f * (std::sin(6.2831855f * time) - std::sin(6.2831855f * (time - dt)));
                    break;
                case 3: {
                    const Vector3 to = (enemyAt[i % kEnemies] - at).normalized();
                    const float a = std::atan2(to.y, to.x) * 57.29578f - 90.0f;
                    if (std::fabs(a) < 20.0f) {
                        turn = Quaternion::RotateTowards(turn, Quaternion::AngleAxis(a, Vector3::forward()), 90.0f * dt);
                    }
                    break;
                }
                default:
                    break;
            }
            at = at + turn * Vector3::up() * (0.3f * dt);
            visible[kEnemies + kBullets + i] = InView(at, 0.1f);
        }
    }
};

void BM_FlatArrays(benchmark::State& state) {
    FlatWave flat;
    for (auto _ : state) {
        flat.Frame(static_cast<float>(kFrame));
        benchmark::DoNotOptimize(flat.visible.data());
        benchmark::DoNotOptimize(flat.enemyAt.data());
    }
}
BENCHMARK(BM_FlatArrays)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

void BM_WaveFrame(benchmark::State& state) {
    static Wave* wave = new Wave();  // kept for the process: repetitions continue the flight
    // Bullets and projectiles turn back at each repetition, so they stay in view throughout.
    static bool back = false;
    if (back) {
        for (BaseBullet* b : wave->bullets) b->Direction = b->Direction * -1.0f;
        for (engine::GameObject* p : wave->projectiles) {
            p->transform()->SetRotation(p->transform()->rotation() * Quaternion::Euler(0.0f, 0.0f, 180.0f));
        }
    }
    back = true;
    double total = 0.0, physics = 0.0;
    std::array<double, static_cast<std::size_t>(engine::Phase::Count)> phases{};
    for (auto _ : state) {
        wave->engine.Step(kFrame);
        const engine::FrameProfile& p = wave->engine.profile();
        total += p.total;
        for (std::size_t k = 0; k < phases.size(); ++k) phases[k] += p.seconds[k];
        physics += p.seconds[static_cast<std::size_t>(engine::Phase::Physics)] +
                   p.seconds[static_cast<std::size_t>(engine::Phase::Triggers)];
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = total / frames * 1e6;
    state.counters["nophys_us"] = (total - physics) / frames * 1e6;
    state.counters["physics_share"] = total > 0.0 ? physics / total : 0.0;
    const std::pair<const char*, engine::Phase> shown[] = {
        {"update_us", engine::Phase::Update}, {"tweens_us", engine::Phase::Tweens},
        {"anim_us", engine::Phase::Animation}, {"render_us", engine::Phase::Render},
        {"triggers_us", engine::Phase::Triggers}};
    for (const auto& [counter, phase] : shown) state.counters[counter] = phases[static_cast<std::size_t>(phase)] / frames * 1e6;
    int visible = 0;
    for (BaseBullet* b : wave->bullets) visible += b->gameObject()->activeSelf() ? 1 : 0;
    state.counters["bullets_alive"] = visible;
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
