#pragma once
// Particle systems: a renderer that emits, moves and draws many small quads.
//
// Settings live in modules (plain records with public fields, loaded from content under the
// same names): `main` (duration, loop, start values, gravity, simulation space, limits),
// `emission` (rate over time and bursts), `shape` (where particles start and which way they
// fly), and the optional over-lifetime modules (colour, size, velocity, rotation).
//
// Clock: every live system is stepped once per frame in the frame loop's Animation phase
// (after Update, routines and invokes, before LateUpdate, so LateUpdate code such as a
// seeker reads and writes this frame's particles). The step is the scaled frame time, or the
// unscaled one with main.useUnscaledTime, times main.simulationSpeed. At time scale 0 a
// system stands still; Simulate() advances it by hand.
//
// States: Playing (emitting while the playback time runs), Paused (nothing moves), Stopped
// (no emission). Particles already alive keep moving while the system is stopped, so a
// stopped effect fades out on its own; a non-looping system that has emitted for its
// duration stops by itself once its last particle has died. Switching the object (or the
// component) off clears the particles and stops the system; switched on again with
// main.playOnAwake it plays from the beginning.
//
// Particles are kept in one dense array in emission order; the step moves them and drops the
// dead ones in the same pass. Positions are in the simulation space: the system's own
// transform (Local), the world (World), or main.customSimulationSpace (Custom).
// Randomness comes from the shared engine::Random, so a seeded run repeats itself.
//
// Units: seconds, world units, degrees (rotation is counter-clockwise on screen).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/time/time.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class Engine;
class ParticleSimulation;

// ---- values that may be constant, a curve, or random between two of either

enum class ParticleSystemCurveMode : std::uint8_t { Constant, Curve, TwoCurves, TwoConstants };
template <>
struct EnumText<ParticleSystemCurveMode> {
    static constexpr EnumEntry<ParticleSystemCurveMode> entries[] = {
        {ParticleSystemCurveMode::Constant, "Constant"},
        {ParticleSystemCurveMode::Curve, "Curve"},
        {ParticleSystemCurveMode::TwoCurves, "TwoCurves"},
        {ParticleSystemCurveMode::TwoConstants, "TwoConstants"}};
};

struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0.0f;     // Constant
    float constantMin = 0.0f;  // TwoConstants
    float constantMax = 0.0f;
    float curveMultiplier = 1.0f;  // Curve and TwoCurves
    AnimationCurve curve;          // Curve, and the upper curve of TwoCurves
    AnimationCurve curveMin;       // the lower curve of TwoCurves

    MinMaxCurve() = default;
    MinMaxCurve(float value) : constant(value) {}  // NOLINT: a number is a constant curve
    MinMaxCurve(float min, float max)
        : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve c)
        : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curve(std::move(c)) {}
    MinMaxCurve(float multiplier, AnimationCurve min, AnimationCurve max)
        : mode(ParticleSystemCurveMode::TwoCurves),
          curveMultiplier(multiplier),
          curve(std::move(max)),
          curveMin(std::move(min)) {}

    // The value at normalised time `t` (curves) with `lerp` in [0, 1] choosing between the
    // two bounds of the random modes.
    float Evaluate(float t, float lerp = 0.0f) const;
    // The largest value the curve can give (for bounds and buffers).
    float MaxValue() const;
    void VisitFields(FieldVisitor& v);
};

