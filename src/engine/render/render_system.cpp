#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "engine/base/base.h"
#include "engine/render/gpu_screen.h"
#include "engine/render/raster.h"
#include "engine/render/worker_pool.h"

namespace engine {

namespace detail {
extern const Texture* g_screenFrame;
}

namespace {

std::vector<std::string>& PendingCaptures() {
    static std::vector<std::string> pending;
    return pending;
}

// Enabled, its object active in the hierarchy, not destroyed, and not a template.
bool IsLive(const Renderer* r, const Scene* prototypes) {
    const GameObject* go = r->gameObject();
    return go != nullptr && r->isActiveAndEnabled() && go->scene() != prototypes;
}

bool IsLive(const Renderer* r) {
    return IsLive(r, Scene::Prototypes());
}

// The visibility pass chases pointers from every renderer to its object and transform, and
// at battle scale those are rarely in cache: ask for them a few renderers ahead. The first
// fields of a renderer subclass (a sprite renderer's sprite) follow the base.
constexpr std::size_t kRendererLead = 24;
constexpr std::size_t kObjectLead = 16;
constexpr std::size_t kTransformLead = 8;

void PrefetchRenderer(const Renderer* r) {
    PrefetchLines(r, 2);
    PrefetchLines(reinterpret_cast<const char*>(r) + sizeof(Renderer));
}

void PrefetchObject(const Renderer* r) { PrefetchLines(r->gameObject(), 3); }

void PrefetchTransform(const Renderer* r) {
    if (const GameObject* go = r->gameObject()) PrefetchLines(go->transform(), 3);
}

// The same for a pass over a list of renderers, at position i.
void PrefetchAhead(const std::vector<Renderer*>& list, std::size_t i) {
    if (i + kRendererLead < list.size()) PrefetchRenderer(list[i + kRendererLead]);
    if (i + kObjectLead < list.size()) PrefetchObject(list[i + kObjectLead]);
    if (i + kTransformLead < list.size()) PrefetchTransform(list[i + kTransformLead]);
}

// How far ahead the passes over draws ask for the draws they fill or read.
constexpr std::size_t kItemLead = 4;
// The same for a tile's draws, which mostly are small and soon drawn.
constexpr std::size_t kTileItemLead = 8;

// Inclusive: boxes that only touch count as overlapping.
bool Touches(const Bounds& b, const Rect& view) {
    return b.min().x <= view.xMax() && b.max().x >= view.xMin() && b.min().y <= view.yMax() &&
           b.max().y >= view.yMin();
}

bool InMask(int mask, const GameObject* go) {
    const int layer = go->layer();
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
}

raster::View ViewOf(const Camera& camera, int width, int height) {
    const AffineMatrix m = camera.worldToCameraMatrix();
    const float halfH = camera.orthographicSize();
    const float halfW = halfH * camera.aspect();
    const float sx = halfW != 0.0f ? float(width) / (2.0f * halfW) : 0.0f;
    const float sy = halfH != 0.0f ? float(height) / (2.0f * halfH) : 0.0f;
    raster::View v;
    for (int j = 0; j < 4; ++j) {
        v.row0[j] = m.m[0][j] * sx;
        v.row1[j] = m.m[1][j] * sy;
    }
    v.row0[3] += float(width) * 0.5f;
    v.row1[3] += float(height) * 0.5f;
    return v;
}

// The pixels whose centres lie inside a world rectangle (half-open at the top and right).
raster::Clip PixelClip(const raster::View& view, const Rect& world) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (float x : {world.xMin(), world.xMax()}) {
        for (float y : {world.yMin(), world.yMax()}) {
            const float px = view.row0[0] * x + view.row0[1] * y + view.row0[3];
            const float py = view.row1[0] * x + view.row1[1] * y + view.row1[3];
            lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
            lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
        }
    }
    auto edge = [](float v) {
        return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e9f, 1e9f));
    };
    return {edge(lo[0]), edge(lo[1]), edge(hi[0]), edge(hi[1])};
}

bool WritePng(const Texture& texture, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> png = texture.EncodeToPNG();
    if (png.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        Debug::LogError("Screenshot: cannot write " + file.string());
        return false;
    }
    return true;
}

// Slices a camera's draws are split into on `threads` helpers for their effects, plans and
// bins: a few per thread, so one slow slice does not hold the others up; one without helpers,
// so a tile reads a single list.
int CollectSlices(int threads) {
    return threads == 0 ? 1 : 4 * (threads + 1);
}

}  // namespace

