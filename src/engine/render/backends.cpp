// Where the screen's pixels go: nowhere (null), a frame in memory (offscreen), a window.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/gpu_screen.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

// Fixed size for the backends that have no window. Each side is raised to at least 1, so 0 by -5
// becomes 1 by 1.
class SizedBackend : public RenderBackend {
public:
    SizedBackend(int width, int height)
        : width_(std::max(1, width)), height_(std::max(1, height)) {}
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    int width_, height_;
};

class NullBackend final : public SizedBackend {
public:
    using SizedBackend::SizedBackend;
    std::string_view name() const override { return "null"; }
    // Apart from the name, this is the only difference from OffscreenBackend, which keeps the base
    // class's answer.
    bool drawsScreen() const override { return false; }
};

class OffscreenBackend final : public SizedBackend {
public:
    using SizedBackend::SizedBackend;
    std::string_view name() const override { return "offscreen"; }
};

// The window: frames drawn on the graphics card through SDL's accelerated renderer where
// there is one; otherwise (and for frames the card cannot draw) the software-drawn frame,
// uploaded into a streaming texture and copied to the window.
class WindowBackend final : public RenderBackend {
public:
    // Releases in reverse order of creation. gpu_ was built on renderer_ and is reset by hand,
    // because as a member it would otherwise be destroyed only after this body, with the renderer
    // already gone. The checks allow for an Open that stopped halfway.
    ~WindowBackend() override {
        gpu_.reset();
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Each step needs the one before it: video, window, renderer, texture. A failure reports SDL's
    // error text and returns false, leaving whatever was created to the destructor.
    bool Open(const WindowSettings& s, std::string* error) {
        auto fail = [&](const char* what) {
            if (error) *error = std::string(what) + ": " + SDL_GetError();
            return false;
        };
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
        // Set only after success, so that the destructor balances exactly one SDL_InitSubSystem
        // call.
        videoStarted_ = true;
        width_ = std::max(1, s.width);
        height_ = std::max(1, s.height);
        window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width_, height_, SDL_WINDOW_SHOWN);
        if (!window_) return fail("window");
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        // Falls back to SDL's software renderer so that the window can still open; this one is
        // created without the vsync flag.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return fail("renderer");
        // In this packed format the bytes run R, G, B, A in memory on a little-endian machine.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                     SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (!texture_) return fail("texture");
        // Sized once for a whole frame, because Present copies rows into it without growing it.
        staging_.resize(static_cast<std::size_t>(width_) * height_);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        const std::string driver = info.name ? info.name : "unknown";
        // Asks what the renderer turned out to be and not what was requested, since the fallback
        // may have been taken. Otherwise gpu_ stays null.
        if ((info.flags & SDL_RENDERER_ACCELERATED) != 0 && s.accelerated)
            gpu_ = detail::MakeSdlGpuScreen(renderer_, width_, height_);
        Debug::Log(gpu_ ? "window: drawing on the graphics card (SDL renderer " + driver + ")"
                        : "window: drawing with the software rasteriser (SDL renderer " + driver +
                              (s.accelerated ? ", not accelerated)" : ", acceleration off)"));
        return true;
    }

    std::string_view name() const override { return "window"; }
    // Null when there is no graphics card path. The backend keeps ownership.
    detail::GpuScreen* gpu() override { return gpu_.get(); }
    int width() const override { return width_; }
    int height() const override { return height_; }

    // Shows a software-drawn frame. One of a different size is dropped, because the row copies
    // below assume equal dimensions.
    void Present(const Texture& frame) override {
        if (frame.width() != width_ || frame.height() != height_) return;
        // The window's rows run top first.
        for (int row = 0; row < height_; ++row) {
            // The frame holds its bottom row first, so the rows are reversed: with a height of
            // 960, row 0 takes source row 959.
            std::memcpy(&staging_[static_cast<std::size_t>(row) * width_],
                        frame.data() + static_cast<std::size_t>(height_ - 1 - row) * width_,
                        static_cast<std::size_t>(width_) * sizeof(Color32));
        }
        SDL_UpdateTexture(texture_, nullptr, staging_.data(), width_ * int(sizeof(Color32)));
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<detail::GpuScreen> gpu_;
    std::vector<Color32> staging_;
    int width_ = 1, height_ = 1;
    bool videoStarted_ = false;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeNullBackend(int width, int height) {
    return std::make_unique<NullBackend>(width, height);
}

std::unique_ptr<RenderBackend> MakeOffscreenBackend(int width, int height) {
    return std::make_unique<OffscreenBackend>(width, height);
}

// Hands out a backend only after Open has succeeded. On failure the local pointer destroys it,
// which releases the parts already created.
std::unique_ptr<RenderBackend> MakeWindowBackend(const WindowSettings& settings,
                                                 std::string* error) {
    auto backend = std::make_unique<WindowBackend>();
    if (!backend->Open(settings, error)) return nullptr;
    return backend;
}

}  // namespace engine
