#pragma once
// Private to the render module: drawing the screen's cameras on a graphics card. The render
// system hands over every screen camera's draws of a frame and the card draws them in order.
// A run of draws that needs what only the software rasteriser does (a C++ shader program, the
// shine band, the beam's repeating scroll) is rasterised into a streamed texture, transparent
// around it, and laid over what the card has drawn so far.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/raster.h"

struct SDL_Renderer;

namespace engine::detail {

struct ScreenItem {
    const DrawGeometry* geometry;
    const raster::Effect* effect;
    const raster::Plan* plan;
    raster::Clip clip;
};

// One camera drawing to the screen.
struct ScreenPass {
    std::optional<Color32> clear;
    raster::View view;
    std::vector<ScreenItem> items;
};

class GpuScreen {
public:
    virtual ~GpuScreen() = default;
    // Draws and shows the frame; false (nothing drawn) when the card cannot.
    virtual bool Draw(const std::vector<ScreenPass>& passes) = 0;
    // The latest frame drawn, rows bottom first, into `out` (of the screen's size).
    virtual void ReadPixels(RenderTexture& out) = 0;
};

// The accelerated SDL renderer of a window, `width` x `height` pixels; null when it cannot
// make its frame texture.
std::unique_ptr<GpuScreen> MakeSdlGpuScreen(SDL_Renderer* renderer, int width, int height);

}  // namespace engine::detail
