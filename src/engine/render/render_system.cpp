#include "engine/render/render_system.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/base/base.h"
#include "engine/render/draw_order.h"
#include "engine/render/draw_schedule.h"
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
// fields of a renderer subclass (a sprite renderer's sprite and kept bounds) follow the base.
constexpr std::size_t kRendererLead = 24;
constexpr std::size_t kObjectLead = 16;
constexpr std::size_t kTransformLead = 8;

void PrefetchRenderer(const Renderer* r) {
    PrefetchLines(r, (sizeof(Renderer) + kCacheLine - 1) / kCacheLine);
    PrefetchLines(reinterpret_cast<const char*>(r) + sizeof(Renderer), 2);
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

// The same for memory about to be written: asked for as owned, so the write that follows
// does not wait a second time for the copies other threads read (the helpers read the last
// frame's draws) to be dropped.
void PrefetchLinesToWrite(const void* p, std::size_t lines) {
    if (p == nullptr) return;
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t line = 0; line < lines; ++line) __builtin_prefetch(bytes + line * kCacheLine, 1);
}

// What a draw costs a tile besides its pixels there (finding its rows and columns, starting
// its values), in pixels: about a row of a tile.
constexpr std::size_t kDrawCost = 128;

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

// Fills a tile with one colour: its first row pixel by pixel, the others copied from it,
// which goes many pixels at a time.
void ClearRows(Color32* pixels, int width, const raster::Clip& clip, Color32 colour) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    Color32* first = pixels + static_cast<std::size_t>(clip.y0) * width + clip.x0;
    const std::size_t count = static_cast<std::size_t>(clip.x1 - clip.x0);
    std::fill(first, first + count, colour);
    for (int y = clip.y0 + 1; y < clip.y1; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * width + clip.x0, first, count * sizeof(Color32));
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

// Slices a camera's draws are split into on `threads` helpers for their effects and plans
// alone (the graphics card's path): a few per thread, so one slow slice does not hold the
// others up.
int PlanSlices(int threads) {
    return threads == 0 ? 1 : 4 * (threads + 1);
}

// Runs of renderers the main thread gathers in turn while the helpers work out the draws of
// the runs before: short enough that the last run's planning after the gathering is brief,
// few enough that a tile reads few lists. Without helpers, one run, so a tile reads a single
// list.
std::size_t RunLength(std::size_t renderers, int threads) {
    constexpr std::size_t kShortest = 128, kMostRuns = 64;
    if (threads == 0) return std::max<std::size_t>(renderers, 1);
    return std::max(kShortest, (renderers + kMostRuns - 1) / kMostRuns);
}

// Phases the runs of a camera's draws fall into: the tiles draw a phase while the main
// thread gathers the runs of the later ones. Each phase costs a visit of every tile, so a
// few of two runs or more; one without helpers (nothing would draw beside the gathering).
int PhaseCount(int runs, int threads) {
    constexpr int kMostPhases = 6;
    if (threads == 0) return 1;
    return std::clamp(runs / 2, 1, kMostPhases);
}

// The sorting layers' places, asked for every renderer: neighbours mostly share a layer.
class LayerValues {
public:
    int operator()(int id) {
        if (id != id_) {
            id_ = id;
            value_ = SortingLayer::GetLayerValueFromID(id);
        }
        return value_;
    }

private:
    int id_ = 0;
    int value_ = SortingLayer::GetLayerValueFromID(0);
};

bool KeyOf(Renderer* r, LayerValues& layers, detail::DrawOrderKey& key) {
    return detail::MakeDrawOrderKey(layers(r->sortingLayerID()), r->sortingOrder(),
                                    r->transform()->position().z, r->serial(), r, key);
}

}  // namespace

// A draw as the main thread gathers it. The helpers work out its plan into a list of their
// own, so that neither side writes into cache lines the other is reading: the main thread
// gathers the next runs while the helpers plan the runs before.
struct alignas(kCacheLine) RenderSystem::DrawItem {
    DrawGeometry geometry;
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
    raster::Clip clip;
};

// What the helpers work out of a draw.
struct alignas(kCacheLine) RenderSystem::DrawPlan {
    // Neighbours sharing a material share the effect of the first of them.
    const raster::Effect* effect = nullptr;
    raster::Plan plan;
};

