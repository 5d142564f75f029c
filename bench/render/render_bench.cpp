// Drawing a crowded battle frame offscreen: 5,000 sprite renderers of the game's own art
// (bullets, enemies, glows) on a 540 x 960 screen, a few per-renderer materials among them.
// Reported per frame, with the median over repetitions.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/time/time.h"

namespace engine {
namespace {

struct Scene {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RenderSystem> render;

    Scene(int count, bool draw, int drawThreads = -1) {
        Console::SetEcho(false);
        engine = std::make_unique<Engine>();
        render = std::make_unique<RenderSystem>(
            draw ? MakeOffscreenBackend(540, 960) : MakeNullBackend(540, 960),
            RenderSettings{.drawThreads = drawThreads});
        Sprites::LoadArt(KELVARIN_CONTENT_DIR);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->SetOrthographicSize(4.8f);
        const SpritePtr sprites[] = {Sprites::Find("Art/Bullets/Basic"),
                                     Sprites::Find("Art/Enemies/Scout"),
                                     Sprites::Find("Art/Fx/Glow")};
        auto glow = std::make_shared<Material>("Sprites/Additive");
        auto hue = std::make_shared<Material>("Sprites/HueShift");
        hue->SetFloat("_HueShift", 60);
        RandomSource random(7);
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("sprite");
            go->transform()->SetPosition({random.Range(-2.9f, 2.9f), random.Range(-5.0f, 5.0f), 0});
            auto* r = go->AddComponent<SpriteRenderer>();
            // Mostly bullets, as in a busy wave.
            const int kind = i % 10 < 8 ? 0 : (i % 10 == 8 ? 1 : 2);
            r->SetSprite(sprites[kind]);
            r->SetSortingOrder(kind);
            if (kind == 2) r->SetSharedMaterial(glow);
            if (kind == 1 && i % 20 == 8) r->SetSharedMaterial(hue);
        }
    }
};

void BM_Draw5000SpritesOffscreen(benchmark::State& state) {
    Scene scene(5000, true);
    for (auto _ : state) scene.render->RenderFrame();
    state.counters["triangles"] = scene.render->stats().triangles;
    state.counters["visible"] = scene.render->stats().visibleRenderers;
}
BENCHMARK(BM_Draw5000SpritesOffscreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The same frame drawn by the main thread alone.
void BM_Draw5000SpritesOffscreenOneThread(benchmark::State& state) {
    Scene scene(5000, true, 0);
    for (auto _ : state) scene.render->RenderFrame();
}
BENCHMARK(BM_Draw5000SpritesOffscreenOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same scene on the null backend: sorting and visibility alone.
void BM_Visibility5000SpritesNull(benchmark::State& state) {
    Scene scene(5000, false);
    for (auto _ : state) scene.render->RenderFrame();
}
BENCHMARK(BM_Visibility5000SpritesNull)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
