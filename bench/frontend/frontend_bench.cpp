// An idle frame of the shipped home hub ("MainHome", null render backend): with the wheel's
// countdown running (the free spin used an hour ago), against the same with the free spin
// ready. The countdown rewrites its text every frame; the ratio is what that costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/progress_store.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"

namespace {

struct Hub {
    engine::Engine engine;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;

    explicit Hub(bool countdown) {
        engine::Console::SetEcho(false);
        engine::Prefs::Install(nullptr);
        if (countdown) {
            BrackleDataManager::SetSpinCount(2);
            BrackleDataManager::SetLastRewardGift(engine::DateTime::Now().AddHours(-1));
        }
        engine::AddEngineSystems(engine);
        input = std::make_unique<engine::InputSystem>(engine);
        render = std::make_unique<engine::RenderSystem>(engine, engine::MakeNullBackend());
        audio = std::make_unique<engine::AudioSystem>(engine);
        engine::SceneManager::LoadScene("MainHome");
        for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60.0);  // start-up and the pop-ins settle
    }
    ~Hub() {
        engine::SceneManager::LoadScene("Empty");
        engine.Step(1.0 / 60.0);
        audio.reset();
        render.reset();
        input.reset();
    }
};

void IdleFrame(benchmark::State& state, bool countdown) {
    Hub hub(countdown);
    for (auto _ : state) hub.engine.Step(1.0 / 60.0);
}

void BM_HomeIdle_CountdownRunning(benchmark::State& state) { IdleFrame(state, true); }
void BM_HomeIdle_FreeSpinReady(benchmark::State& state) { IdleFrame(state, false); }

BENCHMARK(BM_HomeIdle_CountdownRunning)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HomeIdle_FreeSpinReady)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
