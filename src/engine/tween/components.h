#pragma once
// Tween components placed in scenes and object templates: TweenPath, a named path drawn in
// a scene, and TweenAnimation, one tween configured by its fields.
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/object.h"
#include "engine/tween/core.h"
#include "engine/tween/path.h"
#include "engine/tween/shortcuts.h"

namespace engine::tween {

// A path placed in a scene, found by name with FindPath. Its points are world positions, or
// offsets from the object's position when `relative` is set. A path is findable from its
// Awake until it is destroyed.
class TweenPath : public Behaviour {
    ENGINE_BEHAVIOUR(TweenPath, Behaviour)

public:
    // The name FindPath looks for; empty: the object's name.
    std::string id;
    std::vector<Vector3> points;
    PathType pathType = PathType::CatmullRom;
    bool closed = false;
    bool relative = false;
    int resolution = kDefaultPathResolution;

    // The name this path answers to.
    const std::string& PathName() const { return id.empty() ? name() : id; }
    // The points in world space.
    std::vector<Vector3> WorldPoints() const;
    PathGeometry Geometry() const;

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) override;
};

// The first live path of that name in registration order, or null (nothing logged).
TweenPath* FindPath(std::string_view name);

enum class TweenAnimationType {
    None,
    Move,
    LocalMove,
    Rotate,
    LocalRotate,
    Scale,
    Color,
    Fade,
    PunchPosition,
    PunchRotation,
    PunchScale,
    ShakePosition,
    ShakeRotation,
    ShakeScale,
};

// One tween described by fields, for templates and scenes. The tween is built before the
// first frame (playing at once with autoPlay) and lives as long as the component; it is
// killed when the component is destroyed. Changes to the fields (duration, end value, ...)
// apply at the next Restart, which rebuilds the tween from the values the target had when
// the component first built it. Colour and fade animations drive the first ColorTarget
// component of the target object.
class TweenAnimation : public Behaviour {
    ENGINE_BEHAVIOUR(TweenAnimation, Behaviour)

public:
    static void DeclareMethods(MethodRegistrar<TweenAnimation>& m);

    TweenAnimationType animationType = TweenAnimationType::Move;
    // The animated object; none: this component's object.
    Ref<GameObject> target;
    float duration = 1.0f;
    float delay = 0.0f;
    Ease easeType = Ease::OutQuad;
    bool useEaseCurve = false;
    AnimationCurve easeCurve;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    bool isRelative = false;
    bool isFrom = false;
    bool isSpeedBased = false;
    bool isIndependentUpdate = false;
    bool autoPlay = true;
    // Off: the finished tween is kept (Rewind and Restart then work without a rebuild).
    bool autoKill = true;
    Vector3 endValueV3;
    float endValueFloat = 0.0f;
    Color endValueColor = Color::white();
    // Shakes and punches.
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    bool fadeOut = true;

    // The running tween (none before the first build or after it was killed).
    Tween tween() const { return built_.tween; }
    float Duration() const { return duration; }
    void SetDuration(float seconds) { duration = seconds; }

    void Play();
    void Pause();
    // From the start values, playing; rebuilds the tween when it is gone or the fields
    // changed since it was built.
    void Restart();
    void Rewind();
    void Complete();
    void Kill();
    // Builds the tween now (when not yet built); paused unless autoPlay.
    void CreateTween();

    void Start() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) override;

private:
    struct Snapshot {
        bool taken = false;
        Vector3 position;
        Vector3 localPosition;
        Quaternion rotation;
        Quaternion localRotation;
        Vector3 localScale;
        Color color;
    };
    // What the component built. Copies (Instantiate) start without any: they build their own.
    struct Built {
        Built() = default;
        Built(const Built&) {}
        Built& operator=(const Built&) { return *this; }
        Tween tween;
        Snapshot snapshot;
        float duration = -1.0f;  // below 0: nothing built yet
        Vector3 endV3;
        float endFloat = 0.0f;
        Color endColor;
    };
    GameObject* TargetObject() const;
    ColorTarget* TargetColor() const;
    void TakeSnapshot();
    void RestoreSnapshot();
    Tween Build();
    bool FieldsChanged() const;

    Built built_;
};

}  // namespace engine::tween

namespace engine {
template <>
struct EnumNames<tween::Ease> {
    static constexpr std::string_view names[] = {
        "Unset",      "Linear",     "InSine",       "OutSine",     "InOutSine",  "InQuad",
        "OutQuad",    "InOutQuad",  "InCubic",      "OutCubic",    "InOutCubic", "InQuart",
        "OutQuart",   "InOutQuart", "InQuint",      "OutQuint",    "InOutQuint", "InExpo",
        "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",     "InOutCirc",  "InElastic",
        "OutElastic", "InOutElastic", "InBack",     "OutBack",     "InOutBack",  "InBounce",
        "OutBounce",  "InOutBounce"};
};
template <>
struct EnumNames<tween::LoopType> {
    static constexpr std::string_view names[] = {"Restart", "Yoyo", "Incremental"};
};
template <>
struct EnumNames<tween::PathType> {
    static constexpr std::string_view names[] = {"Linear", "CatmullRom"};
};
template <>
struct EnumNames<tween::PathMode> {
    static constexpr std::string_view names[] = {"Ignore", "Full3D", "TopDown2D", "Sidescroller2D"};
};
template <>
struct EnumNames<tween::RotateMode> {
    static constexpr std::string_view names[] = {"Fast", "FastBeyond360", "WorldAxisAdd",
                                                 "LocalAxisAdd"};
};
template <>
struct EnumNames<tween::TweenAnimationType> {
    static constexpr std::string_view names[] = {
        "None",          "Move",          "LocalMove",     "Rotate",        "LocalRotate",
        "Scale",         "Color",         "Fade",          "PunchPosition", "PunchRotation",
        "PunchScale",    "ShakePosition", "ShakeRotation", "ShakeScale"};
};
}  // namespace engine
