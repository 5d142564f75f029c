// Drawing crowded frames offscreen: 5,000 sprite renderers of the game's own art (bullets,
// enemies, glows) on a 540 x 960 screen, a few per-renderer materials among them; and the
// battle frame of battle_frame.h on 8 threads, on one, and through SDL's own software
// renderer (SDL_RenderGeometry with the same textures, vertex colours and blend modes) as the
// baseline measured beside it; and the battle frame through the window's accelerated path.
// Reported per frame, with the median over repetitions.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "battle_frame.h"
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
        bench::MakeCamera();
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

void BM_BattleFrame(benchmark::State& state) {
    bench::BattleFrame frame(MakeOffscreenBackend(bench::kWidth, bench::kHeight),
                             static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) frame.render().RenderFrame();
    state.counters["triangles"] = frame.render().stats().triangles;
}
BENCHMARK(BM_BattleFrame)
    ->ArgName("threads")
    ->Arg(8)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The baseline: the battle frame's triangles, built once, drawn by SDL's software renderer
// into a surface. Runs of the same texture and blend mode go in one SDL_RenderGeometry call.
class SdlSoftwareFrame {
public:
    // `frame` has been rendered once, so its renderers know whether they are seen.
    explicit SdlSoftwareFrame(const bench::BattleFrame& frame) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, bench::kWidth, bench::kHeight, 32,
                                                  SDL_PIXELFORMAT_ABGR8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        // World units to pixels, rows top first: the camera shows 9.6 units over 960 rows.
        const float ppu = float(bench::kHeight) / 9.6f;
        DrawGeometry g;
        for (Renderer* r : frame.renderers()) {
            if (!r->isVisible()) continue;  // culled as our frame culls it
            g.Clear();
            if (!r->BuildGeometry(g) || g.texture == nullptr) continue;
            const ShaderEffect effect = r->sharedMaterial()->effect();
            const SDL_BlendMode blend = effect == ShaderEffect::Additive || effect == ShaderEffect::Beam
                                            ? SDL_BLENDMODE_ADD
                                            : SDL_BLENDMODE_BLEND;
            SDL_Texture* texture = TextureOf(*g.texture);
            if (batches_.empty() || batches_.back().texture != texture ||
                batches_.back().blend != blend) {
                batches_.push_back({texture, blend, {}, {}});
            }
            Batch& b = batches_.back();
            const int base = static_cast<int>(b.vertices.size());
            for (const DrawVertex& v : g.vertices) {
                const Color32 c(v.color);
                b.vertices.push_back({{v.position.x * ppu + bench::kWidth * 0.5f,
                                       bench::kHeight * 0.5f - v.position.y * ppu},
                                      {c.r, c.g, c.b, c.a},
                                      {v.uv.x, v.uv.y}});
            }
            for (std::uint32_t i : g.indices) b.indices.push_back(base + static_cast<int>(i));
        }
        for (Batch& b : batches_) SDL_SetTextureBlendMode(b.texture, b.blend);
    }
    ~SdlSoftwareFrame() {
        for (auto& [texture, sdl] : textures_) SDL_DestroyTexture(sdl);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    void Draw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (Batch& b : batches_) {
            SDL_SetTextureBlendMode(b.texture, b.blend);
            SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(),
                               static_cast<int>(b.vertices.size()), b.indices.data(),
                               static_cast<int>(b.indices.size()));
        }
        SDL_RenderFlush(renderer_);
    }
    int triangles() const {
        int n = 0;
        for (const Batch& b : batches_) n += static_cast<int>(b.indices.size() / 3);
        return n;
    }

private:
    struct Batch {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };

    // Our textures keep rows bottom first: uploaded as they are, row 0 is read at v = 0
    // either way (the screen's rows are flipped by the positions).
    SDL_Texture* TextureOf(const Texture& texture) {
        auto [it, added] = textures_.try_emplace(&texture, nullptr);
        if (added) {
            it->second = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, texture.width(), texture.height());
            SDL_UpdateTexture(it->second, nullptr, texture.data(), texture.width() * 4);
            SDL_SetTextureScaleMode(it->second, texture.filterMode() == FilterMode::Point
                                                    ? SDL_ScaleModeNearest
                                                    : SDL_ScaleModeLinear);
        }
        return it->second;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<const Texture*, SDL_Texture*> textures_;
    std::vector<Batch> batches_;
};

void BM_BattleFrameSdlSoftwareRenderer(benchmark::State& state) {
    bench::BattleFrame frame(MakeOffscreenBackend(bench::kWidth, bench::kHeight), 0);
    frame.render().RenderFrame();  // the visibility pass
    SdlSoftwareFrame sdl(frame);
    for (auto _ : state) sdl.Draw();
    state.counters["triangles"] = sdl.triangles();
}
BENCHMARK(BM_BattleFrameSdlSoftwareRenderer)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The battle frame through the window's accelerated path, where SDL finds one (a display
// with a graphics card, or Xvfb with Mesa's software OpenGL); skipped elsewhere.
void BM_BattleFrameWindowAccelerated(benchmark::State& state) {
    std::string error;
    auto window = MakeWindowBackend(
        WindowSettings{.title = "bench", .width = bench::kWidth, .height = bench::kHeight, .vsync = false},
        &error);
    if (!window || window->gpu() == nullptr) {
        state.SkipWithError(window ? "no accelerated renderer" : ("no window: " + error).c_str());
        return;
    }
    bench::BattleFrame frame(std::move(window));
    int onGpu = 0;
    for (auto _ : state) {
        frame.render().RenderFrame();
        onGpu += frame.render().drawnOnGpu() ? 1 : 0;
    }
    state.counters["gpuFrames"] = onGpu;
}
BENCHMARK(BM_BattleFrameWindowAccelerated)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
