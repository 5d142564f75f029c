#pragma once
// Canvases: the root of a UI tree. A root canvas sizes its rect transform to the screen (in
// canvas units, after the scale factor), places itself in front of its camera, and draws
// every graphic under it in hierarchy order (a parent before its children, earlier siblings
// before later ones) through the render module, as part of the one draw order of renderers:
// the canvas's sorting layer and order place the whole UI among the sprites.
//
// Render modes:
//   ScreenSpaceCamera  the canvas fills the view of `worldCamera` (the main camera when
//                      none) at `planeDistance` in front of it
//   ScreenSpaceOverlay the same with the main camera, on the top sorting layer above
//                      everything that camera draws (cameras drawn after it still cover it)
//   WorldSpace         the canvas keeps its own transform and size; `worldCamera` is the
//                      camera events are read through (the main camera when none)
//
// Scaling (root canvases in screen space): ConstantPixelSize divides the screen by
// `scaleFactor`; ScaleWithScreenSize scales so that `referenceResolution` fits, blending the
// width and height ratios in log space by `matchWidthOrHeight` (0 width, 1 height).
//
// Canvas groups fade and lock whole subtrees: alpha multiplies down the hierarchy, and
// interactable / blocksRaycasts false anywhere above an element switch it off for events,
// unless a group on the way sets ignoreParentGroups.
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Graphic;

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
template <>
struct EnumText<RenderMode> {
    static constexpr EnumEntry<RenderMode> entries[] = {
        {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
        {RenderMode::WorldSpace, "WorldSpace"}};
};
enum class CanvasScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumText<CanvasScaleMode> {
    static constexpr EnumEntry<CanvasScaleMode> entries[] = {
        {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

class Canvas : public Behaviour {
    ENGINE_BEHAVIOUR(Canvas, Behaviour)

public:
    RenderMode renderMode = RenderMode::ScreenSpaceCamera;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{540.0f, 960.0f};
    float matchWidthOrHeight = 0.0f;
    // ConstantPixelSize: screen pixels per canvas unit.
    float scaleFactorSetting = 1.0f;

    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
    // An unknown name logs a warning and keeps the layer.
    void SetSortingLayerName(std::string_view name);
    int sortingLayerID() const { return sortingLayerID_; }

    RectTransform* rectTransform() const;
    // Screen pixels per canvas unit, as of the latest update (1 for world space canvases).
    float scaleFactor() const { return scaleFactor_; }
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The camera screen points are read through; null only when there is no camera at all.
    Camera* eventCamera() const;

    // Lays out and places every canvas now (the UI does this itself before events are
    // handled and before drawing).
    static void ForceUpdateCanvases();
    // Root canvases that are live, topmost first (sorting layer, then order, then the latest
    // created on top).
    static std::vector<Canvas*> RootCanvasesTopmostFirst();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

    std::uint64_t serial() const { return serial_; }
    // Where the canvas draws among renderers.
    int drawLayerID() const;
    int drawOrder() const;

private:
    friend struct CanvasDrawing;
    void UpdatePlacement();
    int sortingLayerID_ = 0;
    float scaleFactor_ = 1.0f;
    std::uint64_t serial_ = 0;
};

class CanvasGroup : public Behaviour, public tween::ColorTarget {
    ENGINE_BEHAVIOUR(CanvasGroup, Behaviour)

public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    Color GetTweenColor() const override { return Color(1, 1, 1, alpha); }
    void SetTweenColor(Color color) override { alpha = color.a; }
    void VisitFields(FieldVisitor& v) override;
};

// Clips the graphics below it to its rectangle, for drawing and for events (scroll views).
class RectMask2D : public Behaviour {
    ENGINE_BEHAVIOUR(RectMask2D, Behaviour)
};
// Also clips to its rectangle; the shape of its graphic is not used (rectangles only).
class Mask : public Behaviour {
    ENGINE_BEHAVIOUR(Mask, Behaviour)

public:
    bool showMaskGraphic = true;
    void VisitFields(FieldVisitor& v) override;
};

namespace ui {
// Alpha of the canvas groups above `object` (itself included), multiplied.
float GroupAlpha(const GameObject* object);
// False when a canvas group above it (itself included) is not interactable.
bool GroupsAllowInteraction(const GameObject* object);
bool GroupsBlockRaycasts(const GameObject* object);
// The UI's frame work (see engine/systems for the phase slots). Input slot, after the input
// module: lays out every canvas (layout groups, fitters, placement) so that events see this
// frame's rectangles.
void LayoutCanvases();
// Input slot, after the layout: the current event system handles the pointer.
void ProcessEvents();
// Render slot, before the render system: each root canvas's graphics become its batches.
void DrawCanvases();
}  // namespace ui

}  // namespace engine
