/*
 * Steps particle systems through time and turns their particles into quads to draw.
 * ParticleSimulation keeps a list of awake systems; once a frame its Advance hands each live one a
 * time step, which StepSelf spends on moving the old particles and then on births, through
 * EmitFromModules and EmitOne. Play, Emit, Simulate and SetParticles wake a system, and it leaves
 * the list once it is stopped and has no particles. Particles are stored in the system's
 * simulation space, and bounds and BuildGeometry take them to world space. A particle keeps just
 * its seed for random choices, so size, colour and velocity over lifetime are worked out afresh
 * whenever they are needed.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/base/base.h"
#include "engine/time/time.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
// Floor for the cycle length. With a duration of zero the loop in StepSelf would have no cycle
// time to advance through.
constexpr float kMinDuration = 0.05f;
// A rate or burst asking for more than this in one go is cut (the particle cap is far lower).
constexpr double kMaxOwed = 1.0e7;

// Decides whether the frame loop may advance a system. Objects in Scene::Prototypes() are held
// still even when their system is on the awake list.
bool IsLive(const ParticleSystem* ps) {
    const GameObject* go = ps->gameObject();
    return go != nullptr && !ps->IsDestroyed() && ps->isActiveAndEnabled() &&
           go->scene() != Scene::Prototypes();
}

// A float in [0, 1] from a particle's seed, different for each use (`salt`).
float SeedLerp(std::uint32_t seed, std::uint32_t salt) {
    // Mixes seed and salt so that nearby seeds give unrelated results. The same pair gives the
    // same number on each call, which is what lets a particle keep its random choices without
    // storing them.
    std::uint32_t h = seed ^ (salt * 0x9e3779b9u);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Keeps the top 24 bits, as many as a float holds exactly, so the largest result is just under
    // 1.
    return float(h >> 8) * (1.0f / float(1u << 24));
}

// One number for each random use, so that a particle with a high size draw does not also get a
// high colour or speed draw. Changing a value changes how particles with a given seed look.
enum Salt : std::uint32_t {
    kSaltSize = 1,
    kSaltColor,
    kSaltVelocityX,
    kSaltVelocityY,
    kSaltVelocityZ,
    kSaltRotation,
    kSaltGravity,
};

// Place of `t` in the cycle as 0..1, the input of the curves read over the cycle. A duration of
// zero or less gives 0 instead of a division by zero.
float NormalizedOf(float t, float duration) {
    return duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 0.0f;
}

// A value that needs a random point between two bounds draws one; the others draw nothing.
float Draw(const MinMaxCurve& c, float t) {
    const bool random = c.mode == ParticleSystemCurveMode::TwoConstants ||
                        c.mode == ParticleSystemCurveMode::TwoCurves;
    // The lerp of 0 is ignored by the modes that get it, Constant and Curve. Not drawing for them
    // leaves the shared random sequence untouched.
    return c.Evaluate(t, random ? Random::value() : 0.0f);
}

// The same rule as Draw, for colours. RandomColor counts as random because its lerp picks the
// place on the gradient.
Color DrawColor(const MinMaxGradient& g, float t) {
    const bool random = g.mode == ParticleSystemGradientMode::TwoColors ||
                        g.mode == ParticleSystemGradientMode::TwoGradients ||
                        g.mode == ParticleSystemGradientMode::RandomColor;
    return g.Evaluate(t, random ? Random::value() : 0.0f);
}

// A soft round dot, the picture of particles that have none of their own.
const Texture2D& DefaultDot() {
    // Built on first use and then shared by the systems that need it; the static initialiser runs
    // once.
    static const std::shared_ptr<Texture2D> dot = [] {
        constexpr int n = 32;
        auto t = std::make_shared<Texture2D>(n, n);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Samples at the pixel's centre, mapped to -1..1 across the picture: column 0 of
                // 32 lies at -0.96875, column 31 at 0.96875.
                const float dx = (float(x) + 0.5f) / n * 2.0f - 1.0f;
                const float dy = (float(y) + 0.5f) / n * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                // The factor 1.6 makes a solid core with a soft rim: alpha stays 1 up to d =
                // 0.375, is 0.48 at d = 0.7 and reaches 0 at the circle's edge.
                t->SetPixel(x, y, Color(1, 1, 1, std::min(1.0f, a * 1.6f)));
            }
        }
        t->SetWrapMode(TextureWrapMode::Clamp);
        t->Apply();
        t->SetName("Default-Particle");
        return t;
    }();
    return *dot;
}

}  // namespace

// ---- MinMaxCurve / MinMaxGradient

float MinMaxCurve::Evaluate(float t, float lerp) const {
    // Every named mode returns inside the switch; the return after it catches a mode value outside
    // the enum.
    switch (mode) {
        case ParticleSystemCurveMode::Constant:
            return constant;
        case ParticleSystemCurveMode::TwoConstants:
            return constantMin + (constantMax - constantMin) * lerp;
        case ParticleSystemCurveMode::Curve:
            return curve.Evaluate(t) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves: {
            const float lo = curveMin.Evaluate(t), hi = curve.Evaluate(t);
            return (lo + (hi - lo) * lerp) * curveMultiplier;
        }
    }
    return constant;
}

// Estimates the peak from the keys and from 17 even samples over 0..1. An empty curve starts from
// 0, since it has no first key to read.
float MinMaxCurve::MaxValue() const {
    auto curveMax = [](const AnimationCurve& c) {
        float m = c.length() == 0 ? 0.0f : c.keys().front().value;
        for (const Keyframe& k : c.keys()) m = std::max(m, k.value);
        // Between keys a Hermite segment may overshoot a little; sample it too.
        for (int i = 0; i <= 16; ++i) m = std::max(m, c.Evaluate(float(i) / 16.0f));
        return m;
    };
    switch (mode) {
        case ParticleSystemCurveMode::Constant:
            return constant;
        case ParticleSystemCurveMode::TwoConstants:
            // Takes the larger of the two because nothing forces constantMin to be below
            // constantMax.
            return std::max(constantMin, constantMax);
        case ParticleSystemCurveMode::Curve:
            return curveMax(curve) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves:
            return std::max(curveMax(curve), curveMax(curveMin)) * curveMultiplier;
    }
    return constant;
}

void MinMaxCurve::VisitFields(FieldVisitor& v) {
    v("mode", mode);
    v("constant", constant);
    v("constantMin", constantMin);
    v("constantMax", constantMax);
    v("curveMultiplier", curveMultiplier);
    v("curve", curve);
    v("curveMin", curveMin);
}

Color MinMaxGradient::Evaluate(float t, float lerp) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color:
            return color;
        case ParticleSystemGradientMode::Gradient:
            return gradient.Evaluate(t);
        case ParticleSystemGradientMode::TwoColors:
            return Color::Lerp(colorMin, color, lerp);
        case ParticleSystemGradientMode::TwoGradients:
            return Color::Lerp(gradientMin.Evaluate(t), gradient.Evaluate(t), lerp);
        case ParticleSystemGradientMode::RandomColor:
            // Here `lerp` is the position on the gradient and `t` plays no part, so a particle
            // gets one fixed colour from it.
            return gradient.Evaluate(lerp);
    }
    return color;
}

void MinMaxGradient::VisitFields(FieldVisitor& v) {
    v("mode", mode);
    v("color", color);
    v("colorMin", colorMin);
    v("gradient", gradient);
    v("gradientMin", gradientMin);
}

// ---- modules

void ParticleMainModule::VisitFields(FieldVisitor& v) {
    v("duration", duration);
    v("loop", loop);
    v("startDelay", startDelay);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startRotation", startRotation);
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("simulationSpace", simulationSpace);
    v("customSimulationSpace", customSimulationSpace);
    v("playOnAwake", playOnAwake);
    v("maxParticles", maxParticles);
    v("simulationSpeed", simulationSpeed);
    v("useUnscaledTime", useUnscaledTime);
}

void ParticleBurst::VisitFields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycleCount", cycleCount);
    v("repeatInterval", repeatInterval);
    v("probability", probability);
}

void ParticleEmissionModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
}

void ParticleShapeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("shapeType", shapeType);
    v("angle", angle);
    v("radius", radius);
    v("radiusThickness", radiusThickness);
    v("arc", arc);
    v("scale", scale);
    v("position", position);
    v("rotation", rotation);
    v("randomDirectionAmount", randomDirectionAmount);
}

void ParticleColorOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("color", color);
}

void ParticleSizeOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("size", size);
}

void ParticleVelocityOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("x", x);
    v("y", y);
    v("z", z);
}

void ParticleRotationOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("angularVelocity", angularVelocity);
}

// ---- Particle

float Particle::NormalizedAge() const {
    // Written as a negation so that a NaN lifetime also counts as fully aged, and the division
    // below never sees zero.
    if (!(startLifetime > 0.0f)) return 1.0f;
    // Runs from 0 at birth to 1 at death: with a lifetime of 2 and 0.5 left the age is 0.75. The
    // clamp covers particles whose remaining time was set above their lifetime.
    return std::clamp(1.0f - remainingLifetime / startLifetime, 0.0f, 1.0f);
}

float Particle::GetCurrentSize(const ParticleSystem& system) const {
    float size = startSize;
    const auto& m = system.sizeOverLifetime();
    // The curve multiplies the start size. The lerp comes from the seed, so a particle stays at
    // the same place between the two bounds for its whole life instead of flickering.
    if (m.enabled) size *= m.size.Evaluate(NormalizedAge(), SeedLerp(randomSeed, kSaltSize));
    return size;
}

Color32 Particle::GetCurrentColor(const ParticleSystem& system) const {
    const auto& m = system.colorOverLifetime();
    // Returned as stored, without a trip through float colours.
    if (!m.enabled) return startColor;
    const Color c = m.color.Evaluate(NormalizedAge(), SeedLerp(randomSeed, kSaltColor));
    return Color32(Color(startColor) * c);
}

// ---- ParticleSystem: life

ParticleSystem::ParticleSystem() : simulation_(Engine::CurrentSystem<ParticleSimulation>()) {
    if (simulation_ != nullptr) simulation_->Add(this);
}

// Copies the settings only. Particles, clock, playback state and burst counts are not in the list
// and start at their defaults, and the copy registers to get a creation number of its own.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Renderer(other),
      simulation_(Engine::CurrentSystem<ParticleSimulation>()),
      main_(other.main_),
      emission_(other.emission_),
      shape_(other.shape_),
      colorOverLifetime_(other.colorOverLifetime_),
      sizeOverLifetime_(other.sizeOverLifetime_),
      velocityOverLifetime_(other.velocityOverLifetime_),
      rotationOverLifetime_(other.rotationOverLifetime_),
      sprite_(other.sprite_) {
    if (simulation_ != nullptr) simulation_->Add(this);
}

ParticleSystem::~ParticleSystem() {
    // The awake list holds raw pointers, so a system has to leave it before its memory goes.
    if (simulation_ != nullptr) simulation_->Remove(this);
}

void ParticleSystem::OnEnable() {
    if (main_.playOnAwake) {
        // PlaySelf resumes a paused system and ignores a playing one. Setting Stopped first makes
        // enabling begin a new run.
        state_ = State::Stopped;
        PlaySelf();
    }
}

// Leaves the awake list alone: the next ParticleSimulation::Advance finds the system stopped and
// empty and drops it.
void ParticleSystem::OnDisable() {
    particles_.clear();
    state_ = State::Stopped;
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("main", main_);
    v("emission", emission_);
    v("shape", shape_);
    v("colorOverLifetime", colorOverLifetime_);
    v("sizeOverLifetime", sizeOverLifetime_);
    v("velocityOverLifetime", velocityOverLifetime_);
    v("rotationOverLifetime", rotationOverLifetime_);
    v("sprite", sprite_);
}

// ---- playback

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) const {
    std::vector<ParticleSystem*> out{const_cast<ParticleSystem*>(this)};
    if (!withChildren || gameObject() == nullptr) return out;
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(false)) {
        if (ps != this) out.push_back(ps);
    }
    return out;
}

// Resets the clock for a new run and draws a new start delay. Existing particles are left alive,
// so a system stopped without clearing can be played again while its old particles fade. Looping
// does not come through here, so the delay is not repeated each cycle.
void ParticleSystem::Restart() {
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    cycleDone_ = false;
    burstFired_.assign(emission_.bursts.size(), 0);
    delayLeft_ = std::max(0.0f, Draw(main_.startDelay, 0.0f));
}

void ParticleSystem::Wake() {
    if (simulation_ != nullptr) simulation_->Wake(this);
}

void ParticleSystem::PlaySelf() {
    // Playing twice is harmless to the clock. Only a stopped system restarts; a paused one goes on
    // from where it was.
    if (state_ == State::Playing) return;
    if (state_ == State::Stopped) Restart();
    state_ = State::Playing;
    Wake();
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->PlaySelf();
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        if (ps->state_ == State::Playing) ps->state_ = State::Paused;
    }
}

// Without clearing, the particles already born live on, since StepSelf still moves them in the
// Stopped state. Stopping a paused system therefore sets its particles moving again.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->state_ = State::Stopped;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->particles_.clear();
}

// A stopped system counts as alive until its last particle is gone.
bool ParticleSystem::IsAlive(bool withChildren) const {
    for (const ParticleSystem* ps : Family(withChildren)) {
        if (ps->state_ == State::Playing || !ps->particles_.empty()) return true;
    }
    return false;
}

bool ParticleSystem::isEmitting() const {
    // True during the start delay as well, because the cycle is still to come.
    return state_ == State::Playing && !cycleDone_;
}

void ParticleSystem::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    time_ = std::clamp(seconds, 0.0f, std::max(kMinDuration, main_.duration));
    // Bursts before the new time count as fired, so moving the clock does not replay them.
    burstFired_.assign(emission_.bursts.size(), 0);
    for (std::size_t i = 0; i < emission_.bursts.size(); ++i) {
        const ParticleBurst& b = emission_.bursts[i];
        // The floor keeps the loop below moving forward when the repeat interval is zero or
        // negative.
        const float interval = std::max(1e-3f, b.repeatInterval);
        int fired = 0;
        // The comparison is strict, to match EmitFromModules, where a burst at the very start of a
        // segment still fires. With a burst at 0 repeating every 0.5, moving to 1.0 counts two as
        // fired and leaves the one at 1.0 to come.
        while ((b.cycleCount <= 0 || fired < b.cycleCount) &&
               b.time + float(fired) * interval < time_)
            ++fired;
        burstFired_[i] = fired;
    }
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart, bool fixedTimeStep) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    // With fixed steps the time is cut up and the last step takes the rest: 0.05 seconds at 0.02
    // runs as 0.02, 0.02 and 0.01. Otherwise it is all one step.
    const float step = fixedTimeStep ? std::max(1e-3f, Time::fixedDeltaTime()) : seconds;
    for (ParticleSystem* ps : Family(withChildren)) {
        if (restart) {
            ps->particles_.clear();
            ps->state_ = State::Stopped;
        }
        // Covers both a requested restart and a system that was not running; a paused or playing
        // one continues from its present clock.
        if (ps->state_ == State::Stopped) ps->Restart();
        // StepSelf does nothing while paused, so the state has to be Playing for the loop.
        ps->state_ = State::Playing;
        ps->Wake();
        float left = seconds;
        while (left > 0.0f) {
            const float dt = std::min(step, left);
            ps->StepSelf(dt);
            left -= dt;
        }
        // Left paused so that the frame loop does not move the result on. A system that ran out
        // during the steps is already Stopped and stays so.
        if (ps->state_ == State::Playing) ps->state_ = State::Paused;
    }
}

void ParticleSystem::Advance(float dt) {
    // Drops zero steps, as with a stopped clock, and values that are not finite, which would spoil
    // every position.
    if (std::isfinite(dt) && dt > 0.0f) StepSelf(dt);
}

// ---- spaces

AffineMatrix ParticleSystem::SimulationToWorld() const {
    switch (main_.simulationSpace) {
        case ParticleSystemSimulationSpace::Local:
            if (const Transform* t = transform()) return t->localToWorldMatrix();
            return {};
        case ParticleSystemSimulationSpace::World:
            return {};
        case ParticleSystemSimulationSpace::Custom:
            if (const Transform* t = main_.customSimulationSpace.get()) {
                return t->localToWorldMatrix();
            }
            return {};
    }
    return {};
}

AffineMatrix ParticleSystem::LocalToSimulation() const {
    if (main_.simulationSpace == ParticleSystemSimulationSpace::Local) return {};
    const Transform* t = transform();
    const AffineMatrix local = t ? t->localToWorldMatrix() : AffineMatrix{};
    // Read from right to left: the system's own space to world, then world to simulation space.
    // For Local the two cancel out, hence the early return.
    return SimulationToWorld().inverse() * local;
}

// Quads are built in world units, so a local system has to apply its object's scale to particle
// sizes by hand. It uses the mean of the x and y scales without sign: (2, -4) gives 3.
float ParticleSystem::SizeScale() const {
    if (main_.simulationSpace != ParticleSystemSimulationSpace::Local) return 1.0f;
    const Transform* t = transform();
    if (t == nullptr) return 1.0f;
    const Vector3 s = t->lossyScale();
    return 0.5f * (std::fabs(s.x) + std::fabs(s.y));
}

// ---- emission

ParticleSystem::BirthFrame ParticleSystem::BirthFrameNow() const {
    return {LocalToSimulation(), SimulationToWorld().inverse().MultiplyVector(Vector3(0, -kGravity, 0))};
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Works in any playback state. Waking lets the frame loop age the particles even when the
    // system is stopped.
    Wake();
    const BirthFrame frame = BirthFrameNow();
    for (int i = 0; i < count; ++i) EmitOne(nullptr, 0.0f, frame);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    if (count <= 0) return;
    Wake();
    const BirthFrame frame = BirthFrameNow();
    for (int i = 0; i < count; ++i) EmitOne(&params, 0.0f, frame);
}

// Makes one particle, `age` seconds old. It reads time_ as the moment of birth for the curves over
// the cycle, so a caller that places births inside a step sets time_ first.
void ParticleSystem::EmitOne(const EmitParams* params, float age, const BirthFrame& frame) {
    if (static_cast<int>(particles_.size()) >= std::max(0, main_.maxParticles)) return;
    const float duration = std::max(kMinDuration, main_.duration);
    const float t = NormalizedOf(time_, duration);

    // The shape's point and direction in the system's own space.
    Vector3 pos, dir = Vector3::up();
    if (shape_.enabled) {
        const float thickness = std::clamp(shape_.radiusThickness, 0.0f, 1.0f);
        switch (shape_.shapeType) {
            case ParticleSystemShapeType::Cone: {
                // `s` sets both the place along the base line and the lean, so particles fan
                // outwards. With thickness 1, radius 1 and angle 25, s = -0.4 starts at x = -0.4
                // and leans 10 degrees left. Thickness 0 leaves just the two edges.
                const float mag = 1.0f - thickness * Random::value();
                const float s = Random::value() < 0.5f ? -mag : mag;
                const float a = s * shape_.angle * Mathf::Deg2Rad;
                pos = Vector3(s * shape_.radius, 0, 0);
                dir = Vector3(std::sin(a), std::cos(a), 0);
                break;
            }
            case ParticleSystemShapeType::Circle: {
                const float theta = Random::value() * shape_.arc * Mathf::Deg2Rad;
                const float inner = 1.0f - thickness;
                // The square root spreads points evenly by area instead of crowding the centre:
                // for a full disc a draw of 0.25 gives half the radius. Thickness 0 makes `inner`
                // 1 and puts every point on the rim.
                const float r = shape_.radius *
                                std::sqrt(inner * inner + (1.0f - inner * inner) * Random::value());
                dir = Vector3(std::cos(theta), std::sin(theta), 0);
                pos = dir * r;
                break;
            }
            case ParticleSystemShapeType::Box:
                // Spread around the centre of the box; the direction stays up.
                pos = Vector3((Random::value() - 0.5f) * shape_.scale.x,
                              (Random::value() - 0.5f) * shape_.scale.y,
                              (Random::value() - 0.5f) * shape_.scale.z);
                break;
        }
        if (shape_.randomDirectionAmount > 0.0f) {
            const Vector2 r = Random::insideUnitCircle().normalized();
            const Vector3 mixed = Vector3::Lerp(
                dir, Vector3(r.x, r.y, 0), std::clamp(shape_.randomDirectionAmount, 0.0f, 1.0f));
            // A blend of two opposite directions can cancel to nearly nothing, which has no
            // direction to normalise. The shape's own direction is kept then.
            if (mixed.sqrMagnitude() > 1e-12f) dir = mixed.normalized();
        }
        // Most shapes are not turned: no Euler turn (three sines and cosines) per particle.
        if (const Vector3& r = shape_.rotation; r.x != 0.0f || r.y != 0.0f || r.z != 0.0f) {
            const Quaternion q = Quaternion::Euler(shape_.rotation);
            pos = q * pos;
            dir = q * dir;
        }
        // Added after the turn, so the rotation spins the shape about its own origin and does not
        // swing its position around.
        pos = pos + shape_.position;
    }
    const AffineMatrix& toSim = frame.localToSimulation;
    Particle p;
    p.position = toSim.MultiplyPoint(pos);
    Vector3 simDir = toSim.MultiplyVector(dir);
    // Removes the scale picked up from the matrix, so the start speed is in simulation units
    // whatever the object's scale.
    if (simDir.sqrMagnitude() > 1e-12f) simDir = simDir.normalized();
    // These values are drawn even when `params` replaces them below, so overrides do not change
    // how many random numbers a particle uses. Reordering the draws changes what a given random
    // sequence produces.
    p.velocity = simDir * Draw(main_.startSpeed, t);
    p.startLifetime = Draw(main_.startLifetime, t);
    p.startSize = Draw(main_.startSize, t);
    p.rotation = Draw(main_.startRotation, t);
    p.startColor = Color32(DrawColor(main_.startColor, t));
    p.randomSeed = Random::Shared().NextUInt();

    if (params) {
        // Positions and velocities in `params` are taken as simulation-space values and do not
        // pass through the matrix.
        if (params->position) {
            p.position =
                params->applyShapeToPosition ? p.position + *params->position : *params->position;
        }
        if (params->velocity) p.velocity = *params->velocity;
        if (params->startSize) p.startSize = *params->startSize;
        if (params->startLifetime) p.startLifetime = *params->startLifetime;
        if (params->startColor) p.startColor = *params->startColor;
        if (params->rotation) p.rotation = *params->rotation;
        if (params->angularVelocity) p.angularVelocity = *params->angularVelocity;
        if (params->randomSeed) p.randomSeed = *params->randomSeed;
    }
    // Checked after the overrides, which may supply the lifetime. The negation also rejects NaN.
    if (!(p.startLifetime > 0.0f)) return;
    p.remainingLifetime = p.startLifetime - age;
    // Born and dead within the same step, so it is never stored.
    if (p.remainingLifetime <= 0.0f) return;
    if (age > 0.0f) {
        // Born part way through this step: catch up with the rest of it.
        const Vector3 g =
            frame.down * main_.gravityModifier.Evaluate(t, SeedLerp(p.randomSeed, kSaltGravity));
        // Exact motion under constant pull, so births spread over a step do not bunch up. At full
        // gravity an age of 0.1 adds a fall of about 0.049 units. The position must come first, as
        // it needs the velocity at birth.
        p.position = p.position + p.velocity * age + g * (0.5f * age * age);
        p.velocity = p.velocity + g * age;
        p.rotation += p.angularVelocity * age;
    }
    particles_.push_back(p);
}

// Emission between cycle times `from` and `to` of a step that ends `endGap` seconds after
// `to` (so a particle born at cycle time b has aged (to - b) + endGap by the step's end).
void ParticleSystem::EmitFromModules(float from, float to, float endGap) {
    if (!emission_.enabled || to <= from) return;
    const float duration = std::max(kMinDuration, main_.duration);
    // time_ is moved to each birth for EmitOne's sake and put back at the end; StepSelf advances
    // the real clock.
    const float saved = time_;
    std::optional<BirthFrame> frame;
    // Built at the first birth, so a segment that emits nothing pays for no matrix inverse.
    auto birthFrame = [&]() -> const BirthFrame& {
        if (!frame) frame = BirthFrameNow();
        return *frame;
    };

    // One rate serves the whole segment, read at its middle.
    const float rate = Draw(emission_.rateOverTime, NormalizedOf(0.5f * (from + to), duration));
    if (rate > 0.0f && std::isfinite(rate)) {
        // The fraction of a particle left over is carried on. At rate 10 over 0.25 seconds 2.5 are
        // owed: two are born and 0.5 is carried, so the next such segment owes 3.
        const double owed = std::min(kMaxOwed, double(emitCarry_) + double(rate) * (to - from));
        const auto whole = static_cast<long long>(owed);
        for (long long i = 1; i <= whole; ++i) {
            // Leaves the loop at the cap instead of letting EmitOne refuse up to millions of
            // calls.
            if (static_cast<int>(particles_.size()) >= main_.maxParticles) break;
            // The carry brings the births forward so the spacing stays even across segments. At
            // rate 10 the first segment gives 0.1 and 0.2; the next, from 0.25 with carry 0.5,
            // begins at 0.3.
            const float birth = from + float((double(i) - emitCarry_) / rate);
            time_ = birth;
            EmitOne(nullptr, std::max(0.0f, to - birth) + endGap, birthFrame());
        }
        // Just the fraction is kept. Whole particles refused at the cap are not owed later.
        emitCarry_ = float(owed - double(whole));
    }

    // The burst list may have changed length since the counts were last reset; counts already
    // there keep their values.
    if (burstFired_.size() != emission_.bursts.size()) {
        burstFired_.resize(emission_.bursts.size(), 0);
    }
    // Segments include their start but not their end, so a burst on a border fires once. The
    // cycle's last segment also includes its end, because no later segment begins at `duration`.
    const bool lastSegment = to >= duration;
    for (std::size_t i = 0; i < emission_.bursts.size(); ++i) {
        const ParticleBurst& b = emission_.bursts[i];
        const float interval = std::max(1e-3f, b.repeatInterval);
        // A burst can fire several times in one segment; burstFired_ is the number of the next
        // repeat.
        for (;;) {
            if (b.cycleCount > 0 && burstFired_[i] >= b.cycleCount) break;
            const float at = b.time + float(burstFired_[i]) * interval;
            if (at > duration) break;
            const bool inside = at >= from && (at < to || (lastSegment && at <= to));
            if (!inside) break;
            // Counted before the probability roll, so a failed roll uses up this repeat and
            // `continue` goes on to the next one.
            ++burstFired_[i];
            if (b.probability < 1.0f && Random::value() > b.probability) continue;
            time_ = at;
            const float n = Draw(b.count, NormalizedOf(at, duration));
            // Fractions are cut off, so a count of 2.9 emits 2, and negative counts emit none.
            const auto count =
                static_cast<long long>(std::min<double>(kMaxOwed, std::max(0.0f, n)));
            for (long long k = 0; k < count; ++k) {
                if (static_cast<int>(particles_.size()) >= main_.maxParticles) break;
                EmitOne(nullptr, std::max(0.0f, to - at) + endGap, birthFrame());
            }
        }
    }
    time_ = saved;
}

// ---- stepping

void ParticleSystem::StepSelf(float dt) {
    if (state_ == State::Paused || !(dt > 0.0f)) return;
    const float duration = std::max(kMinDuration, main_.duration);

    // Particles alive before this step move by the whole step.
    if (!particles_.empty()) {
        const float t = NormalizedOf(time_, duration);
        // Skips the matrix inverse and the per-particle work when gravity is a constant zero.
        const bool gravity = main_.gravityModifier.mode != ParticleSystemCurveMode::Constant ||
                             main_.gravityModifier.constant != 0.0f;
        const Vector3 down = gravity ? SimulationToWorld().inverse().MultiplyVector(Vector3(0, -kGravity, 0))
                                     : Vector3::zero();
        const bool vel = velocityOverLifetime_.enabled;
        const bool rot = rotationOverLifetime_.enabled;
        // Packs the survivors towards the front in place. `kept` never passes `i`, so no unread
        // particle is overwritten, and the order of birth is kept.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < particles_.size(); ++i) {
            Particle p = particles_[i];
            p.remainingLifetime -= dt;
            if (!(p.remainingLifetime > 0.0f)) continue;
            if (gravity) {
                const float k =
                    main_.gravityModifier.Evaluate(t, SeedLerp(p.randomSeed, kSaltGravity));
                // The velocity changes before the position uses it, and gravity builds up in the
                // stored particle.
                p.velocity = p.velocity + down * (k * dt);
            }
            // Velocity and spin over lifetime go into these local copies. Added to the stored
            // particle they would pile up with every step.
            Vector3 v = p.velocity;
            float spin = p.angularVelocity;
            if (vel || rot) {
                const float age = p.NormalizedAge();
                if (vel) {
                    const auto& m = velocityOverLifetime_;
                    v = v + Vector3(m.x.Evaluate(age, SeedLerp(p.randomSeed, kSaltVelocityX)),
                                    m.y.Evaluate(age, SeedLerp(p.randomSeed, kSaltVelocityY)),
                                    m.z.Evaluate(age, SeedLerp(p.randomSeed, kSaltVelocityZ)));
                }
                if (rot) {
                    spin += rotationOverLifetime_.angularVelocity.Evaluate(
                        age, SeedLerp(p.randomSeed, kSaltRotation));
                }
            }
            p.position = p.position + v * dt;
            p.rotation += spin * dt;
            particles_[kept++] = p;
        }
        particles_.resize(kept);
    }

    // A stopped system has had its particles moved and emits nothing.
    if (state_ != State::Playing) return;
    float left = dt;
    if (delayLeft_ > 0.0f) {
        // What the delay leaves of the step goes to emission: a delay of 0.3 and a step of 0.5
        // leave 0.2.
        const float used = std::min(delayLeft_, left);
        delayLeft_ -= used;
        left -= used;
    }
    // Cuts the step at the end of each cycle. With duration 1, time 0.9 and a step of 0.3, the
    // segments are 0.9 to 1.0 with 0.2 still to follow, then 0 to 0.2 with nothing after.
    while (left > 0.0f && !cycleDone_) {
        const float from = time_;
        const float to = std::min(duration, from + left);
        // Has to come before the emission call, which takes the time remaining after this segment
        // as `endGap`.
        left -= to - from;
        EmitFromModules(from, to, left);
        time_ = to;
        if (time_ >= duration) {
            if (main_.loop) {
                time_ = 0.0f;
                // Lets the bursts fire again in the new cycle. The emission carry is kept, so the
                // rate runs on smoothly across the loop.
                burstFired_.assign(emission_.bursts.size(), 0);
            } else {
                cycleDone_ = true;
            }
        }
        // A remainder too small to change `from` in float would otherwise keep the loop going for
        // ever.
        if (to <= from) break;  // nothing left to advance
    }
    // A system that does not loop ends when its last particle dies, which lets the simulation drop
    // it from the awake list.
    if (cycleDone_ && particles_.empty()) state_ = State::Stopped;
}

// ---- reading and writing particles

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const std::size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles, int size) {
    // A negative size means the whole span, and a size beyond the span is cut to it.
    std::size_t n = size < 0 ? particles.size() : std::min(particles.size(), std::size_t(size));
    // The floor at 0 matters because a negative cap would turn into a huge unsigned number.
    n = std::min(n, static_cast<std::size_t>(std::max(0, main_.maxParticles)));
    // The span must not point into this system's own particles, since assign may overwrite or free
    // them while reading.
    particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
    Wake();
}

// ---- drawing

namespace {
struct Picture {
    const Texture* texture = nullptr;  // null: the material's main texture
    Vector2 uvLo{0, 0}, uvHi{1, 1};
    float aspect = 1.0f;  // height over width
};
}  // namespace

// Picks the picture in order: the system's sprite, then a main texture from the property block or
// material, then the built-in dot. The texture pointer is borrowed, so its owner must outlive the
// use.
static Picture PictureOf(const ParticleSystem& ps) {
    Picture pic;
    if (const SpritePtr& s = ps.sprite(); s && s->texture()) {
        const Rect r = s->rect();
        const float tw = float(s->texture()->width()), th = float(s->texture()->height());
        pic.texture = s->texture().get();
        // Turns the sprite's pixel rectangle into 0..1 coordinates: x 64 and width 32 in a texture
        // 128 wide give 0.5 to 0.75.
        pic.uvLo = {r.x / tw, r.y / th};
        pic.uvHi = {(r.x + r.width) / tw, (r.y + r.height) / th};
        pic.aspect = r.width > 0.0f ? r.height / r.width : 1.0f;
        return pic;
    }
    const bool blockTexture = ps.propertyBlock().GetTexture("_MainTex") != nullptr;
    if (blockTexture || ps.sharedMaterial()->mainTexture()) return pic;
    pic.texture = &DefaultDot();
    return pic;
}

// The picture's height over its width, as PictureOf gives it, without its texture coordinates.
static float AspectOf(const ParticleSystem& ps) {
    const SpritePtr& s = ps.sprite();
    if (!s || !s->texture()) return 1.0f;
    const Rect r = s->rect();
    return r.width > 0.0f ? r.height / r.width : 1.0f;
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return Renderer::bounds();
    const AffineMatrix m = SimulationToWorld();
    // Half the diagonal covers any rotation of the quad.
    const float reach = SizeScale() * std::max(1.0f, AspectOf(*this)) * 0.7072f;
    const bool sized = sizeOverLifetime_.enabled;
    // Starts inside out, so the first particle sets both corners.
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = -lo;
    for (const Particle& p : particles_) {
        const Vector3 c = m.MultiplyPoint(p.position);
        const float r = std::fabs(sized ? p.GetCurrentSize(*this) : p.startSize) * reach;
        // No margin in z, because the quads lie flat in the x-y plane.
        lo = Vector3(std::min(lo.x, c.x - r), std::min(lo.y, c.y - r), std::min(lo.z, c.z));
        hi = Vector3(std::max(hi.x, c.x + r), std::max(hi.y, c.y + r), std::max(hi.z, c.z));
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

bool ParticleSystem::BuildGeometry(DrawGeometry& out) const {
    if (particles_.empty()) return false;
    const Picture pic = PictureOf(*this);
    // May be null, which stands for the material's own main texture.
    out.texture = pic.texture;
    const AffineMatrix m = SimulationToWorld();
    const float scale = SizeScale();
    out.vertices.reserve(out.vertices.size() + particles_.size() * 4);
    out.indices.reserve(out.indices.size() + particles_.size() * 6);
    for (const Particle& p : particles_) {
        const Vector3 c = m.MultiplyPoint(p.position);
        const float size = p.GetCurrentSize(*this) * scale;
        // Leaves out particles shrunk to nothing, and NaN or negative sizes with them.
        if (!(size > 0.0f)) continue;
        const Color color(p.GetCurrentColor(*this));
        // The size is the full width; the height follows from the picture's aspect.
        const float hw = 0.5f * size, hh = 0.5f * size * pic.aspect;
        const float a = p.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(a), sn = std::sin(a);
        // Turns the corner about the particle's centre. `u` and `v` address the sprite's part of
        // the texture, while `lu` and `lv` run 0..1 over the quad itself.
        auto corner = [&](float x, float y, float u, float v, float lu, float lv) {
            return DrawVertex{Vector3(c.x + x * cs - y * sn, c.y + x * sn + y * cs, c.z),
                              {u, v},
                              color,
                              {lu, lv}};
        };
        out.AddQuad(corner(-hw, -hh, pic.uvLo.x, pic.uvLo.y, 0, 0),
                    corner(hw, -hh, pic.uvHi.x, pic.uvLo.y, 1, 0),
                    corner(hw, hh, pic.uvHi.x, pic.uvHi.y, 1, 1),
                    corner(-hw, hh, pic.uvLo.x, pic.uvHi.y, 0, 1));
    }
    return !out.indices.empty();
}

// ---- the frame-loop step

void ParticleSimulation::Add(ParticleSystem* system) { system->made_ = ++made_; }

void ParticleSimulation::Remove(ParticleSystem* system) {
    if (!system->awake_) return;
    // The result of find is used unchecked: awake_ on a system has to be true exactly while the
    // list holds it.
    awake_.erase(std::find(awake_.begin(), awake_.end(), system));
    system->awake_ = false;
}

void ParticleSimulation::Wake(ParticleSystem* system) {
    if (system->awake_) return;
    system->awake_ = true;
    // Keeps the list in creation order however systems are woken, so the order of stepping, and of
    // draws from the shared random numbers, does not depend on it. Waking number 3 with 2 and 5 on
    // the list gives 2, 3, 5.
    const auto at = std::upper_bound(awake_.begin(), awake_.end(), system,
                                     [](const ParticleSystem* a, const ParticleSystem* b) { return a->made_ < b->made_; });
    awake_.insert(at, system);
}

// Hints to the cache that change speed and not results. The fields listed are those a step reads,
// so keep them in line with StepSelf.
void ParticleSimulation::PrefetchFields(const ParticleSystem* ps) {
    PrefetchLines(ps);  // the object and behaviour fields IsLive reads
    PrefetchLines(&ps->particles_, 2);  // the run-time state and the main module's start
    PrefetchLines(&ps->main_.gravityModifier);
    PrefetchLines(&ps->main_.simulationSpeed);
    PrefetchLines(&ps->emission_);
    PrefetchLines(&ps->velocityOverLifetime_);
    PrefetchLines(&ps->rotationOverLifetime_);
}

// Reads the system's own fields to find the addresses, so it runs a few places after
// PrefetchFields has asked for them.
void ParticleSimulation::PrefetchPointees(const ParticleSystem* ps) {
    PrefetchLines(ps->gameObject(), 3);
    constexpr std::size_t kMostLines = 16;
    const std::size_t bytes = ps->particles_.size() * sizeof(Particle);
    // Rounds up to whole cache lines and stops at the limit, so one large system does not push out
    // everything else.
    PrefetchLines(ps->particles_.data(), std::min(kMostLines, (bytes + kCacheLine - 1) / kCacheLine));
}

void ParticleSimulation::Advance() {
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // A frame steps dozens of short bursts, each its own heap object with its particles in a
    // block of their own, and little of it is still in the cache from the last frame: the
    // pass waits for memory, not for its work. So the systems a few places ahead are asked
    // for while this one steps.
    constexpr std::size_t kAhead = 3;
    // The loop asks for fields six places ahead, so the first six systems need their own request
    // here.
    for (std::size_t k = 0; k < std::min(awake_.size(), 2 * kAhead); ++k) PrefetchFields(awake_[k]);
    std::size_t kept = 0;
    // Steps and compacts the list in one pass, so nothing called from the loop may add to or
    // remove from awake_.
    for (std::size_t k = 0; k < awake_.size(); ++k) {
        const std::size_t n = awake_.size();
        if (k + 2 * kAhead < n) PrefetchFields(awake_[k + 2 * kAhead]);
        if (k + kAhead < n) PrefetchPointees(awake_[k + kAhead]);
        ParticleSystem* ps = awake_[k];
        if (IsLive(ps)) {
            // A negative simulation speed counts as 0, which ParticleSystem::Advance then ignores:
            // time does not run backwards.
            const float dt = (ps->main().useUnscaledTime ? unscaled : scaled) *
                             std::max(0.0f, ps->main().simulationSpeed);
            ps->Advance(dt);
        }
        // Checked for systems that are not live too, which is how a disabled one leaves the list.
        // One that is merely paused stays.
        if (ps->isStopped() && ps->particles_.empty()) {
            // Cleared along with the removal, or a later Wake would take the system for listed and
            // do nothing.
            ps->awake_ = false;
            continue;
        }
        awake_[kept++] = ps;
    }
    awake_.resize(kept);
}

}  // namespace engine