struct RenderSystem::DrawItem {
    DrawGeometry geometry;
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
    raster::Clip clip;
    raster::Effect effect;
    raster::Plan plan;
};

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend, RenderSettings settings)
    : backend_(std::move(backend)), settings_(settings) {
    settings_.tileSize = std::max(8, settings_.tileSize);
    int threads = settings.drawThreads;
    if (threads < 0) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        threads = std::clamp(cores - 1, 0, 7);
    }
    pool_ = std::make_unique<detail::WorkerPool>(threads);
    if (!backend_) backend_ = MakeNullBackend();
    frame_ = std::make_unique<RenderTexture>(backend_->width(), backend_->height());
    frame_->Fill(Color32(0, 0, 0, 255));
    Screen::detail::SetSize(backend_->width(), backend_->height());
    detail::g_screenFrame = frame_.get();
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend,
                           RenderSettings settings)
    : RenderSystem(std::move(backend), settings) {
    engine_ = &engine;
    hook_ = engine.AddPhaseHook(Phase::Render, [this](Engine&) { RenderFrame(); });
}

RenderSystem::~RenderSystem() {
    if (engine_ != nullptr) engine_->RemovePhaseHook(hook_);
    if (detail::g_screenFrame == frame_.get()) detail::g_screenFrame = nullptr;
}

void RenderSystem::UpdateVisibility(std::vector<Renderer*>& live) {
    // A renderer is visible while any enabled camera that draws its layer sees it, so what a
    // render-texture camera films stays visible outside the main camera's view.
    struct Eye {
        int mask;
        Rect view;
    };
    std::vector<Eye> eyes;
    int anyMask = 0;  // layers some camera draws: the others need no bounds
    for (const Camera* camera : Camera::allCameras()) {
        eyes.push_back({camera->cullingMask(), camera->WorldViewRect()});
        anyMask |= camera->cullingMask();
    }
    // One pass over every renderer, live or not, so each is brought into cache once.
    const std::vector<Renderer*>& all = detail::AllRenderers();
    const Scene* prototypes = Scene::Prototypes();
    live.reserve(all.size());
    std::vector<Ref<Renderer>> becameVisible, becameInvisible;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i + kRendererLead < all.size()) PrefetchRenderer(all[i + kRendererLead]);
        if (i + kObjectLead < all.size()) PrefetchObject(all[i + kObjectLead]);
        // Most renderers that are not live sit in pools, switched off with their objects: their
        // transforms are not read, so they are not fetched (the object was, a few steps back).
        if (i + kTransformLead < all.size()) {
            const Renderer* ahead = all[i + kTransformLead];
            if (const GameObject* go = ahead->gameObject(); go != nullptr && go->activeInHierarchy())
                PrefetchLines(go->transform(), 3);
        }
        Renderer* r = all[i];
        if (!IsLive(r, prototypes)) {
            if (r->visible_) r->visible_ = false;  // switched off: no longer seen, and no message
            continue;
        }
        live.push_back(r);
        const GameObject* go = r->gameObject();
        bool now = false;
        Bounds b;
        if (InMask(anyMask, go) && r->ContentBounds(b)) {
            now = std::any_of(eyes.begin(), eyes.end(), [&](const Eye& eye) {
                return InMask(eye.mask, go) && Touches(b, eye.view);
            });
        }
        if (now != r->visible_) {
            r->visible_ = now;
            (now ? becameVisible : becameInvisible).emplace_back(r);
        }
        if (now) ++stats_.visibleRenderers;
    }
    stats_.liveRenderers = static_cast<int>(live.size());
    // Messages go out after the pass, so a handler that switches other objects off or
    // destroys them cannot disturb it. A renderer switched off by an earlier handler gets
    // no message.
    for (const Ref<Renderer>& ref : becameVisible) {
        Renderer* r = ref.get();
        if (r == nullptr || !IsLive(r)) continue;
        ForEachBehaviour(r->gameObject(), kStepBecameVisible, "OnBecameVisible",
                         [](Behaviour& b) { b.OnBecameVisible(); });
    }
    for (const Ref<Renderer>& ref : becameInvisible) {
        Renderer* r = ref.get();
        if (r == nullptr || !IsLive(r)) continue;
        ForEachBehaviour(r->gameObject(), kStepBecameInvisible, "OnBecameInvisible",
                         [](Behaviour& b) { b.OnBecameInvisible(); });
    }
}

