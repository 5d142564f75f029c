// One frame of the engine with 10,000 behaviours moving their transforms, 2,000 running
// tweens of transforms and 1,000 routines waiting on scaled time, against the same work done
// by a bare loop over flat arrays.
//
// Counters: "ratio" is engine time per frame over bare-loop time per frame; "bare_us" is the
// bare loop's time per frame. Run with --benchmark_repetitions=N for the median.
// BM_UnloadScene times the unload of a scene as big as the frame's crowd, and
// BM_DestroyImmediateRoots the same crowd destroyed one root at a time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/object/object.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

constexpr int kMovers = 10000;
constexpr int kTweens = 2000;
constexpr int kRoutines = 1000;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kWaitSeconds = 0.25f;
constexpr float kTweenSeconds = 1.5f;
const Vector3 kTweenOffset(2.0f, 1.0f, 0.0f);

// Tweened objects start at (i, 0, 0) and move to (i, 0, 0) + kTweenOffset and back, forever.
Vector3 TweenStart(int i) {
    return Vector3(static_cast<float>(i), 0.0f, 0.0f);
}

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

// The same work without the engine: positions moved along rotated velocities, endless yoyo
// tweens eased and written back, and wait deadlines checked and renewed.
struct BareWorld {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> velocities;
    std::vector<Vector3> tweenStarts;
    std::vector<Vector3> tweenEnds;
    std::vector<Vector3> tweened;
    std::vector<float> tweenElapsed;
    std::vector<double> deadlines;
    double time = 0.0;
    int resumes = 0;

    BareWorld()
        : positions(kMovers),
          rotations(kMovers),
          velocities(kMovers),
          tweenStarts(kTweens),
          tweenEnds(kTweens),
          tweened(kTweens),
          tweenElapsed(kTweens, 0.0f),
          deadlines(kRoutines, kWaitSeconds) {
        for (int i = 0; i < kMovers; ++i) {
            velocities[static_cast<std::size_t>(i)] =
                Vector3(static_cast<float>(i % 7), 1.0f, 0.0f);
            rotations[static_cast<std::size_t>(i)] =
                Quaternion::Euler(0.0f, 0.0f, static_cast<float>(i % 360));
        }
        for (int i = 0; i < kTweens; ++i) {
            tweenStarts[static_cast<std::size_t>(i)] = TweenStart(i);
            tweenEnds[static_cast<std::size_t>(i)] = TweenStart(i) + kTweenOffset;
        }
    }
    void Frame() {
        time += kFrame;
        const float dt = static_cast<float>(kFrame);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            positions[i] = positions[i] + rotations[i] * (velocities[i] * dt);
        }
        for (std::size_t i = 0; i < tweened.size(); ++i) {
            // One yoyo cycle is there and back: 2 * kTweenSeconds.
            const float phase = std::fmod(tweenElapsed[i] + dt, 2.0f * kTweenSeconds);
            tweenElapsed[i] = phase;
            const float t =
                phase < kTweenSeconds ? phase / kTweenSeconds : 2.0f - phase / kTweenSeconds;
            const float eased = tween::Evaluate(tween::Ease::InOutSine, t);
            tweened[i] = Vector3::LerpUnclamped(tweenStarts[i], tweenEnds[i], eased);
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
    AddEngineSystems(engine);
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
    for (int i = 0; i < kRoutines; ++i)
        movers[static_cast<std::size_t>(i)]->StartRoutine(Waiter(&resumes));
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("Tweened");
        go->transform()->SetPosition(TweenStart(i));
        tween::Move(go->transform(), TweenStart(i) + kTweenOffset, kTweenSeconds)
            .SetLoops(-1, tween::LoopType::Yoyo)
            .SetEase(tween::Ease::InOutSine);
    }
    engine.Step(kFrame);  // Starts

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(kFrame);
    const double enginePerFrame = std::chrono::duration<double>(Clock::now() - start).count() /
                                  static_cast<double>(state.iterations());

    BareWorld bare;
    const std::int64_t bareFrames = std::max<std::int64_t>(state.iterations(), 200);
    const auto bareStart = Clock::now();
    for (std::int64_t i = 0; i < bareFrames; ++i) {
        bare.Frame();
        benchmark::DoNotOptimize(bare.positions.data());
        benchmark::DoNotOptimize(bare.tweened.data());
    }
    const double barePerFrame = std::chrono::duration<double>(Clock::now() - bareStart).count() /
                                static_cast<double>(bareFrames);

    state.counters["ratio"] = enginePerFrame / barePerFrame;
    state.counters["bare_us"] = barePerFrame * 1e6;
    state.counters["routine_resumes"] = resumes;
    state.counters["tweens_playing"] = tween::PlayingCount();
    tween::KillAll();
}
BENCHMARK(BM_EngineFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Unloading a scene of 10,000 root objects, each with a behaviour: all destroy steps, then
// everything released. Reported per unload.
void BM_UnloadScene(benchmark::State& state) {
    Console::SetEcho(false);
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = Scene::Create("Crowd");
        for (int i = 0; i < kMovers; ++i) GameObject::Create("Mover", scene)->AddComponent<Mover>();
        state.ResumeTiming();
        Scene::Unload(scene);
        engine.Step(kFrame);
    }
}
BENCHMARK(BM_UnloadScene)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// DestroyImmediate on each of 10,000 root objects with a behaviour, one after another in
// scene order, and the frame that frees them. Reported per 10,000.
void BM_DestroyImmediateRoots(benchmark::State& state) {
    Console::SetEcho(false);
    Engine engine;
    std::vector<GameObject*> roots;
    roots.reserve(kMovers);
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = Scene::Create("Crowd");
        roots.clear();
        for (int i = 0; i < kMovers; ++i) {
            GameObject* go = GameObject::Create("Mover", scene);
            go->AddComponent<Mover>();
            roots.push_back(go);
        }
        state.ResumeTiming();
        for (GameObject* go : roots) DestroyImmediate(go);
        engine.Step(kFrame);
        state.PauseTiming();
        Scene::Unload(scene);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyImmediateRoots)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BareLoop(benchmark::State& state) {
    BareWorld bare;
    for (auto _ : state) {
        bare.Frame();
        benchmark::DoNotOptimize(bare.positions.data());
        benchmark::DoNotOptimize(bare.tweened.data());
    }
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
