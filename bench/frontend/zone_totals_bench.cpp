// The zone map's totals (ChooseZoneScene::SumLandSaves) over 10 lands of 200 levels each,
// saved in a temporary data folder, against 10 bare SaveGameSystem::LoadGame reads of the
// same files. The ratio is what the summing and the save helper add to reading the files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/game_utils.h"
#include "data/save_game.h"
#include "data/save_game_system.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "frontend/zone_map.h"

namespace {

constexpr int kLands = 10;
constexpr int kLevels = 200;

std::string LandPath(int land) { return "Bench/Lands/Land" + std::to_string(land + 1); }

// Holds the engine, the temporary folder and the zone scene for both benchmarks. The constructor
// sets the data root before it saves, so the land files go into the temporary folder, which the
// destructor deletes.
struct Lands {
    engine::Engine engine;
    std::filesystem::path folder;
    ChooseZoneScene* scene = nullptr;

    Lands() {
        engine::Console::SetEcho(false);
        engine::Prefs::Install(nullptr);
        // The process id keeps two runs at the same time from sharing, or deleting, one folder.
        folder = std::filesystem::temp_directory_path() / ("kelvarin-zone-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::DataFolder::SetRoot(folder);
        engine::AddEngineSystems(engine);
        engine::SceneManager::LoadScene("Empty");
        engine.Step(1.0 / 60.0);
        engine::GameObject* root = engine::GameObject::Create("Zones");
        // Switched off before the component is added and left off here; the benchmark calls
        // SumLandSaves itself.
        root->SetActive(false);
        scene = root->AddComponent<ChooseZoneScene>();
        for (int land = 0; land < kLands; ++land) {
            LevelSaveGame save;
            // Stars cycle through 0 to 3, so 200 levels hold 50 * 6 = 300; the scores add up to
            // 200 * 1000 + 7 * 19900 = 339300 per land.
            for (int level = 0; level < kLevels; ++level) {
                const std::string name = std::to_string(land + 1) + "-" + std::to_string(level + 1);
                save.StarDictionary.Set(name, level % 4);
                save.ScoreDictionary.Set(name, 1000 + level * 7);
            }
            GameUtils::Save(save, LandPath(land));
            auto* button = engine::GameObject::Create("Zone" + std::to_string(land), root->transform())
                               ->AddComponent<ZoneButton>();
            button->landPath = LandPath(land);
            scene->zoneButtonList.emplace_back(button);
        }
    }
    ~Lands() { std::filesystem::remove_all(folder); }
};

// The first caller builds the lands ahead of its timed loop; later calls and repetitions reuse the
// same files until the program exits.
Lands& Shared() {
    static Lands lands;
    return lands;
}

void ZoneTotals(benchmark::State& state) {
    ChooseZoneScene* scene = Shared().scene;
    for (auto _ : state) {
        // Cleared inside the loop so that no pass starts from the totals of the one before.
        scene->_star = 0;
        scene->_score = 0;
        scene->SumLandSaves();
        benchmark::DoNotOptimize(scene->_score);
    }
}

void BareLoads(benchmark::State& state) {
    // Called for its side effect: the files and the data root must be in place even when a filter
    // runs this benchmark alone.
    Shared();
    for (auto _ : state) {
        for (int land = 0; land < kLands; ++land) {
            // The save is freed at the end of each turn, so its destruction is timed along with
            // the read.
            std::unique_ptr<SaveGame> save = SaveGameSystem::LoadGame(GameUtils::SaveKey(LandPath(land)));
            benchmark::DoNotOptimize(save.get());
        }
    }
}

}  // namespace

BENCHMARK(ZoneTotals)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BareLoads)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
