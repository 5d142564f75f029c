#pragma once
// The half-circle dial of the older settings box: the player holds the pointer on the dial and
// the needle follows it over the upper half circle, reporting a ratio from 0 (pointer to the
// left of the centre) through 0.5 (straight above) to 1 (to the right). Below the centre the
// value sticks to the nearer end. The needle is drawn pointing left and turns clockwise.
//
// While the pointer is over the dial, the routine "TrackPointer" reads it once a frame and
// moves the needle only while the pointer is held down; it needs the UI raycaster of the
// dial's canvas (for the event camera) and the scene's pointer input module.
#include <functional>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"

class RadialSlider : public engine::Behaviour,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
    ENGINE_BEHAVIOUR(RadialSlider, engine::Behaviour)
public:
    static constexpr float kHalfTurn = 180.0f;

    engine::Ref<engine::RectTransform> target;  // the needle
    bool isPointerDown = false;
    std::function<void(float)> OnRatioChange;  // may be empty
    float _angle = 0.0f;                        // the last dragged angle, 0..180

    // The dial's angle for a point in its local space: 0 left, 90 above, 180 right.
    static float AngleOf(engine::Vector2 local);

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    // Turns the needle only: neither `_angle` nor OnRatioChange.
    void SetRatio(float ratio);
    engine::Routine TrackPointer();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("target", target);
    }
    static void DeclareMethods(engine::MethodRegistrar<RadialSlider>& m) {
        m("TrackPointer", &RadialSlider::TrackPointer);
    }

private:
    void TurnNeedle(float angle);
};