enum class ParticleSystemGradientMode : std::uint8_t {
    Color,
    Gradient,
    TwoColors,
    TwoGradients,
    RandomColor,  // a random point of `gradient`
};
template <>
struct EnumText<ParticleSystemGradientMode> {
    static constexpr EnumEntry<ParticleSystemGradientMode> entries[] = {
        {ParticleSystemGradientMode::Color, "Color"},
        {ParticleSystemGradientMode::Gradient, "Gradient"},
        {ParticleSystemGradientMode::TwoColors, "TwoColors"},
        {ParticleSystemGradientMode::TwoGradients, "TwoGradients"},
        {ParticleSystemGradientMode::RandomColor, "RandomColor"}};
};

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    engine::Color color = engine::Color::white();  // Color, and the upper bound of TwoColors
    engine::Color colorMin = engine::Color::white();
    engine::Gradient gradient;  // Gradient, RandomColor, and the upper bound of TwoGradients
    engine::Gradient gradientMin;

    MinMaxGradient() = default;
    MinMaxGradient(engine::Color c) : color(c) {}  // NOLINT: a colour is a constant
    MinMaxGradient(engine::Gradient g)             // NOLINT: so is a gradient
        : mode(ParticleSystemGradientMode::Gradient), gradient(std::move(g)) {}
    MinMaxGradient(engine::Color min, engine::Color max)
        : mode(ParticleSystemGradientMode::TwoColors), color(max), colorMin(min) {}
    MinMaxGradient(engine::Gradient min, engine::Gradient max)
        : mode(ParticleSystemGradientMode::TwoGradients),
          gradient(std::move(max)),
          gradientMin(std::move(min)) {}

    engine::Color Evaluate(float t, float lerp = 0.0f) const;
    void VisitFields(FieldVisitor& v);
};

enum class ParticleSystemSimulationSpace : std::uint8_t { Local, World, Custom };
template <>
struct EnumText<ParticleSystemSimulationSpace> {
    static constexpr EnumEntry<ParticleSystemSimulationSpace> entries[] = {
        {ParticleSystemSimulationSpace::Local, "Local"},
        {ParticleSystemSimulationSpace::World, "World"},
        {ParticleSystemSimulationSpace::Custom, "Custom"}};
};

enum class ParticleSystemStopBehavior : std::uint8_t { StopEmittingAndClear, StopEmitting };

enum class ParticleSystemShapeType : std::uint8_t { Cone, Circle, Box };
template <>
struct EnumText<ParticleSystemShapeType> {
    static constexpr EnumEntry<ParticleSystemShapeType> entries[] = {
        {ParticleSystemShapeType::Cone, "Cone"},
        {ParticleSystemShapeType::Circle, "Circle"},
        {ParticleSystemShapeType::Box, "Box"}};
};

// ---- modules

struct ParticleMainModule {
    float duration = 5.0f;  // seconds of one emission cycle (at least 0.05)
    bool loop = true;
    MinMaxCurve startDelay = 0.0f;  // seconds before the first emission after Play
    // Curves of the start values are read at the playback time over the duration.
    MinMaxCurve startLifetime = 5.0f;
    MinMaxCurve startSpeed = 5.0f;     // units per second along the shape's direction
    MinMaxCurve startSize = 1.0f;      // world units
    MinMaxCurve startRotation = 0.0f;  // degrees
    MinMaxGradient startColor;
    MinMaxCurve gravityModifier = 0.0f;  // times 9.81 units/s^2 downwards (world -y)
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    Ref<Transform> customSimulationSpace;  // for Custom (the world when unset)
    bool playOnAwake = true;
    int maxParticles = 1000;  // emission beyond this is dropped
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;

    void VisitFields(FieldVisitor& v);
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    MinMaxCurve count = 30.0f;
    int cycleCount = 1;            // 0: repeats for the whole cycle
    float repeatInterval = 0.01f;  // seconds between repeats
    float probability = 1.0f;      // chance that each repeat fires

    void VisitFields(FieldVisitor& v);
};

struct ParticleEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f;  // particles per second, read over the cycle
    std::vector<ParticleBurst> bursts;

    void VisitFields(FieldVisitor& v);
};

// Shapes lie in the system's xy plane:
//   Cone    particles start on a segment of half-width `radius` across the local +y axis and
//           fly up, spreading out to `angle` degrees either side at the segment's ends
//   Circle  particles start in a disc (or on its rim) and fly outwards; `arc` degrees from +x
//   Box     particles start inside `scale` around the centre and fly up
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25.0f;
    float radius = 1.0f;
    float radiusThickness = 1.0f;  // 0: on the edge only, 1: anywhere inside
    float arc = 360.0f;
    Vector3 scale = Vector3::one();
    Vector3 position;                    // offset of the shape in the system's space
    Vector3 rotation;                    // Euler degrees
    float randomDirectionAmount = 0.0f;  // 0..1 blend towards a random direction

    void VisitFields(FieldVisitor& v);
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    MinMaxGradient color;  // read at the particle's age over its lifetime; multiplies the start

    void VisitFields(FieldVisitor& v);
};

struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve size = 1.0f;  // multiplies the start size, read over the lifetime

    void VisitFields(FieldVisitor& v);
};

// Velocity added on top of each particle's own, in the simulation space (units/s).
struct ParticleVelocityOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve x = 0.0f, y = 0.0f, z = 0.0f;

    void VisitFields(FieldVisitor& v);
};

struct ParticleRotationOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve angularVelocity = 0.0f;  // degrees per second

    void VisitFields(FieldVisitor& v);
};

class ParticleSystem;

// One particle as game code reads and writes it (GetParticles / SetParticles).
struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;  // units per second
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float startSize = 1.0f;
    Color32 startColor = Color32(255, 255, 255, 255);
    float rotation = 0.0f;         // degrees
    float angularVelocity = 0.0f;  // degrees per second
    std::uint32_t randomSeed = 0;  // picks this particle's point between two-curve bounds

    // Age over lifetime, 0 at birth and 1 at death.
    float NormalizedAge() const;
    // Start values after the system's over-lifetime modules.
    float GetCurrentSize(const ParticleSystem& system) const;
    Color32 GetCurrentColor(const ParticleSystem& system) const;
};

// Per-particle values for Emit(params, count); every value left unset comes from the
// modules as usual. A position set here is used as it is (in the simulation space), unless
// applyShapeToPosition adds the shape's point to it.
struct EmitParams {
    std::optional<Vector3> position;
    std::optional<Vector3> velocity;
    std::optional<float> startSize;
    std::optional<float> startLifetime;
    std::optional<Color32> startColor;
    std::optional<float> rotation;
    std::optional<float> angularVelocity;
    std::optional<std::uint32_t> randomSeed;
    bool applyShapeToPosition = false;
};

class ParticleSystem final : public Renderer {
    ENGINE_BEHAVIOUR(ParticleSystem, Renderer)

public:
    ParticleSystem();
    // Copies the settings; the copy starts stopped with no particles.
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    ParticleMainModule& main() { return main_; }
    const ParticleMainModule& main() const { return main_; }
    ParticleEmissionModule& emission() { return emission_; }
    const ParticleEmissionModule& emission() const { return emission_; }
    ParticleShapeModule& shape() { return shape_; }
    const ParticleShapeModule& shape() const { return shape_; }
    ParticleColorOverLifetimeModule& colorOverLifetime() { return colorOverLifetime_; }
    const ParticleColorOverLifetimeModule& colorOverLifetime() const { return colorOverLifetime_; }
    ParticleSizeOverLifetimeModule& sizeOverLifetime() { return sizeOverLifetime_; }
    const ParticleSizeOverLifetimeModule& sizeOverLifetime() const { return sizeOverLifetime_; }
    ParticleVelocityOverLifetimeModule& velocityOverLifetime() { return velocityOverLifetime_; }
    ParticleRotationOverLifetimeModule& rotationOverLifetime() { return rotationOverLifetime_; }

    // The picture of every particle. Without one the material's main texture is used, and
    // without that a soft round dot.
    const SpritePtr& sprite() const { return sprite_.get(); }
    void SetSprite(SpritePtr sprite) { sprite_.Set(std::move(sprite)); }

    // ---- playback. `withChildren` also acts on the systems of active descendants.
    // From stopped: the playback time starts at 0 after a new start delay; from paused: goes on.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every particle; the playback state stays as it is.
    void Clear(bool withChildren = true);
    // Playing, or any particle still alive.
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    // Playing and still inside its emission time (always for a looping system).
    bool isEmitting() const;

    // Fast-forwards by `seconds` and leaves the system paused. With `restart` it first goes
    // back to the beginning (particles cleared, playback time 0, a new start delay); a
    // stopped system starts playing. With `fixedTimeStep` the time is cut into steps of
    // Time::fixedDeltaTime(), otherwise it is one step (particles born during a step are
    // aged by the part of the step after their birth either way). Negative or non-finite
    // times count as 0.
    void Simulate(float seconds, bool withChildren = true, bool restart = true,
                  bool fixedTimeStep = true);

