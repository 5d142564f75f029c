#pragma once
// Small behaviours that scenes and object templates attach to objects: timed return of
// particle effects to the pool, particles drawn toward a target, a fake debris explosion,
// frame-by-frame sprite animation, a counting number text, tab buttons, restarting placed
// tween animations, a random preview child and screen-fit helpers. Each stands alone; most
// are wired in content rather than called from code.
//
// Times: ParticleTimeOut, ExplosionFake and AnimationSimple follow scaled time (they stand
// still on a paused screen); TextTween counts on unscaled time, so result counters run
// behind a panel that holds the time scale at 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/kivo.h"
#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

// An effect spawned through the pool that returns itself `lifeTime` seconds after each
// switch-on, playing its particle system as it starts.
class ParticleTimeOut : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ParticleTimeOut, engine::Behaviour)
public:
    // Takes the particle system of its own object when none is set and, with
    // getTimeLifeFromParticle, reads lifeTime from it: start lifetime + start delay (the
    // largest value for a random range).
    void Awake() override;
    void OnEnable() override;

    engine::Ref<engine::ParticleSystem> particle;
    bool getTimeLifeFromParticle = true;
    float lifeTime = 1.0f;  // s

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("particle", particle);
        v("getTimeLifeFromParticle", getTimeLifeFromParticle);
        v("lifeTime", lifeTime);
    }

private:
    engine::Routine ReturnAfterLifeTime();
};

// Always the particle system of its own object; lifeTime stays as set in content.
class ParticleCustomTimeOut : public ParticleTimeOut {
    ENGINE_BEHAVIOUR(ParticleCustomTimeOut, ParticleTimeOut)
public:
    void Awake() override;
};

// Draws the live particles of the system on its object toward `target` each frame, after
// every Update: each moves by min(1, distance) along the offset, times force and frame time.
class ParticleSeek : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ParticleSeek, engine::Behaviour)
public:
    void Awake() override;
    void LateUpdate() override;

    engine::Transform* target() const { return _target.get(); }
    void SetTarget(engine::Transform* t) { _target = t; }
    float force() const { return _force; }
    void SetForce(float f) { _force = f; }

    engine::Ref<engine::ParticleSystem> _particleSystem;
    std::vector<engine::Particle> _particleBuffer;
    engine::Ref<engine::Transform> _target;
    float _force = 10.0f;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("target", _target);
        v("force", _force);
    }
};

// A sprite object whose children are its debris: 0.5 s after each switch-on every direct
// child flies from the explosion's centre to a random point of the unit sphere around it
// over 10 to 14 s, turns to a random angle over 10 to 19 s and, with autoKill, fades out over
// 1 to 5 s after autoKillTime.
class ExplosionFake : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ExplosionFake, engine::Behaviour)
public:
    void OnEnable() override;
    void Update() override;

    engine::tween::Ease EaseType = engine::tween::Ease::OutQuad;
    bool autoKill = false;
    float autoKillTime = 5.0f;           // s
    float _tempCount = Kivo::StopValue;  // frame timer
    engine::Ref<engine::SpriteRenderer> _renderer;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("EaseType", EaseType);
        v("autoKill", autoKill);
        v("autoKillTime", autoKillTime);
    }

    static constexpr float kDelaySeconds = 0.5f;

private:
    void Burst();
};

// Shows its sprites in turn on a sprite renderer, one every aniSpeed seconds, wrapping.
class AnimationSimple : public engine::Behaviour {
    ENGINE_BEHAVIOUR(AnimationSimple, engine::Behaviour)
public:
    // Takes the sprite renderer of its own object when none is set; without one the
    // behaviour removes itself.
    void Start() override;
    void Update() override;

    engine::Ref<engine::SpriteRenderer> sr2Anim;
    std::vector<engine::SpriteRef> sprites;
    float aniSpeed = 1.0f;                   // s per sprite
    float aniSpeed_count = Kivo::StopValue;  // frame timer
    int aniIndex = 0;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("sr2Anim", sr2Anim);
        v("sprites", sprites);
        v("aniSpeed", aniSpeed);
    }
};

// A number label that counts from startValue to endValue over `time` seconds of unscaled
// time (so also on a paused screen). Equal values are just shown.
class TextTween : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TextTween, engine::Behaviour)
public:
    void Init(int startValue, int endValue, float time);
    // Shows startValue at once, then counts after `delayTime` seconds. Without a label (none
    // set and none on its object) logs "TextTween null" and removes the behaviour.
    void PlayTween(float delayTime);
    void OnEnable() override;

    bool AutoPlay = false;
    int startValue = 0;
    int endValue = 0;
    int moveValue = 0;
    float time = 1.0f;  // s
    int _tempValue = 0;
    engine::Ref<engine::Text> textTween;
    engine::tween::Tween _scoreTween;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("AutoPlay", AutoPlay);
        v("startValue", startValue);
        v("endValue", endValue);
        v("time", time);
        v("textTween", textTween);
    }

private:
    void Show(int value);
};

