// The screen drawn by SDL's accelerated renderer: SDL_RenderGeometry batches of one texture,
// blend mode and clip each; colour-matrix effects as texture variants baked when a texture is
// first drawn with them (or has changed since); tint and alpha as vertex colours; the rest
// rasterised in software into a streamed layer.
#include "engine/render/gpu_screen.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <map>
#include <tuple>

namespace engine::detail {

namespace {

using Matrix = std::array<float, 12>;

// Texture coordinates as drawn: the material's offset and tiling apply to its main texture.
Vector2 SourceUv(const DrawGeometry& g, const raster::Effect& fx, const DrawVertex& v) {
    if (g.texture != nullptr) return v.uv;
    return {v.uv.x * fx.mainScale.x + fx.mainOffset.x, v.uv.y * fx.mainScale.y + fx.mainOffset.y};
}

// Whether the card draws what the rasteriser would: no program, no position-dependent
// effect, no wrapping read; a colour matrix only on white vertices, where applying it to the
// texel first changes nothing.
bool Expressible(const ScreenItem& item) {
    const raster::Effect& fx = *item.effect;
    switch (fx.kind) {
        case ShaderEffect::Program:
        case ShaderEffect::Shine:
        case ShaderEffect::Beam:
            return false;
        default:
            break;
    }
    if (fx.program != nullptr || fx.replace) return false;
    const DrawGeometry& g = *item.geometry;
    const bool textured = g.texture != nullptr || fx.mainTexture != nullptr;
    for (const DrawVertex& v : g.vertices) {
        const Vector2 uv = SourceUv(g, fx, v);
        // A tiling of 2 turns u = 0.75 into 1.5, which sends the item to software. Untextured
        // items skip the test, as their coordinates are not read.
        if (textured && (uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f)) return false;
        if (fx.useMatrix) {
            const Color c = v.color * fx.tint;
            // The matrix is baked into the texels and the vertex colour multiplied in afterwards,
            // so a red of 0.5 here would come after the matrix instead of before it. Alpha may
            // differ from 1, because the baking passes it through unchanged.
            if (c.r != 1.0f || c.g != 1.0f || c.b != 1.0f) return false;
        }
    }
    return true;
}

class SdlGpuScreen final : public GpuScreen {
public:
    SdlGpuScreen(SDL_Renderer* renderer, SDL_Texture* frame, int width, int height)
        : renderer_(renderer), frame_(frame), width_(width), height_(height) {}
    // This object owns the frame, the layer and the uploaded textures, but not the renderer, which
    // has to outlive it for these calls to work.
    ~SdlGpuScreen() override {
        for (auto& [key, t] : textures_) SDL_DestroyTexture(t.texture);
        if (layer_) SDL_DestroyTexture(layer_);
        SDL_DestroyTexture(frame_);
    }

    // Everything is drawn into the frame texture and copied to the window at the end, so
    // ReadPixels can still fetch the picture after it was presented. When a software layer fails
    // the result is false and nothing is presented, though the frame may already hold part of the
    // new picture.
    bool Draw(const std::vector<ScreenPass>& passes) override {
        SDL_SetRenderTarget(renderer_, frame_);
        for (const ScreenPass& pass : passes) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            if (pass.clear) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, pass.clear->r, pass.clear->g, pass.clear->b,
                                       pass.clear->a);
                SDL_RenderClear(renderer_);
            }
            // Items keep their order: with two expressible items, two software ones and another
            // expressible one, the first two are batched and flushed, items [2, 4) go over as one
            // layer, and the last starts a new batch. Neighbouring software items share a layer
            // because each layer costs an upload.
            for (std::size_t i = 0; i < pass.items.size();) {
                if (Expressible(pass.items[i])) {
                    Add(pass.view, pass.items[i++]);
                    continue;
                }
                // The run of software draws with one way of laying them over.
                const bool additive = pass.items[i].effect->additive;
                // The item at i meets both conditions, so end moves at least one past it and the
                // outer loop always advances. A change between additive and normal ends the run,
                // since a layer is laid over with a single blend mode.
                std::size_t end = i;
                while (end < pass.items.size() && !Expressible(pass.items[end]) &&
                       pass.items[end].effect->additive == additive) {
                    ++end;
                }
                // The gathered batch comes earlier in the drawing order, so it has to reach the
                // frame before the layer covers it.
                Flush();
                if (!Layer(pass, i, end, additive)) {
                    SDL_SetRenderTarget(renderer_, nullptr);
                    return false;
                }
                i = end;
            }
            // Nothing may stay gathered past the pass: the next one may clear the frame, and the
            // last one is followed by the switch to the window.
            Flush();
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        return true;
    }

