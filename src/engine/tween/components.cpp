/*
 * Two scene components built on the tween core: a path that can be looked up by name and an
 * animation that turns its fields into one tween. Paths enter a process-wide list in Awake, which
 * FindPath searches. The animation works through built_: the first build stores a snapshot of the
 * target, makes the tween and records the duration and end values used. Play and Start build only
 * once, while Restart can put the snapshot back and build again. The other control calls act on
 * the current tween handle and do nothing once it is dead.
 */
#include "engine/tween/components.h"

#include <algorithm>
#include <iterator>

namespace engine::tween {

static_assert(std::size(EnumText<Ease>::entries) ==
              static_cast<std::size_t>(Ease::InOutBounce) + 1);
// ShakeScale is 13, so the table must hold 14 entries. A new type added after it needs this assert
// moved to the new last value, as well as its own text entry.
static_assert(std::size(EnumText<TweenAnimationType>::entries) ==
              static_cast<std::size_t>(TweenAnimationType::ShakeScale) + 1);

namespace {

// Live paths in the order they woke up. Entries are weak: a destroyed path reads as none
// and is dropped on the next lookup.
std::vector<Ref<TweenPath>>& paths() {
    // Made on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<Ref<TweenPath>> list;
    return list;
}

}  // namespace

// ---- TweenPath

std::vector<Vector3> TweenPath::WorldPoints() const {
    // Relative points are shifted by the object's position only; its rotation and scale play no
    // part. With the object at (10, 0, 0), the point (1, 2, 0) becomes (11, 2, 0).
    if (!relative || transform() == nullptr) return points;
    std::vector<Vector3> world;
    world.reserve(points.size());
    const Vector3 origin = transform()->position();
    for (const Vector3& p : points) world.push_back(origin + p);
    return world;
}

// Computed afresh on each call, so a relative path follows its object, but a geometry obtained
// earlier does not.
PathGeometry TweenPath::Geometry() const {
    return PathGeometry(WorldPoints(), pathType, resolution, closed);
}

void TweenPath::Awake() { paths().push_back(Ref<TweenPath>(this)); }

void TweenPath::OnDestroy() {
    auto& list = paths();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<TweenPath>& r) { return !r || r.get() == this; }),
               list.end());
}

void TweenPath::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("id", id);
    v("points", points);
    v("pathType", pathType);
    v("closed", closed);
    v("relative", relative);
    v("resolution", resolution);
}

// Dead entries are dropped first because the loop dereferences each one. When several paths share
// a name, the one that woke first wins.
TweenPath* FindPath(std::string_view name) {
    auto& list = paths();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<TweenPath>& r) { return !r; }),
               list.end());
    for (const Ref<TweenPath>& r : list) {
        if (r->PathName() == name) return r.get();
    }
    return nullptr;
}

// ---- TweenAnimation

void TweenAnimation::DeclareMethods(MethodRegistrar<TweenAnimation>& m) {
    m("Play", &TweenAnimation::Play);
    m("Pause", &TweenAnimation::Pause);
    m("Restart", &TweenAnimation::Restart);
    m("Rewind", &TweenAnimation::Rewind);
    m("Complete", &TweenAnimation::Complete);
    m("Kill", &TweenAnimation::Kill);
}

// built_ is not visited: the tween, the snapshot and the recorded values are runtime state, not
// configuration.
void TweenAnimation::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("animationType", animationType);
    v("target", target);
    v("duration", duration);
    v("delay", delay);
    v("easeType", easeType);
    v("useEaseCurve", useEaseCurve);
    v("easeCurve", easeCurve);
    v("loops", loops);
    v("loopType", loopType);
    v("rotateMode", rotateMode);
    v("isRelative", isRelative);
    v("isFrom", isFrom);
    v("isSpeedBased", isSpeedBased);
    v("isIndependentUpdate", isIndependentUpdate);
    v("autoPlay", autoPlay);
    v("autoKill", autoKill);
    v("endValueV3", endValueV3);
    v("endValueFloat", endValueFloat);
    v("endValueColor", endValueColor);
    v("vibrato", vibrato);
    v("elasticity", elasticity);
    v("randomness", randomness);
    v("fadeOut", fadeOut);
}

// A target that was set but no longer exists gives null instead of falling back to this object, so
// losing the target never makes the component animate its own object.
GameObject* TweenAnimation::TargetObject() const {
    if (GameObject* go = target.get()) return go;
    return target.IsUnset() ? gameObject() : nullptr;
}

ColorTarget* TweenAnimation::TargetColor() const {
    GameObject* go = TargetObject();
    return go ? go->GetComponent<ColorTarget>() : nullptr;
}

// Must run before Build, since a "from" tween moves the target while it is being built. It stores
// the values whatever the animation type is.
void TweenAnimation::TakeSnapshot() {
    GameObject* go = TargetObject();
    if (!go) return;
    Transform* t = go->transform();
    built_.snapshot.position = t->position();
    built_.snapshot.localPosition = t->localPosition();
    built_.snapshot.rotation = t->rotation();
    built_.snapshot.localRotation = t->localRotation();
    built_.snapshot.localScale = t->localScale();
    if (ColorTarget* c = TargetColor()) built_.snapshot.color = c->GetTweenColor();
    built_.snapshot.taken = true;
}

