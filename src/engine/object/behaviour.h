#pragma once
// Behaviour: a component with lifecycle steps, routines, invokes and calls by name.
//
// Lifecycle of a Behaviour (all steps are virtual with empty defaults; an override replaces
// the base's step, which runs only when called explicitly):
// - Awake: once, the first time its object is active in the hierarchy: at once inside
//   AddComponent / Instantiate / SetActive(true) / SetParent, or at the end of a
//   ConstructionScope (scene loads). Runs even when the behaviour itself is disabled.
// - OnEnable: every time the behaviour becomes enabled and active in the hierarchy (right
//   after Awake the first time). OnDisable: every time it stops being so, and before
//   OnDestroy when it is destroyed while enabled.
// - Start: once per component life, before its first FixedUpdate/Update/LateUpdate. The
//   engine runs pending Starts at two points of a frame, before the fixed steps and before
//   Update; a behaviour switched on later in a frame (in Update, a routine, LateUpdate, end
//   of frame) gets Start in the next frame's first point. Calling Start() by hand does not
//   change this; the engine keeps its own flag.
// - Update / LateUpdate / FixedUpdate: while enabled, active and started.
// - OnDestroy: once, when the object is destroyed, if it ever had Awake.
// From the moment Destroy() is called on an object (or its own component) it gets no more
// steps except OnDisable/OnDestroy, so an object destroyed in its own Awake gets no
// OnEnable, Start or Update.
//
// Execution order: behaviours run by their class's execution order (ENGINE_EXECUTION_ORDER,
// default 0), then by creation order, in every step.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/methods.h"
#include "engine/time/routine.h"

namespace engine {

class Collider2D;
struct Collision2D;
namespace detail {
class RoutineScheduler;
}

class Behaviour : public Component {
public:
    std::string_view TypeName() const override { return "Behaviour"; }

    bool enabled() const { return enabled_; }
    // Switching on or off runs OnEnable / OnDisable when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    // Inline (in game_object.h, which knows the object): asked of every renderer, animator
    // and collider every frame.
    inline bool isActiveAndEnabled() const;

    // ---- lifecycle steps (public so subclasses may call a base's step explicitly)
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Dispatched by other modules (physics, render, platform) through ForEachBehaviour.
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
    virtual void OnCollisionEnter2D(Collision2D* collision) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}

    // ---- routines, owned by this behaviour: stopped when it is switched off or destroyed.
    // Starting on an inactive or disabled behaviour logs an error and returns a null handle.
    RoutineHandle StartRoutine(Routine routine);
    // A named routine can be stopped by StopRoutine(name).
    RoutineHandle StartRoutine(std::string_view name, Routine routine);
    // Starts the named method that returns a Routine (the routine takes the method's name).
    RoutineHandle StartRoutine(std::string_view methodName) { return StartRoutine(methodName, MethodArg{}); }
    RoutineHandle StartRoutine(std::string_view methodName, const MethodArg& arg);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // ---- calls by name on this behaviour. An exception inside is logged and swallowed.
    bool HasMethod(std::string_view methodName) const;
    // False when the class has no such method (nothing logged) or it threw.
    bool CallMethod(std::string_view methodName, const MethodArg& arg = {});
    // On scaled time; go on while the object is switched off; end when it is destroyed. An
    // unknown method logs an error and is not scheduled. A repeat interval <= 0 runs once a
    // frame. At most one call per entry per frame.
    void Invoke(std::string_view methodName, float delaySeconds);
    void InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

    void VisitFields(FieldVisitor& v) override { v("enabled", enabled_); }
    static const MethodTable& StaticMethods();
    const MethodTable& Methods() const override { return StaticMethods(); }
    std::uint32_t StepMask() const override { return kStepAll; }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
    // Not a step: the object module calls it whenever this behaviour may have just been
    // switched on (attached, enabled, or its object activated), before any Awake or OnEnable
    // that follows. Lets a module keep a list of its live components without visiting the
    // switched-off ones.
    virtual void OnMaybeSwitchedOn() {}

private:
    friend class detail::World;
    friend class detail::RoutineScheduler;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // between OnEnable and OnDisable
    bool startPending_ = false;  // in the pending-start list
    int order_ = 0;
    std::vector<std::uint32_t> routines_;  // routine task slots owned by this behaviour
};

}  // namespace engine