std::size_t RenderSystem::CollectItems(Camera& camera, const std::vector<Renderer*>& sorted,
                                       const RenderTexture& target, std::vector<DrawItem>& items) {
    ++stats_.cameras;
    const raster::View view = ViewOf(camera, target.width(), target.height());
    const Rect seen = camera.WorldViewRect();
    const raster::Clip screen{0, 0, target.width(), target.height()};
    // Renderers and their transforms are read on this thread only: which draw, and their
    // triangles. `sorted` holds the renderers live after the visibility messages, and no
    // game code runs while the cameras draw.
    std::size_t used = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        PrefetchAhead(sorted, i);
        // The item filled a few draws from now, and its triangles' storage.
        if (used + kItemLead < items.size()) {
            const DrawItem& next = items[used + kItemLead];
            PrefetchLines(&next, 2);
            PrefetchLines(next.geometry.vertices.data(), 3);
        }
        Renderer* r = sorted[i];
        if (!InMask(camera.cullingMask(), r->gameObject())) continue;
        if (!Touches(r->bounds(), seen)) continue;
        if (used == items.size()) items.emplace_back();
        DrawItem& item = items[used];
        item.geometry.Clear();
        if (!r->BuildGeometry(item.geometry)) continue;
        item.material = r->sharedMaterial().get();
        item.block = &r->propertyBlock();
        item.clip = r->clipRect() ? PixelClip(view, *r->clipRect()) : screen;
        stats_.triangles += static_cast<int>(item.geometry.indices.size() / 3);
        ++used;
    }
    stats_.draws += static_cast<int>(used);
    return used;
}

void RenderSystem::PlanItems(const raster::View& view, const RenderTexture& target,
                             std::vector<DrawItem>& items, std::size_t from, std::size_t to) const {
    // Neighbours in the draw order mostly share a material, whose effect is then resolved
    // once per run of them.
    const Material* resolved = nullptr;
    for (std::size_t i = from; i < to; ++i) {
        DrawItem& item = items[i];
        const bool plain = item.block->isEmpty();
        if (plain && item.material == resolved) {
            item.effect = items[i - 1].effect;
        } else {
            item.effect = raster::MakeEffect(*item.material, plain ? nullptr : item.block);
            resolved = plain ? item.material : nullptr;
        }
        item.plan = raster::MakePlan(target.width(), target.height(), item.clip, view, item.geometry,
                                     item.effect, settings_.spans);
    }
}

void RenderSystem::CountSpans(const std::vector<DrawItem>& items, std::size_t used) {
    for (std::size_t i = 0; i < used; ++i)
        if (items[i].plan.span) ++stats_.spanDraws;
}

