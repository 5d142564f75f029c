/*
 * Small independent scene behaviours for effects, counting text, tab buttons and screen fitting.
 * Several start their work in OnEnable instead of Start, so an object that is switched off and on
 * again, as pooled ones are, plays from the beginning. Delays run either as a routine that waits
 * or as a countdown stepped in Update. Tweens outlive the call that starts them, so their
 * callbacks hold checked references and do nothing once their target is gone.
 */
#include "core/ui_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/function_extension.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "engine/base/base.h"

// ---- particle time-outs

namespace {
// The seconds a curve gives as its one value: the constant, or the largest value of a range.
float ValueOf(const engine::MinMaxCurve& curve) {
    // Taking the largest value of a range makes the time-out long enough for the longest-lived
    // particle.
    return curve.mode == engine::ParticleSystemCurveMode::Constant ? curve.constant
                                                                   : curve.MaxValue();
}
}  // namespace

void ParticleTimeOut::Awake() {
    // A particle system assigned beforehand wins over the one on this object.
    if (!particle) particle = GetComponent<engine::ParticleSystem>();
    if (particle && getTimeLifeFromParticle) {
        // A constant lifetime of 2 s with a start delay between 0.1 and 0.5 s gives 2.5 s. Without
        // a particle system, or with the flag off, lifeTime keeps its set value.
        lifeTime = ValueOf(particle->main().startLifetime) + ValueOf(particle->main().startDelay);
    }
}

void ParticleCustomTimeOut::Awake() {
    // Only looks up the component; unlike ParticleTimeOut::Awake it derives no life time from it.
    particle = GetComponent<engine::ParticleSystem>();
}

void ParticleTimeOut::OnEnable() {
    if (particle) particle->Play();
    // The wait starts even without a particle system, so the object is still given back after
    // lifeTime.
    StartRoutine(ReturnAfterLifeTime());
}

engine::Routine ParticleTimeOut::ReturnAfterLifeTime() {
    co_await Yielders::Get(lifeTime);
    // An object that no pool made is destroyed by this call instead of shelved.
    SimplePool::Despawn(gameObject());
}

// ---- seeking particles

void ParticleSeek::Awake() {
    if (!_particleSystem) _particleSystem = GetComponent<engine::ParticleSystem>();
}

// Copies the living particles into a buffer, moves each one towards the target and writes them
// back. Without a system or a target the particles are left alone.
void ParticleSeek::LateUpdate() {
    engine::ParticleSystem* system = _particleSystem.get();
    engine::Transform* goal = _target.get();
    if (system == nullptr || goal == nullptr) return;
    const auto& main = system->main();
    // The buffer only grows, so frames after the first allocate nothing unless maxParticles is
    // raised.
    if (static_cast<int>(_particleBuffer.size()) < main.maxParticles)
        _particleBuffer.resize(main.maxParticles);
    const int count = system->GetParticles(_particleBuffer);

    engine::Vector3 point;
    // Particle positions are expressed in the system's simulation space, so the target has to be
    // converted into that same space before the two are subtracted. A custom space with no
    // transform set is treated as world space.
    switch (main.simulationSpace) {
        case engine::ParticleSystemSimulationSpace::World:
            point = goal->position();
            break;
        case engine::ParticleSystemSimulationSpace::Local:
            point = system->transform()->InverseTransformPoint(goal->position());
            break;
        case engine::ParticleSystemSimulationSpace::Custom:
            point = main.customSimulationSpace
                        ? main.customSimulationSpace->InverseTransformPoint(goal->position())
                        : goal->position();
            break;
        default:
            engine::Debug::LogError("ParticleSeek: unsupported simulation space " +
                                    std::to_string(static_cast<int>(main.simulationSpace)));
            return;
    }
    const float step = _force * engine::Time::deltaTime();
    for (int i = 0; i < count; ++i) {
        engine::Particle& p = _particleBuffer[i];
        const engine::Vector3 offset = point - p.position;
        // Farther than 1 unit away the direction has length 1 and the speed is constant; nearer,
        // the offset itself is used, so particles slow down as they arrive and a zero offset is
        // never normalized. With a force of 5 and a frame of 0.02 s the step is 0.1: a particle 4
        // units away moves 0.1, one 0.5 away moves 0.05.
        const engine::Vector3 direction = offset.magnitude() < 1.0f ? offset : offset.normalized();
        p.position = p.position + direction * step;
    }
    // Only the first count entries belong to living particles; the rest of the buffer is left over
    // from earlier frames or unused.
    system->SetParticles(std::span<const engine::Particle>(_particleBuffer.data(), count), count);
}

