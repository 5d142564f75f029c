/*
 * Turns the pointer into steering for the player and moves the cameras. Each frame InputManager
 * converts a held pointer to a world point and hands controlActor a target, then slides the main
 * camera with the ship. ShakeCamOnDam takes the camera over until its tween completes, and the
 * onShakeCam flag keeps the slide from fighting it. TrackingCamera works on its own transform and
 * follows a target found by tag.
 */
#include "battle/input_manager.h"

#include "core/extensions.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace {

const engine::Vector3 kCameraHome(0.0f, 0.0f, -10.0f);

}  // namespace

void InputManager::Awake() {
    Instance = this;
    _IsTouch = false;
    _inputType = Context::inputType();
}

void InputManager::Start() {
    controlActor = moveTarget ? moveTarget->GetComponent<IControlable>() : nullptr;
}

void InputManager::Update() {
    if (_canControl) ReadPointer();
    // While a shake runs, its tween owns the camera position; writing it here as well would cancel
    // the shake.
    if (onShakeCam || !ShakeCamOnMove) return;
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr || !moveTarget) return;
    // The camera follows a twentieth of the ship's x, so a ship at x = 2 shifts the view by 0.1.
    // The y and z are pinned.
    camera->transform()->SetPosition({0.05f * moveTarget->transform()->position().x, 0.0f, -10.0f});
}

engine::Vector3 InputManager::PointerInWorld() {
    engine::Camera* camera = engine::Camera::main();
    _vecPos = camera ? camera->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Vector3::zero();
    _xPos = _vecPos.x;
    _yPos = _vecPos.y;
    return _vecPos;
}

void InputManager::ReadPointer() {
    _xPos = 0.0f;
    _yPos = 0.0f;
    // A finger on a control does not steer.
    if (engine::EventSystem* events = engine::EventSystem::current();
        events && events->currentSelectedGameObject()) {
        return;
    }
    // The press frame only records the pointer. Movement starts on the next held frame, when
    // _LastXpos and _LastYpos hold a real starting point; otherwise the ship would jump by the
    // whole pointer position.
    if (engine::Input::GetMouseButtonDown(0)) {
        _IsTouch = true;
        PointerInWorld();
    } else if (engine::Input::GetMouseButton(0)) {
        _IsTouch = true;
        PointerInWorld();
        if (CanControlPermission && controlActor && moveTarget) {
            const engine::Vector3 root = moveTarget->transform()->position();
            if (_inputType == InputType::Follow) {
                // The target sits 0.35 above the finger, so the finger does not cover the ship.
                const engine::Vector3 target(_xPos, _yPos + 0.35f, 0.0f);
                controlActor->MoveTo(target);
                _TempVector2 = {target.x, target.y};
            } else {
                // Adds only the pointer's movement since the last frame: a ship at x = 1 with the
                // finger going from 2 to 2.3 is sent to 1.3.
                const engine::Vector3 target(root.x + _xPos - _LastXpos, root.y + _yPos - _LastYpos, 0.0f);
                controlActor->MoveQuickTo(target);
                _TempVector2 = {target.x, target.y};
            }
        }
    }
    if (engine::Input::GetMouseButtonUp(0)) _IsTouch = false;
    _LastXpos = _xPos;
    _LastYpos = _yPos;
}

void InputManager::ShakeCamOnDam(float time, float streng, bool disableControl) {
    onShakeCam = true;
    if (disableControl) _canControl = false;
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    engine::Transform* cam = camera->transform();
    // An earlier shake is killed and the camera put back home first, so a shake started during
    // another does not take a shifted position as its centre.
    engine::tween::Kill(cam);
    cam->SetPosition(kCameraHome);
    engine::Ref<InputManager> self = this;
    engine::Ref<engine::Transform> camRef = cam;
    engine::tween::ShakePosition(cam, time, streng,
                                 {.vibrato = 10, .randomness = 90.0f, .snapping = false, .fadeOut = true})
        .OnComplete([self, camRef] {
            // The manager or the camera may be destroyed before the shake ends, so each is checked
            // on its own.
            if (self) {
                self->_canControl = true;
                self->onShakeCam = false;
            }
            if (camRef) camRef->SetPosition(kCameraHome);
        });
}

void TrackingCamera::LateUpdate() {
    if (!target) {
        if (engine::GameObject* found = engine::GameObject::FindWithTag(targetTag)) {
            target = found->transform();
            // A newly found target is snapped to, without smoothing; following starts on the next
            // frame.
            transform()->SetPosition(target->position() + offset);
        }
        return;
    }
    engine::Vector2 velocity;
    if (auto* body = target->GetComponent<engine::Rigidbody2D>()) velocity = body->velocity();
    const engine::Vector3 here = transform()->position();
    if (engine::Vector3::Distance(target->position(), here + offset) <= moveStartDist) return;
    engine::Vector3 lead = offset;
    if (adjustForVelocity) {
        // Leads the target by one frame of travel: a velocity of 6 at 0.02 seconds adds 0.12.
        lead.x += velocity.x * engine::Time::deltaTime();
        lead.y += velocity.y * engine::Time::deltaTime();
    }
    // The cap keeps a long frame from overshooting: 0.5 seconds at speed 3 gives 1.5, cut to 1,
    // which lands exactly on the goal.
    const float t = engine::Mathf::Clamp(engine::Time::deltaTime() * speed, 0.0f, 1.0f);
    engine::Vector3 next = engine::Vector3::Lerp(here, target->position() + lead, t);
    if (bounded) next = Odlumex::Extensions::Vector3Extensions::ClipToBounds(next, bounds);
    transform()->SetPosition(next);
}

void TrackingCamera::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("targetTag", targetTag);
    v("target", target);
    v("offset", offset);
    v("speed", speed);
    v("moveStartDist", moveStartDist);
    v("adjustForVelocity", adjustForVelocity);
    v("bounded", bounded);
    v("boundsCenter", bounds.center);
    v("boundsExtents", bounds.extents);
}
