// A frame of the player's fire: 1,000 pooled projectiles in flight (200 for each movement
// kind) and 4 beams against 20 enemy boxes, on the null render backend, against the same moves,
// visibility tests, life timers and ray-box casts over flat arrays. Each iteration puts the
// projectiles back where they started, in both, so they stay on screen and in play.
//
// Counters: "no_physics_ms" is the frame without its physics phase (Engine::profile()),
// "physics_share" the physics phase's part of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/character.h"
#include "combat/lazer_weapons.h"
#include "combat/projectiles.h"
#include "core/simple_pool.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"

namespace {

// Divides evenly by kKinds, and i % kKinds picks the movement, so each kind gets 200 projectiles.
constexpr int kProjectiles = 1000;
constexpr int kKinds = 5;
constexpr int kEnemies = 20;
constexpr int kBeams = 4;
constexpr int kEnemyLayer = 8;
constexpr int kProjectileLayer = 10;
constexpr float kDt = 1.0f / 60.0f;

class Dummy : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(Dummy, engine::Behaviour)
public:
    float taken = 0;
    // Damage only adds up and nothing dies here, so the number of enemy boxes stays the same from
    // frame to frame.
    void TakeDamage(float dame, bool directDam) override { taken += dame; }
};

// Start slots in 20 rows of 50, 0.1 apart: x runs from -2.45 to 2.45 and y from -4.0 to -2.1,
// below the enemies. Slot 73 is column 23 of row 1, at (-0.15, -3.9).
engine::Vector3 Start(int i) {
    return {static_cast<float>(i % 50) * 0.1f - 2.45f, -4.0f + static_cast<float>(i / 50) * 0.1f, 0};
}
// Four rows of five, one unit apart, with x from -2 to 2 and y from 1 to 4; enemy 7 stands at (0,
// 2).
engine::Vector3 EnemyAt(int i) { return {static_cast<float>(i % 5) * 1.0f - 2.0f, 1.0f + static_cast<float>(i / 5), 0}; }
float BeamX(int i) { return static_cast<float>(i) * 0.9f - 1.35f; }

struct Field {
    // Declared first so that it is destroyed last: the render system is built on a reference to
    // it.
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;
    std::vector<BaseProjectileBehaviour*> projectiles;
    std::shared_ptr<TwinLazerRay> beams = std::make_shared<TwinLazerRay>();

    Field() {
        engine::Console::SetEcho(false);
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        engine::AddEngineSystems(engine);
        // The battle's layer table: the player's fire meets the enemies and nothing else.
        for (int layer = 0; layer < 32; ++layer) {
            engine::Physics2D::IgnoreLayerCollision(kProjectileLayer, layer, layer != kEnemyLayer);
        }
        // At 540 x 960 an orthographic size of 5 shows 5 units above and below the centre and
        // 2.8125 to each side, so all start slots are in view.
        render = std::make_unique<engine::RenderSystem>(engine, engine::MakeNullBackend(540, 960));
        engine::GameObject* camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>()->SetOrthographicSize(5.0f);
        for (int i = 0; i < kEnemies; ++i) {
            engine::GameObject* e = engine::GameObject::Create("enemy");
            e->SetTag("Enemy");
            e->SetLayer(kEnemyLayer);
            e->transform()->SetPosition(EnemyAt(i));
            auto* box = e->AddComponent<engine::BoxCollider2D>();
            box->SetIsTrigger(true);
            box->SetSize({0.6f, 0.4f});
            e->AddComponent<Dummy>();
        }
        auto linear = std::make_shared<LinearMovement>();
        auto bend = std::make_shared<BendLinearMovement>();
        auto sine = std::make_shared<SenoidalMovement>();
        auto seeker = std::make_shared<HeatSeekerMovement>();
        seeker->missileSpeed = 10;
        seeker->missileTurnSpeed = 200;
        // The first four kinds share one movement object among their 200 projectiles. The null
        // entry marks the kind whose projectiles each get their own object in the loop below.
        std::shared_ptr<IMovement> kinds[kKinds] = {linear, bend, sine, seeker, nullptr};
        auto damage = std::make_shared<OneTimeDamage>();
        auto prefab = engine::Resources::Load<engine::GameObject>("Pindle/Prefabs/Projectiles/Plain");
        for (int i = 0; i < kProjectiles; ++i) {
            // Tilts of 0 to 30 degrees in steps of 5. Seven angles against five kinds share no
            // factor, so every kind flies at every tilt; Flat uses the same angles.
            auto* p = SimplePool::Spawn(prefab->GetComponent<BaseProjectileBehaviour>(), Start(i),
                                        engine::Quaternion::AngleAxis(static_cast<float>(i % 7) * 5.0f, engine::Vector3::forward()));
            const int kind = i % kKinds;
            if (kinds[kind]) {
                p->SetMovement(kinds[kind]);
            } else {
                auto delayed = std::make_shared<DelaySeekerMovement>();  // one per projectile, as the ring makes them
                delayed->SetTargetPosition({0, 8, 0});
                delayed->ResetTime();
                p->SetMovement(delayed);
            }
            p->SetDamageType(damage);
            p->lifeTime = 0;        // never leaves: each frame restarts the flight
            p->effectLayers = 0;    // passes the enemies, so every frame has the same 1,000
            // The index must stay i, since Reset uses it to find each projectile's start slot.
            projectiles.push_back(p);
        }
        beams->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/Lightning");
        for (int i = 0; i < kBeams; ++i) beams->lazerProps.push_back({.offset = {BeamX(i), 0, 0}, .size = 0.3f, .damage = 1});
        engine::GameObject* ship = engine::GameObject::Create("ship");
        ship->transform()->SetPosition({0, -4.5f, 0});
        beams->InitWeapon(ship);
        // Warm-up steps, so the work of the first frames after set-up stays out of the timed loop.
        for (int i = 0; i < 10; ++i) engine.Step(kDt);
    }
    // Puts back position and flight time only. Rotation carries over from frame to frame, as the
    // angle array does in BM_FlatArrays.
    void Reset() {
        for (int i = 0; i < kProjectiles; ++i) {
            projectiles[static_cast<std::size_t>(i)]->transform()->SetPosition(Start(i));
            projectiles[static_cast<std::size_t>(i)]->timerSinceLaunch = 0;
        }
    }
};

