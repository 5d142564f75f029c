// A frame of the daily sale's countdown: InappDailySale::Update (the game clock read, the time
// left, its "HH:mm:ss" text set on the label) against snprintf of the same three fields from a
// fixed time left plus the same text set, the least a countdown can cost.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/horvane.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "store/inapp_daily_sale.h"

namespace {

struct Sale {
    engine::Engine engine;
    InappDailySale* sale = nullptr;
    engine::Text* label = nullptr;

    Sale() {
        engine::Console::SetEcho(false);
        engine::Prefs::Install(nullptr);
        engine::AddEngineSystems(engine);
        engine::SceneManager::LoadScene("Empty");
        engine.Step(1.0 / 60.0);
        engine::GameObject* text = engine::GameObject::Create("Countdown");
        label = text->AddComponent<engine::Text>();
        engine::GameObject* object = engine::GameObject::Create("DailySale");
        object->SetActive(false);
        sale = object->AddComponent<InappDailySale>();
        sale->UI_text_countdownTime = label;
        sale->SaleIDs = {"coin2"};
        // A sale made an hour ago; with no store front its slot is empty, so Start hides the
        // view and the object, and the countdown, called directly, is what is timed.
        BrackleDataManager::SetDailySaleLastUpdate(Horvane::Instance()->Now().AddHours(-1));
        BrackleDataManager::SetDailySaleCurrentSaleIndex(0);
        BrackleDataManager::SetLevelUnlocked(6, 0);
        object->SetActive(true);
        engine.Step(1.0 / 60.0);
    }
};

void BM_DailySaleUpdate(benchmark::State& state) {
    Sale bench;
    for (auto _ : state) bench.sale->Update();
    if (bench.label->text().size() != 8) state.SkipWithError("no countdown text");
}

void BM_SnprintfAndTextSet(benchmark::State& state) {
    Sale bench;
    int64_t seconds = 11 * 3600 + 59 * 60 + 59;
    for (auto _ : state) {
        char text[16];
        benchmark::DoNotOptimize(seconds);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        bench.label->SetText(text);
    }
}

}  // namespace

BENCHMARK(BM_DailySaleUpdate)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SnprintfAndTextSet)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_MAIN();
