#include "engine/tween/components.h"

#include <algorithm>
#include <iterator>

namespace engine::tween {

static_assert(std::size(EnumNames<Ease>::names) == static_cast<std::size_t>(Ease::InOutBounce) + 1);
static_assert(std::size(EnumNames<TweenAnimationType>::names) ==
              static_cast<std::size_t>(TweenAnimationType::ShakeScale) + 1);

namespace {

// Live paths in the order they woke up. Entries are weak: a destroyed path reads as none
// and is dropped on the next lookup.
std::vector<Ref<TweenPath>>& paths() {
    static std::vector<Ref<TweenPath>> list;
    return list;
}

}  // namespace

void RegisterComponents() {
    RegisterComponent<TweenPath>();
    RegisterComponent<TweenAnimation>();
}

// ---- TweenPath

std::vector<Vector3> TweenPath::WorldPoints() const {
    if (!relative || transform() == nullptr) return points;
    std::vector<Vector3> world;
    world.reserve(points.size());
    const Vector3 origin = transform()->position();
    for (const Vector3& p : points) world.push_back(origin + p);
    return world;
}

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

GameObject* TweenAnimation::TargetObject() const {
    if (GameObject* go = target.get()) return go;
    return target.IsUnset() ? gameObject() : nullptr;
}

ColorTarget* TweenAnimation::TargetColor() const {
    GameObject* go = TargetObject();
    return go ? go->GetComponent<ColorTarget>() : nullptr;
}

void TweenAnimation::TakeSnapshot() {
    GameObject* go = TargetObject();
    if (!go) return;
    Transform* t = go->transform();
    snapshot_.position = t->position();
    snapshot_.localPosition = t->localPosition();
    snapshot_.rotation = t->rotation();
    snapshot_.localRotation = t->localRotation();
    snapshot_.localScale = t->localScale();
    if (ColorTarget* c = TargetColor()) snapshot_.color = c->GetTweenColor();
    snapshot_.taken = true;
}

void TweenAnimation::RestoreSnapshot() {
    GameObject* go = TargetObject();
    if (!go || !snapshot_.taken) return;
    Transform* t = go->transform();
    switch (animationType) {
        case TweenAnimationType::Move: t->SetPosition(snapshot_.position); break;
        case TweenAnimationType::LocalMove:
        case TweenAnimationType::PunchPosition:
        case TweenAnimationType::ShakePosition: t->SetLocalPosition(snapshot_.localPosition); break;
        case TweenAnimationType::Rotate: t->SetRotation(snapshot_.rotation); break;
        case TweenAnimationType::LocalRotate:
        case TweenAnimationType::PunchRotation:
        case TweenAnimationType::ShakeRotation: t->SetLocalRotation(snapshot_.localRotation); break;
        case TweenAnimationType::Scale:
        case TweenAnimationType::PunchScale:
        case TweenAnimationType::ShakeScale: t->SetLocalScale(snapshot_.localScale); break;
        case TweenAnimationType::Color:
        case TweenAnimationType::Fade:
            if (ColorTarget* c = TargetColor()) c->SetTweenColor(snapshot_.color);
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
    made.SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(isRelative)
        .SetSpeedBased(isSpeedBased)
        .SetUpdate(isIndependentUpdate)
        .SetAutoKill(autoKill);
    if (isFrom) made.From(isRelative);
    if (!autoPlay) made.Pause();
    builtDuration_ = duration;
    builtEndV3_ = endValueV3;
    builtEndFloat_ = endValueFloat;
    builtEndColor_ = endValueColor;
    return made;
}

bool TweenAnimation::FieldsChanged() const {
    return duration != builtDuration_ || !endValueV3.Equals(builtEndV3_) ||
           endValueFloat != builtEndFloat_ || endValueColor.r != builtEndColor_.r ||
           endValueColor.g != builtEndColor_.g || endValueColor.b != builtEndColor_.b ||
           endValueColor.a != builtEndColor_.a;
}

void TweenAnimation::CreateTween() {
    if (tween_.IsActive() || builtDuration_ >= 0.0f) return;
    TakeSnapshot();
    tween_ = Build();
}

void TweenAnimation::Start() { CreateTween(); }

void TweenAnimation::Play() {
    CreateTween();
    tween_.Play();
}

void TweenAnimation::Pause() { tween_.Pause(); }

void TweenAnimation::Restart() {
    if (builtDuration_ < 0.0f) {
        CreateTween();
        tween_.Restart();
        return;
    }
    if (!tween_.IsActive() || FieldsChanged()) {
        tween_.Kill();
        RestoreSnapshot();
        tween_ = Build();
    }
    tween_.Restart();
}

void TweenAnimation::Rewind() { tween_.Rewind(); }

void TweenAnimation::Complete() { tween_.Complete(); }

void TweenAnimation::Kill() { tween_.Kill(); }

void TweenAnimation::OnDestroy() { tween_.Kill(); }

}  // namespace engine::tween
