// The shop's carousel: one step (a Next or Back click, then frames until it may move again)
// over 200 items against 3, each item with a small preview template, on the null backend. The
// views are recycled and only the centred preview is on, so nothing grows with the list. The
// 3-item row alternates between its middle and its first item, and each of its steps slides
// three views (one neighbour or the spare has no item to show); from 4 items on every step here
// slides four, and the 5-item row is the one 200 should match.
//
// The "Shop" frame on the offscreen backend with Leviathan centred at full power (weapon set
// 19, its shots filmed by the preview camera), against the same frame with the preview camera
// switched off (its shots are then seen by no camera and go back to their pool at once).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/game_utils.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "frontend/infinity_scroll.h"
#include "frontend/shop_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The shipped content seen through a temporary root that adds one small preview template.
class BenchContent {
public:
    BenchContent() {
        char pattern[] = "/tmp/shop-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        const std::filesystem::path shipped = engine::Resources::ContentRoot();
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            std::filesystem::create_directory_symlink(entry.path(), root_ / entry.path().filename());
        std::filesystem::create_directories(root_ / "Bench");
        std::ofstream(root_ / "Bench" / "Preview.json")
            << R"({"layer": 9, "components": [{"type": "SpriteRenderer", "fields": {"sprite": "Art/Shop/CoinIcon"}}]})";
        shipped_ = shipped;
        engine::Resources::SetContentRoot(root_);
    }
    ~BenchContent() {
        engine::Resources::SetContentRoot(shipped_);
        std::filesystem::remove_all(root_);
    }

private:
    std::filesystem::path root_, shipped_;
};

struct Carousel {
    BenchContent content;
    engine::Engine engine;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::RenderSystem> render;
    engine::Ref<InfinityScroll> scroll;

    explicit Carousel(int items) {
        engine::Console::SetEcho(false);
        engine::Prefs::Install(std::make_unique<engine::MemoryPrefStore>());
        engine::AddEngineSystems(engine);
        input = std::make_unique<engine::InputSystem>(engine);
        render = std::make_unique<engine::RenderSystem>(engine, engine::MakeNullBackend());
        engine::SceneManager::LoadScene("Empty");
        engine.Step(kFrame);
        GameUtils::EventHandlerIni();

        ShopData* shop = engine::AssetRef<ShopData>("Data/Shop/Ships").get();
        const std::vector<InfinityItemData> base = shop->itemDatas;
        shop->itemDatas.clear();
        for (int i = 0; i < items; ++i) {
            InfinityItemData item = base[static_cast<std::size_t>(i) % base.size()];
            item.itemName = "Bench" + std::to_string(i);
            item.inGameplayPrefab.SetPath("Bench/Preview");
            shop->itemDatas.push_back(item);
        }
        engine::Prefs::SetInt("IScrollShips", items / 2);

        // Built as one batch, as a scene is, so the views wake with every field set.
        engine::ConstructionScope batch;
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* row = engine::GameObject::Create("Row", canvas->transform());
        row->AddComponent<engine::RectTransform>();
        scroll = row->AddComponent<InfinityScroll>();
        scroll->shopInputData.SetPath("Data/Shop/Ships");
        scroll->itemUIPrefab.SetPath("Shop/Prefabs/ItemView");
        scroll->itemDistance = 175.0f;
        scroll->onSelectScale = 1.0f;
        scroll->onDisselectScale = 0.8f;
        scroll->previewContain = engine::GameObject::Create("Holder")->transform();
    }
    ~Carousel() {
        engine::SceneManager::LoadScene("Empty");
        engine.Step(kFrame);
        render.reset();
        input.reset();
    }
};

void CarouselStep(benchmark::State& state) {
    Carousel carousel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) carousel.engine.Step(kFrame);
    InfinityScroll& scroll = *carousel.scroll;
    scroll.LoadCachedData();
    bool next = true;
    for (auto _ : state) {
        if (next) {
            scroll.OnClickNextEvent();
        } else {
            scroll.OnClickBackEvent();
        }
        next = !next;
        do {
            carousel.engine.Step(kFrame);
        } while (!scroll.canMove());
    }
}

struct ShopFrame {
    engine::Engine engine;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;

    explicit ShopFrame(bool previewCamera) {
        engine::Console::SetEcho(false);
        engine::Prefs::Install(std::make_unique<engine::MemoryPrefStore>());
        engine::Prefs::SetInt("IScrollShips", 9);  // Leviathan
        engine::AddEngineSystems(engine);
        input = std::make_unique<engine::InputSystem>(engine);
        render = std::make_unique<engine::RenderSystem>(engine, engine::MakeOffscreenBackend());
        audio = std::make_unique<engine::AudioSystem>(engine);
        engine::SceneManager::LoadScene("Shop");
        engine.Step(kFrame);
        if (!previewCamera) ShopSceneManager::Instance->shipPreviewCamera->SetEnabled(false);
        for (int i = 0; i < 120; ++i) engine.Step(kFrame);  // the preview's fire fills the window
    }
    ~ShopFrame() {
        engine::SceneManager::LoadScene("Empty");
        engine.Step(kFrame);
        audio.reset();
        render.reset();
        input.reset();
    }
};

void ShopFrameWith(benchmark::State& state, bool previewCamera) {
    ShopFrame shop(previewCamera);
    for (auto _ : state) shop.engine.Step(kFrame);
}

void BM_CarouselStep(benchmark::State& state) { CarouselStep(state); }
void BM_ShopFrame_PreviewCamera(benchmark::State& state) { ShopFrameWith(state, true); }
void BM_ShopFrame_PreviewCameraOff(benchmark::State& state) { ShopFrameWith(state, false); }

BENCHMARK(BM_CarouselStep)->Arg(3)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShopFrame_PreviewCamera)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShopFrame_PreviewCameraOff)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