// A camera's draws, their plans, and the effects those point at (item i's own, when it
// resolves one, in effects[i]). They only grow, so an item's geometry buffers keep their
// capacity.
struct RenderSystem::DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawPlan> plans;
    std::vector<raster::Effect> effects;

    // Room for `count` items, made before anyone holds pointers into the list.
    void Reserve(std::size_t count) {
        if (items.size() < count) items.resize(count);
        if (plans.size() < count) plans.resize(count);
        if (effects.size() < count) effects.resize(count);
    }
};

struct RenderSystem::Gather {
    raster::View view;
    Rect seen;
    raster::Clip screen;
    int mask;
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
    schedule_ = std::make_unique<detail::DrawSchedule>();
    list_ = std::make_unique<DrawList>();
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

bool RenderSystem::UpdateVisibility(std::vector<Renderer*>& live, bool keys) {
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
    // One pass over the renderers that may be live, so each is brought into cache once; the
    // ones found switched off leave the list (no longer seen, and no message), and the holes
    // of destroyed ones close up.
    detail::SwitchedOnList& on = detail::SwitchedOnRenderers();
    std::vector<Renderer*>& list = on.renderers;
    const Scene* prototypes = Scene::Prototypes();
    live.reserve(list.size());
    keys_.clear();
    if (keys) keys_.reserve(list.size());
    LayerValues layers;
    // Messages go out in the order of the renderers' registry places, as when the pass went
    // over the registry itself.
    std::vector<std::pair<std::size_t, Ref<Renderer>>> becameVisible, becameInvisible;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kRendererLead < list.size() && list[i + kRendererLead] != nullptr)
            PrefetchRenderer(list[i + kRendererLead]);
        if (i + kObjectLead < list.size() && list[i + kObjectLead] != nullptr)
            PrefetchObject(list[i + kObjectLead]);
        // A renderer still listed but switched off has its transform left unread: not fetched.
        if (i + kTransformLead < list.size() && list[i + kTransformLead] != nullptr) {
            const Renderer* ahead = list[i + kTransformLead];
            if (const GameObject* go = ahead->gameObject(); go != nullptr && go->activeInHierarchy())
                PrefetchLines(go->transform(), 3);
        }
        Renderer* r = list[i];
        if (r == nullptr) continue;
        if (!IsLive(r, prototypes)) {
            if (r->visible_) r->visible_ = false;
            r->listIndex_ = Renderer::kNotListed;
            continue;
        }
        if (r->listIndex_ != kept) r->listIndex_ = kept;
        list[kept++] = r;
        live.push_back(r);
        if (keys) keys = KeyOf(r, layers, keys_.emplace_back());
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
            (now ? becameVisible : becameInvisible).emplace_back(r->registryIndex_, r);
        }
        if (now) ++stats_.visibleRenderers;
    }
    list.resize(kept);
    on.holes = 0;
    stats_.liveRenderers = static_cast<int>(live.size());
    // Messages go out after the pass, so a handler that switches other objects off or
    // destroys them cannot disturb it. A renderer switched off by an earlier handler gets
    // no message.
    auto byPlace = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(becameVisible.begin(), becameVisible.end(), byPlace);
    std::sort(becameInvisible.begin(), becameInvisible.end(), byPlace);
    int handled = 0;  // behaviours that ran: game code that may have changed anything
    for (const auto& [place, ref] : becameVisible) {
        Renderer* r = ref.get();
        if (r == nullptr || !IsLive(r)) continue;
        ForEachBehaviour(r->gameObject(), kStepBecameVisible, "OnBecameVisible", [&](Behaviour& b) {
            ++handled;
            b.OnBecameVisible();
        });
    }
    for (const auto& [place, ref] : becameInvisible) {
        Renderer* r = ref.get();
        if (r == nullptr || !IsLive(r)) continue;
        ForEachBehaviour(r->gameObject(), kStepBecameInvisible, "OnBecameInvisible", [&](Behaviour& b) {
            ++handled;
            b.OnBecameInvisible();
        });
    }
    return keys && handled == 0;
}

