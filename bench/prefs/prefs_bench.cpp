// Preference store costs: the game reads and writes keys many times a frame in menus, and
// flushes after most progress setters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// Also the largest argument of the save benchmark, which indexes the key list up to its argument.
constexpr int kPairs = 10000;

// Names are built before timing, so the loops measure the stores and not string building. Index 42
// gives LEVEL_BEST_SCORE_42.
std::vector<std::string> MakeKeys(int count) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) keys.push_back("LEVEL_BEST_SCORE_" + std::to_string(i));
    return keys;
}

// A private folder for one benchmark's database, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/prefs-bench-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string File() const { return (path_ / "prefs.db").string(); }

private:
    fs::path path_;
};

// 10,000 Set/Get pairs on one store: the in-memory path every store shares.
void GetSetPairs(benchmark::State& state, engine::PrefStore& store) {
    const auto keys = MakeKeys(kPairs);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < kPairs; ++i) {
            store.SetInt(keys[i], i);
            sum += store.GetInt(keys[i]);
        }
        // Using the sum keeps the compiler from dropping the reads. When each read returns the
        // value just written, it is 0 + 1 + ... + 9999 = 49,995,000.
        benchmark::DoNotOptimize(sum);
    }
    // One item is a set plus a get, so the rate counts pairs.
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_MemoryStoreGetSetPairs(benchmark::State& state) {
    engine::MemoryPrefStore store;
    GetSetPairs(state, store);
}
BENCHMARK(BM_MemoryStoreGetSetPairs);

void BM_SqliteStoreGetSetPairs(benchmark::State& state) {
    // Declared before the store, so the store is destroyed first and its folder is removed after
    // that.
    TempFolder folder;
    engine::SqlitePrefStore store(folder.File());
    GetSetPairs(state, store);
}
BENCHMARK(BM_SqliteStoreGetSetPairs);

void BM_FacadeGetSetPairs(benchmark::State& state) {
    // Repeats the loop of GetSetPairs because the facade is called through static functions and
    // cannot be passed as a PrefStore.
    const auto keys = MakeKeys(kPairs);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < kPairs; ++i) {
            engine::Prefs::SetInt(keys[i], i);
            sum += engine::Prefs::GetInt(keys[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_FacadeGetSetPairs);

// A Save() after changing `range(0)` keys of a 10,000-key database: one coin write, a level
// end, a full snapshot restore.
void BM_SqliteStoreSaveChangedKeys(benchmark::State& state) {
    const auto keys = MakeKeys(kPairs);
    const int changed = static_cast<int>(state.range(0));
    TempFolder folder;
    engine::SqlitePrefStore store(folder.File());
    // Fills and saves the whole database before timing, so even the one-key case saves into a
    // store of 10,000 keys.
    for (const auto& key : keys) store.SetInt(key, 0);
    store.Save();
    int round = 0;
    for (auto _ : state) {
        // Raised before the writes: the first pass writes 1 over the seeded 0, the next 2 over 1,
        // so a write never repeats the stored value.
        ++round;
        for (int i = 0; i < changed; ++i) store.SetInt(keys[i], round);
        if (!store.Save()) state.SkipWithError("Save failed");
    }
    state.SetItemsProcessed(state.iterations() * changed);
}
BENCHMARK(BM_SqliteStoreSaveChangedKeys)
    ->Arg(1)
    ->Arg(100)
    ->Arg(kPairs)
    ->Unit(benchmark::kMillisecond);

void BM_SqliteStoreOpen(benchmark::State& state) {
    TempFolder folder;
    {
        // The inner scope destroys this store before timing starts, so the loop opens a file that
        // was already written.
        engine::SqlitePrefStore store(folder.File());
        for (const auto& key : MakeKeys(kPairs)) store.SetString(key, "0123456789");
        store.Save();
    }
    for (auto _ : state) {
        // Each iteration times the open, one lookup of a key written above, and the store's
        // destruction.
        engine::SqlitePrefStore store(folder.File());
        benchmark::DoNotOptimize(store.HasKey("LEVEL_BEST_SCORE_1"));
    }
}
BENCHMARK(BM_SqliteStoreOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Echo is turned off before any benchmark runs. Initialize then removes the flags it knows
    // from argv, and whatever is left ends the program with 1.
    engine::Console::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