// Writes back only the property that the current type drives, leaving the target's other values
// alone.
void TweenAnimation::RestoreSnapshot() {
    GameObject* go = TargetObject();
    if (!go || !built_.snapshot.taken) return;
    Transform* t = go->transform();
    switch (animationType) {
        case TweenAnimationType::Move: t->SetPosition(built_.snapshot.position); break;
        case TweenAnimationType::LocalMove:
        case TweenAnimationType::PunchPosition:
        case TweenAnimationType::ShakePosition: t->SetLocalPosition(built_.snapshot.localPosition); break;
        case TweenAnimationType::Rotate: t->SetRotation(built_.snapshot.rotation); break;
        case TweenAnimationType::LocalRotate:
        case TweenAnimationType::PunchRotation:
        case TweenAnimationType::ShakeRotation: t->SetLocalRotation(built_.snapshot.localRotation); break;
        case TweenAnimationType::Scale:
        case TweenAnimationType::PunchScale:
        case TweenAnimationType::ShakeScale: t->SetLocalScale(built_.snapshot.localScale); break;
        case TweenAnimationType::Color:
        case TweenAnimationType::Fade:
            if (ColorTarget* c = TargetColor()) c->SetTweenColor(built_.snapshot.color);
            break;
        case TweenAnimationType::None: break;
    }
}

Tween TweenAnimation::Build() {
    GameObject* go = TargetObject();
    if (!go) return Tween();
    Transform* t = go->transform();
    const ShakeOptions shake{.vibrato = vibrato, .randomness = randomness, .fadeOut = fadeOut};
    const PunchOptions punch{.vibrato = vibrato, .elasticity = elasticity};
    Tween made;
    switch (animationType) {
        case TweenAnimationType::None: return Tween();
        case TweenAnimationType::Move: made = Move(t, endValueV3, duration); break;
        case TweenAnimationType::LocalMove: made = MoveLocal(t, endValueV3, duration); break;
        case TweenAnimationType::Rotate: made = tween::Rotate(t, endValueV3, duration, rotateMode); break;
        case TweenAnimationType::LocalRotate: made = RotateLocal(t, endValueV3, duration, rotateMode); break;
        case TweenAnimationType::Scale: made = tween::Scale(t, endValueV3, duration); break;
        case TweenAnimationType::Color:
        case TweenAnimationType::Fade: {
            ColorTarget* c = TargetColor();
            if (!c) {
                Debug::LogWarning("TweenAnimation on " + go->name() + ": no colour to tween");
                return Tween();
            }
            made = animationType == TweenAnimationType::Color ? ColorTo(c, endValueColor, duration)
                                                              : Fade(c, endValueFloat, duration);
            break;
        }
        case TweenAnimationType::PunchPosition: made = tween::PunchPosition(t, endValueV3, duration, punch); break;
        case TweenAnimationType::PunchRotation: made = tween::PunchRotation(t, endValueV3, duration, punch); break;
        case TweenAnimationType::PunchScale: made = tween::PunchScale(t, endValueV3, duration, punch); break;
        case TweenAnimationType::ShakePosition: made = tween::ShakePosition(t, duration, endValueV3, shake); break;
        case TweenAnimationType::ShakeRotation: made = tween::ShakeRotation(t, duration, endValueV3, shake); break;
        case TweenAnimationType::ShakeScale: made = tween::ShakeScale(t, duration, endValueV3, shake); break;
    }
    if (useEaseCurve) {
        made.SetEase(easeCurve);
    } else {
        made.SetEase(easeType);
    }
    // When speed based, duration is read as units per second: 2 over a distance of 6 gives a 3
    // second loop.
    made.SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(isRelative)
        .SetSpeedBased(isSpeedBased)
        .SetUpdate(isIndependentUpdate)
        .SetAutoKill(autoKill);
    // The target jumps to its "from" value here, even if the tween is then paused or has a delay.
    if (isFrom) made.From(isRelative);
    if (!autoPlay) made.Pause();
    // Recorded for FieldsChanged; a duration of 0 or more also marks the component as built.
    built_.duration = duration;
    built_.endV3 = endValueV3;
    built_.endFloat = endValueFloat;
    built_.endColor = endValueColor;
    return made;
}

// Looks at the duration and the three end values only. Edits to other fields, such as ease or
// loops, are picked up whenever the tween is next built.
bool TweenAnimation::FieldsChanged() const {
    return duration != built_.duration || !endValueV3.Equals(built_.endV3) ||
           endValueFloat != built_.endFloat || endValueColor.r != built_.endColor.r ||
           endValueColor.g != built_.endColor.g || endValueColor.b != built_.endColor.b ||
           endValueColor.a != built_.endColor.a;
}

// The duration test still holds after the tween is killed, so Play cannot revive a finished
// auto-killed tween; Restart can.
void TweenAnimation::CreateTween() {
    if (built_.tween.IsActive() || built_.duration >= 0.0f) return;
    TakeSnapshot();
    built_.tween = Build();
}

void TweenAnimation::Start() { CreateTween(); }

// Builds first, so it also works before Start has run; Start then finds the tween built and leaves
// it alone.
void TweenAnimation::Play() {
    CreateTween();
    built_.tween.Play();
}

void TweenAnimation::Pause() { built_.tween.Pause(); }

void TweenAnimation::Restart() {
    if (built_.duration < 0.0f) {
        CreateTween();
        built_.tween.Restart();
        return;
    }
    // Kill comes first so the old tween stops driving the target, then the snapshot goes back
    // before the new build. Without that step relative moves would add up: a move by 3 from y = 1
    // ends at 4, and a rebuild from there would end at 7.
    if (!built_.tween.IsActive() || FieldsChanged()) {
        built_.tween.Kill();
        RestoreSnapshot();
        built_.tween = Build();
    }
    built_.tween.Restart();
}

void TweenAnimation::Rewind() { built_.tween.Rewind(); }

void TweenAnimation::Complete() { built_.tween.Complete(); }

void TweenAnimation::Kill() { built_.tween.Kill(); }

// The target may be another object that outlives this component, so the tween has to be ended
// here.
void TweenAnimation::OnDestroy() { built_.tween.Kill(); }

}  // namespace engine::tween