// The draw order with a depth that is not a number somewhere: the floats compared as they
// are, over the renderers in registry order, so the order is the one such a comparison gives.
void RenderSystem::SortAsCompared(const std::vector<Renderer*>& live, std::vector<Renderer*>& sorted) {
    struct Key {
        int layer, order;
        float z;
        std::uint64_t serial;
        Renderer* r;
    };
    std::vector<Renderer*> registered(live);
    std::sort(registered.begin(), registered.end(),
              [](const Renderer* a, const Renderer* b) { return a->registryIndex_ < b->registryIndex_; });
    std::vector<Key> keys;
    keys.reserve(registered.size());
    for (Renderer* r : registered) {
        if (!IsLive(r)) continue;
        keys.push_back({SortingLayer::GetLayerValueFromID(r->sortingLayerID()), r->sortingOrder(),
                        r->transform()->position().z, r->serial(), r});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.serial < b.serial;
    });
    sorted.reserve(keys.size());
    for (const Key& k : keys) sorted.push_back(k.r);
}

void RenderSystem::SortLive(const std::vector<Renderer*>& live, bool keysHold,
                            std::vector<Renderer*>& sorted) {
    if (!keysHold) {
        // Handlers may have switched renderers off; drawing checks each again.
        keys_.clear();
        keys_.reserve(live.size());
        LayerValues layers;
        for (std::size_t i = 0; i < live.size(); ++i) {
            PrefetchAhead(live, i);
            Renderer* r = live[i];
            if (!IsLive(r)) continue;
            if (!KeyOf(r, layers, keys_.emplace_back())) return SortAsCompared(live, sorted);
        }
    }
    const bool moved = detail::SortDrawOrder(keys_, mergedKeys_);
    sorted.reserve(keys_.size());
    for (const detail::DrawOrderKey& k : keys_) sorted.push_back(k.renderer);
    // With no handler run the switched-on list holds just these renderers: it takes their
    // draw order, for the next frame's pass.
    if (moved && keysHold) {
        std::vector<Renderer*>& list = detail::SwitchedOnRenderers().renderers;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            list[i] = sorted[i];
            sorted[i]->listIndex_ = i;
        }
    }
}

RenderSystem::Gather RenderSystem::GatherFor(Camera& camera, const RenderTexture& target) {
    ++stats_.cameras;
    return {ViewOf(camera, target.width(), target.height()), camera.WorldViewRect(),
            {0, 0, target.width(), target.height()}, camera.cullingMask()};
}

std::size_t RenderSystem::CollectRange(const Gather& gather, const std::vector<Renderer*>& sorted,
                                       std::size_t from, std::size_t to, DrawList& list,
                                       std::size_t used) {
    // Renderers and their transforms are read on this thread only: which draw, and their
    // triangles. `sorted` holds the renderers live after the visibility messages, and no
    // game code runs while the cameras draw.
    std::vector<DrawItem>& items = list.items;
    int triangles = 0;  // counted here: the stats share cache lines with what the helpers read
    for (std::size_t i = from; i < to; ++i) {
        PrefetchAhead(sorted, i);
        // The item filled a few draws from now, and its triangles' storage.
        if (used + kItemLead < items.size()) {
            const DrawItem& next = items[used + kItemLead];
            PrefetchLinesToWrite(&next, sizeof(DrawItem) / kCacheLine);
            PrefetchLinesToWrite(next.geometry.vertices.data(), 3);
            PrefetchLinesToWrite(next.geometry.indices.data(), 1);
        }
        Renderer* r = sorted[i];
        if (!InMask(gather.mask, r->gameObject())) continue;
        if (!Touches(r->bounds(), gather.seen)) continue;
        DrawItem& item = items[used];
        item.geometry.Clear();
        if (!r->BuildGeometry(item.geometry)) continue;
        item.material = r->sharedMaterial().get();
        item.block = &r->propertyBlock();
        item.clip = r->clipRect() ? PixelClip(gather.view, *r->clipRect()) : gather.screen;
        triangles += static_cast<int>(item.geometry.indices.size() / 3);
        ++used;
    }
    stats_.triangles += triangles;
    return used;
}

std::size_t RenderSystem::CollectItems(Camera& camera, const std::vector<Renderer*>& sorted,
                                       const RenderTexture& target, DrawList& list) {
    const Gather gather = GatherFor(camera, target);
    list.Reserve(sorted.size());
    const std::size_t used = CollectRange(gather, sorted, 0, sorted.size(), list, 0);
    stats_.draws += static_cast<int>(used);
    return used;
}

