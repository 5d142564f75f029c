// BulletML bullets' cost, through the manager beside the same runners over flat arrays.
//
// BM_BulletMLManager: 1,000 shipped pattern bullets fired by one emitter, each playing its own
// actions (out for up to 200 turns, then a turn of 30 degrees every ten turns, so they circle
// in view, spread over a disc), from the first frame after they all circle, through the
// BulletMLManager (pooled BaseBullet copies under the bullet container, a sprite supplier,
// the mover writing transforms) in one 1/60 s Engine::Step with the null render backend.
// "Update_us" is the manager's turn (the Update phase), "frame_us" the whole step.
//
// BM_BulletMLFlat: the same file's 1,000 runners playing the same turns into flat arrays of
// bodies. Report the medians ("_median") of the repetitions; the goal is Update_us at most
// three times the flat time, under 1 ms.
//
// The physics layers are the battle's ("Level"): enemy bullets meet only the player's layer,
// so 1,000 bullets on a shared layer pair with nothing, as in a battle.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/layer_collisions.h"
#include "battle_view.h"

#include "combat/bullet_container.h"
#include "combat/bulletml_emitter.h"
#include "combat/bulletml_manager.h"
#include "combat/bulletml_runner.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerRepetition = 300;
constexpr int kRepetitions = 9;
constexpr const char* kFile = "Test/BulletML/Circlers";
constexpr int kSpreadTurns = 240;  // until every bullet has begun to circle

struct ManagerScene {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render = combat_bench::MakeBattleView(engine);
    BulletMLManager* manager = nullptr;
    engine::SpriteRef orb;

    ManagerScene() {
        engine::GameObject* layers = engine::GameObject::Create("Layers");
        layers->SetActive(false);
        layers->AddComponent<LayerCollisions>()->layers = {
            {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {12, "EnemyBullet", {9}},
            {13, "Item", {9}}};
        layers->SetActive(true);
        engine::GameObject::Create("Bullets")->AddComponent<BulletContainer>();
        engine::GameObject* root = engine::GameObject::Create("BulletML");
        manager = root->AddComponent<BulletMLManager>();
        manager->bulletPrefab.SetPath("Pindle/Prefabs/Bullets/Pattern_Small");
        orb.SetPath("Art/Bullets/Pattern_Orb");
        manager->RegisterBulletSpriteSupplier(root, [this](engine::GameObject* bullet) {
            return bullet->CompareTag("EnemyBullet") ? orb.get() : nullptr;
        });
        engine::GameObject* attack = engine::GameObject::Create("Attack");
        attack->SetActive(false);
        attack->AddComponent<BulletMLEmitter>()->file = kFile;
        attack->SetActive(true);
        for (int i = 0; i < kSpreadTurns; ++i) engine.Step(kFrame);
    }
};

void BM_BulletMLManager(benchmark::State& state) {
    static ManagerScene* scene = new ManagerScene();  // kept: repetitions continue the flight
    double total = 0.0;
    double update = 0.0;
    for (auto _ : state) {
        scene->engine.Step(kFrame);
        const engine::FrameProfile& p = scene->engine.profile();
        total += p.total;
        update += p.seconds[static_cast<std::size_t>(engine::Phase::Update)];
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = total / frames * 1e6;
    state.counters["Update_us"] = update / frames * 1e6;
    state.counters["bullets"] = scene->manager->BulletCount();
}
BENCHMARK(BM_BulletMLManager)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFramesPerRepetition)
    ->Repetitions(kRepetitions);

// Bodies and runners side by side; what a turn fires joins them after it.
class FlatBullets final : public BulletMLHost {
public:
    std::vector<BulletMLBody> bodies;
    std::vector<std::unique_ptr<BulletMLActions>> runners;

    engine::Vector2 AimPoint(engine::Vector2 from) override { return {from.x, from.y - 1.0f}; }
    void Fire(const BulletMLBody& start, std::unique_ptr<BulletMLActions> actions) override {
        firedBodies_.push_back(start);
        firedRunners_.push_back(std::move(actions));
    }
    void Turn() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            if (runners[i] && !runners[i]->Run(bodies[i], *this)) runners[i].reset();
            bodies[i].Move();
        }
        for (std::size_t i = 0; i < firedBodies_.size(); ++i) {
            bodies.push_back(firedBodies_[i]);
            runners.push_back(std::move(firedRunners_[i]));
        }
        firedBodies_.clear();
        firedRunners_.clear();
    }

private:
    std::vector<BulletMLBody> firedBodies_;
    std::vector<std::unique_ptr<BulletMLActions>> firedRunners_;
};

void BM_BulletMLFlat(benchmark::State& state) {
    std::string error;
    std::shared_ptr<const BulletMLScript> script =
        BulletMLScript::Load(engine::Resources::FilePath(kFile, ".xml"), error);
    if (!script) {
        state.SkipWithError(error.c_str());
        return;
    }
    FlatBullets flat;
    BulletMLBody emitter;
    std::unique_ptr<BulletMLActions> top = BulletMLActions::Top(script, 0.5);
    top->Run(emitter, flat);
    for (int i = 0; i < kSpreadTurns; ++i) flat.Turn();
    for (auto _ : state) {
        flat.Turn();
        benchmark::DoNotOptimize(flat.bodies.data());
    }
    state.counters["bullets"] = static_cast<double>(flat.bodies.size());
}
BENCHMARK(BM_BulletMLFlat)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFramesPerRepetition)
    ->Repetitions(kRepetitions);

}  // namespace

BENCHMARK_MAIN();
