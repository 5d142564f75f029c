// A menu-sized UI: one canvas of 60 rows (an image, a label and a button each) inside a
// masked scroll view, on a 540 x 960 offscreen screen.
//   BM_UIFrame        one whole frame: layout, drawing through the renderer, events
//   BM_UIRaycast      one pointer hit test over the whole canvas
//   BM_UILayout       the layout and placement pass alone
// Each runs with 0 and with 5,000 other objects in the scene (a battle's bullets and enemies),
// which the UI's per-frame work must not depend on.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/render.h"
#include "engine/systems/systems.h"
#include "engine/ui/ui.h"

namespace {

using namespace engine;

// A component that is not UI, as a battle object has.
class WorldBody : public Behaviour {
    ENGINE_BEHAVIOUR(WorldBody, Behaviour)
};

std::unique_ptr<Engine> MakeEngine() {
    auto engine = std::make_unique<Engine>();
    AddEngineSystems(*engine);
    return engine;
}

struct Scene {
    std::unique_ptr<Engine> engine = MakeEngine();
    std::unique_ptr<RenderSystem> render =
        std::make_unique<RenderSystem>(*engine, MakeOffscreenBackend(540, 960));
    Canvas* canvas = nullptr;

    explicit Scene(int worldObjects) {
        for (int i = 0; i < worldObjects; ++i) {
            GameObject* body = GameObject::Create("Bullet");
            body->transform()->SetPosition({float(i % 100) * 0.1f, float(i / 100) * 0.1f, 0});
            body->AddComponent<WorldBody>();
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        canvas->worldCamera = Camera::main();

        GameObject* view = GameObject::Create("Scroll View", root->transform());
        auto* vrt = view->AddComponent<RectTransform>();
        vrt->SetAnchorMin({0, 0});
        vrt->SetAnchorMax({1, 1});
        vrt->SetSizeDelta({-40, -200});
        view->AddComponent<Image>()->SetColor(Color(0.1f, 0.1f, 0.2f, 1));
        view->AddComponent<RectMask2D>();
        auto* scroll = view->AddComponent<ScrollRect>();

        GameObject* content = GameObject::Create("Content", view->transform());
        auto* crt = content->AddComponent<RectTransform>();
        crt->SetAnchorMin({0, 1});
        crt->SetAnchorMax({1, 1});
        crt->SetPivot({0.5f, 1});
        auto* group = content->AddComponent<VerticalLayoutGroup>();
        group->spacing = 8;
        group->childControlWidth = group->childControlHeight = true;
        group->childForceExpandHeight = false;
        content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        scroll->content = crt;
        scroll->horizontal = false;

        for (int i = 0; i < 60; ++i) {
            GameObject* row = GameObject::Create("Row " + std::to_string(i), content->transform());
            row->AddComponent<RectTransform>();
            row->AddComponent<Image>()->SetColor(Color(0.3f, 0.3f, 0.4f, 1));
            row->AddComponent<LayoutElement>()->preferredHeight = 90;
            GameObject* label = GameObject::Create("Label", row->transform());
            auto* lrt = label->AddComponent<RectTransform>();
            lrt->SetSizeDelta({300, 40});
            lrt->SetAnchoredPosition({-60, 0});
            auto* text = label->AddComponent<Text>();
            text->fontSize = 28;
            text->SetText("Quest <color=yellow>" + std::to_string(i) + "</color> of 60");
            GameObject* button = GameObject::Create("Claim", row->transform());
            auto* brt = button->AddComponent<RectTransform>();
            brt->SetSizeDelta({120, 60});
            brt->SetAnchoredPosition({170, 0});
            button->AddComponent<Image>()->SetColor(Color(0.2f, 0.7f, 0.2f, 1));
            button->AddComponent<Button>();
        }
        engine->Step(1.0 / 60.0);
    }
};

void BM_UIFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) scene.engine->Step(1.0 / 60.0);
}
BENCHMARK(BM_UIFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UIRaycast(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastAll({440, 700}));
}
BENCHMARK(BM_UIRaycast)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_UILayout(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) Canvas::ForceUpdateCanvases();
}
BENCHMARK(BM_UILayout)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
