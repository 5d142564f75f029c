// An idle frame of the shipped home hub ("MainHome", null render backend): with the wheel's
// countdown running (the free spin used an hour ago), against the same with the free spin
// ready. The countdown rewrites its text every frame; the ratio is what that costs.
//
// The wheel's physics step in its free state, which writes and saves its two counters every
// step, on the SQLite store in a temporary data folder against the same on the memory store:
// the ratio is what the disk costs when the values do not change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/progress_store.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "frontend/wheel_panel.h"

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

struct Wheel {
    engine::Engine engine;
    std::filesystem::path folder;
    engine::Ref<WheelPanel> panel;

    explicit Wheel(bool sqlite) {
        engine::Console::SetEcho(false);
        if (sqlite) {
            char pattern[] = "/tmp/wheel-bench-XXXXXX";
            folder = mkdtemp(pattern);
            engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((folder / "prefs.db").string()));
        } else {
            engine::Prefs::Install(std::make_unique<engine::MemoryPrefStore>());
        }
        engine::AddEngineSystems(engine);
        engine::SceneManager::LoadScene("Empty");
        engine.Step(1.0 / 60.0);
        auto* prefab = engine::Resources::Load<engine::GameObject>("Quillon2x/Prefabs/Panels/WheelPanel");
        panel = engine::Instantiate(prefab)->GetComponent<WheelPanel>();
        for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60.0);
    }
    ~Wheel() {
        engine::SceneManager::LoadScene("Empty");
        engine.Step(1.0 / 60.0);
        engine::Prefs::Install(nullptr);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

void WheelFreeStep(benchmark::State& state, bool sqlite) {
    Wheel wheel(sqlite);
    for (auto _ : state) wheel.panel->FixedUpdate();
}

void BM_WheelFreeStep_Sqlite(benchmark::State& state) { WheelFreeStep(state, true); }
void BM_WheelFreeStep_Memory(benchmark::State& state) { WheelFreeStep(state, false); }

BENCHMARK(BM_WheelFreeStep_Sqlite)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WheelFreeStep_Memory)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HomeIdle_CountdownRunning)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HomeIdle_FreeSpinReady)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