// ---- fake explosion

void ExplosionFake::OnEnable() {
    _tempCount = kDelaySeconds;
}

void ExplosionFake::Update() {
    if (Kivo::ManualCoutdown(_tempCount, 0.0f) == 1) Burst();
}

// Gathers all children at the centre, then lets each drift to a random point within 1 unit of it
// while turning about z and, with autoKill, fading out.
void ExplosionFake::Burst() {
    engine::Transform* self = transform();
    const engine::Vector3 centre = self->position();
    for (int i = 0; i < self->childCount(); ++i) {
        engine::Transform* child = self->GetChild(i);
        // Tweens left from an earlier burst are stopped before the child is put back; otherwise
        // they would go on moving it against the new ones.
        engine::tween::Kill(child);
        child->SetPosition(centre);
        _renderer = child->GetComponent<engine::SpriteRenderer>();
        if (engine::SpriteRenderer* sprite = _renderer.get()) {
            engine::tween::Kill(sprite);
            // An earlier fade may have left the sprite transparent, so it starts again from opaque
            // white.
            sprite->SetColor(engine::Color::white());
        }
        const float flySeconds = static_cast<float>(engine::Random::Range(10, 15));
        engine::tween::Move(child, centre + engine::Random::insideUnitSphere(), flySeconds)
            .SetEase(EaseType);
        const float angle = static_cast<float>(engine::Random::Range(-360, 360));
        const float turnSeconds = static_cast<float>(engine::Random::Range(10, 20));
        engine::tween::Rotate(child, engine::Vector3(0, 0, angle), turnSeconds).SetEase(EaseType);
        if (autoKill && _renderer) {
            const float fadeSeconds = static_cast<float>(engine::Random::Range(1, 6));
            // Each fade needs its own reference: _renderer is a member that the next pass of the
            // loop overwrites, while the callbacks run long after the loop has ended.
            const engine::Ref<engine::SpriteRenderer> sprite = _renderer;
            // The fade waits autoKillTime seconds and then takes alpha to 0. The child object
            // itself stays and can be used by the next burst.
            engine::tween::LinkTo(
                engine::tween::To([sprite] { return sprite ? sprite->color().a : 0.0f; },
                                  [sprite](float a) {
                                      if (sprite) FunctionExtension::SetAlpha(sprite.get(), a);
                                  },
                                  0.0f, fadeSeconds)
                    .SetDelay(autoKillTime),
                sprite.get());
        }
    }
}

// ---- frame-by-frame sprites

void AnimationSimple::Start() {
    if (!sr2Anim) sr2Anim = GetComponent<engine::SpriteRenderer>();
    if (!sr2Anim) {
        // Removes only this component; the object stays, without an animation.
        engine::Destroy(this);
        return;
    }
    aniSpeed_count = aniSpeed;
}

void AnimationSimple::Update() {
    if (Kivo::ManualCoutdown(aniSpeed_count, 0.0f) != 1) return;
    if (!sprites.empty()) {
        // Wraps at the end of the list: with 4 sprites, index 3 is followed by 0. The index
        // advances before the sprite is set, so the first change shows the entry after the
        // starting index.
        aniIndex = (aniIndex + 1) % static_cast<int>(sprites.size());
        if (sr2Anim) sr2Anim->SetSprite(sprites[aniIndex].get());
    }
    // The interval is reloaded even when the list is empty, so sprites added later are picked up
    // at the next tick.
    aniSpeed_count = aniSpeed;
}

// ---- counting text

void TextTween::Init(int start, int end, float seconds) {
    startValue = start;
    endValue = end;
    time = seconds;
}

void TextTween::Show(int value) {
    if (textTween) textTween->SetText(std::to_string(value));
}

