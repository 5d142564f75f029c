#pragma once
// Text meshes: text placed in the world (floating scores, timers), drawn by a renderer in
// the same draw order as sprites.
//
// The text is set in DejaVu Sans. Sizes: fontSize is in font pixels (0: the default 13), and
// one font pixel is characterSize / 10 world units before the object's scale, so a line of
// fontSize 10 and characterSize 1 is about one unit high. `anchor` says which point of the
// text block sits at the object's origin; `alignment` lines up the lines inside the block.
//
// With richText, "<color=yellow>..</color>" (a colour name or "#rrggbb"/"#rrggbbaa"),
// "<b>..</b>", "<i>..</i>" and "<size=30>..</size>" change the text they enclose, as in UI
// text; a tag that is not understood (or closes nothing) is shown as written. A coloured run
// keeps its own colour and takes the alpha of `color`, so fading the text fades all of it.
//
// Glyphs are rasterised once per distinct text and style into a texture shared by every text
// mesh showing the same thing; changing `color` never rasterises again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"

namespace engine {

enum class TextAlignment : std::uint8_t { Left, Center, Right };
template <>
struct EnumText<TextAlignment> {
    static constexpr EnumEntry<TextAlignment> entries[] = {{TextAlignment::Left, "Left"},
                                                           {TextAlignment::Center, "Center"},
                                                           {TextAlignment::Right, "Right"}};
};

namespace detail {
struct TextImage;
}

class TextMesh : public Renderer, public tween::ColorTarget {
    ENGINE_BEHAVIOUR(TextMesh, Renderer)

public:
    // Which point of the text block sits at the object's origin.
    enum class Anchor : std::uint8_t {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };
    enum class Style : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };

    TextMesh() = default;
    TextMesh(const TextMesh&) = default;
    ~TextMesh() override;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float size) { characterSize_ = size; }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    Style fontStyle() const { return fontStyle_; }
    void SetFontStyle(Style style) { fontStyle_ = style; }
    Anchor anchor() const { return anchor_; }
    void SetAnchor(Anchor anchor) { anchor_ = anchor; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
    bool richText() const { return richText_; }
    void SetRichText(bool rich) { richText_ = rich; }

    // The text without mark-up.
    std::string plainText() const;

    // tween::ColorTarget
    Color GetTweenColor() const override { return color_; }
    void SetTweenColor(Color color) override { color_ = color; }

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    bool hasContent() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    // The rasterised text for the current settings (null when there is nothing to show).
    const detail::TextImage* Image() const;

    std::string text_;
    Color color_ = Color::white();
    float characterSize_ = 1.0f;
    int fontSize_ = 0;
    Style fontStyle_ = Style::Normal;
    Anchor anchor_ = Anchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    float lineSpacing_ = 1.0f;
    bool richText_ = true;

    // What the image was made from: the pixel size and the settings, and the text.
    struct ImageSettings {
        int size;
        Style style;
        bool rich;
        float lineSpacing;
        TextAlignment alignment;
        bool operator==(const ImageSettings&) const = default;
    };
    mutable std::shared_ptr<const detail::TextImage> image_;
    mutable std::optional<ImageSettings> imageSettings_;
    mutable std::string imageText_;
};

template <>
struct EnumText<TextMesh::Anchor> {
    static constexpr EnumEntry<TextMesh::Anchor> entries[] = {
        {TextMesh::Anchor::UpperLeft, "UpperLeft"},
        {TextMesh::Anchor::UpperCenter, "UpperCenter"},
        {TextMesh::Anchor::UpperRight, "UpperRight"},
        {TextMesh::Anchor::MiddleLeft, "MiddleLeft"},
        {TextMesh::Anchor::MiddleCenter, "MiddleCenter"},
        {TextMesh::Anchor::MiddleRight, "MiddleRight"},
        {TextMesh::Anchor::LowerLeft, "LowerLeft"},
        {TextMesh::Anchor::LowerCenter, "LowerCenter"},
        {TextMesh::Anchor::LowerRight, "LowerRight"}};
};
template <>
struct EnumText<TextMesh::Style> {
    static constexpr EnumEntry<TextMesh::Style> entries[] = {
        {TextMesh::Style::Normal, "Normal"},
        {TextMesh::Style::Bold, "Bold"},
        {TextMesh::Style::Italic, "Italic"},
        {TextMesh::Style::BoldAndItalic, "BoldAndItalic"}};
};

}  // namespace engine