void RenderSystem::PlanItems(const raster::View& view, const RenderTexture& target, DrawList& list,
                             std::size_t from, std::size_t to) const {
    // Neighbours in the draw order mostly share a material, whose effect is then resolved
    // once per run of them.
    const Material* resolved = nullptr;
    const raster::Effect* effect = nullptr;
    constexpr std::size_t kPlanLines = sizeof(DrawPlan) / kCacheLine;
    for (std::size_t i = from; i < to; ++i) {
        if (i + kItemLead < to) PrefetchLinesToWrite(&list.plans[i + kItemLead], kPlanLines);
        const DrawItem& item = list.items[i];
        DrawPlan& plan = list.plans[i];
        const bool plain = item.block->isEmpty();
        if (!plain || item.material != resolved) {
            list.effects[i] = raster::MakeEffect(*item.material, plain ? nullptr : item.block);
            effect = &list.effects[i];
            resolved = plain ? item.material : nullptr;
        }
        plan.effect = effect;
        plan.plan = raster::MakePlan(target.width(), target.height(), item.clip, view, item.geometry,
                                     *effect, settings_.spans);
    }
}

void RenderSystem::CountSpans(const DrawList& list, std::size_t used) {
    for (std::size_t i = 0; i < used; ++i)
        if (list.plans[i].plan.span) ++stats_.spanDraws;
}

