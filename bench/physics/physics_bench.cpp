// One physics step of a busy battle: 5,000 trigger bodies (bullets, enemies, ships) moved by
// code every frame, 2,000 of them overlapping another, against what a plain Box2D user writes
// for the same job. The ratio of the two is what our layer (transform sync, pair bookkeeping,
// callback dispatch) costs on top of the library.
//
// Layout: a grid of cells 3 m apart; 1,000 cells hold two overlapping 1x1 boxes, 3,000 cells
// one box. Every frame every body moves by the same offset along a circle, so the set of
// overlapping pairs stays the same while every broad-phase box keeps moving. The speed (the
// benchmark argument, in millimetres per frame) is the distance moved per frame: 25 is a slow
// drift, 170 a bullet's 10 m/s at 60 frames a second, 500 a fast one.
//
// Box2D's side: sensor bodies moved with SetTransform, stepped with b2World::Step, enters and
// exits from its contact listener and the stays counted from its contact list. Box2D makes no
// contacts between two bodies that are not dynamic, so its bodies are dynamic (no gravity, kept
// awake); ours are kinematic Rigidbody2Ds with trigger colliders, as the game's are, whose
// overlaps our layer finds itself.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"

namespace {

constexpr int kBodies = 5000;
constexpr int kPairedCells = 1000;  // 2,000 overlapping bodies
constexpr float kCell = 3.0f;
constexpr float kStep = 0.02f;

struct Placement {
    std::vector<b2Vec2> base;  // per body, in creation order
};

Placement Layout() {
    Placement p;
    const int cells = kBodies - kPairedCells;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int c = 0; c < cells; ++c) {
        const b2Vec2 centre(kCell * static_cast<float>(c % columns),
                            kCell * static_cast<float>(c / columns));
        p.base.push_back(centre);
        if (c < kPairedCells) p.base.push_back(centre + b2Vec2(0.5f, 0.3f));
    }
    return p;
}

// The offset of every body at `frame` when moving `speed` metres per frame.
b2Vec2 Offset(int frame, float speed) {
    constexpr float kTurn = 0.05f;  // radians per frame
    const float radius = speed / kTurn;
    const float t = static_cast<float>(frame) * kTurn;
    return {radius * std::cos(t), radius * std::sin(t)};
}

// Counts trigger stays so the receiving side has work of the game's shape.
class StayCounter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(StayCounter, engine::Behaviour)
public:
    static inline long stays = 0;
    void OnTriggerStay2D(engine::Collider2D*) override { ++stays; }
};

// ---- our layer

class OurScene {
public:
    explicit OurScene(float speed) : layout_(Layout()), speed_(speed) {
        engine::Console::SetEcho(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::AddEngineSystems(*engine_);
        for (const b2Vec2& at : layout_.base) {
            engine::GameObject* go = engine::GameObject::Create("body");
            go->transform()->SetPosition(engine::Vector3(at.x, at.y, 0.0f));
            go->AddComponent<engine::Rigidbody2D>()->SetBodyType(
                engine::RigidbodyType2D::Kinematic);
            go->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
            go->AddComponent<StayCounter>();
            objects_.push_back(go);
        }
        for (int i = 0; i < 30; ++i) Frame();  // past the first enters, bodies asleep
    }
    void Move() {
        const b2Vec2 d = Offset(++frame_, speed_);
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            const b2Vec2 p = layout_.base[i] + d;
            objects_[i]->transform()->SetPosition(engine::Vector3(p.x, p.y, 0.0f));
        }
    }
    static void Step() { engine::Physics2D::Simulate(kStep); }
    void Frame() {
        Move();
        Step();
    }
    int Overlapping() const {
        int n = 0;
        for (engine::GameObject* go : objects_) {
            auto* c = go->GetComponent<engine::Collider2D>();
            if (c->IsTouchingLayers()) ++n;
        }
        return n;
    }

private:
    Placement layout_;
    float speed_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<engine::GameObject*> objects_;
    int frame_ = 0;
};

// ---- Box2D alone