    void ReadPixels(RenderTexture& out) override {
        // A target of another size is left untouched.
        if (out.width() != width_ || out.height() != height_) return;
        std::vector<Color32> rows(static_cast<std::size_t>(width_) * height_);
        SDL_SetRenderTarget(renderer_, frame_);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, rows.data(),
                             width_ * int(sizeof(Color32)));
        SDL_SetRenderTarget(renderer_, nullptr);
        Color32* pixels = out.MutablePixels();
        for (int row = 0; row < height_; ++row) {
            // SDL returns the top row first while the render texture starts at the bottom, so with
            // a height of 960 row 0 goes to row 959.
            std::memcpy(pixels + static_cast<std::size_t>(height_ - 1 - row) * width_,
                        &rows[static_cast<std::size_t>(row) * width_],
                        static_cast<std::size_t>(width_) * sizeof(Color32));
        }
        out.MarkDrawn();
    }

private:
    // Draws items [from, end) in software onto a transparent layer and lays it over: the
    // layer's colour is then premultiplied by its alpha (drawing over nothing multiplies it in),
    // so it goes over with (1, 1 - alpha), or is added for additive draws.
    bool Layer(const ScreenPass& pass, std::size_t from, std::size_t end, bool additive) {
        // The box starts inside out, so the first item with an area sets all four sides. Bounds of
        // (10, 20)-(50, 60) and (40, 5)-(90, 30) join to (10, 5)-(90, 60); if every item is empty
        // the box stays inverted and there is nothing to lay over, which counts as success.
        raster::Clip box{width_, height_, 0, 0};
        for (std::size_t i = from; i < end; ++i) {
            const raster::Clip& b = pass.items[i].plan->bounds;
            if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
            box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                   std::max(box.y1, b.y1)};
        }
        if (box.x0 >= box.x1 || box.y0 >= box.y1) return true;
        if (layer_ == nullptr) {
            layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                       SDL_TEXTUREACCESS_STREAMING, width_, height_);
            if (layer_ == nullptr) return false;
            pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32(0, 0, 0, 0));
        }
        const int w = box.x1 - box.x0;
        // Only the box is cleared. Older pixels outside it may remain, but they are neither drawn
        // on nor sent up this time.
        for (int y = box.y0; y < box.y1; ++y)
            std::fill_n(&pixels_[static_cast<std::size_t>(y) * width_ + box.x0], w, Color32(0, 0, 0, 0));
        for (std::size_t i = from; i < end; ++i) {
            const ScreenItem& item = pass.items[i];
            raster::Draw(pixels_.data(), width_, height_, box, pass.view, *item.geometry,
                         *item.effect, *item.plan);
        }
        // Rows go up top first, as the window shows them.
        staging_.resize(static_cast<std::size_t>(w) * (box.y1 - box.y0));
        // The staging rows are packed to the width of the box, which is why the upload below has a
        // pitch of w pixels and not of the whole screen.
        for (int y = box.y0; y < box.y1; ++y) {
            std::copy_n(&pixels_[static_cast<std::size_t>(y) * width_ + box.x0], w,
                        &staging_[static_cast<std::size_t>(box.y1 - 1 - y) * w]);
        }
        // SDL counts y from the top: on a screen 960 high, a box from y = 100 to 300 becomes a
        // rectangle at 660, 200 high. The layer is as large as the screen, so the same rectangle
        // serves as source and destination.
        const SDL_Rect rect{box.x0, height_ - box.y1, w, box.y1 - box.y0};
        SDL_UpdateTexture(layer_, &rect, staging_.data(), w * int(sizeof(Color32)));
        const SDL_BlendFactor source = SDL_BLENDFACTOR_ONE;
        const SDL_BlendFactor keep = additive ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        // The second half of the mode is for alpha: zero times the layer's plus one times the
        // frame's, so the frame keeps its own alpha.
        const SDL_BlendMode over = SDL_ComposeCustomBlendMode(
            source, keep, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
            SDL_BLENDOPERATION_ADD);
        // Not every SDL backend supports composed blend modes; a refusal here makes Draw return
        // false.
        if (SDL_SetTextureBlendMode(layer_, over) != 0) return false;
        // The last batch may have left its clip rectangle set, and it would cut the layer.
        SDL_RenderSetClipRect(renderer_, nullptr);
        return SDL_RenderCopy(renderer_, layer_, &rect, &rect) == 0;
    }

    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
    };
    using Key = std::tuple<const Texture*, bool, Matrix>;

    // The texture as uploaded (baked through the effect's colour matrix when it has one),
    // refreshed when the texture has changed.
    SDL_Texture* TextureOf(const Texture* texture, const raster::Effect& fx) {
        if (texture == nullptr) return nullptr;
        // Zeroed so that all effects without a matrix share one entry per texture, while each
        // different matrix gets its own baked copy.
        Matrix m{};
        if (fx.useMatrix) std::memcpy(m.data(), fx.m, sizeof m);
        // A new key gets an empty entry here. If creating its texture fails the entry stays null,
        // and the next draw tries again.
        Uploaded& u = textures_[Key(texture, fx.useMatrix, m)];
        if (u.texture != nullptr && u.version == texture->version()) return u.texture;
        if (u.texture == nullptr) {
            u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                          SDL_TEXTUREACCESS_STATIC, texture->width(),
                                          texture->height());
            if (u.texture == nullptr) return nullptr;
            SDL_SetTextureScaleMode(u.texture, texture->filterMode() == FilterMode::Point
                                                   ? SDL_ScaleModeNearest
                                                   : SDL_ScaleModeLinear);
        }
        u.version = texture->version();
        // Rows go up as they are: row 0 (our bottom) is read at v = 0 either way.
        const std::size_t count = static_cast<std::size_t>(texture->width()) * texture->height();
        if (!fx.useMatrix) {
            SDL_UpdateTexture(u.texture, nullptr, texture->data(), texture->width() * 4);
            return u.texture;
        }
        std::vector<Color32> baked(texture->data(), texture->data() + count);
        for (Color32& c : baked) {
            const Color in(c);
            // Each row of the matrix is three weights and an offset: a first row of (-1, 0, 0, 1)
            // turns a red of 0.25 into 0.75.
            const Color out(m[0] * in.r + m[1] * in.g + m[2] * in.b + m[3],
                            m[4] * in.r + m[5] * in.g + m[6] * in.b + m[7],
                            m[8] * in.r + m[9] * in.g + m[10] * in.b + m[11], in.a);
            c = Color32(out);
        }
        SDL_UpdateTexture(u.texture, nullptr, baked.data(), texture->width() * 4);
        return u.texture;
    }

    void Add(const raster::View& view, const ScreenItem& item) {
        const DrawGeometry& g = *item.geometry;
        const raster::Effect& fx = *item.effect;
        const Texture* source = g.texture != nullptr ? g.texture : fx.mainTexture;
        SDL_Texture* texture = TextureOf(source, fx);
        const SDL_BlendMode blend = fx.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        const SDL_Rect clip{item.clip.x0, height_ - item.clip.y1, item.clip.x1 - item.clip.x0,
                            item.clip.y1 - item.clip.y0};
        // A clip that covers the whole screen counts as none, so such items share a batch even
        // when their rectangles differ.
        const bool clipped = item.clip.x0 > 0 || item.clip.y0 > 0 || item.clip.x1 < width_ ||
                             item.clip.y1 < height_;
        if (texture != texture_ || blend != blend_ || clipped != clipped_ ||
            (clipped && std::memcmp(&clip, &clip_, sizeof clip) != 0)) {
            // The flush has to come before the new state is stored, because it draws the gathered
            // vertices with the old texture, blend mode and clip.
            Flush();
            texture_ = texture, blend_ = blend, clipped_ = clipped, clip_ = clip;
        }
        // Indices count from the item's own first vertex: with 4 vertices gathered already, its
        // index 2 becomes 6.
        const int base = static_cast<int>(vertices_.size());
        for (const DrawVertex& v : g.vertices) {
            const Vector2 at = raster::Project(view, v.position);
            const Vector2 uv = SourceUv(g, fx, v);
            const Color32 c(v.color * fx.tint);
            // Projected points have y upwards from the bottom, while SDL's run downwards from the
            // top.
            vertices_.push_back({{at.x, float(height_) - at.y}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}});
        }
        for (std::uint32_t i : g.indices)
            if (i < g.vertices.size()) indices_.push_back(base + static_cast<int>(i));
    }

    // Clip and blend mode are set for each batch, since a layer resets the clip and one texture
    // can serve both normal and additive batches. The batch state itself is kept, so later items
    // with the same state go on gathering without another flush.
    void Flush() {
        if (!indices_.empty()) {
            SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
            if (texture_) SDL_SetTextureBlendMode(texture_, blend_);
            SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size()));
        }
        vertices_.clear();
        indices_.clear();
    }

    SDL_Renderer* renderer_;
    SDL_Texture* frame_;
    int width_, height_;
    std::map<Key, Uploaded> textures_;
    // The software layer: drawn bottom row first, sent up top row first.
    SDL_Texture* layer_ = nullptr;
    std::vector<Color32> pixels_, staging_;
    // The batch being gathered.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* texture_ = nullptr;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    bool clipped_ = false;
    SDL_Rect clip_{};
};

}  // namespace

// Null when the frame texture cannot be created; the caller keeps the renderer either way.
std::unique_ptr<GpuScreen> MakeSdlGpuScreen(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
    if (frame == nullptr) return nullptr;
    return std::make_unique<SdlGpuScreen>(renderer, frame, width, height);
}

}  // namespace engine::detail
