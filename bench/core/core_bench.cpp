// Cost of the two per-frame operations of the core framework that battle code calls most:
// one message raise to its handlers, and one pooled spawn and return.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/message_router.h"
#include "core/messages.h"
#include "core/simple_pool.h"
#include "engine/base/log.h"
#include "engine/time/time.h"

namespace {

struct Counter {
    long total = 0;
    void OnScore(HomeMessages::ScoreMessage& msg) { total += msg.score; }
};

// One raise of a shared message to 10 registered handlers.
void RaiseToTenHandlers(benchmark::State& state) {
    engine::Console::SetEcho(false);
    Vantorel::MessageRouter router;
    std::vector<Counter> counters(10);
    for (Counter& c : counters) router.AddHandler<HomeMessages::ScoreMessage>(&c, &Counter::OnScore);
    auto* msg = HomeMessages::ScoreMessage::Instance();
    msg->score = 1;
    for (auto _ : state) {
        router.RaiseMessage(msg);
    }
    benchmark::DoNotOptimize(counters.data());
    if (counters[9].total != static_cast<long>(state.iterations())) state.SkipWithError("handler missed");
}
BENCHMARK(RaiseToTenHandlers)->Repetitions(5)->ReportAggregatesOnly(true);

class Part : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Part, engine::Behaviour)
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// One spawn plus return of a template with five components (its transform and four
// behaviours; the copies carry the pool member besides), once the pool holds a copy.
void PoolSpawnAndReturn(benchmark::State& state) {
    engine::Console::SetEcho(false);
    engine::Engine engine;
    engine::GameObject* prefab = engine::GameObject::Create("Bullet", engine::Scene::Prototypes());
    for (int i = 0; i < 4; ++i) prefab->AddComponent<Part>();
    SimplePool::Preload(prefab, 1);
    const engine::Vector3 at(1, 2, 0);
    const engine::Quaternion rotation = engine::Quaternion::identity();
    for (auto _ : state) {
        engine::GameObject* copy = SimplePool::Spawn(prefab, at, rotation);
        SimplePool::Despawn(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.counters["components"] = 5;
}
BENCHMARK(PoolSpawnAndReturn)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
