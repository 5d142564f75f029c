/*
 * Moves a content rectangle within a view by writing its anchored position, whether the push comes
 * from a drag, from leftover velocity or from code. The drag handlers work from a start point
 * recorded when the drag begins; LateUpdate measures the velocity during the drag and plays it out
 * after release. Both take their limits from CalculateOffset, which compares the two rectangles in
 * the view's local space and returns the correction that brings the content back into range.
 * Writes go through SetContentAnchoredPosition, then NotifyIfMoved tells listeners if the position
 * differs from the last one recorded.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Turns the distance pulled past an edge into the shorter distance shown, which grows ever more
// slowly and stays below viewSize. With a view of 100, a pull of 100 shows 100 * (1 - 1 / 1.55),
// about 35, and a pull of 200 about 52. The result keeps the sign of the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - (1.0f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.0f))) * viewSize *
           Mathf::Sign(overStretching);
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

Rect ScrollRect::viewBounds() const {
    const RectTransform* v = viewRect();
    return v ? v->rect() : Rect();
}

Rect ScrollRect::contentBounds() const {
    const RectTransform* c = content.get();
    const RectTransform* v = viewRect();
    if (c == nullptr || v == nullptr) return Rect();
    Vector2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
    // Going through world space takes in any scale or rotation between content and view; rotated
    // content yields its axis-aligned box.
    for (const Vector3& w : c->GetWorldCorners()) {
        const Vector3 p = v->InverseTransformPoint(w);
        lo = Vector2::Min(lo, Vector2(p.x, p.y));
        hi = Vector2::Max(hi, Vector2(p.x, p.y));
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

// `delta` is a move that has not been made yet, so a caller can test a position before applying
// it. Disabled axes report zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || content.get() == nullptr) return offset;
    const Rect view = viewBounds();
    Rect cb = contentBounds();
    const Vector2 pivot = content.get()->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float lo = axis == 0 ? cb.xMin() : cb.yMin();
        float hi = axis == 0 ? cb.xMax() : cb.yMax();
        const float vlo = axis == 0 ? view.xMin() : view.yMin();
        const float vhi = axis == 0 ? view.xMax() : view.yMax();
        // Content smaller than the view sits where its pivot says.
        const float excess = (vhi - vlo) - (hi - lo);
        // Widens the range to the size of the view, split by the pivot. Content from 0 to 60 in a
        // view from 0 to 100 with pivot 0.5 becomes -20 to 80; the offset is then +20 and the
        // content rests centred at 20 to 80.
        if (excess > 0.0f) {
            lo -= excess * pivot[axis];
            hi += excess * (1.0f - pivot[axis]);
        }
        lo += delta[axis];
        hi += delta[axis];
        // The range is now at least as long as the view, so a gap can be open at one end but not
        // at both.
        if (lo > vlo)
            offset[axis] = vlo - lo;
        else if (hi < vhi)
            offset[axis] = vhi - hi;
    }
    return offset;
}

// Disabled axes keep their present value, and an unchanged position is not written, which spares a
// new placement of the content.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    Vector2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (!p.Equals(now)) c->SetAnchoredPosition(p);
}

// The part hidden before the view's lower edge over the whole hidden length: content from -50 to
// 250 behind a view from 0 to 100 gives 50 / 200 = 0.25. The result is not clamped, so content
// pulled past an edge reads below 0 or above 1.
Vector2 ScrollRect::normalizedPosition() const {
    const Rect view = viewBounds();
    const Rect cb = contentBounds();
    Vector2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = (axis == 0 ? cb.width - view.width : cb.height - view.height);
        const float start = axis == 0 ? view.xMin() - cb.xMin() : view.yMin() - cb.yMin();
        // With nothing to scroll the division would blow up, so the answer snaps to one end.
        if (std::fabs(hidden) < 1e-4f) {
            n[axis] = start > 1e-4f ? 1.0f : 0.0f;
        } else {
            n[axis] = start / hidden;
        }
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    const Rect view = viewBounds();
    const Rect cb = contentBounds();
    Vector2 pos = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = axis == 0 ? cb.width - view.width : cb.height - view.height;
        // Where the content's lower edge has to be in the view's space. With 200 units hidden, a
        // view starting at 0 and p = 0.5, that is -100.
        const float target = (axis == 0 ? view.xMin() : view.yMin()) - p[axis] * hidden;
        const float current = axis == 0 ? cb.xMin() : cb.yMin();
        // Viewport units to the content's parent units (usually the same).
        float scale = 1.0f;
        if (const Transform* parent = c->parent()) {
            const Vector3 a = viewRect()->TransformVector(Vector3(1, 1, 0));
            const Vector3 b = parent->InverseTransformVector(a);
            scale = axis == 0 ? b.x : b.y;
        }
        pos[axis] += (target - current) * scale;
    }
    const bool h = horizontal, v = vertical;
    horizontal = vertical = true;  // setting from code works on either axis
    SetContentAnchoredPosition(pos);
    horizontal = h;
    vertical = v;
    // Otherwise LateUpdate would carry the content on from the new place with the old speed.
    velocity_ = Vector2::zero();
    NotifyIfMoved();
}

// The other axis is given its own current value, so it is aimed at the place it already has.
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalizedPosition(Vector2(v, normalizedPosition().y));
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition(Vector2(normalizedPosition().x, v));
}

void ScrollRect::NotifyIfMoved() {
    const RectTransform* c = content.get();
    if (c == nullptr) return;
    const Vector2 p = c->anchoredPosition();
    if (p.Equals(lastNotified_)) return;
    // The starting value of lastNotified_ lies far outside normal positions and marks that nothing
    // was recorded yet; the first call stores the position without raising the event.
    const bool first = lastNotified_.x < -1e8f;
    // Stored before the event, so a handler that moves the content again is compared with the new
    // position.
    lastNotified_ = p;
    if (!first) onValueChanged.Invoke(normalizedPosition(), this);
}

// Pressing catches content that is still coasting, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == 0) velocity_ = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || content.get() == nullptr) return;
    Canvas* c = GetComponentInParent<Canvas>();
    pointerStartLocal_ = Vector2::zero();
    // From the press, so the drag threshold is not lost.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        viewRect(), e.pressPosition, c ? c->eventCamera() : nullptr, pointerStartLocal_);
    contentStart_ = content.get()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != 0 || !isActiveAndEnabled() || content.get() == nullptr) return;
    Canvas* c = GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            viewRect(), e.position, c ? c->eventCamera() : nullptr, local)) {
        return;
    }
    // Built from the start of the drag rather than from the previous event, so rubber-band
    // shortening does not add up from event to event.
    Vector2 position = contentStart_ + (local - pointerStartLocal_);
    const Vector2 offset = CalculateOffset(position - content.get()->anchoredPosition());
    position = position + offset;
    // `position` is now at the edge; part of the pull is given back. Since the offset points back
    // inside, subtracting its shortened form moves the content outward again.
    if (movementType == MovementType::Elastic) {
        const Rect view = viewBounds();
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == 0) dragging_ = false;
}

void ScrollRect::OnEnable() {
    // Gives the velocity measurement a starting point, so the first dragged frame does not count
    // the distance from an old position.
    if (RectTransform* c = content.get()) prevPosition_ = c->anchoredPosition();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2::zero());
    if (!dragging_ && dt > 0.0f &&
        (!offset.Equals(Vector2::zero()) || !velocity_.Equals(Vector2::zero()))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // The spring starts from the current velocity and stores its own back, so a fling runs
            // into the pull towards the edge without a jump in speed.
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis],
                                                   speed, elasticity, dt);
                if (std::fabs(speed) < 1.0f) speed = 0.0f;
                velocity_[axis] = speed;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: 1000 units per second at 0.135 drops to 135. Below 1 it is cut to zero, as
                // the decay alone would not get there.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        // Tested again with the move included, so coasting ends at the edge in the same frame.
        if (movementType == MovementType::Clamped) {
            position = position + CalculateOffset(position - c->anchoredPosition());
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0.0f) {
        const Vector2 now = c->anchoredPosition();
        const Vector2 v = (now - prevPosition_) * (1.0f / dt);
        // Blends towards the frame's speed instead of taking it over, so one uneven frame before
        // release does not decide the fling. At dt = 0.02 the new speed weighs 0.2.
        velocity_ = Vector2::Lerp(velocity_, v, dt * 10.0f);
    }
    prevPosition_ = c->anchoredPosition();
    NotifyIfMoved();
}

void ScrollRect::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("onValueChanged", onValueChanged);
}

}  // namespace engine
