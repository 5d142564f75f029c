/*
 * Builds tweens that drive transforms, anchored positions and colours. Each function wraps its
 * target in a handle, captures that handle by value in a getter and a setter (or in a plugin, for
 * rotations), and passes them to the generic tween makers. The result is then bound to its target,
 * which supplies the key for calls by target, the test that the target is still there, and the
 * context for the log. Getters answer a neutral value and setters do nothing once the handle is
 * null, so a step that comes after the object's destruction is harmless.
 */
#include "engine/tween/shortcuts.h"

#include <memory>

#include "engine/time/time.h"
#include "engine/tween/record.h"

namespace engine::tween {
namespace {

// Takes the transform as a plain Object, so the aliveness test and the log context do not depend
// on its type.
Tween Bind(Tween t, const Object* object) { return LinkTo(t, object); }

using TransformRef = Ref<Transform>;

Vector3 WorldPosition(const TransformRef& ref) {
    const Transform* t = ref.get();
    return t ? t->position() : Vector3::zero();
}
Vector3 LocalPosition(const TransformRef& ref) {
    const Transform* t = ref.get();
    return t ? t->localPosition() : Vector3::zero();
}

// Tweens one component, with axis 0, 1 or 2 for x, y or z. The getter and setter must use the same
// space, so both follow `local`.
Tween MoveAxis(Transform* transform, int axis, bool local, float to, float duration) {
    TransformRef ref(transform);
    auto getter = [ref, axis, local] {
        const Vector3 p = local ? LocalPosition(ref) : WorldPosition(ref);
        return p[static_cast<std::size_t>(axis)];
    };
    auto setter = [ref, axis, local](float v) {
        Transform* t = ref.get();
        if (!t) return;
        // The position is read afresh at every step and only one component replaced. Tweens on
        // other axes, or code moving the object along them, can thus run at the same time; a
        // position remembered from the start would undo their work.
        Vector3 p = local ? t->localPosition() : t->position();
        p[static_cast<std::size_t>(axis)] = v;
        local ? t->SetLocalPosition(p) : t->SetPosition(p);
    };
    return Bind(To(getter, setter, to, duration), transform);
}

Tween ScaleAxis(Transform* transform, int axis, float to, float duration) {
    TransformRef ref(transform);
    auto getter = [ref, axis] {
        const Transform* t = ref.get();
        return t ? t->localScale()[static_cast<std::size_t>(axis)] : 0.0f;
    };
    auto setter = [ref, axis](float v) {
        Transform* t = ref.get();
        if (!t) return;
        // Read again at every step for the same reason as in MoveAxis: the other two axes may be
        // changing meanwhile.
        Vector3 s = t->localScale();
        s[static_cast<std::size_t>(axis)] = v;
        t->SetLocalScale(s);
    };
    return Bind(To(getter, setter, to, duration), transform);
}

// Rotations tween Euler angles (so turns past 360 degrees keep their whole turns) or, for
// the "add" modes, compose a growing rotation with the start rotation.
class RotationPlugin final : public detail::Plugin {
public:
    RotationPlugin(TransformRef ref, bool local, Vector3 to, RotateMode mode)
        : ref_(ref), local_(local), to_(to), mode_(mode) {}

    void Capture(bool relative) override {
        // After MakeFrom the start is already fixed, and reading the transform here would replace
        // it.
        if (!fromSet_) {
            const Transform* t = ref_.get();
            startRotation_ = t ? (local_ ? t->localRotation() : t->rotation()) : Quaternion::identity();
            startEuler_ = startRotation_.eulerAngles();
        }
        // Works from startEuler_, so it must follow the block above. Apply and Distance both rely
        // on the change_ it stores.
        change_ = ChangeTowards(relative ? startEuler_ + to_ : to_, relative);
    }

    void Apply(float p, const detail::ApplyState& state) override {
        Transform* t = ref_.get();
        if (!t) return;
        // Each finished incremental loop adds one whole change: 90 degrees with p = 0.5 and two
        // loops behind it gives 225. p is not clamped, so an ease that overshoots turns past the
        // end.
        const Vector3 turned = change_ * (p + static_cast<float>(state.incrementalLoops));
        Quaternion q;
        switch (mode_) {
            // The order of the product chooses the axes: a turn on the right is about the object's
            // own axes, one on the left about the axes of the surrounding space. With local_ set,
            // that space is the parent's, not the world.
            case RotateMode::LocalAxisAdd: q = startRotation_ * Quaternion::Euler(turned); break;
            case RotateMode::WorldAxisAdd: q = Quaternion::Euler(turned) * startRotation_; break;
            default: q = Quaternion::Euler(startEuler_ + turned); break;
        }
        local_ ? t->SetLocalRotation(q) : t->SetRotation(q);
    }

