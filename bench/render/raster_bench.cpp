// The rasteriser alone, without the art or the frame around it: the small draws that make most
// of a battle frame's work (5,000 round bullets of 12 to 24 pixels, each planned and then drawn
// in the 128-pixel tiles it covers, as the render system does) and a sparse star layer
// magnified over the whole screen. A diagnostic beside the frame benchmarks: it tells the
// kernel's share from the frame's, and is quick enough to run under callgrind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/base.h"
#include "engine/base/log.h"
#include "engine/render/raster.h"
#include "engine/render/render.h"

namespace engine {
namespace {

constexpr int kWidth = 540, kHeight = 960, kTile = 128;

// A page with one round bullet painted at 20 x 20 texels, opaque inside and fading at its rim,
// and the box of its texels that are not clear.
struct BulletPage {
    Texture2DPtr texture = std::make_shared<Texture2D>(256, 64);
    TexelBox opaque{40, 20, 60, 40};

    BulletPage() {
        for (int y = 0; y < texture->height(); ++y) {
            for (int x = 0; x < texture->width(); ++x) {
                const float dx = float(x) + 0.5f - 50.0f, dy = float(y) + 0.5f - 30.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float alpha = std::clamp(9.5f - d, 0.0f, 1.0f);
                const float t = std::min(d / 9.0f, 1.0f);
                texture->SetPixel(x, y, Color(1.0f, 1.0f - 0.5f * t, 1.0f - 0.3f * t, alpha));
            }
        }
        texture->SetWrapMode(TextureWrapMode::Clamp);
        texture->Apply();
    }
};

struct Draws {
    std::vector<DrawGeometry> geometry;
    raster::Effect effect;
    std::vector<Color32> target = std::vector<Color32>(std::size_t(kWidth) * kHeight);
    const raster::View view{{1, 0, 0, 0}, {0, 1, 0, 0}};

    // Plans every draw, then draws each in the tiles its bounds touch, tile by tile.
    void Frame() {
        std::vector<raster::Plan> plans;
        plans.reserve(geometry.size());
        const raster::Clip screen{0, 0, kWidth, kHeight};
        for (const DrawGeometry& g : geometry)
            plans.push_back(raster::MakePlan(kWidth, kHeight, screen, view, g, effect));
        for (int ty = 0; ty < kHeight; ty += kTile) {
            for (int tx = 0; tx < kWidth; tx += kTile) {
                const raster::Clip tile{tx, ty, std::min(kWidth, tx + kTile), std::min(kHeight, ty + kTile)};
                for (std::size_t i = 0; i < geometry.size(); ++i) {
                    const raster::Clip& b = plans[i].bounds;
                    if (b.x1 <= tile.x0 || b.x0 >= tile.x1 || b.y1 <= tile.y0 || b.y0 >= tile.y1) continue;
                    raster::Draw(target.data(), kWidth, kHeight, tile, view, geometry[i], effect, plans[i]);
                }
            }
        }
    }
};

DrawGeometry Quad(const Texture& texture, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1) {
    DrawGeometry g;
    g.texture = &texture;
    const Color white(1, 1, 1, 1);
    g.AddQuad({{x0, y0, 0}, {u0, v0}, white, {0, 0}}, {{x1, y0, 0}, {u1, v0}, white, {1, 0}},
              {{x1, y1, 0}, {u1, v1}, white, {1, 1}}, {{x0, y1, 0}, {u0, v1}, white, {0, 1}});
    return g;
}

void BM_SmallBullets(benchmark::State& state) {
    Console::SetEcho(false);
    const BulletPage page;
    Material material("Sprites/Default");
    Draws draws;
    draws.effect = raster::MakeEffect(material, nullptr);
    RandomSource random(7);
    const float w = float(page.texture->width()), h = float(page.texture->height());
    for (int i = 0; i < 5000; ++i) {
        const float size = random.Range(12.0f, 24.0f);
        const float x = random.Range(-10.0f, float(kWidth)), y = random.Range(-10.0f, float(kHeight));
        DrawGeometry g = Quad(*page.texture, x, y, x + size, y + size, 40 / w, 20 / h, 60 / w, 40 / h);
        g.opaque = page.opaque;
        draws.geometry.push_back(std::move(g));
    }
    for (auto _ : state) {
        draws.Frame();
        benchmark::DoNotOptimize(draws.target.data());
    }
}
BENCHMARK(BM_SmallBullets)->Unit(benchmark::kMillisecond);

void BM_StarLayer(benchmark::State& state) {
    Console::SetEcho(false);
    auto texture = std::make_shared<Texture2D>(kWidth / 4, kHeight / 4);
    RandomSource random(101);
    for (int y = 0; y < texture->height(); ++y)
        for (int x = 0; x < texture->width(); ++x)
            texture->SetPixel(x, y, random.value() < 0.05f ? Color32(255, 255, 230, 160) : Color32(0, 0, 0, 0));
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->Apply();
    Material material("Sprites/Default");
    Draws draws;
    draws.effect = raster::MakeEffect(material, nullptr);
    draws.geometry.push_back(Quad(*texture, 0, 0, float(kWidth), float(kHeight), 0, 0, 1, 1));
    for (auto _ : state) {
        draws.Frame();
        benchmark::DoNotOptimize(draws.target.data());
    }
}
BENCHMARK(BM_StarLayer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
