#pragma once
// The Animator component: runs an animator controller's state machine on its object.
//
// Each frame, in the Animation phase, every live animator advances by the scaled frame time
// (the unscaled one with UpdateMode::UnscaledTime) times its speed. Per layer:
//  1. the current state (and, during a blend, the state being entered) advance by that time
//     times the state's speed; a blend that has run its duration ends in the new state;
//  2. unless a blend is running, the transitions are checked, those from Any State first,
//     then the current state's, each list in file order; the first whose conditions all hold
//     and whose exit time has come fires. Triggers it tests are consumed (reset). Duration 0
//     switches at once, otherwise the two states blend over that many seconds.
//  3. the clips' values are written to their objects (layers in order, each over the ones
//     below by its weight; a property only one side of a blend animates blends from the
//     object's value as it stands);
//  4. events whose times playback passed are called by name on the object's behaviours
//     (SendMessage), in time order; a state entered at time t also fires its events at t.
// Exit times: on a looping state an exit time below 1 is met each time playback crosses it
// (in any loop); otherwise it is met once normalisedTime reaches it.
//
// Switching the animator off (or its object) keeps the values it wrote. Unless
// keepAnimatorStateOnDisable, it also returns the state machine to its default states and
// the parameters to their defaults, so a pooled copy starts fresh; parameters set while it
// is off are kept.
//
// Given a placeholder controller (a description that did not load), the animator shows the
// magenta placeholder sprite on its object's sprite renderer, if it has one.
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/object/object.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;             // of the state ("" when there is none)
    int shortNameHash = 0;        // of the name
    int fullPathHash = 0;         // of "<layer>.<name>"
    float normalizedTime = 0.0f;  // loops counted in the whole part
    float length = 0.0f;          // seconds of one pass at speed 1
    float speed = 1.0f;
    bool loop = false;

    int nameHash() const { return fullPathHash; }
    // True for the state's name or "<layer>.<name>".
    bool IsName(std::string_view name) const;

    std::string layerName;
};

enum class AnimatorUpdateMode : std::uint8_t { Normal, UnscaledTime };

template <>
struct EnumText<AnimatorUpdateMode> {
    static constexpr EnumEntry<AnimatorUpdateMode> entries[] = {
        {AnimatorUpdateMode::Normal, "Normal"}, {AnimatorUpdateMode::UnscaledTime, "UnscaledTime"}};
};

class Animator : public Behaviour {
    ENGINE_BEHAVIOUR(Animator, Behaviour)

public:
    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    static int StringToHash(std::string_view name) { return AnimatorNameHash(name); }

    // ---- controller
    const AnimatorControllerPtr& runtimeAnimatorController() const { return controller_.get(); }
    // Swaps the controller: the state machine restarts in its default states with the new
    // parameters at their defaults.
    void SetRuntimeAnimatorController(AnimatorControllerPtr controller);
    void SetRuntimeAnimatorController(std::string_view resourcePath);
    bool hasController() const { return controller_.get() && !controller_.get()->isPlaceholder(); }

    // ---- parameters. An unknown name, or one of another type, logs one warning per name
    // and is ignored (getters return the type's zero).
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    // A trigger stays set until a transition consumes it or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also reads a trigger
    // By hash (StringToHash).
    void SetFloat(int id, float value);
    void SetInteger(int id, int value);
    void SetBool(int id, bool value);
    void SetTrigger(int id);
    void ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const;
    int parameterCount() const;

    // ---- playback
    float speed() const { return speed_; }
    // Negative speeds count as 0.
    void SetSpeed(float speed) { speed_ = speed; }
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    // Jumps to a state at once (no blend, any transition dropped); its events at the start
    // time fire with the next update. layer -1: the first layer that has the state.
    // normalizedTime below 0 (the default) keeps the time when the state is already
    // current and starts it at 0 otherwise. An unknown state logs a warning.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
    // Blends into a state over `durationSeconds`.
    void CrossFade(std::string_view stateName, float durationSeconds, int layer = -1,
                   float normalizedTime = kKeepTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being blended into (empty info when not in a transition).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;

    int layerCount() const {
        Sync();
        return static_cast<int>(layers_.size());
    }
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Back to the default states with the parameters at their defaults.
    void Rebind();
    // One update of `deltaTime` seconds (before the speed); the Animation phase calls it.
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    struct Playing {
        int state = -1;
        double time = 0.0;       // seconds into the state, unwrapped
        double previous = 0.0;   // time before this update
        bool fireStart = false;  // events at `time` are still due (entered outside an update)
    };
    struct LayerRun {
        Playing current;
        Playing next;  // state being blended into (state -1: none)
        float blendDuration = 0.0f;
        float blendElapsed = 0.0f;
        float weight = 1.0f;
    };
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    const AnimatorController* controller() const { return controller_.get().get(); }
    // Restarts when the controller changed since the run state was made (a field set by a
    // content file before Awake, or an object never activated).
    void Sync() const;
    void Restart() const;
    const AnimatorState& StateOf(int layer, const Playing& p) const;
    float StateSpeed(const AnimatorState& state) const;
    void Enter(LayerRun& run, int layerIndex, int state, float normalizedStart, float blend);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    bool ExitTimeReached(const AnimatorStateTransition& t, const AnimatorState& source,
                         const Playing& p) const;
    void CollectEvents(const AnimatorState& state, double from, double to, bool includeFrom,
                       std::vector<const AnimationEvent*>& out) const;
    void ApplyPose();
    void ShowPlaceholder();
    GameObject* Target(int pathIndex);
    int Param(std::string_view name, AnimatorControllerParameterType type, bool reading) const;
    int Param(int id, AnimatorControllerParameterType type, bool reading) const;
    void WarnOnce(const std::string& key, const std::string& message) const;
    AnimatorStateInfo InfoOf(int layer, const Playing& p) const;
    int FindState(int layer, std::string_view name) const;
    int FindState(int layer, int hash) const;

    AnimatorControllerRef controller_;
    float speed_ = 1.0f;
    // Run state of controller_ (made on demand, hence mutable).
    mutable const AnimatorController* synced_ = nullptr;
    mutable std::vector<Value> values_;  // one per parameter
    mutable std::vector<LayerRun> layers_;
    mutable std::vector<Ref<GameObject>> targets_;  // by binding path index of the controller
    // Per-update working arrays of ApplyPose, kept to avoid allocating every frame.
    struct PoseScratch {
        std::vector<float> value, sum, weight, pickWeight;
        std::vector<bool> has;
        std::vector<const DiscreteCurve::Key*> pick, layerPick;
    };
    PoseScratch pose_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
