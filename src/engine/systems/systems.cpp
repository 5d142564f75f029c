#include "engine/systems/systems.h"

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {
// Orders within a phase. The driver's systems sit between: InputSystem at -1000 (the frame's
// input before any layout), RenderSystem and AudioSystem at 0 (drawing after every canvas and
// trail is ready).
constexpr int kCanvasLayout = -500;
constexpr int kAfterInput = 0;
constexpr int kBeforeDrawing = -100;
}  // namespace

void AddEngineSystems(Engine& engine) {
    auto& scenes = engine.AddSystem<SceneSystem>();
    auto& physics = engine.AddSystem<PhysicsSystem>();
    auto& animation = engine.AddSystem<AnimationSystem>();
    auto& particles = engine.AddSystem<ParticleSimulation>();
    auto& trails = engine.AddSystem<TrailSampling>();

    // Input: InputSystem (-1000), then the canvases' layout, then the UI event system.
    engine.AddPhaseHook(Phase::Input, [](Engine&) { ui::LayoutCanvases(); }, kCanvasLayout);
    engine.AddPhaseHook(Phase::Input, [](Engine&) { ui::ProcessEvents(); }, kAfterInput);

    // Each fixed step: FixedUpdate of behaviours, then the physics world steps, then its
    // trigger and collision callbacks are delivered.
    engine.AddPhaseHook(Phase::Physics, [&physics](Engine& e) { physics.Step(e); });
    engine.AddPhaseHook(Phase::Triggers, [&physics](Engine&) { physics.Dispatch(); });

    // After routines and invokes: animators and skeletons, then particle systems; after
    // LateUpdate, the tweens.
    engine.AddPhaseHook(Phase::Animation, [&animation](Engine&) { animation.Update(); });
    engine.AddPhaseHook(Phase::Animation, [&particles](Engine&) { particles.Advance(); });
    engine.AddPhaseHook(Phase::Tweens, [](Engine&) {
        tween::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    });

    // After the frame's destroys: scene loads and unloads requested during the frame.
    engine.AddPhaseHook(Phase::SceneChange, [&scenes](Engine&) { scenes.Process(); });

    // Render: trails take this frame's positions and canvases build their batches, then
    // RenderSystem (0) draws. Audio: AudioSystem (0) mixes.
    engine.AddPhaseHook(Phase::Render, [&trails](Engine&) { trails.Sample(); }, kBeforeDrawing);
    engine.AddPhaseHook(Phase::Render, [](Engine&) { ui::DrawCanvases(); }, kBeforeDrawing);
}

}  // namespace engine