void RenderSystem::DrawItems(RenderTexture& target, Camera& camera, DrawList& list,
                             const std::vector<Renderer*>* sorted, std::size_t planned) {
    const raster::View view = ViewOf(camera, target.width(), target.height());
    // Each item goes into the tiles its pixels touch; a tile draws its items in order on one
    // thread at a time, so the picture is the same as drawing everything on one thread. A
    // tile clears its own pixels first. The renderers are gathered in runs on this thread;
    // meanwhile the pool works out the effects and plans of each gathered run (they read only
    // the item's material, block and geometry) and bins it into lists of its own, which a
    // tile then reads run after run. The runs fall into phases: once a phase's runs are
    // binned, its tiles are drawn while the runs of later phases are still being gathered,
    // each tile taking up a phase only after it finished the one before. Planning, binning
    // and the tiles are one run of the pool, so its helpers are woken once a frame.
    const bool gather = sorted != nullptr;
    const std::size_t count = gather ? sorted->size() : planned;
    const std::size_t length = RunLength(count, pool_->threads());
    const int runs = count == 0 ? 0 : static_cast<int>((count + length - 1) / length);
    const int phases = PhaseCount(runs, pool_->threads());
    const int width = target.width(), height = target.height();
    const int side = settings_.tileSize;
    const int columns = (width + side - 1) / side, rows = (height + side - 1) / side;
    const std::size_t tiles = static_cast<std::size_t>(columns) * rows;
    bins_.resize(std::max(bins_.size(), tiles * runs));
    binCosts_.resize(std::max(binCosts_.size(), tiles * runs));
    tileOrder_.resize(tiles * phases);
    tileCosts_.resize(tiles * phases);
    runEnds_.resize(std::max<std::size_t>(runEnds_.size(), runs));
    // Nothing to draw and nothing to clear: no tiles. Drawing is known to be empty only once
    // the renderers are gathered; drawing every tile of nothing is the same picture.
    const bool clear = camera.clearFlags() == CameraClearFlags::SolidColor;
    schedule_->Reset(runs, phases, count == 0 && !clear ? 0 : static_cast<int>(tiles));
    if (!gather) schedule_->Gathered(runs);
    auto phaseStart = [&](int phase) { return schedule_->PhaseStart(phase); };
    std::exception_ptr failed;
    if (!gather) {
        for (int run = 0; run < runs; ++run) runEnds_[run] = std::min(count, length * (run + 1));
    } else {
        list.Reserve(count);
    }
    auto collect = [&] {
        if (!gather) return;
        const Gather g = GatherFor(camera, target);
        std::size_t used = 0;
        try {
            for (int run = 0; run < runs; ++run) {
                used = CollectRange(g, *sorted, length * run, std::min(count, length * (run + 1)), list, used);
                runEnds_[run] = used;
                schedule_->Gathered(run + 1);
            }
        } catch (...) {
            // The runs not gathered are left empty, so the pool finishes; the error goes on
            // once it has.
            failed = std::current_exception();
            for (int run = schedule_->gathered(); run < runs; ++run) runEnds_[run] = used;
            schedule_->Gathered(runs);
        }
        stats_.draws += static_cast<int>(used);
    };
    auto bin = [&](int run) {
        const std::size_t from = run == 0 ? 0 : runEnds_[run - 1], to = runEnds_[run];
        if (gather) PlanItems(view, target, list, from, to);
        std::vector<std::uint32_t>* bins = &bins_[tiles * run];
        // The tiles' work orders them only when helpers share them.
        std::size_t* costs = pool_->threads() > 0 ? &binCosts_[tiles * run] : nullptr;
        for (std::size_t t = 0; t < tiles; ++t) bins[t].clear();
        if (costs) std::fill(costs, costs + tiles, 0);
        for (std::size_t i = from; i < to; ++i) {
            const raster::Clip& b = list.plans[i].plan.bounds;
            if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
            for (int ty = b.y0 / side; ty <= (b.y1 - 1) / side; ++ty) {
                const int high = std::min(b.y1, (ty + 1) * side) - std::max(b.y0, ty * side);
                for (int tx = b.x0 / side; tx <= (b.x1 - 1) / side; ++tx) {
                    const std::size_t t = static_cast<std::size_t>(ty) * columns + tx;
                    bins[t].push_back(static_cast<std::uint32_t>(i));
                    if (!costs) continue;
                    const int wide = std::min(b.x1, (tx + 1) * side) - std::max(b.x0, tx * side);
                    costs[t] += static_cast<std::size_t>(high) * wide + kDrawCost;
                }
            }
        }
    };
    // A phase's tiles go down the columns: a tile's rows share a cache line with the tiles
    // beside it (rows are not a whole number of lines), so those should not be drawn at once.
    // With helpers, the tiles with the most work in the phase go first, so a crowded one
    // does not finish last (alone, the main thread keeps neighbours together, which reads the
    // same art in turn). A tile's work is counted in the pixels its draws cover there: a draw
    // over the whole tile costs a hundred small ones.
    auto order = [&](int phase) {
        int* order = &tileOrder_[tiles * phase];
        for (std::size_t job = 0; job < tiles; ++job)
            order[job] = static_cast<int>(job % rows) * columns + static_cast<int>(job / rows);
        if (pool_->threads() == 0) return;
        // Phases may be ordered at once on two threads: each counts into its own.
        std::size_t* costs = &tileCosts_[tiles * phase];
        std::fill(costs, costs + tiles, 0);
        for (int run = phaseStart(phase); run < phaseStart(phase + 1); ++run)
            for (std::size_t t = 0; t < tiles; ++t) costs[t] += binCosts_[tiles * run + t];
        std::stable_sort(order, order + tiles, [&](int a, int b) { return costs[a] > costs[b]; });
    };
    const Color32 background = clear ? Color32(camera.backgroundColor()) : Color32();
    Color32* pixels = target.MutablePixels();
    auto draw = [&](int phase, int tile) {
        const int tx = tile % columns, ty = tile / columns;
        const raster::Clip clip{tx * side, ty * side, std::min(width, (tx + 1) * side),
                                std::min(height, (ty + 1) * side)};
        if (clear && phase == 0) ClearRows(pixels, width, clip, background);
        // A tile's items lie far apart in the list: ask for them a few draws ahead.
        constexpr std::size_t kItemLines = sizeof(DrawItem) / kCacheLine;
        constexpr std::size_t kPlanLines = sizeof(DrawPlan) / kCacheLine;
        for (int run = phaseStart(phase); run < phaseStart(phase + 1); ++run) {
            const std::vector<std::uint32_t>& bin = bins_[tiles * run + tile];
            for (std::size_t k = 0; k < bin.size(); ++k) {
                if (k + kTileItemLead < bin.size()) {
                    PrefetchLines(&list.items[bin[k + kTileItemLead]], kItemLines);
                    PrefetchLines(&list.plans[bin[k + kTileItemLead]], kPlanLines);
                }
                const DrawPlan& plan = list.plans[bin[k]];
                raster::Draw(pixels, width, height, clip, view, list.items[bin[k]].geometry, *plan.effect,
                             plan.plan);
            }
        }
    };
    for (int phase = 0; phase < phases; ++phase) {
        if (phaseStart(phase) < phaseStart(phase + 1)) continue;
        order(phase);
        schedule_->Open(phase);
    }
    // Every thread takes jobs until none are left; the main thread once it has gathered.
    auto work = [&](int) {
        for (;;) {
            const detail::DrawSchedule::Job job = schedule_->Take();
            switch (job.kind) {
            case detail::DrawSchedule::Job::kBin:
                bin(job.index);
                if (schedule_->Binned(job.index)) {
                    order(job.phase);
                    schedule_->Open(job.phase);
                }
                break;
            case detail::DrawSchedule::Job::kTile: {
                // A tile whose phase before is still drawing is left to the thread drawing it.
                const int tile = tileOrder_[tiles * job.phase + job.index];
                if (!schedule_->Claim(tile, job.phase)) break;
                for (int phase = job.phase; phase >= 0; phase = schedule_->Drawn(tile, phase)) draw(phase, tile);
                break;
            }
            case detail::DrawSchedule::Job::kWait:
                detail::SpinUntil([&] { return schedule_->Moved(); });
                break;
            case detail::DrawSchedule::Job::kDone:
                return;
            }
        }
    };
    pool_->Run(collect, pool_->threads() + 1, work, {}, 0, {});
    if (failed) std::rethrow_exception(failed);
    if (gather) CountSpans(list, runs == 0 ? 0 : runEnds_[runs - 1]);
    target.MarkDrawn();
}

