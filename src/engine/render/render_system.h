#pragma once
// The render system: once per frame, in the frame loop's Render phase, it works out which
// renderers some enabled camera sees (sending the became-visible/invisible messages), sorts
// every renderer into the draw order and has each camera draw them into its target. The
// backend decides where the screen's pixels go.
//
// Backends:
//   null       draws nothing to the screen (tests); visibility and cameras that target a
//              render texture still run, so the game behaves the same
//   offscreen  draws into an RGBA frame kept in memory (headless runs, screenshots)
//   window     an SDL window: drawn on the graphics card through SDL's accelerated renderer
//              where there is one, else the software frame shown through SDL_Renderer
// The software rasteriser draws every frame not drawn on a graphics card, so the null,
// offscreen and software window backends show the same pixels; the card's frames match them
// within a few levels, with the draws it cannot express (a C++ shader program, the shine
// band, the beam) rasterised in software onto a layer over its own.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/time/time.h"

namespace engine {

namespace detail {
class WorkerPool;
class DrawSchedule;
class GpuScreen;
struct DrawOrderKey;
}
namespace raster {
struct View;
}

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view name() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // False for the null backend: cameras drawing to the screen are skipped.
    virtual bool drawsScreen() const { return true; }
    // Shows a finished frame (rows bottom first).
    virtual void Present(const Texture& frame) {}
    // A backend that draws the screen on a graphics card; null for software ones.
    virtual detail::GpuScreen* gpu() { return nullptr; }
};

std::unique_ptr<RenderBackend> MakeNullBackend(int width = 540, int height = 960);
std::unique_ptr<RenderBackend> MakeOffscreenBackend(int width = 540, int height = 960);

struct WindowSettings {
    std::string title = "Kelvarin";
    int width = 540;
    int height = 960;
    bool vsync = true;
    // Draw on the graphics card when SDL has an accelerated renderer; off, always in
    // software. The start-up log line says which the window uses.
    bool accelerated = true;
};
// Opens the window (SDL video must be available); null with the reason in `error` otherwise.
// The window is closed when the backend is destroyed.
std::unique_ptr<RenderBackend> MakeWindowBackend(const WindowSettings& settings,
                                                 std::string* error = nullptr);

struct RenderSettings {
    // Threads that draw tiles of the screen alongside the main thread (-1: one fewer than
    // the machine's cores, at most 7). Drawing is the same whatever the number.
    int drawThreads = -1;
    // Side of the square tiles each draw is binned into by its pixel bounds; one thread
    // draws a tile's items in order. The pixels are the same whatever the size. Each draw
    // works out its rows and columns again in every tile it touches, so large tiles (about
    // five per eight-thread row of a portrait screen) beat small ones' finer balance.
    int tileSize = 128;
    // Axis-aligned quads (unturned sprites, text, backgrounds) drawn as row spans; off, they
    // go through the triangle path like turned ones. The pixels are the same either way.
    bool spans = true;
};

// Counts of the latest frame.
struct RenderStats {
    int liveRenderers = 0;
    int visibleRenderers = 0;  // seen by an enabled camera that draws their layer
    int cameras = 0;           // cameras that drew
    int draws = 0;             // renderer draws summed over cameras
    int triangles = 0;
    int spanDraws = 0;  // draws that took the row-span path
};

class RenderSystem {
public:
    // Draws in `engine`'s Render phase from now on. Destroy the system before the engine.
    RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend,
                 RenderSettings settings = {});
    // Not attached to a frame loop: call RenderFrame() yourself.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend, RenderSettings settings = {});
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Visibility, messages, drawing and presenting of one frame.
    void RenderFrame();
    // Off: frames from now on work out visibility (and send its messages) but draw and
    // present nothing, unless game code asked for a screenshot; the latest frame stays the
    // last one drawn. Headless runs draw only the frames they save.
    void SetDrawing(bool draw) { drawing_ = draw; }

    // The latest screen frame (bottom row first). Black until a camera draws to the screen.
    // A frame drawn on the graphics card is read back the first time it is asked for.
    const RenderTexture& frame() const;
    // Whether the latest frame was drawn on the graphics card.
    bool drawnOnGpu() const { return gpuFrame_; }
    // Writes the latest screen frame as a PNG. False (logged) when the backend draws no
    // screen or the file cannot be written.
    bool SaveScreenshot(const std::filesystem::path& file) const;

    RenderBackend& backend() { return *backend_; }
    const RenderStats& stats() const { return stats_; }

