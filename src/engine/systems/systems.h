#pragma once
// Public header of the systems module: the one place that gives an engine the engine modules'
// systems and says which of their work runs in which phase of Engine::Step.
#include "engine/time/time.h"

namespace engine {

// Makes `engine`'s systems (scene manager, physics world, animators, particles, trails, UI,
// tweens) and puts their work into its phases; registers the UI and tween classes for content.
// Call once, right after making the engine, before anything is built in it (the app's runtime
// and the test fixture do). The input, render and audio systems need a device or backend, so
// their driver makes them (InputSystem, RenderSystem, AudioSystem); their slots are listed in
// systems.cpp with the others.
void AddEngineSystems(Engine& engine);

}  // namespace engine
