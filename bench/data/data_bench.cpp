// Land saves and progress-store traffic: the level map reads and writes a land save on
// every visit, and menus read and write progress keys all the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "data/progress_store.h"
#include "data/save_game_system.h"
#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/data-bench-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A land of 200 levels, each with stars and a best score.
LevelSaveGame LandOf200() {
    LevelSaveGame save;
    save.CurrentLevel = 199;
    for (int i = 0; i < 200; ++i) {
        const std::string name = std::to_string(i / 6 + 1) + "-" + std::to_string(i % 6 + 1);
        save.StarDictionary.Set(name, i % 4);
        save.ScoreDictionary.Set(name, 1000 + 37 * i);
    }
    return save;
}

void BM_LandSaveEncode200(benchmark::State& state) {
    const LevelSaveGame save = LandOf200();
    for (auto _ : state) benchmark::DoNotOptimize(SaveGameStream::Write(save));
}
BENCHMARK(BM_LandSaveEncode200)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LandSaveDecode200(benchmark::State& state) {
    const std::vector<uint8_t> bytes = SaveGameStream::Write(LandOf200());
    for (auto _ : state) benchmark::DoNotOptimize(SaveGameStream::Read(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LandSaveDecode200)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole save: encode, temporary file, flush to disk, rename.
void BM_LandSaveWriteFile200(benchmark::State& state) {
    engine::Console::SetSilent(true);
    TempFolder folder;
    engine::DataFolder::SetRoot(folder.path());
    const LevelSaveGame save = LandOf200();
    for (auto _ : state) benchmark::DoNotOptimize(SaveGameSystem::SaveGame(save, "Land1"));
}
BENCHMARK(BM_LandSaveWriteFile200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_LandSaveReadFile200(benchmark::State& state) {
    engine::Console::SetSilent(true);
    TempFolder folder;
    engine::DataFolder::SetRoot(folder.path());
    SaveGameSystem::SaveGame(LandOf200(), "Land1");
    for (auto _ : state) benchmark::DoNotOptimize(SaveGameSystem::LoadGame("Land1"));
}
BENCHMARK(BM_LandSaveReadFile200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// 10,000 progress accesses on the SQLite store: 5,000 writes of non-flushing keys (the
// endless snapshot, the play counter, friend claims) and 5,000 reads (coins, best scores,
// the endless snapshot), each one store access, then one save of what changed. Every round
// writes values the last one did not, so the save has changed rows to put on disk (SQLite
// leaves a page alone when a row is rewritten with the bytes it already holds). The save is
// timed on its own too: "save_ms" is its share of a round, "access_ms" the rest.
void BM_Progress10kReadsWritesSqlite(benchmark::State& state) {
    engine::Console::SetSilent(true);
    TempFolder folder;
    engine::Prefs::Install(
        std::make_unique<engine::SqlitePrefStore>((folder.path() / "prefs.db").string()));
    using Clock = std::chrono::steady_clock;
    Clock::duration accessTime{}, saveTime{};
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto start = Clock::now();
        int64_t sum = 0;
        for (int i = 0; i < 5000; ++i) {
            switch (i % 3) {
                case 0:
                    BrackleDataManager::SetEndless_lastScore(i + round);
                    sum += BrackleDataManager::Coin();
                    break;
                case 1:
                    BrackleDataManager::SetTemp_playTime(i + round);
                    sum += BrackleDataManager::GetBestScore(i % 18, i % 2);
                    break;
                default:
                    BrackleDataManager::SetFriendClaimed(std::to_string(i % 50),
                                                         (i / 50 + round) % 2 == 0);
                    sum += BrackleDataManager::endless_lastScore();
                    break;
            }
        }
        benchmark::DoNotOptimize(sum);
        const auto saving = Clock::now();
        if (!engine::Prefs::Save()) state.SkipWithError("Save failed");
        const auto end = Clock::now();
        accessTime += saving - start;
        saveTime += end - saving;
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    const auto perRound = [&](Clock::duration total) {
        return benchmark::Counter(std::chrono::duration<double, std::milli>(total).count() /
                                  static_cast<double>(state.iterations()));
    };
    state.counters["access_ms"] = perRound(accessTime);
    state.counters["save_ms"] = perRound(saveTime);
    engine::Prefs::Install(nullptr);
}
BENCHMARK(BM_Progress10kReadsWritesSqlite)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// One flushing setter: the value and a save to disk.
void BM_ProgressFlushingSetterSqlite(benchmark::State& state) {
    engine::Console::SetSilent(true);
    TempFolder folder;
    engine::Prefs::Install(
        std::make_unique<engine::SqlitePrefStore>((folder.path() / "prefs.db").string()));
    int32_t coins = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BrackleDataManager::SetCoin(++coins));
    engine::Prefs::Install(nullptr);
}
BENCHMARK(BM_ProgressFlushingSetterSqlite)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
