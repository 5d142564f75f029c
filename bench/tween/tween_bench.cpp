// Cost of one tween update with many tweens running.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

// Shared by both benchmarks, so their times per update compare directly.
constexpr int kTweens = 2000;

// Endless yoyo loops, so the set of running tweens stays the same across iterations.
void UpdateValueTweens(benchmark::State& state) {
    Console::SetEcho(false);
    // Sized once and not resized afterwards: the getters and setters below keep raw pointers to
    // its elements, which a reallocation would leave dangling.
    std::vector<Vector3> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        Vector3* v = &values[static_cast<std::size_t>(i)];
        // Durations step by a millisecond, from 1.0 s for the first tween to 2.999 s for the last,
        // so the loops drift apart instead of all turning in the same update.
        tween::To([v] { return *v; }, [v](Vector3 x) { *v = x; }, Vector3(1, 2, 0),
                  1.0f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, tween::LoopType::Yoyo)
            .SetEase(tween::Ease::InOutSine);
    }
    for (auto _ : state) {
        tween::Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    // The loops are endless and point into values, so they must be gone before the vector is
    // destroyed and before another benchmark runs.
    tween::KillAll();
    state.counters["tweens"] = kTweens;
}
BENCHMARK(UpdateValueTweens);

void UpdatePathTweens(benchmark::State& state) {
    Console::SetEcho(false);
    std::vector<Vector3> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        Vector3* v = &values[static_cast<std::size_t>(i)];
        // Unlike the value tweens, these all share one duration and so turn together.
        tween::Path([v] { return *v; }, [v](Vector3 x) { *v = x; },
                    {{1, 2, 0}, {3, 1, 0}, {4, 4, 0}, {0, 5, 0}}, 3.0f,
                    {.type = tween::PathType::CatmullRom})
            .SetLoops(-1, tween::LoopType::Yoyo)
            .OnWaypointChange([](int) {});
    }
    for (auto _ : state) {
        tween::Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    tween::KillAll();
    state.counters["tweens"] = kTweens;
}
BENCHMARK(UpdatePathTweens);

}  // namespace

BENCHMARK_MAIN();
