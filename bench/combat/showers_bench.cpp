// A rock and gift shower's frame on the null render backend: 500 rocks of the shipped template
// (big and small, kinematic triggers) and 50 turning gifts falling under fire over the sea
// background's scenery (four scrollers under their parent and 50 drifting decorations), beside
// 50 plain sprites. Every frame two rocks take a hit and every fourth frame a gift, so rocks and gifts
// die (death effect, kill tally, gift coins) every few frames; the dead and the fallen are refilled at the top
// from the pools, so the shower stays at its size.
// Against it, in the same run: 550 bare translations (a sprite moved down by a behaviour,
// wrapped to the top below the view, taking the same hits on a plain counter) and the same
// 50 plain sprites. The battle's music manager and clip database stand beside both halves,
// as in every battle.
//
// Also the shower with the player's ship swaying at the bottom, which gives the physics step
// pairs to look for, as in a battle (no goal; for comparison).
//
// Counters: "p50_us" and "p90_us" of the frames of a repetition (the engine step and the
// firing and refilling around it), "alive" the rocks and gifts falling at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "battle_view.h"

#include "battle/containers.h"
#include "battle/decor.h"
#include "battle/layer_collisions.h"
#include "battle/scenery.h"
#include "combat/showers.h"
#include "core/simple_pool.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

using engine::Vector3;

constexpr int kRocks = 500;
constexpr int kGifts = 50;
constexpr int kSprites = 50;
constexpr int kDecorations = 50;
// The player's fire: two rock hits a frame and a gift hit every fourth frame, so a rock dies
// about every third frame and a gift every twelfth (several times what a shower meets).
constexpr int kRockHitsPerFrame = 2;
constexpr int kGiftHitEvery = 4;  // frames
constexpr int kFramesPerRepetition = 600;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kFallSpeed = 2.0f;

// The frames of one repetition, with the engine's costly phases beside them.
struct FrameTimes {
    std::vector<double> us;
    std::array<double, static_cast<std::size_t>(engine::Phase::Count)> phases{};
    double step = 0.0;  // seconds inside Engine::Step
    void Add(double frameUs, const engine::FrameProfile& p) {
        us.push_back(frameUs);
        step += p.total;
        for (std::size_t k = 0; k < phases.size(); ++k) phases[k] += p.seconds[k];
    }
    void Report(benchmark::State& state) {
        std::sort(us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p90_us"] = us[us.size() * 9 / 10];
        const double frames = static_cast<double>(us.size());
        state.counters["step_us"] = step / frames * 1e6;
        const std::pair<const char*, engine::Phase> shown[] = {
            {"update_us", engine::Phase::Update}, {"physics_us", engine::Phase::Physics},
            {"anim_us", engine::Phase::Animation}, {"render_us", engine::Phase::Render},
            {"triggers_us", engine::Phase::Triggers}, {"start_us", engine::Phase::Start}};
        for (const auto& [counter, phase] : shown) {
            state.counters[counter] = phases[static_cast<std::size_t>(phase)] / frames * 1e6;
        }
    }
};

template <class F>
double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One engine and view for both halves; each half lives under a root of its own, and a
// benchmark switches its own root on and the other off.
struct Stage {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render = combat_bench::MakeBattleView(engine);
    std::unique_ptr<engine::AudioSystem> audio = combat_bench::AddBattleSound(engine);
};
Stage& TheStage() {
    static Stage* stage = new Stage();
    return *stage;
}
engine::GameObject* Child(const char* name, engine::GameObject* parent) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetParent(parent->transform());
    return o;
}

void PlainSprites(engine::RandomSource& random, engine::GameObject* root) {
    const engine::SpritePtr sprite = engine::Sprites::Find("Art/Fx/Glow");
    for (int i = 0; i < kSprites; ++i) {
        engine::GameObject* o = Child("sprite", root);
        o->transform()->SetPosition({random.Range(-2.6f, 2.6f), random.Range(-4.6f, 4.6f), 0.0f});
        o->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
    }
}