// Built on the first call and kept until exit, so all repetitions share one engine and one
// warmed-up field, and set-up falls outside the timed loop.
Field& TheField() {
    static Field field;
    return field;
}

void BM_WeaponsFrame(benchmark::State& state) {
    Field& f = TheField();
    double noPhysics = 0, physics = 0, total = 0;
    for (auto _ : state) {
        f.Reset();
        f.engine.Step(kDt);
        const engine::FrameProfile& p = f.engine.profile();
        // Trigger handling counts as physics, so no_physics_ms leaves out both phases.
        const double phys = p.seconds[static_cast<std::size_t>(engine::Phase::Physics)] +
                            p.seconds[static_cast<std::size_t>(engine::Phase::Triggers)];
        physics += phys;
        total += p.total;
        noPhysics += p.total - phys;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["no_physics_ms"] = noPhysics / n * 1e3;
    state.counters["physics_share"] = total > 0 ? physics / total : 0;
}
BENCHMARK(BM_WeaponsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same per-frame work by hand over flat arrays.
struct Flat {
    // Element i of every array belongs to projectile i.
    std::vector<float> x, y, angle, timer, bornAt;
    std::vector<std::uint8_t> kind, visible, turned;
    float ex[kEnemies], ey[kEnemies];

    Flat() {
        for (int i = 0; i < kProjectiles; ++i) {
            x.push_back(0);
            y.push_back(0);
            angle.push_back(static_cast<float>(i % 7) * 5.0f);
            timer.push_back(0);
            bornAt.push_back(0);
            kind.push_back(static_cast<std::uint8_t>(i % kKinds));
            visible.push_back(1);
            turned.push_back(0);
        }
        for (int i = 0; i < kEnemies; ++i) {
            ex[i] = EnemyAt(i).x;
            ey[i] = EnemyAt(i).y;
        }
    }
};

// Turns by at most maxStep degrees the short way round, because remainder folds the difference
// into -180 to 180. From 350 to 10 the difference is 20, so a step of 3.33 gives 353.33; the
// result is not wrapped.
float Toward(float from, float to, float maxStep) {
    const float d = std::remainder(to - from, 360.0f);
    return from + std::clamp(d, -maxStep, maxStep);
}

void BM_FlatArrays(benchmark::State& state) {
    Flat f;
    // Runs on across iterations, unlike the positions and timers, so the sine and delay tests see
    // advancing time.
    float t = 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < kProjectiles; ++i) {
            const engine::Vector3 s = Start(i);
            f.x[static_cast<std::size_t>(i)] = s.x;
            f.y[static_cast<std::size_t>(i)] = s.y;
            f.timer[static_cast<std::size_t>(i)] = 0;
        }
        t += kDt;
        for (std::size_t i = 0; i < f.x.size(); ++i) {
            float& a = f.angle[i];
            float speed = 10.0f;
            switch (f.kind[i]) {
                // Straightens towards 0, which is up, at 10 degrees a second; a 30 degree tilt
                // takes about 180 frames.
                case 1: a = Toward(a, 0.0f, 10.0f * kDt); break;
                case 2: {
                    // The change in a 2 Hz sine over this frame, applied along the projectile's
                    // sideways axis. Adding differences gives the wave without storing a base
                    // position.
                    const float sx = std::sin(6.2831855f * 2 * t) - std::sin(6.2831855f * 2 * (t - kDt));
                    const float r = a * 0.017453292f;
                    f.x[i] += std::cos(r) * sx;
                    f.y[i] += std::sin(r) * sx;
                    break;
                }
                case 3: {
                    float best = -1, tx = 0, ty = 0;  // the farthest enemy above
                    for (int e = 0; e < kEnemies; ++e) {
                        if (f.ey[e] <= f.y[i]) continue;
                        const float d = std::hypot(f.ex[e] - f.x[i], f.ey[e] - f.y[i]);
                        if (d > best) { best = d; tx = f.ex[e]; ty = f.ey[e]; }
                    }
                    // Stays at -1 when no enemy is above, and the angle is then left alone.
                    if (best > 0) {
                        // atan2 measures from the x axis while angle 0 points up, hence the 90
                        // degrees taken off: an enemy straight above gives 0, one to the right a
                        // negative angle.
                        const float target = std::atan2(ty - f.y[i], tx - f.x[i]) * 57.29578f - 90.0f;
                        // The 20 degree limit is measured from straight up, not from the current
                        // heading. The turn is at most 3.33 degrees a frame.
                        if (std::fabs(target) < 20.0f) a = Toward(a, target, 200.0f * kDt);
                    }
                    break;
                }
                case 4:
                    // The flag makes this a single turn; later frames pay only for the test.
                    if (!f.turned[i] && t > f.bornAt[i] + 0.25f) {
                        // Aims at (0, 8), the target given to the delayed seekers in Field. From
                        // (2.45, -4) the angle is about 11.5 degrees, leaning left.
                        a = std::atan2(8.0f - f.y[i], -f.x[i]) * 57.29578f - 90.0f;
                        f.turned[i] = 1;
                    }
                    break;
                default: break;
            }
            // Taken after the switch so that this frame's turn already steers the move of 10 units
            // a second, about 0.167 a frame.
            const float r = a * 0.017453292f;
            f.x[i] += -std::sin(r) * speed * kDt;
            f.y[i] += std::cos(r) * speed * kDt;
            // Bounds a little wider than the camera's view of 2.8125 by 5, so a projectile counts
            // as visible until slightly past the edge.
            f.visible[i] = f.x[i] > -2.9f && f.x[i] < 2.9f && f.y[i] > -5.2f && f.y[i] < 5.2f;
            f.timer[i] += kDt;
        }
        // Each beam's ray against every enemy box: the nearest one straight above.
        float reach[kBeams];
        for (int b = 0; b < kBeams; ++b) {
            // Length with nothing hit: from the ship at y -4.5 to the top of the view at y 5.
            reach[b] = 9.5f;
            for (int e = 0; e < kEnemies; ++e) {
                // Half the box's width of 0.6 to each side, and its lower edge 0.2 under the
                // centre. A box centred at y 1 would be 5.3 from the ship.
                if (std::fabs(f.ex[e] - BeamX(b)) <= 0.3f && f.ey[e] - 0.2f > -4.5f) {
                    reach[b] = std::min(reach[b], f.ey[e] - 0.2f + 4.5f);
                }
            }
        }
        // Makes the results count as used, so the compiler cannot drop the work that produces
        // them.
        benchmark::DoNotOptimize(f.x.data());
        benchmark::DoNotOptimize(f.visible.data());
        benchmark::DoNotOptimize(reach);
    }
}
BENCHMARK(BM_FlatArrays)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
