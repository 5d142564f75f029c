// A busy battle frame's projectile and damage work: 1,000 projectiles moved by the five
// movement strategies (200 each) plus one blast over 200 characters, against the same
// objects translated directly and 200 direct TakeDamage calls. The ratio is what the
// strategy objects and the blast's overlap query cost on top of the bare work. Each timed
// frame moves a volley on its way up from the ship to the characters above it.
//
// Also: 50 kills handled in one frame, of a kind the daily mission counts (each a flushed
// preference write) and of one it does not.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "battle/character.h"
#include "battle/damage.h"
#include "battle/gameplay_controller.h"
#include "combat/movement.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"

namespace {

constexpr int kProjectiles = 1000;
constexpr int kCharacters = 200;
constexpr int kEnemyLayer = 8;

struct Battlefield {
    engine::Engine engine;
    std::vector<engine::GameObject*> projectiles;
    std::vector<BaseCharacter*> characters;
    std::vector<std::shared_ptr<IMovement>> movements;
    AreaDamage blast;

    Battlefield() {
        engine::Console::SetEcho(false);
        engine::AddEngineSystems(engine);
        auto seeker = std::make_shared<HeatSeekerMovement>();
        seeker->missileSpeed = 8;
        seeker->missileTurnSpeed = 200;
        auto delayed = std::make_shared<DelaySeekerMovement>();
        delayed->SetTargetPosition({0, 8, 0});
        movements = {std::make_shared<LinearMovement>(), std::make_shared<BendLinearMovement>(),
                     std::make_shared<SenoidalMovement>(), seeker, delayed};
        for (int i = 0; i < kCharacters; ++i) {
            engine::GameObject* go = engine::GameObject::Create("enemy");
            go->SetTag("Enemy");
            go->SetLayer(kEnemyLayer);
            go->transform()->SetPosition({static_cast<float>(i % 20) * 0.25f - 2.5f, 2.0f + static_cast<float>(i / 20) * 0.25f, 0});
            go->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
            auto* c = go->AddComponent<BaseCharacter>();
            c->HP = 1e9f;
            characters.push_back(c);
        }
        for (int i = 0; i < kProjectiles; ++i) projectiles.push_back(engine::GameObject::Create("projectile"));
        Launch();
        blast.radius = 4;
        blast.maskLayer = 1 << kEnemyLayer;
        engine.Step(1.0 / 60.0);  // Start of the characters, and a frame time to move by
        engine::Physics2D::SyncTransforms();
    }

    // Every projectile back at the ship's line below the characters, nose up or a little
    // to the left, as a volley leaves the ship.
    void Launch() {
        for (int i = 0; i < kProjectiles; ++i) {
            engine::Transform* t = projectiles[static_cast<std::size_t>(i)]->transform();
            t->SetPosition({static_cast<float>(i % 50) * 0.1f - 2.5f, -4.0f, 0});
            t->SetEulerAngles({0, 0, static_cast<float>(i % 7) * 5.0f});
        }
    }
};

// A timed loop over frames of one volley's flight: every kFlightFrames frames (half a second
// at 10 units a second, the volley still below the characters) the projectiles are launched
// again outside the timing, so the seekers keep meeting their target inside the cone, as
// they do in a battle, instead of flying on above it for ever.
constexpr int kFlightFrames = 30;
template <class Frame>
void Flights(benchmark::State& state, Battlefield& f, Frame&& frame) {
    int flown = 0;
    for (auto _ : state) {
        if (++flown == kFlightFrames) {
            flown = 0;
            state.PauseTiming();
            f.Launch();
            state.ResumeTiming();
        }
        frame();
    }
}

Battlefield& Field() {
    static Battlefield field;
    return field;
}

void BM_StrategiesAndBlast(benchmark::State& state) {
    Battlefield& f = Field();
    f.Launch();
    Flights(state, f, [&f] {
        for (int i = 0; i < kProjectiles; ++i) f.movements[i % 5]->Move(f.projectiles[i]);
        f.blast.DamageOnPosition({0, 3, 0}, 1.0f);
    });
}
BENCHMARK(BM_StrategiesAndBlast)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BlastOnly(benchmark::State& state) {
    Battlefield& f = Field();
    for (auto _ : state) f.blast.DamageOnPosition({0, 3, 0}, 1.0f);
}
BENCHMARK(BM_BlastOnly)->Unit(benchmark::kMicrosecond);
void BM_QueryOnly(benchmark::State& state) {
    Field();
    for (auto _ : state) benchmark::DoNotOptimize(engine::Physics2D::OverlapCircleAll({0, 3}, 4, 1 << kEnemyLayer));
}
BENCHMARK(BM_QueryOnly)->Unit(benchmark::kMicrosecond);
// The same query after the characters moved, as a battle's enemies do every frame: the grid
// holds their new poses, and Box2D's copies of them wait until something asks Box2D.
void BM_QueryAfterMoves(benchmark::State& state) {
    Battlefield& f = Field();
    float nudge = 1e-3f;
    for (auto _ : state) {
        state.PauseTiming();
        for (BaseCharacter* c : f.characters) c->transform()->Translate(engine::Vector3(nudge, 0, 0));
        nudge = -nudge;
        engine::Physics2D::SyncTransforms();
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::Physics2D::OverlapCircleAll({0, 3}, 4, 1 << kEnemyLayer));
    }
}
BENCHMARK(BM_QueryAfterMoves)->Unit(benchmark::kMicrosecond);
void BM_Strategy(benchmark::State& state) {
    Battlefield& f = Field();
    auto& m = f.movements[state.range(0)];
    f.Launch();
    Flights(state, f, [&f, &m] {
        for (int i = 0; i < 200; ++i) m->Move(f.projectiles[i]);
    });
}
BENCHMARK(BM_Strategy)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_DirectMovesAndHits(benchmark::State& state) {
    Battlefield& f = Field();
    const float step = 10.0f * engine::Time::deltaTime();
    f.Launch();
    Flights(state, f, [&f, step] {
        for (engine::GameObject* p : f.projectiles) p->transform()->Translate(engine::Vector3(0, step, 0));
        for (BaseCharacter* c : f.characters) c->TakeDamage(1.0f, true);
    });
}
BENCHMARK(BM_DirectMovesAndHits)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// 50 enemy-dead messages through the battle controller's handler.
void KillsInOneFrame(benchmark::State& state, bool counted) {
    engine::Console::SetEcho(false);
    engine::Engine engine;
    engine::AddEngineSystems(engine);
    const auto dir = std::filesystem::temp_directory_path() / "kelvarin-battle-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "prefs.db");
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((dir / "prefs.db").string()));
    BrackleDataManager::SetTargetID("5");
    engine::GameObject::Create("Gameplay")->AddComponent<GameplayController>()->SpawnLevel = false;
    auto* msg = GameEvent::OnAEnemyDead::Instance();
    msg->ID = counted ? 5 : 6;
    msg->score = 10;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) GameUtils::RaiseMessage(msg);
    }
    engine::Prefs::Install(nullptr);
}
void BM_FiftyKillsCounted(benchmark::State& state) { KillsInOneFrame(state, true); }
void BM_FiftyKillsNotCounted(benchmark::State& state) { KillsInOneFrame(state, false); }
BENCHMARK(BM_FiftyKillsCounted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FiftyKillsNotCounted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
