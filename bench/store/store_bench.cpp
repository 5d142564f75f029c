// A coin purchase end to end (the service's answer, the grant, its one save, the finished
// mark in the transaction file) against the least a purchase must write: one save of three
// keys and one write of the transaction file. The ratio of the two shows that a grant saves
// once, however many setters it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/game_utils.h"
#include "data/progress_store.h"
#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "store/inapp_controller.h"

namespace {

namespace fs = std::filesystem;
namespace Purchasing = engine::Purchasing;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/store-bench-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Shop {
    TempFolder folder;
    engine::Engine engine;
    InappController* front = nullptr;

    Shop() {
        engine::Console::SetEcho(false);
        engine::AddEngineSystems(engine);
        engine::DataFolder::SetRoot(folder.path());
        engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((folder.path() / "prefs.db").string()));
        Purchasing::SetPriceTable(Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
        GameUtils::EventHandlerIni();
        front = engine::Instantiate(engine::Resources::Load<engine::GameObject>("Store/Prefabs/InappController"))
                    ->GetComponent<InappController>();
        for (int i = 0; i < 10 && !front->IsInitialized(); ++i) Frame();
    }
    void Frame() {
        engine.Step(1.0 / 60.0);
        engine::Platform::Pump();
    }
};

void BM_CoinPurchaseEndToEnd(benchmark::State& state) {
    Shop shop;
    if (!shop.front->IsInitialized()) {
        state.SkipWithError("the purchase service did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh transaction each time: the file starts empty, so its id is T1 again, and
        // the mark of the last grant goes with it.
        engine::DataFolder::Delete(Purchasing::kPurchasesFile);
        engine::Prefs::DeleteKey("IAPTransaction:T1");
        engine::Console::ClearLines();
        shop.front->BuyCoin("coin3");  // the transaction, stored pending
        state.ResumeTiming();
        engine::Platform::Pump();  // its answer: the grant, its one save, the finished mark
    }
    state.counters["grants"] = static_cast<double>(BrackleDataManager::IAP_Time());
}
BENCHMARK(BM_CoinPurchaseEndToEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ThreeKeysOneSaveOneReceiptWrite(benchmark::State& state) {
    TempFolder folder;
    engine::DataFolder::SetRoot(folder.path());
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((folder.path() / "prefs.db").string()));
    const std::string receipt =
        R"({"transactions": [{"id": "T1", "product": "com.tamsel.kelvarin.coin3", "type": "Consumable", "finished": true}]})";
    int n = 0;
    for (auto _ : state) {
        ++n;
        engine::Prefs::SetInt("COIN", n);
        engine::Prefs::SetInt("INAPP_COUNT_TIME", n);
        engine::Prefs::SetInt("IAPTransaction:T" + std::to_string(n), 1);
        engine::Prefs::Save();
        engine::DataFolder::WriteText(Purchasing::kPurchasesFile, receipt);
    }
}
BENCHMARK(BM_ThreeKeysOneSaveOneReceiptWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    engine::Console::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