// Counts the text from startValue to endValue, so Init or preset fields must supply both first.
// Equal values are shown at once without a tween.
void TextTween::PlayTween(float delayTime) {
    if (!textTween) textTween = GetComponent<engine::Text>();
    if (startValue == endValue) {
        Show(startValue);
        return;
    }
    _tempValue = 0;
    // The tween runs over the distance from the start, not over the shown number: from 100 to 250
    // it goes from 0 to 150 and the text shows 100 + v. Counting down works the same way with a
    // negative distance.
    moveValue = endValue - startValue;
    if (!textTween) {
        engine::Debug::LogError("TextTween null");
        engine::Destroy(this);
        return;
    }
    Show(startValue);
    // The tween is created with auto-kill off, so a finished one is not removed by itself; it is
    // ended here before its handle is overwritten.
    _scoreTween.Kill();
    const engine::Ref<TextTween> self(this);
    _scoreTween = engine::tween::To([self] { return self ? self->_tempValue : 0; },
                                    [self](int v) {
                                        if (!self) return;
                                        self->_tempValue = v;
                                        self->Show(self->startValue + v);
                                    },
                                    moveValue, time)
                      .SetUpdate(true)
                      .SetAutoKill(false)
                      .SetDelay(delayTime);
    // Ties the tween to this component, in addition to the check inside the callbacks.
    engine::tween::LinkTo(_scoreTween, this);
}

void TextTween::OnEnable() {
    if (AutoPlay) PlayTween(0.0f);
}

// ---- tab button

void ButtonChangeObject::Awake() {
    if (changeSprite) {
        for (const auto& image : UI_image_view) {
            if (image) image->SetSprite(Sprite_item.get());
        }
    }
    if (engine::Button* button = Button()) {
        // The listener is stored in the button, which may outlive this component, so it holds a
        // checked reference instead of a bare this.
        button->onClick.AddListener([self = engine::Ref<ButtonChangeObject>(this)] {
            if (self) self->OnClick();
        });
    }
}

engine::Button* ButtonChangeObject::Button() {
    // Looked up on first need and then kept, so callers do not depend on Awake having run.
    if (!_button) _button = GetComponent<engine::Button>();
    return _button.get();
}

void ButtonChangeObject::OnClick() {
    // A click on the tab that is already on does nothing, so its action is not run again. The
    // state is read from the active object; without one, clicks have no effect.
    if (active && !active->activeSelf()) SetActive(true);
}

void ButtonChangeObject::Init(Action onActiveAction, Action onDisActiveAction) {
    _OnActiveAction = std::move(onActiveAction);
    _OnDisActiveAction = std::move(onDisActiveAction);
}

void ButtonChangeObject::SetActive(bool isActive) {
    // A copy: the action may Init this button again, replacing the stored one while it runs.
    const Action action = isActive ? _OnActiveAction : _OnDisActiveAction;
    // The action runs before the visuals change, so this call has the last word: an action that
    // switches off every tab, this one included, still ends with this one on.
    if (action) action(this);
    UpdateUI(isActive);
}

void ButtonChangeObject::UpdateUI(bool isActive) {
    if (active) active->SetActive(isActive);
    if (disActive) disActive->SetActive(!isActive);
}

// ---- tween restarts

void ReplayTween::OnEnable() {
    // An empty list is filled from this object's own animations on the first switch-on and kept; a
    // list set beforehand is used as it is.
    if (anis.empty()) {
        for (auto* animation : GetComponents<engine::tween::TweenAnimation>())
            anis.emplace_back(animation);
    }
    for (const auto& animation : anis) {
        if (animation) animation->Restart();
    }
}

void ReplayTweensObject::RestartAllTween() {
    for (const auto& animation : tweenAnims) {
        if (animation) animation->Restart();
    }
}

// ---- preview

void PreviewControl::OnEnable() {
    if (!parent) return;
    engine::Transform* holder = parent->transform();
    const int count = holder->childCount();
    if (count == 0) return;
    // Relies on the whole-number Range leaving out its upper end: with 3 children it draws 0, 1 or
    // 2, each a valid child index.
    const int shown = engine::Random::Range(0, count);
    // Sets every child, not just the chosen one, so the child shown last time is switched off.
    for (int i = 0; i < count; ++i) holder->GetChild(i)->gameObject()->SetActive(i == shown);
}