    // Length of the Euler change in degrees, all axes together: (30, 40, 0) gives 50. Meaningful
    // only after Capture.
    float Distance() const override { return change_.magnitude(); }

    // Swaps the ends: the given angles become the start and the present ones the end, and the
    // transform jumps to the start at once. With relative set, an object at 30 given 90 starts at
    // 120 and returns to 30. The add modes refuse, as they name a turn and not an end orientation;
    // a missing transform refuses too.
    bool MakeFrom(bool relative) override {
        if (mode_ == RotateMode::WorldAxisAdd || mode_ == RotateMode::LocalAxisAdd) return false;
        Transform* t = ref_.get();
        if (!t) return false;
        const Quaternion current = local_ ? t->localRotation() : t->rotation();
        const Vector3 currentEuler = current.eulerAngles();
        // Must come before to_ is overwritten, since it still needs the given angles.
        startEuler_ = relative ? currentEuler + to_ : to_;
        startRotation_ = Quaternion::Euler(startEuler_);
        to_ = currentEuler;
        fromSet_ = true;
        local_ ? t->SetLocalRotation(startRotation_) : t->SetRotation(startRotation_);
        return true;
    }

private:
    Vector3 ChangeTowards(Vector3 end, bool relative) const {
        switch (mode_) {
            case RotateMode::Fast:
                // Relative angles are used as given, without wrapping: 450 turns once around and a
                // quarter more.
                if (relative) return to_;
                // Each axis takes its shorter way round: from 350 to 10 is +20 here, where
                // FastBeyond360 gives -340.
                return {Mathf::DeltaAngle(startEuler_.x, end.x),
                        Mathf::DeltaAngle(startEuler_.y, end.y),
                        Mathf::DeltaAngle(startEuler_.z, end.z)};
            case RotateMode::FastBeyond360: return end - startEuler_;
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd: return to_;
        }
        return end - startEuler_;
    }

