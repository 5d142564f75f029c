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
struct EnumText<tween::Ease> {
    static constexpr EnumEntry<tween::Ease> entries[] = {
        {tween::Ease::Unset, "Unset"},           {tween::Ease::Linear, "Linear"},
        {tween::Ease::InSine, "InSine"},         {tween::Ease::OutSine, "OutSine"},
        {tween::Ease::InOutSine, "InOutSine"},   {tween::Ease::InQuad, "InQuad"},
        {tween::Ease::OutQuad, "OutQuad"},       {tween::Ease::InOutQuad, "InOutQuad"},
        {tween::Ease::InCubic, "InCubic"},       {tween::Ease::OutCubic, "OutCubic"},
        {tween::Ease::InOutCubic, "InOutCubic"}, {tween::Ease::InQuart, "InQuart"},
        {tween::Ease::OutQuart, "OutQuart"},     {tween::Ease::InOutQuart, "InOutQuart"},
        {tween::Ease::InQuint, "InQuint"},       {tween::Ease::OutQuint, "OutQuint"},
        {tween::Ease::InOutQuint, "InOutQuint"}, {tween::Ease::InExpo, "InExpo"},
        {tween::Ease::OutExpo, "OutExpo"},       {tween::Ease::InOutExpo, "InOutExpo"},
        {tween::Ease::InCirc, "InCirc"},         {tween::Ease::OutCirc, "OutCirc"},
        {tween::Ease::InOutCirc, "InOutCirc"},   {tween::Ease::InElastic, "InElastic"},
        {tween::Ease::OutElastic, "OutElastic"}, {tween::Ease::InOutElastic, "InOutElastic"},
        {tween::Ease::InBack, "InBack"},         {tween::Ease::OutBack, "OutBack"},
        {tween::Ease::InOutBack, "InOutBack"},   {tween::Ease::InBounce, "InBounce"},
        {tween::Ease::OutBounce, "OutBounce"},   {tween::Ease::InOutBounce, "InOutBounce"}};
};
template <>
struct EnumText<tween::LoopType> {
    static constexpr EnumEntry<tween::LoopType> entries[] = {
        {tween::LoopType::Restart, "Restart"},
        {tween::LoopType::Yoyo, "Yoyo"},
        {tween::LoopType::Incremental, "Incremental"}};
};
template <>
struct EnumText<tween::PathType> {
    static constexpr EnumEntry<tween::PathType> entries[] = {
        {tween::PathType::Linear, "Linear"}, {tween::PathType::CatmullRom, "CatmullRom"}};
};
template <>
struct EnumText<tween::PathMode> {
    static constexpr EnumEntry<tween::PathMode> entries[] = {
        {tween::PathMode::Ignore, "Ignore"},
        {tween::PathMode::Full3D, "Full3D"},
        {tween::PathMode::TopDown2D, "TopDown2D"},
        {tween::PathMode::Sidescroller2D, "Sidescroller2D"}};
};
template <>
struct EnumText<tween::RotateMode> {
    static constexpr EnumEntry<tween::RotateMode> entries[] = {
        {tween::RotateMode::Fast, "Fast"},
        {tween::RotateMode::FastBeyond360, "FastBeyond360"},
        {tween::RotateMode::WorldAxisAdd, "WorldAxisAdd"},
        {tween::RotateMode::LocalAxisAdd, "LocalAxisAdd"}};
};
template <>
struct EnumText<tween::TweenAnimationType> {
    static constexpr EnumEntry<tween::TweenAnimationType> entries[] = {
        {tween::TweenAnimationType::None, "None"},
        {tween::TweenAnimationType::Move, "Move"},
        {tween::TweenAnimationType::LocalMove, "LocalMove"},
        {tween::TweenAnimationType::Rotate, "Rotate"},
        {tween::TweenAnimationType::LocalRotate, "LocalRotate"},
        {tween::TweenAnimationType::Scale, "Scale"},
        {tween::TweenAnimationType::Color, "Color"},
        {tween::TweenAnimationType::Fade, "Fade"},
        {tween::TweenAnimationType::PunchPosition, "PunchPosition"},
        {tween::TweenAnimationType::PunchRotation, "PunchRotation"},
        {tween::TweenAnimationType::PunchScale, "PunchScale"},
        {tween::TweenAnimationType::ShakePosition, "ShakePosition"},
        {tween::TweenAnimationType::ShakeRotation, "ShakeRotation"},
        {tween::TweenAnimationType::ShakeScale, "ShakeScale"}};
};
}  // namespace engine
