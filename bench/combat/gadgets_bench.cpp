// A battle frame on the null render backend: 300 enemies (trigger boxes on the enemy layer
// circling their own spots, tagged "Enemy", taking every hit) around a ship that sways across
// the lower view. BM_WithGadgets adds six gadgets of the shipped templates armed on the ship
// (ram, tail and option shields, magnet, flame, electric trail) and three launched supporters
// of the shipped templates beside it (Guardian with its shield, DragonHead with its beam,
// Bazooka with its salvo); BM_Plain is the same frame without them, in the same run. The
// battle's music manager and clip database stand beside both, as in every battle.
//
// Counter "frame_us": the engine's whole frame (Engine::profile()), with its update, physics,
// trigger, tween and render phases beside it. Each repetition steps 300 frames and arms and
// launches everything again, so the beam and the shields stay up through all of it.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <utility>
#include <memory>
#include <vector>

#include "battle/containers.h"
#include "battle/damage.h"
#include "battle/layer_collisions.h"
#include "battle_view.h"
#include "combat/bullet_container.h"
#include "combat/gadgets.h"
#include "combat/supporters.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

using engine::Vector3;

constexpr int kEnemies = 300;
constexpr int kFramesPerRepetition = 300;
constexpr double kFrame = 1.0 / 60.0;

// An enemy body: circles its spot and takes every hit.
class BenchEnemy : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(BenchEnemy, engine::Behaviour)
public:
    Vector3 centre;
    float phase = 0.0f;
    float taken = 0.0f;
    void Update() override {
        const float a = engine::Time::time() * 2.0f + phase;
        transform()->SetPosition(centre + Vector3(0.3f * std::cos(a), 0.3f * std::sin(a), 0.0f));
    }
    void TakeDamage(float dame, bool) override { taken += dame; }
};

// The ship: sways across the lower third of the view.
class BenchShip : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BenchShip, engine::Behaviour)
public:
    void Update() override { transform()->SetPosition({1.8f * std::sin(engine::Time::time()), -2.5f, 0.0f}); }
};

// One battle for the process: the gadgets and supporters are armed and launched for
// BM_WithGadgets and stopped and switched off for BM_Plain.
struct Frame {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;
    engine::GameObject* ship = nullptr;
    std::vector<std::shared_ptr<RamShield>> gadgets;
    std::vector<engine::GameObject*> supporters;

    Frame() {
        render = combat_bench::MakeBattleView(engine);
        audio = combat_bench::AddBattleSound(engine);
        engine::GameObject* layers = engine::GameObject::Create("Layers");
        layers->SetActive(false);
        layers->AddComponent<LayerCollisions>()->layers = {
            {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {12, "EnemyBullet", {9}},
            {13, "Item", {9}}};
        layers->SetActive(true);
        engine::GameObject::Create("Bullets")->AddComponent<BulletContainer>();
        engine::GameObject::Create("Effects")->AddComponent<EffectContainer>();
        const engine::SpritePtr sprite = engine::Sprites::Find("Art/Bullets/Basic");
        for (int i = 0; i < kEnemies; ++i) {
            engine::GameObject* e = engine::GameObject::Create("enemy");
            e->SetTag("Enemy");
            e->SetLayer(8);
            e->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
            auto* box = e->AddComponent<engine::BoxCollider2D>();
            box->SetIsTrigger(true);
            box->SetSize({0.4f, 0.4f});
            auto* body = e->AddComponent<BenchEnemy>();
            body->centre = {-2.4f + 0.25f * static_cast<float>(i % 20), -4.2f + 0.55f * static_cast<float>(i / 20), 0.0f};
            body->phase = static_cast<float>(i);
        }
        ship = engine::GameObject::Create("ship");
        ship->AddComponent<BenchShip>();
        for (const char* kind : {"RamShield", "TailShield", "OptionShield", "Magnet", "Flame", "ElectroTrail"}) {
            auto ram = std::make_shared<RamShield>();
            ram->gadgetPrefab.SetPath(std::string("Pindle/Prefabs/Gadgets/") + kind);
            ram->damage = 20.0f;
            ram->damageType = std::make_shared<OneTimeDamage>();
            gadgets.push_back(ram);
        }
        for (const char* name : {"Guardian", "DragonHead", "Bazooka"}) {
            engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(std::string("Pindle/Prefabs/Supporters/") + name);
            engine::GameObject* copy = engine::Instantiate(prefab, {0.0f, -2.5f, 0.0f}, engine::Quaternion::identity());
            copy->GetComponent<ISupporter>()->Init(ship->transform());
            copy->SetActive(false);
            supporters.push_back(copy);
        }
        engine.Step(kFrame);
    }

    void Use(bool on) {
        for (const auto& ram : gadgets) {
            ram->StopShoot();
            if (on) ram->InitWeapon(ship);
        }
        // Switched off between repetitions, so the stop timers of the last launch (a weapon
        // runs 10 s, a repetition 5 s) die with it and cannot cut this repetition's launch.
        for (engine::GameObject* s : supporters) {
            s->GetComponent<ISupporter>()->StopWeapon();
            s->SetActive(false);
            if (!on) continue;
            s->SetActive(true);
            s->GetComponent<ISupporter>()->Shoot();
        }
    }
};

Frame& TheFrame() {
    static Frame* frame = new Frame();  // kept for the process
    return *frame;
}

void Run(benchmark::State& state, bool withGadgets) {
    Frame& frame = TheFrame();
    frame.Use(withGadgets);
    double total = 0.0;
    std::array<double, static_cast<std::size_t>(engine::Phase::Count)> phases{};
    for (auto _ : state) {
        frame.engine.Step(kFrame);
        const engine::FrameProfile& p = frame.engine.profile();
        total += p.total;
        for (std::size_t k = 0; k < phases.size(); ++k) phases[k] += p.seconds[k];
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = total / frames * 1e6;
    const std::pair<const char*, engine::Phase> shown[] = {
        {"update_us", engine::Phase::Update}, {"physics_us", engine::Phase::Physics},
        {"triggers_us", engine::Phase::Triggers}, {"tweens_us", engine::Phase::Tweens},
        {"anim_us", engine::Phase::Animation}, {"render_us", engine::Phase::Render}};
    for (const auto& [counter, phase] : shown) {
        state.counters[counter] = phases[static_cast<std::size_t>(phase)] / frames * 1e6;
    }
}

void BM_Plain(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Plain)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

void BM_WithGadgets(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_WithGadgets)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
