// One frame of the engine with 10,000 behaviours moving their transforms and 1,000 routines
// waiting on scaled time, against the same work done by a bare loop over flat arrays.
//
// Counters: "ratio" is engine time per frame over bare-loop time per frame; "bare_us" is the
// bare loop's time per frame. Run with --benchmark_repetitions=N for the median.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/time.h"

namespace {

using namespace engine;

constexpr int kMovers = 10000;
constexpr int kRoutines = 1000;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kWaitSeconds = 0.25f;

class Mover : public Behaviour {
    ENGINE_BEHAVIOUR(Mover, Behaviour)
    void Update() override { transform()->Translate(velocity * Time::deltaTime()); }
    Vector3 velocity;
};

Routine Waiter(int* resumes) {
    for (;;) {
        co_await WaitForSeconds(kWaitSeconds);
        ++*resumes;
    }
}

// The same work without the engine: positions moved along rotated velocities, and wait
// deadlines checked and renewed.
struct BareWorld {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> velocities;
    std::vector<double> deadlines;
    double time = 0.0;
    int resumes = 0;

    BareWorld() : positions(kMovers), rotations(kMovers), velocities(kMovers), deadlines(kRoutines, kWaitSeconds) {
        for (int i = 0; i < kMovers; ++i) {
            velocities[static_cast<std::size_t>(i)] = Vector3(static_cast<float>(i % 7), 1.0f, 0.0f);
            rotations[static_cast<std::size_t>(i)] = Quaternion::Euler(0.0f, 0.0f, static_cast<float>(i % 360));
        }
    }
    void Frame() {
        time += kFrame;
        const float dt = static_cast<float>(kFrame);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            positions[i] = positions[i] + rotations[i] * (velocities[i] * dt);
        }
        for (double& d : deadlines) {
            if (time >= d) {
                d = time + kWaitSeconds;
                ++resumes;
            }
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Console::SetEcho(false);
    Engine engine;
    int resumes = 0;
    std::vector<Mover*> movers;
    movers.reserve(kMovers);
    for (int i = 0; i < kMovers; ++i) {
        GameObject* go = GameObject::Create("Mover");
        go->transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, static_cast<float>(i % 360)));
        Mover* m = go->AddComponent<Mover>();
        m->velocity = Vector3(static_cast<float>(i % 7), 1.0f, 0.0f);
        movers.push_back(m);
    }
    for (int i = 0; i < kRoutines; ++i) movers[static_cast<std::size_t>(i)]->StartRoutine(Waiter(&resumes));
    engine.Step(kFrame);  // Starts

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(kFrame);
    const double enginePerFrame =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());

    BareWorld bare;
    const std::int64_t bareFrames = std::max<std::int64_t>(state.iterations(), 200);
    const auto bareStart = Clock::now();
    for (std::int64_t i = 0; i < bareFrames; ++i) {
        bare.Frame();
        benchmark::DoNotOptimize(bare.positions.data());
    }
    const double barePerFrame =
        std::chrono::duration<double>(Clock::now() - bareStart).count() / static_cast<double>(bareFrames);

    state.counters["ratio"] = enginePerFrame / barePerFrame;
    state.counters["bare_us"] = barePerFrame * 1e6;
    state.counters["routine_resumes"] = resumes;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareLoop(benchmark::State& state) {
    BareWorld bare;
    for (auto _ : state) {
        bare.Frame();
        benchmark::DoNotOptimize(bare.positions.data());
    }
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
