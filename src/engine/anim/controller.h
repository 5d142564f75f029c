#pragma once
// Animator controllers and animation clips: immutable descriptions, loaded once per resource
// path from "<content>/<path>.json" and shared by every Animator that names them.
//
// File form (resource paths conventionally under "Animators/"):
//     {
//       "kind": "animator",
//       "parameters": [ {"name": "state", "type": "Int", "default": 0},
//                       {"name": "isFlick", "type": "Bool"},          // default false
//                       {"name": "speedUp", "type": "Float", "default": 1.5},
//                       {"name": "Shoot", "type": "Trigger"} ],
//       "clips": {
//         "Flick": {
//           "length": 0.4,            seconds (default: the latest key or event time)
//           "loop": true,             default true
//           "curves": [
//             {"path": "", "property": "color.a", "keys": [[0, 1], [0.2, 0.2], [0.4, 1]]},
//             {"path": "Body", "property": "position", "keys": [[0, [0, 0]], [0.2, [0, 0.1]]],
//              "interpolation": "Linear" | "Constant" | "Smooth"},
//             {"path": "", "property": "sprite",
//              "keys": [[0, "Art/Fx/Coin1"], [0.2, "Art/Fx/Coin2"]]},
//             {"path": "Glow", "property": "active", "keys": [[0, true], [0.3, false]]}
//           ],
//           "events": [ {"time": 0.2, "function": "OnFlick", "argument": 3} ]
//         }
//       },
//       "layers": [ {                 optional: a single layer may be written at top level
//         "name": "Base Layer", "weight": 1,
//         "defaultState": "Idle",     default: the first state
//         "states": [ {"name": "Idle", "clip": "Flick", "speed": 1, "speedParameter": "speedUp",
//                      "loop": false} ],        loop defaults to the clip's
//         "transitions": [ {"from": "Idle" | "Any", "to": "Fly",
//             "conditions": [ {"parameter": "state", "mode": "Equals", "threshold": 1} ],
//             "hasExitTime": false, "exitTime": 0.9, "duration": 0.1, "offset": 0,
//             "canTransitionToSelf": false} ]
//       } ]
//     }
// Paths name objects below the animator's object ("" is the object itself, "Body/Wing" a
// grandchild). Properties: "position", "rotation" (Euler degrees), "scale" (keys are vectors,
// a missing z is left alone) and their axes ("position.x", "rotation.z", ...), all local;
// "color" (keys are colours) and its channels "color.r" .. "color.a" on the object's sprite
// renderer or skeleton; "sprite" (keys are sprite resource paths) on the sprite renderer;
// "active" (keys are booleans) for the object itself. Conditions: Greater, Less (Int, Float),
// Equals, NotEqual (Int), If (Bool, Trigger), IfNot (Bool). A transition needs a condition or
// an exit time. "duration" is in seconds; 0 switches at once. An event's "argument" is a
// boolean, number (integral numbers are ints) or text, or absent.
//
// A description that does not load is reported once with its file and the place in it; the
// loader then hands out a placeholder controller (isPlaceholder()) that animates nothing, and
// an Animator given it shows the magenta placeholder sprite on its sprite renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/curve.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

namespace engine {

// The hash of state and parameter names (32-bit FNV-1a); Animator::StringToHash gives it too.
int AnimatorNameHash(std::string_view name);

// ---- clips

enum class AnimatedProperty : std::uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Sprite,  // discrete
    Active,  // discrete
};

// A float property over time (clip seconds).
struct FloatCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;
    int binding = -1;  // index into the controller's bindings
};

// A property that jumps from key to key (sprite swaps, switching objects on and off).
struct DiscreteCurve {
    struct Key {
        float time = 0.0f;
        SpritePtr sprite;     // Sprite keys
        bool active = false;  // Active keys
    };
    std::string path;
    AnimatedProperty property = AnimatedProperty::Sprite;
    std::vector<Key> keys;  // sorted by time
    int binding = -1;       // index into the controller's bindings

    // The key in force at `time` (the first key before it starts).
    const Key& At(float time) const;
};

// A method called by name on the animator's object when playback passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    MethodArg argument;
};

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;  // seconds, > 0
    bool loop = true;
    std::vector<FloatCurve> floatCurves;
    std::vector<DiscreteCurve> discreteCurves;
    std::vector<AnimationEvent> events;  // sorted by time
};

// ---- state machines

enum class AnimatorControllerParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0;  // index into the controller's parameters
    float threshold = 0.0f;
};

struct AnimatorStateTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the source state
    float duration = 0.0f;             // seconds of blending
    float offset = 0.0f;               // normalised start time in the destination
    bool canTransitionToSelf = false;  // for transitions from Any State
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;      // of the name
    int fullPathHash = 0;  // of "<layer>.<name>"
    std::shared_ptr<const AnimationClip>
        clip;  // may be null: a one-second state that animates nothing
    float speed = 1.0f;
    int speedParameter = -1;  // a Float parameter multiplying the speed, or -1
    bool loop = true;
    std::vector<AnimatorStateTransition> transitions;

    float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;  // the first layer always counts fully
    int defaultState = 0;
    std::vector<AnimatorState> states;  // at least one
    std::vector<AnimatorStateTransition> anyStateTransitions;
};

// One animated property of one object, shared by every clip of a controller that animates it.
struct AnimationBinding {
    int path = 0;  // index into AnimatorController::bindingPaths
    AnimatedProperty property = AnimatedProperty::PositionX;
};

class AnimatorController {
public:
    std::string name;
    std::string resourcePath;
    // Every object path and (path, property) the clips animate; curves refer to them by index.
    std::vector<std::string> bindingPaths;
    std::vector<AnimationBinding> bindings;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;  // at least one unless a placeholder
    std::vector<std::shared_ptr<const AnimationClip>> animationClips;

    // The stand-in for a description that did not load, with the reason.
    bool isPlaceholder() const { return placeholder; }
    const std::string& error() const { return loadError; }

    int FindParameter(std::string_view name) const;  // -1 when absent
    int FindParameter(int nameHash) const;

    bool placeholder = false;
    std::string loadError;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

namespace AnimatorControllers {
// Parses a description; null when it is not valid, with
// "<shownName>:<line>:<column>: <pointer>: <what is wrong>" in `error`.
AnimatorControllerPtr Parse(std::string_view jsonText, std::string_view shownName = {},
                            std::string* error = nullptr);
// The controller of a resource path, cached for the process. A missing or bad description is
// logged once and gives a placeholder controller (never null for a non-empty path).
AnimatorControllerPtr Load(std::string_view resourcePath);
// Forgets the cache (tests that rewrite content files).
void Clear();
}  // namespace AnimatorControllers

// A controller field in content ("controller": "Animators/Coin"). Copies share it.
class AnimatorControllerRef final : public ResourceSlot {
public:
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;
    const AnimatorControllerPtr& get() const { return controller_; }
    void Set(AnimatorControllerPtr controller);

private:
    std::string path_;
    AnimatorControllerPtr controller_;
};

}  // namespace engine