    // Emits now with the modules' values (also while stopped or paused), up to maxParticles.
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    // Copies up to out.size() particles into `out`; returns how many were copied.
    int GetParticles(std::span<Particle> out) const;
    std::vector<Particle> GetParticles() const { return particles_; }
    // Replaces the particles by the first `size` of `particles` (all when negative), at most
    // maxParticles. Particles with no lifetime left die at the next step.
    void SetParticles(std::span<const Particle> particles, int size = -1);
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Seconds into the current emission cycle.
    float time() const { return time_; }
    void SetTime(float seconds);

    // One step of `dt` seconds (what the frame loop does with the frame time); for tools.
    void Advance(float dt);

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    bool hasContent() const override { return !particles_.empty(); }
    // The base's answer, with both calls bound at compile time (the class is final).
    bool ContentBounds(Bounds& out) const override {
        if (!hasContent()) return false;
        out = bounds();
        return true;
    }
    void VisitFields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State : std::uint8_t { Stopped, Playing, Paused };

    std::vector<ParticleSystem*> Family(bool withChildren) const;
    void PlaySelf();
    void Restart();
    // What every birth of one batch reads from the transforms, worked out once per batch:
    // nothing moves the system while it emits.
    struct BirthFrame {
        AffineMatrix localToSimulation;
        Vector3 down;  // gravity, in the simulation frame
    };
    BirthFrame BirthFrameNow() const;
    void StepSelf(float dt);
    void EmitOne(const EmitParams* params, float age, const BirthFrame& frame);
    void EmitFromModules(float from, float to, float dt);
    // Simulation frame to world, and the system's own transform into the simulation frame.
    AffineMatrix SimulationToWorld() const;
    AffineMatrix LocalToSimulation() const;
    float SizeScale() const;

    // Run-time state (not copied). First, so that what every step reads lies in the lines
    // before the main module's start (duration, loop).
    std::vector<Particle> particles_;
    State state_ = State::Stopped;
    bool cycleDone_ = false;       // a non-looping system has emitted for its duration
    bool awake_ = false;           // on the simulation's list of systems to step
    float time_ = 0.0f;            // playback time in the current cycle
    float delayLeft_ = 0.0f;       // start delay still to wait
    float emitCarry_ = 0.0f;       // fraction of a particle owed by the rate
    std::vector<int> burstFired_;  // repeats fired per burst in this cycle
    ParticleSimulation* simulation_ = nullptr;  // of the engine it was made in
    std::uint64_t made_ = 0;                    // its place in the simulation's making order

    ParticleMainModule main_;
    ParticleEmissionModule emission_;
    ParticleShapeModule shape_;
    ParticleColorOverLifetimeModule colorOverLifetime_;
    ParticleSizeOverLifetimeModule sizeOverLifetime_;
    ParticleVelocityOverLifetimeModule velocityOverLifetime_;
    ParticleRotationOverLifetimeModule rotationOverLifetime_;
    SpriteRef sprite_;

    friend class ParticleSimulation;
    // Puts the system on its simulation's list: it plays or holds particles now.
    void Wake();
};

// Steps the particle systems of one engine (see engine/systems for its phase slot).
class ParticleSimulation : public EngineSystem {
public:
    // Animation slot: advances each live particle system by its own clock and speed.
    void Advance();
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void Wake(ParticleSystem* system);

private:
    // Asks for the memory a step of `system` reads: its own fields (stage 1), then what they
    // point at, its object and its particles (stage 2, once the fields have arrived).
    static void PrefetchFields(const ParticleSystem* system);
    static void PrefetchPointees(const ParticleSystem* system);

    // The systems that play or hold particles, in making order. A stopped, empty system has
    // nothing to step; it leaves the list at the next Advance and comes back when it plays
    // or gets particles, so pooled and finished effects cost the frame nothing.
    std::vector<ParticleSystem*> awake_;
    std::uint64_t made_ = 0;  // systems made so far
};

}  // namespace engine