private:
    // Sends the became-visible/invisible messages and fills `live` with the renderers that
    // are switched on. With `keys`, also makes their draw-order keys (into keys_) on the way;
    // returns whether those hold: every one could be made, and no handler ran.
    bool UpdateVisibility(std::vector<Renderer*>& live, bool keys);
    // The renderers of `live` still live, in the draw order, into `sorted`; keys_ are remade
    // unless `keysHold`.
    void SortLive(const std::vector<Renderer*>& live, bool keysHold, std::vector<Renderer*>& sorted);
    // The same with a depth that is not a number among them.
    static void SortAsCompared(const std::vector<Renderer*>& live, std::vector<Renderer*>& sorted);
    struct DrawItem;
    struct DrawPlan;
    struct DrawList;
    struct Gather;
    Gather GatherFor(Camera& camera, const RenderTexture& target);
    // Appends the draws of sorted[from, to) that the camera sees to `list`, from item `used`
    // on, without their effects and plans (the list holds room for all of them); returns the
    // new count.
    std::size_t CollectRange(const Gather& gather, const std::vector<Renderer*>& sorted,
                             std::size_t from, std::size_t to, DrawList& list, std::size_t used);
    // The camera's draws into `list`, in order, without their effects and plans; returns how
    // many.
    std::size_t CollectItems(Camera& camera, const std::vector<Renderer*>& sorted,
                             const RenderTexture& target, DrawList& list);
    // Works out the effects and plans of items [from, to).
    void PlanItems(const raster::View& view, const RenderTexture& target, DrawList& list,
                   std::size_t from, std::size_t to) const;
    // Counts the planned items drawn as spans into the stats.
    void CountSpans(const DrawList& list, std::size_t used);
    // Clears the target as the camera asks and draws the camera's draws into it. With
    // `sorted`, they are gathered from it on this thread meanwhile, a run of renderers at a
    // time, while the pool works out the effects and plans of the runs gathered before;
    // without, `list` holds `planned` draws ready to draw.
    void DrawItems(RenderTexture& target, Camera& camera, DrawList& list,
                   const std::vector<Renderer*>* sorted, std::size_t planned);
    void DrawCamera(Camera& camera, const std::vector<Renderer*>& sorted);
    // Every screen camera's draws handed to the graphics card; false when it refused them.
    bool DrawScreenOnGpu(const std::vector<Camera*>& cameras, const std::vector<Renderer*>& sorted);

    Engine* engine_ = nullptr;
    Engine::HookId hook_ = 0;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<RenderTexture> frame_;
    RenderStats stats_;
    RenderSettings settings_;
    std::unique_ptr<detail::WorkerPool> pool_;
    std::unique_ptr<detail::DrawSchedule> schedule_;  // the jobs of the camera being drawn
    // Reused every camera, so geometry buffers keep their capacity.
    std::unique_ptr<DrawList> list_;
    // Item indices per run of renderers and tile, in drawing order.
    std::vector<std::vector<std::uint32_t>> bins_;
    std::vector<std::size_t> binCosts_;   // per run of renderers and tile, the work of its draws there
    std::vector<std::size_t> tileCosts_;  // per phase, the work of each tile
    std::vector<int> tileOrder_;          // per phase, tiles in the order they are handed out
    std::vector<std::size_t> runEnds_;    // per run of renderers, the end of its draws
    std::vector<detail::DrawOrderKey> keys_, mergedKeys_;  // the draw order being worked out
    std::vector<DrawList> screenLists_;  // per screen camera, for the card
    bool gpuFrame_ = false;
    bool drawing_ = true;
    mutable bool frameRead_ = true;  // frame_ holds the card's latest frame
};

namespace Graphics {
// Draws `source` (null: the material's main texture) over the whole of `dest` through
// `material` (null: a plain copy), replacing dest's pixels. `source` may be `dest` itself.
void Blit(const Texture* source, RenderTexture& dest, const Material* material = nullptr);
}  // namespace Graphics

// Screenshots requested by game code: written after the next frame has been drawn.
namespace ScreenCapture {
void CaptureScreenshot(std::string filename);
}

}  // namespace engine