// The sea background as a battle shows it: water and islands scrolling at their own speeds
// under one parent, clouds, gulls and boats drifting down through the view.
void Scenery(engine::RandomSource& random, engine::GameObject* root) {
    engine::GameObject* sea = Child("Sea", root);
    sea->AddComponent<BackgroundObjectParent>();
    const struct {
        const char* art;
        float speed, x;
    } layers[] = {{"Art/Backgrounds/Sea_Water", 0.2f, 0.0f},
                  {"Art/Backgrounds/Sea_Island1", 0.35f, -1.5f},
                  {"Art/Backgrounds/Sea_Island2", 0.35f, 1.6f},
                  {"Art/Backgrounds/Sea_CloudShadow", 0.5f, 0.3f}};
    for (const auto& layer : layers) {
        engine::GameObject* scroller = Child("Scroller", sea);
        auto* move = scroller->AddComponent<BackgroundObject>();
        move->startPos = {layer.x, -9.6f, 1.0f};
        move->endPos = {layer.x, 9.6f, 1.0f};
        move->speedMove = layer.speed;
        Child("Art", scroller)->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprites::Find(layer.art));
    }
    const char* decor[] = {"Art/Backgrounds/Sea_Cloud", "Art/Backgrounds/Sea_Gull", "Art/Backgrounds/Sea_Boat"};
    for (int i = 0; i < kDecorations; ++i) {
        engine::GameObject* o = Child("Decoration", sea);
        o->transform()->SetPosition({random.Range(-2.6f, 2.6f), random.Range(-4.8f, 4.8f), 0.5f});
        o->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprites::Find(decor[i % 3]));
        o->AddComponent<DecorMove>()->Speed = 0.02f + 0.01f * static_cast<float>(i % 3);
    }
}

RockInfor Size(int index, int hp, const char* sprite, float radius) {
    RockInfor info;
    info.index = index;
    info.rockSprite.SetPath(sprite);
    info.radius = radius;
    info.HP = hp;
    return info;
}

struct Shower {
    engine::GameObject* root = engine::GameObject::Create("Shower");
    RockAttackController* rocks = nullptr;
    GiftAttackController* gifts = nullptr;
    engine::RandomSource random{7};
    int nextRock = 0, nextGift = 0, frame = 0;

    Shower() {
        engine::GameObject* layers = Child("Layers", root);
        layers->SetActive(false);
        layers->AddComponent<LayerCollisions>()->layers = {
            {8, "Enemy", {9, 10}}, {9, "Player", {8, 12, 13}}, {10, "PlayerBullet", {8}}, {12, "EnemyBullet", {9}},
            {13, "Item", {9}}};
        layers->SetActive(true);
        Child("Effects", root)->AddComponent<EffectContainer>();
        rocks = Child("RockAttack", root)->AddComponent<RockAttackController>();
        rocks->rockPrefab.SetPath("Pindle/Prefabs/Showers/Rock");
        rocks->rockInfors = {Size(0, 6, "Art/Showers/RockBig", 0.42f), Size(1, 2, "Art/Showers/RockSmall", 0.25f)};
        gifts = Child("GiftAttack", root)->AddComponent<GiftAttackController>();
        gifts->giftPrefab.SetPath("Pindle/Prefabs/Showers/Gift");
        gifts->giftInfors = {GiftInfor{.scale = 1.0f, .HP = 3, .coinDrop = Kivo::ValueObject(1.0f, 3.0f)}};
        gifts->sprite_gifts.resize(1);
        gifts->sprite_gifts[0].SetPath("Art/Showers/Gift1");
        Scenery(random, root);
        PlainSprites(random, root);
        Refill(true);
    }

    static int Active(engine::Component* controller) {
        int n = 0;
        for (engine::Transform* child : controller->transform()->children()) n += child->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // Tops both showers up; at the start over the whole view, later at the top edge.
    void Refill(bool spread) {
        for (int n = Active(rocks); n < kRocks; ++n) {
            EnemyRock* rock = SimplePool::Spawn(rocks->rockPrefab.get());
            rock->Init(rocks->rockInfors[n % 2], rocks);
            rock->transform()->SetPosition({random.Range(-2.6f, 2.6f), spread ? random.Range(-4.8f, 4.8f) : 4.8f, 0.0f});
            rock->transform()->SetParent(rocks->transform());
            rock->Move(-90.0f, kFallSpeed);
        }
        for (int n = Active(gifts); n < kGifts; ++n) {
            EnemyGift* gift = SimplePool::Spawn(gifts->giftPrefab.get());
            gift->Init(gifts->giftInfors[0]);
            gift->setSrite(gifts->sprite_gifts[0].get());
            gift->transform()->SetPosition({random.Range(-2.6f, 2.6f), spread ? random.Range(-4.8f, 4.8f) : 4.8f, 0.0f});
            gift->transform()->SetParent(gifts->transform());
            gift->Move(-90.0f, kFallSpeed);
        }
    }
    // Hits the next falling characters of a controller, round the list.
    static void Fire(engine::Component* controller, int hits, int& next) {
        const auto& children = controller->transform()->children();
        for (int h = 0; h < hits && !children.empty(); ++h) {
            next = (next + 7) % static_cast<int>(children.size());
            engine::Transform* child = children[static_cast<std::size_t>(next)];
            if (child->gameObject()->activeSelf()) child->GetComponent<BaseCharacter>()->TakeDamage(1.0f, false);
        }
    }
    void Frame() {
        Fire(rocks, kRockHitsPerFrame, nextRock);
        if (++frame % kGiftHitEvery == 0) Fire(gifts, 1, nextGift);
        TheStage().engine.Step(kFrame);
        Refill(false);
    }
};

// A sprite moved down by its own behaviour, wrapped to the top, taking hits on a counter.
class BareFall : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BareFall, engine::Behaviour)
public:
    float hp = 6.0f;
    void Update() override {
        engine::Transform* t = transform();
        t->Translate(Vector3(0.0f, -kFallSpeed * engine::Time::deltaTime(), 0.0f), engine::Space::World);
        if (t->position().y < -5.0f) t->SetPosition({t->position().x, 4.8f, 0.0f});
    }
};

