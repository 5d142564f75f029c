#pragma once
// Rect transforms: the placement of UI elements as a rectangle inside the parent's rectangle.
//
// Units are canvas units (reference pixels of the canvas). The rectangle of an element is
// fixed by its anchors (normalised points of the parent's rectangle: anchorMin, anchorMax),
// sizeDelta (the size beyond the distance between the anchors) and its pivot (normalised
// point of its own rectangle that sits at anchoredPosition from the anchor reference point).
// The transform's local position always equals the pivot's place in the parent's space; the
// anchored values are the source of truth: when a parent's rectangle changes, the children
// keep their anchored values and their local positions follow. Moving the transform directly
// (SetPosition, SetLocalPosition, re-parenting with worldPositionStays) updates
// anchoredPosition to match.
#include <array>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

namespace engine {

class Camera;

class RectTransform : public Transform, public tween::AnchoredTarget {
    ENGINE_COMPONENT(RectTransform, Transform)

public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    // The pivot moves within the rectangle; the rectangle stays where it is on screen only
    // when `keepPlace` (the anchored position is adjusted).
    void SetPivot(Vector2 v, bool keepPlace = false);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space (the pivot at the origin), in canvas units.
    Rect rect() const;
    // The parent's rectangle in its local space (zero when the parent is no rect transform).
    Rect parentRect() const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors on one edge of the parent, `inset` from it, `size` long along the axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    Vector2 GetTweenAnchoredPosition() const override { return anchoredPosition_; }
    void SetTweenAnchoredPosition(Vector2 position) override { SetAnchoredPosition(position); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnLocalChanged() override;
    void OnParentChanged() override;

private:
    // Where the pivot goes in the parent's space for anchoredPosition zero.
    Vector2 AnchorReference() const;
    // Puts the local position where the anchored values say, then the children.
    void ApplyPlacement();
    void ChildrenFollow();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector3 appliedLocal_;  // the local position as of the latest placement
    bool applying_ = false;
};

// Conversions between screen pixels and rect transforms. `camera` is the canvas's event
// camera (Canvas::eventCamera()); null maps screen pixels 1:1 onto world x and y.
namespace RectTransformUtility {
// The screen point on the rectangle's plane, in its local space. False when the point does
// not map onto the plane (a camera looking along it).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector2& localPoint);
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector3& worldPoint);
// Edges count as inside.
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* camera);
Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
}  // namespace RectTransformUtility

}  // namespace engine