// A tab-style button: pressing it while its selected look (`active`) is hidden selects it.
// Its owner passes the two callbacks and shows or hides `ControlObject` itself.
class ButtonChangeObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ButtonChangeObject, engine::Behaviour)
public:
    using Action = std::function<void(ButtonChangeObject*)>;

    // With changeSprite, every image of UI_image_view gets Sprite_item; the click handler is
    // added to the button of its object.
    void Awake() override;
    void Init(Action onActiveAction, Action onDisActiveAction);
    // The matching callback with this button (when set), then UpdateUI.
    void SetActive(bool isActive);
    // Shows `active` and hides `disActive` when isActive, the reverse otherwise.
    void UpdateUI(bool isActive);
    // The button on its object, looked up on first use and kept.
    engine::Button* Button();

    Action _OnDisActiveAction;
    Action _OnActiveAction;
    std::vector<engine::Ref<engine::Image>> UI_image_view;
    engine::Ref<engine::GameObject> disActive;
    engine::Ref<engine::GameObject> active;
    bool changeSprite = false;
    engine::SpriteRef Sprite_item;
    engine::Ref<engine::GameObject> ControlObject;
    engine::Ref<engine::Button> _button;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("UI_image_view", UI_image_view);
        v("disActive", disActive);
        v("active", active);
        v("changeSprite", changeSprite);
        v("Sprite_item", Sprite_item);
        v("ControlObject", ControlObject);
    }

private:
    void OnClick();
};

// Restarts every tween animation of its object from the beginning each time it is switched on.
class ReplayTween : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ReplayTween, engine::Behaviour)
public:
    void OnEnable() override;
    std::vector<engine::Ref<engine::tween::TweenAnimation>> anis;  // found on first use
};

// Restarts the listed tween animations before its first frame and each time it is switched on.
class ReplayTweensObject : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ReplayTweensObject, engine::Behaviour)
public:
    void Start() override { RestartAllTween(); }
    void OnEnable() override { RestartAllTween(); }
    // Missing entries are skipped.
    void RestartAllTween();

    std::vector<engine::Ref<engine::tween::TweenAnimation>> tweenAnims;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("tweenAnims", tweenAnims);
    }
};

// Each time switched on, shows one child of `parent` chosen uniformly and hides the others.
class PreviewControl : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PreviewControl, engine::Behaviour)
public:
    void OnEnable() override;
    engine::Ref<engine::GameObject> parent;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("parent", parent);
    }
};

// Before its first frame the factor is 1.7778 / q, q the whole-number quotient of the screen's
// pixel height by its width (1 for screens up to twice as tall as wide); 0.1 s later the
// object's scale is multiplied by it once. A screen wider than tall (q 0) counts as q 1.
class SetScaleByScrean : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SetScaleByScrean, engine::Behaviour)
public:
    void Start() override;
    float heSoTiLeManHinh = 1.0f;
    static constexpr float kScaleDelaySeconds = 0.1f;
    // The factor for a screen of the given pixel size.
    static float FactorFor(int width, int height);

private:
    engine::Routine ScaleLater();
};

// Sets the camera of its object to the aspect ratio camAspect (9:16 by default) when created.
class CameraAspect : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CameraAspect, engine::Behaviour)
public:
    void Awake() override;
    float camAspect = 0.5625f;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("camAspect", camAspect);
    }
};

// Bound to a scroll view's value event in content.
class TestScroll : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TestScroll, engine::Behaviour)
public:
    // y = -value.y * speed (x, z kept).
    void ListenerMethod(engine::Vector2 value);
    // x = speed * value.y (y, z kept).
    void Listener3D(engine::Vector2 value);
    void SetDefaultPosition();
    float speed = 0.0f;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("speed", speed);
    }
    static void DeclareMethods(engine::MethodRegistrar<TestScroll>& m) {
        m("SetDefaultPosition", &TestScroll::SetDefaultPosition);
    }
};

// Sprites cut from the bottom of a texture.
struct SpriteFiller {
    static inline float textWidth = 0.0f;
    static inline float textHeight = 0.0f;
    // The whole width and `percent` of the height from the bottom, pivot at the top centre.
    static engine::SpritePtr GetSprite(const engine::Texture2DPtr& texture, float percent);
};

// Sets its material on the sprite renderers below it in the editor only; nothing in the game.
class FixBug : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FixBug, engine::Behaviour)
public:
    engine::MaterialRef a;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("a", a);
    }
};

// A debug behaviour for skeletal colours: before its first frame it tints the slot "body"
// with inputColor and swings the whole skeleton's colour toward red and back, 0.2 s each way,
// for ever; every frame it writes inputColor (alpha 0) into the slot's data and logs the
// slot's name.
class MyRigmoraEditor : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MyRigmoraEditor, engine::Behaviour)
public:
    void Start() override;
    void Update() override;

    engine::Ref<engine::SkeletonAnimation> skeAnim;
    engine::Color inputColor = engine::Color::white();
    engine::Ref<engine::SkeletonAnimator> skeAnimtor;
    std::shared_ptr<engine::SlotData> data;
    std::shared_ptr<engine::Skeleton> ske;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("skeAnim", skeAnim);
        v("inputColor", inputColor);
        v("skeAnimtor", skeAnimtor);
    }
    static constexpr float kSwingSeconds = 0.2f;
};

// Settings of an exception logger that has no behaviour of its own.
class ExceptionHandler : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ExceptionHandler, engine::Behaviour)
public:
    bool logBug = false;
    int _exceptionCount = 0;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("logBug", logBug);
    }
};

// Empty first-frame and per-frame steps.
class FluxenManual : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FluxenManual, engine::Behaviour)
};

// Inspector markers without fields or behaviour.
struct ArrayAttribute {};
struct MaterialIndexAttribute {};