// ---- screen fit

float SetScaleByScrean::FactorFor(int width, int height) {
    // Whole-number quotient on purpose: every screen up to twice as tall as wide gets the
    // full factor. A landscape screen (quotient 0) would make the scale infinite.
    const int q = width > 0 ? height / width : 1;
    // 1080 x 1920 has quotient 1 and gives 1.7778; 1080 x 2400 has quotient 2 and gives 0.8889.
    // The lower limit of 1 keeps a landscape screen from dividing by zero.
    return 1.7778f / static_cast<float>(std::max(q, 1));
}

void SetScaleByScrean::Start() {
    heSoTiLeManHinh = FactorFor(engine::Screen::width(), engine::Screen::height());
    StartRoutine(ScaleLater());
}

engine::Routine SetScaleByScrean::ScaleLater() {
    co_await Yielders::Get(kScaleDelaySeconds);
    // Multiplies the scale the object has at that moment, so a second run would apply the factor
    // twice; Start is what launches it.
    transform()->SetLocalScale(transform()->localScale() * heSoTiLeManHinh);
}

void CameraAspect::Awake() {
    if (auto* camera = GetComponent<engine::Camera>()) camera->SetAspect(camAspect);
}

void TestScroll::ListenerMethod(engine::Vector2 value) {
    engine::Vector3 p = transform()->position();
    // Set from the scroll value and not added up, so repeated events do not drift: a value of 0.5
    // with speed 10 puts y at -5. x and z are kept.
    p.y = -value.y * speed;
    transform()->SetPosition(p);
}

void TestScroll::Listener3D(engine::Vector2 value) {
    engine::Vector3 p = transform()->position();
    // The vertical scroll value drives the sideways position here, with its sign unchanged.
    p.x = speed * value.y;
    transform()->SetPosition(p);
}

void TestScroll::SetDefaultPosition() {
    transform()->SetPosition(engine::Vector3::zero());
}

engine::SpritePtr SpriteFiller::GetSprite(const engine::Texture2DPtr& texture, float percent) {
    if (!texture) return nullptr;
    textWidth = static_cast<float>(texture->width());
    // percent is a fraction: 0.25 of a texture 200 high gives a piece 50 high. It is not clamped,
    // so callers must keep it between 0 and 1.
    textHeight = static_cast<float>(texture->height()) * percent;
    return engine::Sprite::Create(texture, engine::Rect(0, 0, textWidth, textHeight),
                                  engine::Vector2(0.5f, 1.0f));
}

// ---- skeletal colour debug

void MyRigmoraEditor::Start() {
    std::shared_ptr<engine::Skeleton> skeleton;
    if (skeAnim) skeleton = skeAnim->skeleton();
    // The animator's skeleton replaces the one from skeAnim when both are set. Only this branch
    // fills ske, so the colour swing below runs for the animator alone.
    if (skeAnimtor) {
        skeleton = skeAnimtor->skeleton();
        ske = skeleton;
    }
    if (!skeleton) return;
    if (auto slot = skeleton->FindSlot("body")) {
        data = slot->data();
        slot->SetColor(inputColor);
    }
    if (!ske) return;
    const std::weak_ptr<engine::Skeleton> weak = ske;
    // Swings the skeleton's colour to red and back without end. The callbacks hold it weakly, so
    // the tween does not keep the skeleton alive.
    engine::tween::LinkTo(engine::tween::To(
                              [weak] {
                                  auto s = weak.lock();
                                  return s ? s->color() : engine::Color::white();
                              },
                              [weak](engine::Color c) {
                                  if (auto s = weak.lock()) s->SetColor(c);
                              },
                              engine::Color::red(), kSwingSeconds)
                              .SetLoops(-1, engine::tween::LoopType::Yoyo),
                          this);
}

void MyRigmoraEditor::Update() {
    if (!data) return;
    // Written every frame, so a change of inputColor reaches the slot's data while running; Start
    // colours the slot itself only once. Alpha is forced to 0 here.
    data->color = engine::Color(inputColor.r, inputColor.g, inputColor.b, 0.0f);
    engine::Debug::Log(data->name);
}
