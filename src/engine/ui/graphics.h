#pragma once
// Graphics: what a canvas draws. Each graphic fills its rect transform's rectangle with a
// mesh built in its local space (canvas units); the canvas multiplies in the canvas groups'
// alpha, clips to the masks above and hands the triangles to the render module.
//
// Every graphic is a raycast target by default: the event system hits it anywhere inside
// its rectangle, whatever its alpha.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;

struct UIVertex {
    Vector2 position;  // local space of the graphic
    Vector2 uv;
    Color color;
};

// The triangles of one graphic and the texture they sample (null: plain white).
struct UIMesh {
    TexturePtr texture;
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;

    void Clear() {
        texture.reset();
        vertices.clear();
        indices.clear();
    }
    // Corners bottom-left, top-left, top-right, bottom-right of `r`, uvs likewise of `uv`.
    void AddQuad(Rect r, Rect uv, Color color);
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
};

struct MeshContext {
    float pixelScale = 1.0f;  // screen pixels per canvas unit
};

// Text anchoring inside a rectangle.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
template <>
struct EnumText<TextAnchor> {
    static constexpr EnumEntry<TextAnchor> entries[] = {
        {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"}};
};

class Graphic : public Behaviour, public tween::ColorTarget {
    ENGINE_BEHAVIOUR(Graphic, Behaviour)

public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget = true;

    // Null: the default sprite material.
    const MaterialPtr& material() const { return material_.get(); }
    void SetMaterial(MaterialPtr m) { material_.Set(std::move(m)); }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // The tint selectables and toggles lay over the colour (white: none).
    Color tintColor() const { return tint_; }
    void SetTintColor(Color c) { tint_ = c; }

    // Nothing is cached between frames, so these only exist for callers that expect them.
    void SetAllDirty() {}
    void SetVerticesDirty() {}

    // The mesh in local space; false when there is nothing to draw.
    virtual bool PopulateMesh(UIMesh& mesh, const MeshContext& context) const { return false; }
    // Sizes the element would like in a layout (-1: no preference).
    virtual float preferredWidth() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }

    Color GetTweenColor() const override { return color_; }
    void SetTweenColor(Color c) override { color_ = c; }

    void VisitFields(FieldVisitor& v) override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    MaterialRef material_;
};

enum class ImageType : std::uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
template <>
struct EnumText<ImageType> {
    static constexpr EnumEntry<ImageType> entries[] = {{ImageType::Simple, "Simple"},
                                                       {ImageType::Sliced, "Sliced"},
                                                       {ImageType::Tiled, "Tiled"},
                                                       {ImageType::Filled, "Filled"}};
};
template <>
struct EnumText<FillMethod> {
    static constexpr EnumEntry<FillMethod> entries[] = {{FillMethod::Horizontal, "Horizontal"},
                                                        {FillMethod::Vertical, "Vertical"},
                                                        {FillMethod::Radial90, "Radial90"},
                                                        {FillMethod::Radial180, "Radial180"},
                                                        {FillMethod::Radial360, "Radial360"}};
};

// A sprite stretched over the rectangle. Sliced and tiled images draw like simple ones
// (sprites carry no borders). Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom,
// 1 top; Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180 and
// Radial360 0 bottom, 1 left, 2 top, 3 right.
class Image : public Graphic {
    ENGINE_BEHAVIOUR(Image, Graphic)

public:
    Image() = default;
    Image(const Image&) = default;

    const SpritePtr& sprite() const { return sprite_.get(); }
    void SetSprite(SpritePtr s) { sprite_.Set(std::move(s)); }
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

    // The rectangle becomes the sprite's size in pixels.
    void SetNativeSize();

    bool PopulateMesh(UIMesh& mesh, const MeshContext& context) const override;
    float preferredWidth() const override;
    float preferredHeight() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    SpriteRef sprite_;
    float fillAmount_ = 1.0f;
};

// A whole texture (a render texture too) over the rectangle.
class RawImage : public Graphic {
    ENGINE_BEHAVIOUR(RawImage, Graphic)

public:
    RawImage() = default;
    RawImage(const RawImage&) = default;

    const TexturePtr& texture() const { return texture_; }
    void SetTexture(TexturePtr t) { texture_ = std::move(t); }
    // The part of the texture shown, in normalised coordinates.
    Rect uvRect{0, 0, 1, 1};

    void SetNativeSize();
    bool PopulateMesh(UIMesh& mesh, const MeshContext& context) const override;
    void VisitFields(FieldVisitor& v) override;

private:
    TexturePtr texture_;
    // Content names the texture by resource path (Textures::Load).
    TextureRef<> textureSource_;
};

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };
template <>
struct EnumText<FontStyle> {
    static constexpr EnumEntry<FontStyle> entries[] = {{FontStyle::Normal, "Normal"},
                                                       {FontStyle::Bold, "Bold"},
                                                       {FontStyle::Italic, "Italic"},
                                                       {FontStyle::BoldAndItalic, "BoldAndItalic"}};
};
template <>
struct EnumText<HorizontalWrapMode> {
    static constexpr EnumEntry<HorizontalWrapMode> entries[] = {
        {HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"}};
};
template <>
struct EnumText<VerticalWrapMode> {
    static constexpr EnumEntry<VerticalWrapMode> entries[] = {
        {VerticalWrapMode::Truncate, "Truncate"}, {VerticalWrapMode::Overflow, "Overflow"}};
};

// Text in the DejaVu Sans font. With richText, "<color=yellow>..</color>" (a colour name or
// "#rrggbb"/"#rrggbbaa"), "<b>..</b>", "<i>..</i>" and "<size=30>..</size>" change the runs
// they enclose; anything else in angle brackets is shown as written. Lines break at '\n' and,
// with horizontal wrapping, between words that would leave the rectangle. Text that does not
// fit vertically is drawn anyway (nothing is cut).
class Text : public Graphic {
    ENGINE_BEHAVIOUR(Text, Graphic)

public:
    Text() = default;
    Text(const Text&) = default;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // The text without mark-up, as laid out.
    std::string plainText() const;

    bool PopulateMesh(UIMesh& mesh, const MeshContext& context) const override;
    float preferredWidth() const override;
    float preferredHeight() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
};

// A line through 2D points of the element's local space (canvas units), `lineThickness`
// wide, with mitred joins. With relativeSize the points are fractions of the rectangle
// measured from its lower-left corner.
class UIPolyline : public Graphic {
    ENGINE_BEHAVIOUR(UIPolyline, Graphic)

public:
    UIPolyline() = default;
    UIPolyline(const UIPolyline&) = default;

    std::vector<Vector2> points;
    float lineThickness = 2.0f;
    bool relativeSize = false;

    const std::vector<Vector2>& Points() const { return points; }
    void SetPoints(std::vector<Vector2> p) { points = std::move(p); }

    bool PopulateMesh(UIMesh& mesh, const MeshContext& context) const override;
    void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
