/*
 * Turns a pointer held on a half-circle dial into a needle angle and a ratio from 0 to 1. Entering
 * the dial starts TrackPointer and leaving stops it; while the pointer is down, each frame
 * converts its position, turns the needle and reports the ratio.
 */
#include "frontend/radial_slider.h"

#include <cmath>

#include "engine/input/input.h"

float RadialSlider::AngleOf(engine::Vector2 local) {
    // Angles grow clockwise from the left: with a half turn of 180, left gives 0, up 90 and right
    // 180.
    float angle = std::atan2(-local.y, local.x) * engine::Mathf::Rad2Deg + kHalfTurn;
    // Tested first, because angles in the lower-left quarter also exceed kHalfTurn and would
    // otherwise jump to the far end.
    if (angle - kHalfTurn > 90.0f) {
        angle = 0.0f;  // lower-left quarter
    } else if (angle > kHalfTurn) {
        angle = kHalfTurn;  // lower-right quarter
    }
    return angle;
}

void RadialSlider::OnPointerEnter(engine::PointerEventData&) { StartRoutine("TrackPointer"); }
void RadialSlider::OnPointerExit(engine::PointerEventData&) { StopRoutine("TrackPointer"); }
void RadialSlider::OnPointerDown(engine::PointerEventData&) { isPointerDown = true; }
void RadialSlider::OnPointerUp(engine::PointerEventData&) { isPointerDown = false; }

void RadialSlider::SetRatio(float ratio) { TurnNeedle(kHalfTurn * ratio); }

void RadialSlider::TurnNeedle(float angle) {
    if (target) target->SetLocalEulerAngles({0.0f, 0.0f, -angle});
}

engine::Routine RadialSlider::TrackPointer() {
    auto* raycaster = gameObject()->GetComponentInParent<engine::GraphicRaycaster>();
    auto* module = engine::FindObjectOfType<engine::PointerInputModule>();
    if (raycaster == nullptr || module == nullptr) {
        engine::Debug::LogWarning(raycaster == nullptr
                                      ? "RadialSlider: the dial's canvas has no UI raycaster"
                                      : "RadialSlider: the scene has no pointer input module");
        co_return;
    }
    // Held as a Ref so that the loop can notice when the raycaster is gone.
    const engine::Ref<engine::GraphicRaycaster> caster = raycaster;
    auto* rect = gameObject()->GetComponent<engine::RectTransform>();
    while (true) {
        if (isPointerDown && caster && rect != nullptr) {
            const engine::Vector3 mouse = engine::Input::mousePosition();
            engine::Vector2 local;
            if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                    rect, {mouse.x, mouse.y}, caster->eventCamera(), local)) {
                _angle = AngleOf(local);
                TurnNeedle(_angle);
                if (OnRatioChange) OnRatioChange(_angle / kHalfTurn);
            }
        }
        // Waits outside the test, so the loop gives up the frame even when the pointer is not
        // down.
        co_await engine::NextFrame{};
    }
}