void RenderSystem::DrawItems(RenderTexture& target, Camera& camera, std::vector<DrawItem>& items,
                             std::size_t used, bool planned) {
    const raster::View view = ViewOf(camera, target.width(), target.height());
    // Each item goes into the tiles its pixels touch; a tile draws its items in order on one
    // thread, so the picture is the same as drawing everything on one thread. A tile clears
    // its own pixels first. The pool works out the items' effects and plans in slices (they
    // read only the item's material, block and geometry) and bins each slice into lists of
    // its own, which a tile then reads slice after slice. Planning, binning and the tiles are
    // one run of the pool, so its helpers are woken once a frame.
    const int width = target.width(), height = target.height();
    const int side = settings_.tileSize;
    const int columns = (width + side - 1) / side, rows = (height + side - 1) / side;
    const std::size_t tiles = static_cast<std::size_t>(columns) * rows;
    const int slices = CollectSlices(pool_->threads());
    bins_.resize(std::max(bins_.size(), tiles * slices));
    tileOrder_.resize(tiles);
    auto bin = [&](int slice) {
        const std::size_t from = used * slice / slices, to = used * (slice + 1) / slices;
        if (!planned) PlanItems(view, target, items, from, to);
        std::vector<std::uint32_t>* bins = &bins_[tiles * slice];
        for (std::size_t t = 0; t < tiles; ++t) bins[t].clear();
        for (std::size_t i = from; i < to; ++i) {
            const raster::Clip& b = items[i].plan.bounds;
            if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
            for (int ty = b.y0 / side; ty <= (b.y1 - 1) / side; ++ty)
                for (int tx = b.x0 / side; tx <= (b.x1 - 1) / side; ++tx)
                    bins[static_cast<std::size_t>(ty) * columns + tx].push_back(static_cast<std::uint32_t>(i));
        }
    };
    // Tiles go down the columns: a tile's rows share a cache line with the tiles beside it
    // (rows are not a whole number of lines), so those should not be drawn at once. With
    // helpers, the tiles with the most draws go first, so a crowded one does not finish last
    // (alone, the main thread keeps neighbours together, which reads the same art in turn).
    auto order = [&] {
        for (std::size_t job = 0; job < tiles; ++job)
            tileOrder_[job] = static_cast<int>(job % rows) * columns + static_cast<int>(job / rows);
        if (pool_->threads() == 0) return;
        tileCosts_.assign(tiles, 0);
        for (int slice = 0; slice < slices; ++slice)
            for (std::size_t t = 0; t < tiles; ++t) tileCosts_[t] += bins_[tiles * slice + t].size();
        std::stable_sort(tileOrder_.begin(), tileOrder_.end(),
                         [&](int a, int b) { return tileCosts_[a] > tileCosts_[b]; });
    };
    const bool clear = camera.clearFlags() == CameraClearFlags::SolidColor;
    const Color32 background = clear ? Color32(camera.backgroundColor()) : Color32();
    Color32* pixels = target.MutablePixels();
    auto draw = [&](int job) {
        const int tile = tileOrder_[job], tx = tile % columns, ty = tile / columns;
        const raster::Clip clip{tx * side, ty * side, std::min(width, (tx + 1) * side),
                                std::min(height, (ty + 1) * side)};
        for (int y = clip.y0; clear && y < clip.y1; ++y)
            std::fill(pixels + static_cast<std::size_t>(y) * width + clip.x0,
                      pixels + static_cast<std::size_t>(y) * width + clip.x1, background);
        // A tile's items lie far apart in the list: ask for them a few draws ahead.
        constexpr std::size_t kItemLines = (sizeof(DrawItem) + kCacheLine - 1) / kCacheLine;
        for (int slice = 0; slice < slices; ++slice) {
            const std::vector<std::uint32_t>& list = bins_[tiles * slice + tile];
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (k + kTileItemLead < list.size()) PrefetchLines(&items[list[k + kTileItemLead]], kItemLines);
                const DrawItem& item = items[list[k]];
                raster::Draw(pixels, width, height, clip, view, item.geometry, item.effect, item.plan);
            }
        }
    };
    pool_->Run(slices, bin, order, used == 0 && !clear ? 0 : static_cast<int>(tiles), draw);
    if (!planned) CountSpans(items, used);
    target.MarkDrawn();
}

void RenderSystem::DrawCamera(Camera& camera, const std::vector<Renderer*>& sorted) {
    RenderTexture* target = camera.targetTexture().get();
    if (target == nullptr) {
        if (!backend_->drawsScreen()) return;
        target = frame_.get();
    }
    const std::size_t used = CollectItems(camera, sorted, *target, items_);
    DrawItems(*target, camera, items_, used, false);
}

bool RenderSystem::DrawScreenOnGpu(const std::vector<Camera*>& cameras,
                                   const std::vector<Renderer*>& sorted) {
    std::vector<detail::ScreenPass> passes;
    std::vector<std::size_t> used;
    screenItems_.resize(std::max(screenItems_.size(), cameras.size()));
    for (std::size_t k = 0; k < cameras.size(); ++k) {
        Camera& camera = *cameras[k];
        std::vector<DrawItem>& items = screenItems_[k];
        used.push_back(CollectItems(camera, sorted, *frame_, items));
        const raster::View view = ViewOf(camera, frame_->width(), frame_->height());
        const int slices = CollectSlices(pool_->threads());
        pool_->Run(slices, [&](int slice) {
            PlanItems(view, *frame_, items, used[k] * slice / slices, used[k] * (slice + 1) / slices);
        });
        CountSpans(items, used[k]);
        detail::ScreenPass& pass = passes.emplace_back();
        if (camera.clearFlags() == CameraClearFlags::SolidColor)
            pass.clear = Color32(camera.backgroundColor());
        pass.view = view;
        for (std::size_t i = 0; i < used[k]; ++i) {
            const DrawItem& item = screenItems_[k][i];
            pass.items.push_back({&item.geometry, &item.effect, &item.plan, item.clip});
        }
    }
    if (backend_->gpu()->Draw(passes)) return true;
    // Drawn in software instead, from the same draws.
    for (std::size_t k = 0; k < cameras.size(); ++k)
        DrawItems(*frame_, *cameras[k], screenItems_[k], used[k], true);
    return false;
}

const RenderTexture& RenderSystem::frame() const {
    if (!frameRead_) {
        frameRead_ = true;
        backend_->gpu()->ReadPixels(*frame_);
    }
    return *frame_;
}

