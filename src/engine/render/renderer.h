#pragma once
// Renderers: the base every drawn component derives from (sprites here; lines, trails, text
// meshes and particles elsewhere), the sorting layers, and the one draw order.
//
// Draw order, the same for every renderer kind and every camera: sorting layer (by its
// place in the layer list, not its id), then sortingOrder, then depth (farther from the
// camera first), then creation order of the renderers.
//
// Visibility: once per frame every live renderer (enabled, its object active) is tested
// against every enabled camera, the ones drawing into a render texture included: it is
// visible when, for one of them, its world bounds touch the camera's view (edges count) and
// its object's layer is in the camera's culling mask. A renderer that turns visible
// sends OnBecameVisible to its object's behaviours, one that was visible and is not any more
// sends OnBecameInvisible. A renderer switched off (or whose object is) simply stops being
// visible, with no message; switched on again it starts unseen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace engine {

// Sorting layers. Built in, bottom to top: "Default" (id 0), "GUI0" (id 1), "GUI" (id 2).
namespace SortingLayer {
// Adds a layer on top of the others (or returns the id of an existing one).
int Add(std::string_view name);
// -1 for an unknown name.
int NameToID(std::string_view name);
// "" for an unknown id.
std::string IDToName(int id);
bool IsValid(int id);
// The layer's place from the bottom (Default is 0); 0 for unknown ones.
int GetLayerValueFromID(int id);
int GetLayerValueFromName(std::string_view name);
// Names bottom to top.
std::vector<std::string> Names();
}  // namespace SortingLayer

// One vertex of renderer geometry, in world space.
struct DrawVertex {
    Vector3 position;
    Vector2 uv;     // texture coordinates
    Color color;    // multiplies the texture
    Vector2 local;  // 0..1 over the shape (effects that sweep across a sprite use it)
};

// Triangles a renderer hands to the backend for one frame.
struct DrawGeometry {
    // Null: the material's main texture, with the material's offset and tiling.
    const Texture* texture = nullptr;
    // The texels of `texture` that the triangles' reads can reach and that are not fully
    // transparent; pixels reading only outside it are skipped. Unset: anywhere.
    std::optional<TexelBox> opaque;
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    void Clear() {
        texture = nullptr;
        opaque.reset();
        vertices.clear();
        indices.clear();
    }
    // Corners in order around the quad.
    void AddQuad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                 const DrawVertex& d);
};

namespace detail {
struct SwitchedOnList;
}

class Renderer : public Behaviour {
    ENGINE_BEHAVIOUR(Renderer, Behaviour)

public:
    Renderer();
    Renderer(const Renderer& other);
    ~Renderer() override;

    // An unknown name logs a warning and leaves the layer as it was.
    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
    void SetSortingLayerName(std::string_view name);
    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // The material as shared with other renderers (Materials::Default() when none is set).
    const MaterialPtr& sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own material: the first call copies the shared material, and the copy
    // replaces it for this renderer only.
    const MaterialPtr& material();
    void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return block_ != nullptr; }
    const MaterialPropertyBlock& propertyBlock() const;

    // As of the latest frame's visibility pass.
    bool isVisible() const { return visible_; }

    // Only the part inside this world-space rectangle is drawn (masks of scrolling lists).
    // The rectangle is taken in the axes of each camera that draws the renderer.
    void SetClipRect(Rect worldRect) { clipRect_ = worldRect; }
    void ClearClipRect() { clipRect_.reset(); }
    const std::optional<Rect>& clipRect() const { return clipRect_; }

    // World-space bounds of what the renderer draws (empty at its position when nothing).
    virtual Bounds bounds() const;
    // Appends this frame's triangles; false when there is nothing to draw.
    virtual bool BuildGeometry(DrawGeometry& out) const { return false; }
    // False while there is nothing to draw at all (a sprite renderer without a sprite): such
    // a renderer is never visible.
    virtual bool hasContent() const { return true; }
    // bounds() when hasContent(), false otherwise: the visibility pass asks every renderer
    // every frame, and a kind can answer both in one call.
    virtual bool ContentBounds(Bounds& out) const {
        if (!hasContent()) return false;
        out = bounds();
        return true;
    }

    void VisitFields(FieldVisitor& v) override;

    std::uint64_t serial() const { return serial_; }

protected:
    // World bounds of the rectangle lo..hi in the object's own plane (z 0), under `t`.
    static Bounds QuadBounds(const Transform& t, Vector2 lo, Vector2 hi);
    // Puts the renderer on the switched-on list when it is live.
    void OnMaybeSwitchedOn() final;

private:
    friend class RenderSystem;
    friend struct detail::SwitchedOnList;
    static constexpr std::size_t kNotListed = ~std::size_t{0};
    // First, so the visibility pass finds it in the same cache line as the enabled flag.
    // What the passes of every frame read comes first, so a renderer spans few cache lines
    // (a kind's own fields follow these).
    bool visible_ = false;
    int sortingLayerID_ = 0;
    int sortingOrder_ = 0;
    std::uint64_t serial_ = 0;
    std::size_t listIndex_ = kNotListed;  // place in detail::SwitchedOnRenderers()
    std::optional<Rect> clipRect_;
    MaterialRef material_;
    bool ownsMaterial_ = false;  // material() made an instance
    // Null while empty, as for most renderers: a block's maps are large.
    std::unique_ptr<MaterialPropertyBlock> block_;
    std::size_t registryIndex_ = 0;  // place in detail::AllRenderers()
};

class SpriteRenderer final : public Renderer {
    ENGINE_BEHAVIOUR(SpriteRenderer, Renderer)

public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;

    const SpritePtr& sprite() const { return sprite_.get(); }
    void SetSprite(SpritePtr sprite) {
        sprite_.Set(std::move(sprite));
        kept_.Forget();
    }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) {
        flipX_ = flip;
        kept_.Forget();
    }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) {
        flipY_ = flip;
        kept_.Forget();
    }

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    bool hasContent() const override { return sprite_.get() != nullptr; }
    // The base's answer, with both calls bound at compile time (the class is final).
    bool ContentBounds(Bounds& out) const override {
        if (!hasContent()) return false;
        out = bounds();
        return true;
    }
    void VisitFields(FieldVisitor& v) override;

private:
    // The latest bounds, asked for by the visibility pass and again by every camera that may
    // draw the sprite, with the world stamp of the transform they were worked out under. The
    // sprite's shape never changes, and every setter of the sprite or a flip forgets them.
    struct KeptBounds {
        Bounds bounds;
        std::uint64_t stamp = 0;  // 0: none (transform stamps start at 1)

        KeptBounds() = default;
        KeptBounds(const KeptBounds&) {}  // a copy works its own out
        KeptBounds& operator=(const KeptBounds&) {
            stamp = 0;
            return *this;
        }
        void Forget() { stamp = 0; }
    };

    SpriteRef sprite_;
    mutable KeptBounds kept_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
};

namespace detail {
// Every renderer that exists (live or not), in no particular order. For the render system.
const std::vector<Renderer*>& AllRenderers();

// The renderers that may be live, so the visibility pass need not visit the switched-off
// ones sitting in pools: every renderer made, and every one switched on (enabled, or its
// object activated) since, until the pass finds it switched off and drops it. A destroyed
// one leaves a hole (null) that the next pass closes up. For the render system, which may
// reorder the list.
struct SwitchedOnList {
    std::vector<Renderer*> renderers;
    std::size_t holes = 0;

    // Closes up the holes, keeping the order.
    void CloseHoles();
};
SwitchedOnList& SwitchedOnRenderers();
}  // namespace detail

}  // namespace engine
