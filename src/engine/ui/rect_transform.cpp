/*
 * Places a rectangle relative to its parent's rectangle and keeps that description in step with
 * the plain local position. The setters change the anchor, pivot, size or position fields and end
 * in ApplyPlacement, which derives the local position and then does the same for the child
 * rectangles. A local position changed from outside goes the other way, through OnLocalChanged,
 * which recomputes the anchored position; applying_ tells the two directions apart. Sizes are not
 * stored but worked out from the parents on demand. The utility functions at the end turn screen
 * points into points on a rectangle's plane.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/render/render.h"

namespace engine {

// appliedLocal_ is copied as well because OnParentChanged compares it with the local position to
// tell whether the element was moved.
RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      tween::AnchoredTarget(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_),
      appliedLocal_(other.appliedLocal_) {}

// Under a parent that is no RectTransform the rectangle is empty, so anchors have no effect: the
// size is sizeDelta and the anchor reference is the parent's origin.
Rect RectTransform::parentRect() const {
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return Rect();
}

// The result is in local space with the pivot at the origin. A parent 400 wide, anchors 0 to 1,
// sizeDelta -20 and pivot 0.5 give a width of 380 and x = -190. Each call walks up through the
// parent rectangles.
Rect RectTransform::rect() const {
    const Rect pr = parentRect();
    const Vector2 size(pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                       pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y);
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

// The point, in the parent's local space, from which anchoredPosition is measured: the pivot's
// fraction of the way between the anchors. For a parent from -200 to 200 with anchors 0.25 and
// 0.75, pivot 0 gives -100 and pivot 0.5 gives 0.
Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const Vector2 aMin(pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height);
    const Vector2 aMax(pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height);
    return {aMin.x + (aMax.x - aMin.x) * pivot_.x, aMin.y + (aMax.y - aMin.y) * pivot_.y};
}

void RectTransform::ApplyPlacement() {
    const Vector2 ref = AnchorReference();
    const Vector3 local(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y,
                        localPosition().z);
    // Keeps OnLocalChanged from deriving the anchored position back from a local position that was
    // just computed from it.
    applying_ = true;
    if (!localPosition().Equals(local)) SetLocalPosition(local);
    applying_ = false;
    appliedLocal_ = localPosition();
    // Runs even when the local position did not change, since a new size or pivot still moves the
    // children's anchor references. A setter therefore costs a walk through the whole chain of
    // child rectangles.
    ChildrenFollow();
}

void RectTransform::ChildrenFollow() {
    for (Transform* child : children()) {
        // A plain Transform child ends the walk; a rectangle below it sees an empty parent
        // rectangle, so nothing here affects its placement.
        if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->ApplyPlacement();
    }
}

// The inverse of ApplyPlacement. The children need no update because this rectangle's size and
// pivot, on which their references depend, stay the same.
void RectTransform::OnLocalChanged() {
    if (applying_) return;
    const Vector2 ref = AnchorReference();
    const Vector3 local = localPosition();
    anchoredPosition_ = Vector2(local.x - ref.x, local.y - ref.y);
    appliedLocal_ = local;
}

void RectTransform::OnParentChanged() {
    // Re-parenting with worldPositionStays moves the local position; without it the local
    // values are kept and the anchored values are what the element keeps.
    if (localPosition().Equals(appliedLocal_)) {
        ApplyPlacement();
    } else {
        OnLocalChanged();
        // The new parent may give a stretched element another size, and OnLocalChanged does not
        // visit the children.
        ChildrenFollow();
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    ApplyPlacement();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    ApplyPlacement();
}
void RectTransform::SetPivot(Vector2 v, bool keepPlace) {
    if (keepPlace) {
        const Vector2 size = rect().size();
        // Shifts the position by the pivot's move within the rectangle, so the edges stay put.
        // With point anchors, a width of 100 and the pivot going from 0.5 to 0, x drops by 50.
        // Between stretched anchors the reference moves too, and the correction below takes that
        // part out again: at full stretch with sizeDelta 0 the two cancel.
        anchoredPosition_.x += (v.x - pivot_.x) * size.x;
        anchoredPosition_.y += (v.y - pivot_.y) * size.y;
        // The anchor reference moves with the pivot as well.
        const Vector2 before = AnchorReference();
        pivot_ = v;
        const Vector2 after = AnchorReference();
        anchoredPosition_.x -= after.x - before.x;
        anchoredPosition_.y -= after.y - before.y;
    } else {
        pivot_ = v;
    }
    ApplyPlacement();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    ApplyPlacement();
}
Vector3 RectTransform::anchoredPosition3D() const {
    return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    anchoredPosition_ = Vector2(v.x, v.y);
    const Vector3 l = localPosition();
    // The z has to be written first because ApplyPlacement takes it from the local position.
    // Without the guard, OnLocalChanged would overwrite the new anchored position with one derived
    // from the old x and y.
    applying_ = true;
    SetLocalPosition({l.x, l.y, v.z});
    applying_ = false;
    ApplyPlacement();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    ApplyPlacement();
}

// With the rectangle's size = anchor distance + sizeDelta, the corners relative to their
// anchors reduce to these.
Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - pivot_.x * sizeDelta_.x,
            anchoredPosition_.y - pivot_.y * sizeDelta_.y};
}

// Moves the lower left corner and leaves offsetMax where it is. With pivot 0.5, sizeDelta 100 and
// position 0 the offsets are -50 and 50; setting the minimum to -30 gives sizeDelta 80 and
// position 10, so the maximum is still 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 off = offsetMin();
    const Vector2 d(v.x - off.x, v.y - off.y);
    sizeDelta_ = Vector2(sizeDelta_.x - d.x, sizeDelta_.y - d.y);
    anchoredPosition_ = Vector2(anchoredPosition_.x + d.x * (1.0f - pivot_.x),
                                anchoredPosition_.y + d.y * (1.0f - pivot_.y));
    ApplyPlacement();
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + (1.0f - pivot_.x) * sizeDelta_.x,
            anchoredPosition_.y + (1.0f - pivot_.y) * sizeDelta_.y};
}

// The mirror of SetOffsetMin: the lower left corner stays, so the position moves by the pivot's
// share of the change.
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 off = offsetMax();
    const Vector2 d(v.x - off.x, v.y - off.y);
    sizeDelta_ = Vector2(sizeDelta_.x + d.x, sizeDelta_.y + d.y);
    anchoredPosition_ =
        Vector2(anchoredPosition_.x + d.x * pivot_.x, anchoredPosition_.y + d.y * pivot_.y);
    ApplyPlacement();
}

// Solves rect() for sizeDelta: a size of 300 in a parent of 400 with anchors 0 to 1 gives -100.
// The anchors stay, so a stretched element still changes size with its parent later. Growth
// spreads around the pivot.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = parentRect();
    if (axis == Axis::Horizontal) {
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    } else {
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    }
    ApplyPlacement();
}

// Sets both anchors of one axis to the given edge and leaves the other axis alone. A positive
// inset points inwards from either edge: Right with inset 10, size 100 and pivot 0.5 gives -60,
// which puts the right edge 10 inside the parent's.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const std::size_t i = horizontal ? 0 : 1;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMin_[i] = anchor;
    anchorMax_[i] = anchor;
    sizeDelta_[i] = size;
    const float place = fromEnd ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    anchoredPosition_[i] = place;
    ApplyPlacement();
}

// The order is lower left, upper left, upper right, lower right, and GetWorldCorners keeps it. In
// world space a rotated element's corners no longer line up with the axes.
std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMax(), 0), Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const AffineMatrix m = localToWorldMatrix();
    for (Vector3& c : corners) c = m.MultiplyPoint(c);
    return corners;
}

void RectTransform::VisitFields(FieldVisitor& v) {
    Transform::VisitFields(v);
    const Vector3 localBefore = localPosition();
    const Vector2 anchoredBefore = anchoredPosition_;
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("anchoredPosition", anchoredPosition_);
    v("sizeDelta", sizeDelta_);
    // Loading writes the fields directly: place the element by what was given. A visit that
    // only read them changes nothing.
    if (!anchoredPosition_.Equals(anchoredBefore) || localPosition().Equals(localBefore)) {
        ApplyPlacement();
    } else {
        OnLocalChanged();
    }
}

namespace RectTransformUtility {

namespace {
// A ray from the screen point along the camera's view (or straight along +z without one).
void ScreenRay(const Camera* camera, Vector2 screen, Vector3& origin, Vector3& direction) {
    // Without a camera, screen x and y are taken directly as world x and y, as in
    // WorldToScreenPoint below.
    if (camera == nullptr) {
        origin = Vector3(screen.x, screen.y, -1000.0f);
        direction = Vector3(0, 0, 1);
        return;
    }
    origin = camera->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0f));
    direction = camera->transform()->forward();
}
}  // namespace

bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector3& worldPoint) {
    if (rect == nullptr) return false;
    Vector3 origin, dir;
    ScreenRay(camera, screenPoint, origin, dir);
    const Vector3 normal = rect->rotation() * Vector3(0, 0, -1);
    const Vector3 p0 = rect->position();
    const float denom = Vector3::Dot(normal, dir);
    // The plane is seen edge-on, so there is no single hit; worldPoint is left untouched.
    if (std::fabs(denom) < 1e-6f) return false;
    // The sign of t is not tested, so a plane behind the origin is hit as well and the starting
    // depth does not matter. Without a camera, an unrotated rectangle at z = 0 gives -1000 / -1 =
    // 1000. The normal's direction cancels out in the division.
    const float t = Vector3::Dot(normal, p0 - origin) / denom;
    worldPoint = origin + dir * t;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    // Local space has the pivot as its origin, the same space as rect(), so the result can be
    // compared with it directly.
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    const Rect r = rect->rect();
    // The edges count as inside, so a point on the shared edge of two neighbours lies in both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (camera == nullptr) return {worldPoint.x, worldPoint.y};
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

}  // namespace RectTransformUtility

}  // namespace engine