class BareScene : public b2ContactListener {
public:
    explicit BareScene(float speed) : layout_(Layout()), speed_(speed), world_(b2Vec2(0.0f, 0.0f)) {
        world_.SetContactListener(this);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        for (const b2Vec2& at : layout_.base) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.allowSleep = false;  // a sleeping body's contacts are not updated
            bd.position = at;
            b2Body* body = world_.CreateBody(&bd);
            body->CreateFixture(&fd);
            bodies_.push_back(body);
        }
        for (int i = 0; i < 30; ++i) Frame();
    }
    void BeginContact(b2Contact*) override { ++touching_; }
    void EndContact(b2Contact*) override { --touching_; }
    void Move() {
        const b2Vec2 d = Offset(++frame_, speed_);
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            bodies_[i]->SetTransform(layout_.base[i] + d, 0.0f);
    }
    void Step() {
        world_.Step(kStep, 8, 3);
        for (b2Contact* c = world_.GetContactList(); c != nullptr; c = c->GetNext()) {
            if (c->IsTouching()) ++stays_;
        }
    }
    void Frame() {
        Move();
        Step();
    }
    int Overlapping() const { return touching_ * 2; }

private:
    Placement layout_;
    float speed_;
    b2World world_;
    std::vector<b2Body*> bodies_;
    int touching_ = 0;  // pairs between BeginContact and EndContact
    long stays_ = 0;
    int frame_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The value below which `fraction` of the samples lie.
double Percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(v.size())))];
}

float SpeedOf(const benchmark::State& state) {
    return static_cast<float>(state.range(0)) / 1000.0f;
}

// Our step alone (for profiles): the Transforms are moved outside the timed part (that is
// game code); the step reads them, moves the bodies, steps Box2D, tracks pairs and
// dispatches to the behaviours counting stays.
void BM_PhysicsStep(benchmark::State& state) {
    OurScene scene(SpeedOf(state));
    std::vector<double> times;
    for (auto _ : state) {
        scene.Move();
        const auto t0 = std::chrono::steady_clock::now();
        OurScene::Step();
        times.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = Percentile(times, 0.5) * 1e3;
    state.counters["p90_ms"] = Percentile(times, 0.9) * 1e3;
    state.counters["overlapping"] = scene.Overlapping();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgName("mm_per_frame")
    ->Arg(25)
    ->Arg(170)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Both, interleaved frame by frame so they share machine conditions: medians, 90th
// percentiles and their ratios (ours / Box2D alone). Moving the bodies is part of Box2D's
// timed step, as our layer does that inside its step.
void BM_RatioToBox2D(benchmark::State& state) {
    OurScene ours(SpeedOf(state));
    BareScene bare(SpeedOf(state));
    std::vector<double> a, b;
    for (auto _ : state) {
        ours.Move();
        auto t0 = std::chrono::steady_clock::now();
        OurScene::Step();
        const double ta = Seconds(std::chrono::steady_clock::now() - t0);
        t0 = std::chrono::steady_clock::now();
        bare.Move();
        bare.Step();
        const double tb = Seconds(std::chrono::steady_clock::now() - t0);
        a.push_back(ta);
        b.push_back(tb);
        state.SetIterationTime(ta + tb);
    }
    const double ma = Percentile(a, 0.5), mb = Percentile(b, 0.5);
    const double pa = Percentile(a, 0.9), pb = Percentile(b, 0.9);
    state.counters["ours_median_ms"] = ma * 1e3;
    state.counters["ours_p90_ms"] = pa * 1e3;
    state.counters["box2d_median_ms"] = mb * 1e3;
    state.counters["box2d_p90_ms"] = pb * 1e3;
    state.counters["ratio_median"] = mb > 0.0 ? ma / mb : 0.0;
    state.counters["ratio_p90"] = pb > 0.0 ? pa / pb : 0.0;
    state.counters["overlapping_ours"] = ours.Overlapping();
    state.counters["overlapping_box2d"] = bare.Overlapping();
}
BENCHMARK(BM_RatioToBox2D)
    ->ArgName("mm_per_frame")
    ->Arg(25)
    ->Arg(170)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
