// One physics step of a busy battle: 5,000 trigger bodies (bullets, enemies, ships) moved by
// code every frame, 2,000 of them overlapping another, against the same scene in a bare Box2D
// world that finds the same overlaps itself. The ratio of the two is what our layer (transform
// sync, pair bookkeeping, callback dispatch) costs on top of the library.
//
// Layout: a grid of cells 3 m apart; 1,000 cells hold two overlapping 1x1 boxes, 3,000 cells
// one box. Every frame every body moves by the same small offset (a slow circle), so the set of
// overlapping pairs stays the same while every body's broad-phase box keeps moving.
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

b2Vec2 Offset(int frame) {
    const float t = static_cast<float>(frame) * 0.05f;
    return {0.5f * std::cos(t), 0.5f * std::sin(t)};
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
    explicit OurScene(bool listeners) : layout_(Layout()) {
        engine::Console::SetEcho(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::AddEngineSystems(*engine_);
        for (const b2Vec2& at : layout_.base) {
            engine::GameObject* go = engine::GameObject::Create("body");
            go->transform()->SetPosition(engine::Vector3(at.x, at.y, 0.0f));
            go->AddComponent<engine::Rigidbody2D>()->SetBodyType(
                engine::RigidbodyType2D::Kinematic);
            go->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
            if (listeners) go->AddComponent<StayCounter>();
            objects_.push_back(go);
        }
        for (int i = 0; i < 30; ++i) Frame();  // past the first enters, bodies asleep
    }
    void Move() {
        const b2Vec2 d = Offset(++frame_);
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
    std::unique_ptr<engine::Engine> engine_;
    std::vector<engine::GameObject*> objects_;
    int frame_ = 0;
};

// ---- Box2D alone: the same kinematic sensors, moved with SetTransform, stepped, and their
// overlaps found by querying the broad phase per sensor and testing the shapes (Box2D itself
// makes no contacts between non-dynamic bodies).

class BareScene {
public:
    BareScene() : layout_(Layout()), world_(b2Vec2(0.0f, 0.0f)) {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        for (const b2Vec2& at : layout_.base) {
            b2BodyDef bd;
            bd.type = b2_kinematicBody;
            bd.position = at;
            b2Body* body = world_.CreateBody(&bd);
            fixtures_.push_back(body->CreateFixture(&fd));
            bodies_.push_back(body);
        }
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Move() {
        const b2Vec2 d = Offset(++frame_);
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            bodies_[i]->SetTransform(layout_.base[i] + d, 0.0f);
    }
    void Step() {
        world_.Step(kStep, 8, 3);
        pairs_.clear();
        const b2BroadPhase& bp = world_.GetContactManager().m_broadPhase;
        struct Query {
            const b2BroadPhase* bp;
            b2Fixture* self;
            b2AABB box;
            std::vector<std::pair<b2Fixture*, b2Fixture*>>* pairs;
            bool QueryCallback(int32 id) {
                auto* proxy = static_cast<b2FixtureProxy*>(bp->GetUserData(id));
                b2Fixture* other = proxy->fixture;
                if (other <= self) return true;  // each pair once
                if (!b2TestOverlap(box, proxy->aabb)) return true;
                if (b2TestOverlap(self->GetShape(), 0, other->GetShape(), 0,
                                  self->GetBody()->GetTransform(),
                                  other->GetBody()->GetTransform())) {
                    pairs->push_back({self, other});
                }
                return true;
            }
        };
        for (b2Fixture* f : fixtures_) {
            Query q{&bp, f, f->GetAABB(0), &pairs_};
            bp.Query(&q, f->GetAABB(0));
        }
    }
    void Frame() {
        Move();
        Step();
    }
    int Overlapping() const { return static_cast<int>(pairs_.size()) * 2; }

private:
    Placement layout_;
    b2World world_;
    std::vector<b2Body*> bodies_;
    std::vector<b2Fixture*> fixtures_;
    std::vector<std::pair<b2Fixture*, b2Fixture*>> pairs_;
    int frame_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Our step: the Transforms are moved outside the timed part (that is game code); the step
// reads them, moves the bodies, steps Box2D, tracks pairs and dispatches.
void BM_PhysicsStep(benchmark::State& state) {
    OurScene scene(state.range(0) != 0);
    std::vector<double> times;
    for (auto _ : state) {
        scene.Move();
        const auto t0 = std::chrono::steady_clock::now();
        OurScene::Step();
        times.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = Median(times) * 1e3;
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["p90_ms"] = times[times.size() * 9 / 10] * 1e3;
    state.counters["overlapping"] = scene.Overlapping();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgName("listeners")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Box2D alone: moving the bodies is part of its step (our layer does that inside its step).
void BM_Box2DAloneStep(benchmark::State& state) {
    BareScene scene;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Move();
        scene.Step();
        times.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = Median(times) * 1e3;
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["p90_ms"] = times[times.size() * 9 / 10] * 1e3;
    state.counters["overlapping"] = scene.Overlapping();
}
BENCHMARK(BM_Box2DAloneStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both, interleaved frame by frame so they share machine conditions; reports the medians and
// their ratio (ours / Box2D alone), with and without behaviours receiving the stays.
void BM_RatioToBox2D(benchmark::State& state) {
    OurScene ours(state.range(0) != 0);
    BareScene bare;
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
    const double ma = Median(a);
    const double mb = Median(b);
    state.counters["ours_median_ms"] = ma * 1e3;
    state.counters["box2d_median_ms"] = mb * 1e3;
    state.counters["ratio"] = mb > 0.0 ? ma / mb : 0.0;
    state.counters["overlapping_ours"] = ours.Overlapping();
    state.counters["overlapping_box2d"] = bare.Overlapping();
}
BENCHMARK(BM_RatioToBox2D)
    ->ArgName("listeners")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