void RenderSystem::DrawCamera(Camera& camera, const std::vector<Renderer*>& sorted) {
    RenderTexture* target = camera.targetTexture().get();
    if (target == nullptr) {
        if (!backend_->drawsScreen()) return;
        target = frame_.get();
    }
    DrawItems(*target, camera, *list_, &sorted, 0);
}

bool RenderSystem::DrawScreenOnGpu(const std::vector<Camera*>& cameras,
                                   const std::vector<Renderer*>& sorted) {
    std::vector<detail::ScreenPass> passes;
    std::vector<std::size_t> used;
    screenLists_.resize(std::max(screenLists_.size(), cameras.size()));
    for (std::size_t k = 0; k < cameras.size(); ++k) {
        Camera& camera = *cameras[k];
        DrawList& list = screenLists_[k];
        used.push_back(CollectItems(camera, sorted, *frame_, list));
        const raster::View view = ViewOf(camera, frame_->width(), frame_->height());
        const int slices = PlanSlices(pool_->threads());
        pool_->Run(slices, [&](int slice) {
            PlanItems(view, *frame_, list, used[k] * slice / slices, used[k] * (slice + 1) / slices);
        });
        CountSpans(list, used[k]);
        detail::ScreenPass& pass = passes.emplace_back();
        if (camera.clearFlags() == CameraClearFlags::SolidColor)
            pass.clear = Color32(camera.backgroundColor());
        pass.view = view;
        for (std::size_t i = 0; i < used[k]; ++i) {
            const DrawItem& item = list.items[i];
            const DrawPlan& plan = list.plans[i];
            pass.items.push_back({&item.geometry, plan.effect, &plan.plan, item.clip});
        }
    }
    if (backend_->gpu()->Draw(passes)) return true;
    // Drawn in software instead, from the same draws.
    for (std::size_t k = 0; k < cameras.size(); ++k)
        DrawItems(*frame_, *cameras[k], screenLists_[k], nullptr, used[k]);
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

    // A backend that draws no screen still fills the pictures of render-texture cameras.
    auto drawsAnything = [&](const std::vector<Camera*>& cameras) {
        return backend_->drawsScreen() || std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) {
                   return c->targetTexture() != nullptr;
               });
    };
    // The draw order's keys come with the visibility pass when this frame is likely to draw,
    // and hold unless a visibility handler ran (it may have moved or switched off anything).
    const bool draws = (drawing_ || !PendingCaptures().empty()) && drawsAnything(Camera::allCameras());
    // The pool draws this frame: its helpers wake while the visibility pass runs.
    if (draws) pool_->Wake();
    std::vector<Renderer*> live;
    const bool keysHold = UpdateVisibility(live, draws);
    if (!drawing_ && PendingCaptures().empty()) return;

    const std::vector<Camera*> cameras = Camera::allCameras();
    const bool drawsAny = drawsAnything(cameras);
    std::vector<Renderer*> sorted;
    if (drawsAny) SortLive(live, keysHold, sorted);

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
