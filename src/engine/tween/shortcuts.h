#pragma once
// Tweens of scene objects: transforms (position, one axis, local position, rotation, scale,
// paths, shakes, punches) and anything exposing a colour through ColorTarget (sprites, UI
// images, text, canvas groups implement it in their modules).
//
// Every tween made here has its object as target: tween::Kill(transform) and the other
// calls by target find it, and it ends quietly in the first update after the object is
// destroyed. The tweens hold weak handles, never raw pointers, so a destroyed object is
// never touched. Start values are read when the tween starts (after its delay).
#include <type_traits>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/core.h"
#include "engine/tween/path.h"
#include "engine/tween/shake.h"
#include "engine/tween/values.h"

namespace engine::tween {

// Something with a colour a tween can drive. Implemented by components of other modules;
// the tween's target is the implementing object.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetTweenColor() const = 0;
    virtual void SetTweenColor(Color color) = 0;
};

// Something placed by an anchored 2D position (UI rect transforms implement it).
class AnchoredTarget {
public:
    virtual ~AnchoredTarget() = default;
    virtual Vector2 GetTweenAnchoredPosition() const = 0;
    virtual void SetTweenAnchoredPosition(Vector2 position) = 0;
};

enum class RotateMode {
    Fast,           // the shortest way to the end angles (never a full turn)
    FastBeyond360,  // the whole difference of the angles, whole turns included
    WorldAxisAdd,   // adds the given angles about the world axes
    LocalAxisAdd,   // adds the given angles about the object's own axes
};

// Makes `object` the target of a tween made from getters and setters (anchored positions,
// material floats): the calls by target find it and it ends when the object is destroyed.
template <class Self>
Self& LinkTo(detail::BasicTween<Self>& tween, const Object* object) {
    Ref<Object> ref(const_cast<Object*>(object));
    tween.SetTarget(KeyOf(object), [ref] { return ref.get() != nullptr; });
    detail::SetContext(tween.id(), object);
    return static_cast<Self&>(tween);
}
inline Tween LinkTo(Tween tween, const Object* object) { return LinkTo<Tween>(tween, object); }

// ---- positions (world space unless "Local")
Tween Move(Transform* transform, Vector3 to, float duration);
Tween MoveX(Transform* transform, float to, float duration);
Tween MoveY(Transform* transform, float to, float duration);
Tween MoveZ(Transform* transform, float to, float duration);
Tween MoveLocal(Transform* transform, Vector3 to, float duration);
Tween MoveLocalX(Transform* transform, float to, float duration);
Tween MoveLocalY(Transform* transform, float to, float duration);
Tween MoveLocalZ(Transform* transform, float to, float duration);

// ---- rotation, Euler angles in degrees
Tween Rotate(Transform* transform, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateLocal(Transform* transform, Vector3 to, float duration,
                  RotateMode mode = RotateMode::Fast);

// ---- local scale
Tween Scale(Transform* transform, Vector3 to, float duration);
Tween Scale(Transform* transform, float to, float duration);
Tween ScaleX(Transform* transform, float to, float duration);
Tween ScaleY(Transform* transform, float to, float duration);
Tween ScaleZ(Transform* transform, float to, float duration);

// ---- paths; with a PathMode other than Ignore and a look-ahead the transform turns along
Tween MovePath(Transform* transform, std::vector<Vector3> points, float duration,
               PathOptions options = {});
Tween MoveLocalPath(Transform* transform, std::vector<Vector3> points, float duration,
                    PathOptions options = {});

// ---- shakes and punches (local values, so they compose with a moving parent)
Tween ShakePosition(Transform* transform, float duration, Vector3 strength,
                    ShakeOptions options = {});
Tween ShakePosition(Transform* transform, float duration, float strength = 1.0f,
                    ShakeOptions options = {});
Tween ShakeRotation(Transform* transform, float duration, Vector3 strength,
                    ShakeOptions options = {});
Tween ShakeScale(Transform* transform, float duration, Vector3 strength,
                 ShakeOptions options = {});
Tween PunchPosition(Transform* transform, Vector3 punch, float duration, PunchOptions options = {});
Tween PunchRotation(Transform* transform, Vector3 punch, float duration, PunchOptions options = {});
Tween PunchScale(Transform* transform, Vector3 punch, float duration, PunchOptions options = {});

// ---- UI anchored positions
Tween MoveAnchored(AnchoredTarget* target, Vector2 to, float duration);
Tween MoveAnchoredX(AnchoredTarget* target, float to, float duration);
Tween MoveAnchoredY(AnchoredTarget* target, float to, float duration);

// ---- colour
Tween ColorTo(ColorTarget* target, Color to, float duration);
// The alpha only; the other channels are left as they are at every step.
Tween Fade(ColorTarget* target, float alpha, float duration);

// ---- calls by target for objects (see the TargetKey forms in core.h)
template <class T>
    requires std::is_polymorphic_v<T>
int Kill(const T* target, bool complete = false) {
    return target ? Kill(KeyOf(target), complete) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
int Pause(const T* target) {
    return target ? Pause(KeyOf(target)) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
int Play(const T* target) {
    return target ? Play(KeyOf(target)) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
int Restart(const T* target, bool includeDelay = true) {
    return target ? Restart(KeyOf(target), includeDelay) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
int Rewind(const T* target, bool includeDelay = true) {
    return target ? Rewind(KeyOf(target), includeDelay) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
int Complete(const T* target) {
    return target ? Complete(KeyOf(target)) : 0;
}
template <class T>
    requires std::is_polymorphic_v<T>
bool IsTweening(const T* target, bool alsoPaused = false) {
    return target && IsTweening(KeyOf(target), alsoPaused);
}

// The same through weak handles; a handle whose object is gone acts on nothing.
template <class T>
int Kill(const Ref<T>& target, bool complete = false) {
    return Kill(target.get(), complete);
}
template <class T>
int Pause(const Ref<T>& target) {
    return Pause(target.get());
}
template <class T>
int Play(const Ref<T>& target) {
    return Play(target.get());
}
template <class T>
int Restart(const Ref<T>& target, bool includeDelay = true) {
    return Restart(target.get(), includeDelay);
}
template <class T>
int Rewind(const Ref<T>& target, bool includeDelay = true) {
    return Rewind(target.get(), includeDelay);
}
template <class T>
int Complete(const Ref<T>& target) {
    return Complete(target.get());
}
template <class T>
bool IsTweening(const Ref<T>& target, bool alsoPaused = false) {
    return IsTweening(target.get(), alsoPaused);
}

}  // namespace engine::tween