struct Bare {
    engine::GameObject* root = engine::GameObject::Create("Bare");
    std::vector<BareFall*> movers;
    engine::RandomSource random{7};
    int next = 0, frame = 0;

    Bare() {
        const engine::SpritePtr rock = engine::Sprites::Find("Art/Showers/RockBig");
        for (int i = 0; i < kRocks + kGifts; ++i) {
            engine::GameObject* o = Child("bare", root);
            o->transform()->SetPosition({random.Range(-2.6f, 2.6f), random.Range(-4.8f, 4.8f), 0.0f});
            o->AddComponent<engine::SpriteRenderer>()->SetSprite(rock);
            movers.push_back(o->AddComponent<BareFall>());
        }
        PlainSprites(random, root);
    }
    void Frame() {
        const int hits = kRockHitsPerFrame + (++frame % kGiftHitEvery == 0 ? 1 : 0);
        for (int h = 0; h < hits; ++h) {
            next = (next + 7) % static_cast<int>(movers.size());
            BareFall* m = movers[static_cast<std::size_t>(next)];
            m->hp = m->hp <= 1.0f ? 6.0f : m->hp - 1.0f;
        }
        TheStage().engine.Step(kFrame);
    }
};

// The player's ship as its prefab makes it (a kinematic body with a trigger box on the player
// layer, which the rocks' layer meets), swaying along the bottom of the view: with it, the
// physics step has pairs to look for, as in a battle.
struct Ship {
    engine::GameObject* root = engine::GameObject::Create("Ship");
    int frame = 0;
    Ship() {
        root->SetLayer(9);
        root->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto* box = root->AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize({0.5f, 0.6f});
        root->transform()->SetPosition({0.0f, -4.0f, 0.0f});
        root->SetActive(false);
    }
    void Sway() {
        root->transform()->SetPosition({2.0f * std::sin(static_cast<float>(++frame) * 0.05f), -4.0f, 0.0f});
    }
};

// Both halves are made at the first run, so each benchmark times a stage of the same size.
struct Halves {
    Shower* shower;
    Bare* bare;
    Ship* ship;
};
Halves& TheHalves() {
    static Halves halves = [] {
        TheStage();
        Halves h{new Shower(), new Bare(), new Ship()};
        TheStage().engine.Step(kFrame);
        return h;
    }();
    return halves;
}
void Show(bool shower) {
    TheHalves().shower->root->SetActive(shower);
    TheHalves().bare->root->SetActive(!shower);
    TheStage().engine.Step(kFrame);
}

void BM_ShowerFrame(benchmark::State& state) {
    Show(true);
    Shower* shower = TheHalves().shower;
    FrameTimes times;
    for (auto _ : state) times.Add(Timed([shower] { shower->Frame(); }), TheStage().engine.profile());
    times.Report(state);
    state.counters["alive"] = Shower::Active(shower->rocks) + Shower::Active(shower->gifts);
}
BENCHMARK(BM_ShowerFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

// The same shower with the player's ship in it.
void BM_ShowerFrameWithShip(benchmark::State& state) {
    Show(true);
    Shower* shower = TheHalves().shower;
    Ship* ship = TheHalves().ship;
    ship->root->SetActive(true);
    FrameTimes times;
    for (auto _ : state) {
        times.Add(Timed([shower, ship] {
                      ship->Sway();
                      shower->Frame();
                  }),
                  TheStage().engine.profile());
    }
    times.Report(state);
    ship->root->SetActive(false);
}
BENCHMARK(BM_ShowerFrameWithShip)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

void BM_BareTranslations(benchmark::State& state) {
    Show(false);
    Bare* bare = TheHalves().bare;
    FrameTimes times;
    for (auto _ : state) times.Add(Timed([bare] { bare->Frame(); }), TheStage().engine.profile());
    times.Report(state);
}
BENCHMARK(BM_BareTranslations)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