void RenderSystem::RenderFrame() {
    stats_ = RenderStats{};
    if (frame_->width() != backend_->width() || frame_->height() != backend_->height()) {
        const bool shown = detail::g_screenFrame == frame_.get();
        frame_ = std::make_unique<RenderTexture>(backend_->width(), backend_->height());
        if (shown) detail::g_screenFrame = frame_.get();
    }
    Screen::detail::SetSize(backend_->width(), backend_->height());

    std::vector<Renderer*> live;
    UpdateVisibility(live);
    if (!drawing_ && PendingCaptures().empty()) return;

    // A backend that draws no screen still fills the pictures of render-texture cameras.
    const std::vector<Camera*> cameras = Camera::allCameras();
    const bool drawsAny = backend_->drawsScreen() || std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) {
                              return c->targetTexture() != nullptr;
                          });

    // Handlers may have switched renderers off; drawing checks each again.
    struct Key {
        int layer, order;
        float z;
        std::uint64_t serial;
        Renderer* r;
    };
    std::vector<Key> keys;
    if (drawsAny) {
        keys.reserve(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            PrefetchAhead(live, i);
            Renderer* r = live[i];
            if (!IsLive(r)) continue;
            keys.push_back({SortingLayer::GetLayerValueFromID(r->sortingLayerID()), r->sortingOrder(),
                            r->transform()->position().z, r->serial(), r});
        }
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.serial < b.serial;
    });
    std::vector<Renderer*> sorted;
    sorted.reserve(keys.size());
    for (const Key& k : keys) sorted.push_back(k.r);

    // With a graphics card the screen cameras are drawn together after the render-texture
    // cameras, whose pictures they may show.
    const bool onGpu = backend_->gpu() != nullptr;
    std::vector<Camera*> screenCameras;
    for (Camera* camera : cameras) {
        if (!camera->targetTexture()) screenCameras.push_back(camera);
        if (!onGpu || camera->targetTexture()) DrawCamera(*camera, sorted);
    }
    gpuFrame_ = onGpu && !screenCameras.empty() && DrawScreenOnGpu(screenCameras, sorted);
    frameRead_ = !gpuFrame_;
    if (screenCameras.empty() && backend_->drawsScreen()) frame_->Fill(Color32(0, 0, 0, 255));
    if (backend_->drawsScreen() && !gpuFrame_) backend_->Present(*frame_);

    auto pending = std::move(PendingCaptures());
    PendingCaptures().clear();
    for (const std::string& file : pending) SaveScreenshot(file);
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& file) const {
    if (!backend_->drawsScreen()) {
        Debug::LogError("Screenshot: the " + std::string(backend_->name()) +
                        " backend draws no screen; nothing written to " + file.string());
        return false;
    }
    return WritePng(frame(), file);
}

namespace Graphics {
void Blit(const Texture* source, RenderTexture& dest, const Material* material) {
    // Reading and writing the same pixels: read from a copy.
    std::shared_ptr<Texture2D> copy;
    if (source == &dest) {
        copy = std::make_shared<Texture2D>(dest.width(), dest.height());
        copy->ReadPixels(dest, 0, 0, dest.width(), dest.height(), 0, 0);
        copy->SetWrapMode(dest.wrapMode());
        copy->SetFilterMode(dest.filterMode());
        source = copy.get();
    }
    const Material& m = material ? *material : *Materials::Default();
    raster::Effect effect = raster::MakeEffect(m, nullptr);
    effect.replace = true;
    DrawGeometry quad;
    quad.texture = source;
    const float w = float(dest.width()), h = float(dest.height());
    auto v = [](float x, float y, float u, float t) {
        return DrawVertex{{x, y, 0}, {u, t}, Color::white(), {u, t}};
    };
    quad.AddQuad(v(0, 0, 0, 0), v(w, 0, 1, 0), v(w, h, 1, 1), v(0, h, 0, 1));
    const raster::View identity{{1, 0, 0, 0}, {0, 1, 0, 0}};
    raster::Draw(dest.MutablePixels(), dest.width(), dest.height(),
                 {0, 0, dest.width(), dest.height()}, identity, quad, effect);
    dest.MarkDrawn();
}
}  // namespace Graphics

namespace ScreenCapture {
void CaptureScreenshot(std::string filename) {
    PendingCaptures().push_back(std::move(filename));
}
}  // namespace ScreenCapture

}  // namespace engine
