#pragma once
// Private to the UI module: the walk over a canvas's graphics shared by drawing and hit
// testing, and the text layout behind Text.
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace engine::ui::detail {

// Whether `c` is a T. Being a T is a property of the class, so the answer is kept per class
// (by type_info address): the per-frame walks then cost no casts. Main thread only.
template <class T>
bool IsA(const Component* c) {
    static std::unordered_map<const std::type_info*, bool> known;
    const std::type_info* type = &typeid(*c);
    const auto it = known.find(type);
    if (it != known.end()) return it->second;
    const bool is = dynamic_cast<const T*>(c) != nullptr;
    known.emplace(type, is);
    return is;
}

// The first component of class T on `go` that is active and enabled, or null.
template <class T>
T* FirstEnabled(const GameObject* go) {
    for (std::size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!IsA<T>(c)) continue;
        T* t = static_cast<T*>(c);
        if (t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

// One graphic of a canvas, in drawing order, with what the tree above it says.
struct GraphicEntry {
    Graphic* graphic = nullptr;
    float alpha = 1.0f;  // canvas groups multiplied
    bool blocksRaycasts = true;
    bool hasClip = false;
    Rect clip;  // in the root canvas's local space
};

// The live graphics under `root` in drawing order (parents first, siblings in order).
void CollectGraphics(Canvas* root, std::vector<GraphicEntry>& out);

// Graphic-local to canvas-local.
AffineMatrix GraphicToCanvas(const Canvas* root, const Graphic* graphic);

// Screen pixels per canvas unit for meshes of `root` (text is rasterised at this scale).
float PixelScale(const Canvas* root);

// ---- text
struct TextRequest {
    std::string text;
    bool richText = true;
    int fontSize = 14;  // canvas units
    FontStyle style = FontStyle::Normal;
    Color color = Color::white();  // alpha is applied by the vertices, not baked
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float wrapWidth = 0.0f;  // canvas units
    float lineSpacing = 1.0f;
    float pixelScale = 1.0f;
};

struct TextPicture {
    std::shared_ptr<Texture2D> texture;  // null for empty text
    float width = 0.0f;                  // canvas units
    float height = 0.0f;
};

// Lays out and rasterises the text (cached by request).
TextPicture RenderText(const TextRequest& request);
// Size of the laid-out text in canvas units, without drawing it.
Vector2 MeasureText(const TextRequest& request);

}  // namespace engine::ui::detail