    TransformRef ref_;
    bool local_;
    Vector3 to_;
    RotateMode mode_;
    Quaternion startRotation_ = Quaternion::identity();
    Vector3 startEuler_;
    Vector3 change_;
    bool fromSet_ = false;
};

Tween RotateImpl(Transform* transform, bool local, Vector3 to, float duration, RotateMode mode) {
    return Bind(detail::Create(std::make_unique<RotationPlugin>(TransformRef(transform), local, to,
                                                                mode),
                               duration),
                transform);
}

Tween PathImpl(Transform* transform, bool local, std::vector<Vector3> points, float duration,
               PathOptions options) {
    // Turning needs both a mode and a positive look-ahead. The default options have a look-ahead
    // of 0, so a path moves its transform without turning it unless the caller asks.
    const bool orient = options.mode != PathMode::Ignore && options.lookAhead > 0.0f;
    return Bind(TransformPath(transform, local, std::move(points), duration, options, orient), transform);
}

// This and the helpers below supply the local getters and setters shared by moves, scales, shakes
// and punches. Each returned function holds its own copy of the weak handle.
std::function<Vector3()> LocalPositionGetter(const TransformRef& ref) {
    return [ref] { return LocalPosition(ref); };
}
std::function<void(Vector3)> LocalPositionSetter(const TransformRef& ref) {
    return [ref](Vector3 v) {
        if (Transform* t = ref.get()) t->SetLocalPosition(v);
    };
}
std::function<Vector3()> LocalEulerGetter(const TransformRef& ref) {
    return [ref] {
        const Transform* t = ref.get();
        return t ? t->localEulerAngles() : Vector3::zero();
    };
}
std::function<void(Vector3)> LocalEulerSetter(const TransformRef& ref) {
    return [ref](Vector3 v) {
        if (Transform* t = ref.get()) t->SetLocalEulerAngles(v);
    };
}
std::function<Vector3()> LocalScaleGetter(const TransformRef& ref) {
    return [ref] {
        const Transform* t = ref.get();
        // One, not zero, is the neutral scale.
        return t ? t->localScale() : Vector3::one();
    };
}
std::function<void(Vector3)> LocalScaleSetter(const TransformRef& ref) {
    return [ref](Vector3 v) {
        if (Transform* t = ref.get()) t->SetLocalScale(v);
    };
}

// Interface targets that are scene objects are held weakly; others must outlive their tweens.
template <class I>
struct InterfaceHandle {
    Ref<I> ref;
    I* raw = nullptr;
    // Raw is used only when the weak handle was never set. A handle whose object has been
    // destroyed is set but answers null, so it does not fall back to raw.
    I* get() const { return ref.IsUnset() ? raw : ref.get(); }
};

template <class I>
InterfaceHandle<I> HandleOf(I* target) {
    InterfaceHandle<I> h;
    // Casts across from the interface to Object, which succeeds only if the implementing class
    // also derives from Object. A null target fails the cast and ends up as a null raw pointer, so
    // get() answers null.
    if (dynamic_cast<Object*>(target) != nullptr) {
        h.ref = Ref<I>(target);
    } else {
        h.raw = target;
    }
    return h;
}

template <class I>
Tween BindInterface(Tween t, I* target, const InterfaceHandle<I>& handle) {
    // The counterpart of Bind for interface targets. For a target that is no Object the test only
    // checks that the raw pointer is not null, so it cannot notice destruction; the owner has to
    // kill the tween first.
    t.SetTarget(KeyOf(target), [handle] { return handle.get() != nullptr; });
    // Null for a target that is not a scene object, which leaves the log without an object to
    // name.
    detail::SetContext(t.id(), dynamic_cast<const Object*>(target));
    return t;
}

Tween MoveAnchoredAxis(AnchoredTarget* target, int axis, float to, float duration) {
    const auto h = HandleOf(target);
    auto getter = [h, axis] {
        const AnchoredTarget* a = h.get();
        return a ? a->GetTweenAnchoredPosition()[static_cast<std::size_t>(axis)] : 0.0f;
    };
    auto setter = [h, axis](float v) {
        AnchoredTarget* a = h.get();
        if (!a) return;
        // Reads the current position so that x and y can be tweened independently, as in MoveAxis.
        Vector2 p = a->GetTweenAnchoredPosition();
        p[static_cast<std::size_t>(axis)] = v;
        a->SetTweenAnchoredPosition(p);
    };
    return BindInterface(To(getter, setter, to, duration), target, h);
}

}  // namespace

Tween MoveAnchored(AnchoredTarget* target, Vector2 to, float duration) {
    const auto h = HandleOf(target);
    auto getter = [h] {
        const AnchoredTarget* a = h.get();
        return a ? a->GetTweenAnchoredPosition() : Vector2::zero();
    };
    auto setter = [h](Vector2 v) {
        if (AnchoredTarget* a = h.get()) a->SetTweenAnchoredPosition(v);
    };
    return BindInterface(To(getter, setter, to, duration), target, h);
}
Tween MoveAnchoredX(AnchoredTarget* t, float to, float d) { return MoveAnchoredAxis(t, 0, to, d); }
Tween MoveAnchoredY(AnchoredTarget* t, float to, float d) { return MoveAnchoredAxis(t, 1, to, d); }

Tween Move(Transform* transform, Vector3 to, float duration) {
    TransformRef ref(transform);
    return Bind(To([ref] { return WorldPosition(ref); },
                   [ref](Vector3 v) {
                       if (Transform* t = ref.get()) t->SetPosition(v);
                   },
                   to, duration),
                transform);
}
// The single-axis moves differ only in the axis index and the space: false means world, true
// further down means local.
Tween MoveX(Transform* t, float to, float duration) { return MoveAxis(t, 0, false, to, duration); }
Tween MoveY(Transform* t, float to, float duration) { return MoveAxis(t, 1, false, to, duration); }
Tween MoveZ(Transform* t, float to, float duration) { return MoveAxis(t, 2, false, to, duration); }

Tween MoveLocal(Transform* transform, Vector3 to, float duration) {
    TransformRef ref(transform);
    return Bind(To(LocalPositionGetter(ref), LocalPositionSetter(ref), to, duration), transform);
}
Tween MoveLocalX(Transform* t, float to, float d) { return MoveAxis(t, 0, true, to, d); }
Tween MoveLocalY(Transform* t, float to, float d) { return MoveAxis(t, 1, true, to, d); }
Tween MoveLocalZ(Transform* t, float to, float d) { return MoveAxis(t, 2, true, to, d); }

Tween Rotate(Transform* transform, Vector3 to, float duration, RotateMode mode) {
    return RotateImpl(transform, false, to, duration, mode);
}
Tween RotateLocal(Transform* transform, Vector3 to, float duration, RotateMode mode) {
    return RotateImpl(transform, true, to, duration, mode);
}

Tween Scale(Transform* transform, Vector3 to, float duration) {
    TransformRef ref(transform);
    return Bind(To(LocalScaleGetter(ref), LocalScaleSetter(ref), to, duration), transform);
}
// The number is an end value for all three axes, not a factor: 2 takes a scale of (1, 3, 1) to (2,
// 2, 2).
Tween Scale(Transform* transform, float to, float duration) {
    return Scale(transform, Vector3(to, to, to), duration);
}
Tween ScaleX(Transform* t, float to, float d) { return ScaleAxis(t, 0, to, d); }
Tween ScaleY(Transform* t, float to, float d) { return ScaleAxis(t, 1, to, d); }
Tween ScaleZ(Transform* t, float to, float d) { return ScaleAxis(t, 2, to, d); }

Tween MovePath(Transform* transform, std::vector<Vector3> points, float duration,
               PathOptions options) {
    return PathImpl(transform, false, std::move(points), duration, options);
}
Tween MoveLocalPath(Transform* transform, std::vector<Vector3> points, float duration,
                    PathOptions options) {
    return PathImpl(transform, true, std::move(points), duration, options);
}

// Shakes the local position, so the strength is measured in the parent's space and the parent can
// move during the shake.
Tween ShakePosition(Transform* transform, float duration, Vector3 strength, ShakeOptions options) {
    TransformRef ref(transform);
    return Bind(Shake(LocalPositionGetter(ref), LocalPositionSetter(ref), duration, strength,
                      options),
                transform);
}
Tween ShakePosition(Transform* transform, float duration, float strength, ShakeOptions options) {
    return ShakePosition(transform, duration, Vector3(strength, strength, strength), options);
}
// Offsets are degrees added to the local Euler angles read at the start, each axis by its own
// strength.
Tween ShakeRotation(Transform* transform, float duration, Vector3 strength, ShakeOptions options) {
    TransformRef ref(transform);
    return Bind(Shake(LocalEulerGetter(ref), LocalEulerSetter(ref), duration, strength, options),
                transform);
}
Tween ShakeScale(Transform* transform, float duration, Vector3 strength, ShakeOptions options) {
    TransformRef ref(transform);
    return Bind(Shake(LocalScaleGetter(ref), LocalScaleSetter(ref), duration, strength, options),
                transform);
}
Tween PunchPosition(Transform* transform, Vector3 punch, float duration, PunchOptions options) {
    TransformRef ref(transform);
    return Bind(Punch(LocalPositionGetter(ref), LocalPositionSetter(ref), punch, duration, options),
                transform);
}
Tween PunchRotation(Transform* transform, Vector3 punch, float duration, PunchOptions options) {
    TransformRef ref(transform);
    return Bind(Punch(LocalEulerGetter(ref), LocalEulerSetter(ref), punch, duration, options),
                transform);
}
// The punch is added to the scale: 0.2 on a scale of 1 first swings out to 1.2.
Tween PunchScale(Transform* transform, Vector3 punch, float duration, PunchOptions options) {
    TransformRef ref(transform);
    return Bind(Punch(LocalScaleGetter(ref), LocalScaleSetter(ref), punch, duration, options),
                transform);
}

// Every step writes the whole colour, alpha included, so a Fade running on the same target
// competes with it.
Tween ColorTo(ColorTarget* target, Color to, float duration) {
    const auto h = HandleOf(target);
    auto getter = [h] {
        const ColorTarget* c = h.get();
        return c ? c->GetTweenColor() : Color();
    };
    auto setter = [h](Color c) {
        if (ColorTarget* t = h.get()) t->SetTweenColor(c);
    };
    return BindInterface(To(getter, setter, to, duration), target, h);
}

Tween Fade(ColorTarget* target, float alpha, float duration) {
    const auto h = HandleOf(target);
    auto getter = [h] {
        const ColorTarget* c = h.get();
        return c ? c->GetTweenColor().a : 0.0f;
    };
    auto setter = [h](float a) {
        ColorTarget* t = h.get();
        if (!t) return;
        // Only alpha is replaced in the colour as it is now, so code that changes red, green or
        // blue during the fade keeps its effect.
        Color c = t->GetTweenColor();
        c.a = a;
        t->SetTweenColor(c);
    };
    return BindInterface(To(getter, setter, alpha, duration), target, h);
}

}  // namespace engine::tween
