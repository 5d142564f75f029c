#pragma once
// Scroll views: `content` moves inside `viewport` (the scroll rect's own rectangle when
// none), dragged by the pointer along the enabled axes, and keeps moving after release with
// inertia. Clamped stops at the content's edges; Elastic lets the drag go past them and
// springs back; Unrestricted does neither. All motion runs on unscaled time, so scroll
// views work in paused menus.
//
// normalizedPosition: (0, 0) shows the content's lower-left, (1, 1) its upper-right;
// horizontalNormalizedPosition 0 is the left edge, verticalNormalizedPosition 1 the top.
// onValueChanged gets normalizedPosition whenever the content moved.
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };
template <>
struct EnumText<MovementType> {
    static constexpr EnumEntry<MovementType> entries[] = {
        {MovementType::Unrestricted, "Unrestricted"},
        {MovementType::Elastic, "Elastic"},
        {MovementType::Clamped, "Clamped"}};
};

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_BEHAVIOUR(ScrollRect, Behaviour)

public:
    ScrollRect() = default;
    ScrollRect(const ScrollRect&) = default;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    UIEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2::zero(); }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);

    RectTransform* viewRect() const;
    // The content's rectangle in the viewport's space.
    Rect contentBounds() const;
    Rect viewBounds() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    // How far the content is outside the allowed range (zero when inside).
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void NotifyIfMoved();

    Vector2 velocity_;
    Vector2 pointerStartLocal_;
    Vector2 contentStart_;
    Vector2 prevPosition_;
    Vector2 lastNotified_{-1e9f, -1e9f};
    bool dragging_ = false;
};

}  // namespace engine
