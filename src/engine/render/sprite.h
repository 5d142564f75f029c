#pragma once
// Sprites: cheap views into a texture (texture + rectangle + pivot + pixels per unit), and
// the sprite art of the game, which is data: vector shapes described in content files under
// "Art/" and rasterised into atlas textures once, the first time a sprite is asked for (or
// when the application calls Sprites::LoadArt at start-up).
//
// A description "<content>/Art/Ships/Player1.json" is the sprite "Art/Ships/Player1":
//     {
//       "size": [64, 48],            canvas in pixels (required)
//       "pivot": [0.5, 0.5],         normalised, bottom-left origin (default centre)
//       "pixelsPerUnit": 100,        (default 100)
//       "shapes": [                  painted in order
//         {"type": "circle", "center": [32, 24], "radius": 10, "fill": "#ff3030"},
//         {"type": "ellipse", "center": [32, 24], "radii": [20, 8], "fill": ...},
//         {"type": "rect", "rect": [x, y, w, h], "fill": ...},
//         {"type": "roundedRect", "rect": [x, y, w, h], "radius": 6, "fill": ...},
//         {"type": "polygon", "points": [[x, y], ...], "fill": ...},
//         {"type": "path", "d": "M 0 0 L 10 0 Q 20 10 10 20 C 5 25 0 20 0 10 Z", "fill": ...}
//       ]
//     }
// Shape coordinates are canvas pixels with y pointing down (as drawing programs use).
// "fill" is a colour ("#rgb", "#rrggbb", "#rrggbbaa", [r, g, b(, a)] in 0..1), or
// {"linear": {"from": [x, y], "to": [x, y], "stops": [[0, colour], [1, colour]]}} or
// {"radial": {"center": [x, y], "radius": r, "stops": [...]}}. "stroke" is
// {"color": colour, "width": 2} (round joins). "opacity" (0..1) fades a whole shape.
// Paths know M L H V C Q Z and their relative (lower-case) forms.
//
// A description that does not load is logged with its file and the place in it, and its
// sprite is a magenta placeholder of the declared size (32 x 32 when unknown).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
public:
    // `rect` is in texture pixels (bottom-left origin); `pivot` is normalised within it.
    static std::shared_ptr<Sprite> Create(Texture2DPtr texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const Texture2DPtr& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    // In pixels from the rectangle's bottom-left corner.
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The sprite's box in its own units around the pivot (z extent 0).
    Bounds bounds() const;
    // Its corners, worked out once: every renderer showing the sprite needs them each frame.
    Vector2 localMin() const { return localMin_; }
    Vector2 localMax() const { return localMax_; }
    // The texels that drawing the sprite can read (its rectangle and one texel around it)
    // that are not fully transparent, found once when the art is painted; unset for sprites
    // made with Create, whose texture may still change.
    const std::optional<TexelBox>& opaqueBox() const { return opaque_; }
    // True for the magenta stand-in of a description that did not load.
    bool isPlaceholder() const { return placeholder_; }

private:
    friend class SpriteArtLoader;
    Texture2DPtr texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.0f;
    Vector2 localMin_, localMax_;
    std::optional<TexelBox> opaque_;
    std::string name_;
    bool placeholder_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

namespace Sprites {
// Rasterises every description under `<contentRoot>/Art` into atlas pages, replacing the
// sprites known so far. The default is the scene module's content root.
void LoadArt();
void LoadArt(const std::filesystem::path& contentRoot);
// The sprite of a resource path ("Art/Ships/Player1"), loading the art first if needed;
// null with one log line when there is no such description.
SpritePtr Find(std::string_view resourcePath);
// Names of every sprite, sorted.
std::vector<std::string> Names();
// The atlas pages built by the latest LoadArt.
std::vector<Texture2DPtr> AtlasPages();
// A magenta placeholder of the given pixel size.
SpritePtr Placeholder(int width = 32, int height = 32);
}  // namespace Sprites

// A sprite field in content ("sprite": "Art/Ships/Player1"). Copies share the sprite.
class SpriteRef final : public ResourceSlot {
public:
    SpriteRef() = default;
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;
    const SpritePtr& get() const { return sprite_; }
    // Set from code: no path.
    void Set(SpritePtr sprite) {
        sprite_ = std::move(sprite);
        path_ = sprite_ ? sprite_->name() : std::string();
    }

private:
    std::string path_;
    SpritePtr sprite_;
};

}  // namespace engine
