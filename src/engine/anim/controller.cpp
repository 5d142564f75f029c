// Reading animator controller descriptions. Every check names the JSON pointer of the place
// it rejects, so a content author can find it.
#include "engine/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/scene/description.h"
#include "engine/scene/scene.h"

namespace engine {

int AnimatorNameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

const DiscreteCurve::Key& DiscreteCurve::At(float time) const {
    // keys is never empty for a parsed curve
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? keys.front() : *std::prev(it);
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

namespace {

using content::Child;
using content::Fail;
using content::Json;

// A description object with the controller's float fields and required texts.
class Node : public content::DescriptionObject {
public:
    using DescriptionObject::DescriptionObject;

    std::string Text(std::string_view key, std::string fallback, bool required = false) const {
        if (required) Require(key);
        return DescriptionObject::Text(key, std::move(fallback));
    }
    float Number(std::string_view key, float fallback) const {
        const Json* j = Get(key);
        if (j == nullptr) return fallback;
        return NumberOf(*j, At(key));
    }
    static float NumberOf(const Json& j, const std::string& pointer) {
        if (!j.is_number()) Fail(pointer, "must be a number");
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            Fail(pointer, "is out of range");
        }
        return static_cast<float>(d);
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color ColorOf(const Json& j, const std::string& pointer) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        std::vector<int> digits;
        for (std::size_t i = 1; i < s.size(); ++i) digits.push_back(HexDigit(s[i]));
        const bool hex = !s.empty() && s[0] == '#' &&
                         std::none_of(digits.begin(), digits.end(), [](int d) { return d < 0; });
        if (hex && digits.size() == 3) {
            return Color(digits[0] / 15.0f, digits[1] / 15.0f, digits[2] / 15.0f, 1.0f);
        }
        if (hex && (digits.size() == 6 || digits.size() == 8)) {
            float c[4] = {1, 1, 1, 1};
            for (std::size_t i = 0; i < digits.size() / 2; ++i) {
                c[i] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
            }
            return Color(c[0], c[1], c[2], c[3]);
        }
        Fail(pointer, Quoted(s) + " is not a colour (#rgb, #rrggbb or #rrggbbaa)");
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) c[i] = Node::NumberOf(j[i], Child(pointer, i));
        return Color(c[0], c[1], c[2], c[3]);
    }
    Fail(pointer, "must be a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
}

// ---- clips

struct PropertyName {
    std::string_view name;
    AnimatedProperty first;
    int components;  // 1 for a single channel, 3 for a vector, 4 for a colour, 0 discrete
};

constexpr PropertyName kProperties[] = {
    {"position", AnimatedProperty::PositionX, 3},   {"position.x", AnimatedProperty::PositionX, 1},
    {"position.y", AnimatedProperty::PositionY, 1}, {"position.z", AnimatedProperty::PositionZ, 1},
    {"rotation", AnimatedProperty::RotationX, 3},   {"rotation.x", AnimatedProperty::RotationX, 1},
    {"rotation.y", AnimatedProperty::RotationY, 1}, {"rotation.z", AnimatedProperty::RotationZ, 1},
    {"scale", AnimatedProperty::ScaleX, 3},         {"scale.x", AnimatedProperty::ScaleX, 1},
    {"scale.y", AnimatedProperty::ScaleY, 1},       {"scale.z", AnimatedProperty::ScaleZ, 1},
    {"color", AnimatedProperty::ColorR, 4},         {"color.r", AnimatedProperty::ColorR, 1},
    {"color.g", AnimatedProperty::ColorG, 1},       {"color.b", AnimatedProperty::ColorB, 1},
    {"color.a", AnimatedProperty::ColorA, 1},       {"sprite", AnimatedProperty::Sprite, 0},
    {"active", AnimatedProperty::Active, 0},
};

enum class Interpolation { Linear, Constant, Smooth };

// One key as (time, value node): [t, v] or {"time": t, "value": v}.
std::pair<float, const Json*> KeyOf(const Json& key, const std::string& pointer) {
    if (key.is_array()) {
        if (key.size() != 2) Fail(pointer, "a key is [time, value]");
        return {Node::NumberOf(key[0], Child(pointer, 0)), &key[1]};
    }
    Node n(key, pointer, {"time", "value"});
    return {Node::NumberOf(n.Require("time"), n.At("time")), &n.Require("value")};
}

AnimationCurve BuildCurve(const std::vector<std::pair<float, float>>& points, Interpolation how) {
    AnimationCurve curve;
    if (how == Interpolation::Smooth) {
        for (const auto& [t, v] : points) curve.AddKey(t, v);
        return curve;
    }
    std::vector<Keyframe> keys;
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        Keyframe k(points[i].first, points[i].second);
        if (how == Interpolation::Constant) {
            k.inTangent = k.outTangent = inf;
        } else {
            auto slope = [&](std::size_t a, std::size_t b) {
                const float dt = points[b].first - points[a].first;
                return dt > 0 ? (points[b].second - points[a].second) / dt : 0.0f;
            };
            k.inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
            k.outTangent = i + 1 < points.size() ? slope(i, i + 1) : 0.0f;
        }
        keys.push_back(k);
    }
    curve.SetKeys(keys);
    return curve;
}

void ParseCurve(const Json& value, const std::string& pointer, AnimationClip& clip,
                float& lastTime) {
    Node n(value, pointer, {"path", "property", "keys", "interpolation"});
    const std::string path = n.Text("path", "");
    const std::string propertyName = n.Text("property", "", true);
    const PropertyName* property = nullptr;
    for (const PropertyName& p : kProperties) {
        if (p.name == propertyName) property = &p;
    }
    if (property == nullptr) {
        Fail(n.At("property"), "unknown property " + Quoted(propertyName) +
                                   " (position, rotation, scale, color and their axes or "
                                   "channels, sprite, active)");
    }
    Interpolation how = Interpolation::Linear;
    if (const std::string i = n.Text("interpolation", "Linear"); i == "Constant") {
        how = Interpolation::Constant;
    } else if (i == "Smooth") {
        how = Interpolation::Smooth;
    } else if (i != "Linear") {
        Fail(n.At("interpolation"), "must be Linear, Constant or Smooth");
    }
    const Json& keys = n.Require("keys");
    const std::string keysAt = n.At("keys");
    if (!keys.is_array() || keys.empty()) Fail(keysAt, "must be a non-empty list of keys");

    std::vector<std::pair<float, const Json*>> raw;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto key = KeyOf(keys[i], Child(keysAt, i));
        if (key.first < 0) Fail(Child(keysAt, i), "a key time must not be negative");
        if (!raw.empty() && key.first <= raw.back().first) {
            Fail(Child(keysAt, i), "key times must increase");
        }
        raw.push_back(key);
    }
    lastTime = std::max(lastTime, raw.back().first);
    auto valueAt = [&](std::size_t i) {
        return Child(Child(keysAt, i), keys[i].is_array() ? "1" : "value");
    };

    if (property->components == 0) {
        DiscreteCurve curve;
        curve.path = path;
        curve.property = property->first;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            DiscreteCurve::Key key;
            key.time = raw[i].first;
            const Json& v = *raw[i].second;
            if (property->first == AnimatedProperty::Active) {
                if (!v.is_boolean()) Fail(valueAt(i), "must be true or false");
                key.active = v.get<bool>();
            } else {
                if (!v.is_string()) Fail(valueAt(i), "must be a sprite resource path");
                key.sprite = Sprites::Find(v.get<std::string>());
                if (!key.sprite) {
                    Debug::LogWarning("Animator: " + valueAt(i) + ": no sprite " +
                                      Quoted(v.get<std::string>()) + "; showing the placeholder");
                    key.sprite = Sprites::Placeholder();
                }
            }
            curve.keys.push_back(std::move(key));
        }
        clip.discreteCurves.push_back(std::move(curve));
        return;
    }

    // Vectors and colours become one float curve per channel.
    const int channels = property->components;
    std::vector<std::vector<std::pair<float, float>>> points(static_cast<std::size_t>(channels));
    std::vector<bool> present(static_cast<std::size_t>(channels), true);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Json& v = *raw[i].second;
        const float t = raw[i].first;
        if (channels == 1) {
            points[0].emplace_back(t, Node::NumberOf(v, valueAt(i)));
        } else if (channels == 4) {
            const Color c = ColorOf(v, valueAt(i));
            const float ch[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k) points[static_cast<std::size_t>(k)].emplace_back(t, ch[k]);
        } else {
            if (!v.is_array() || v.size() < 2 || v.size() > 3)
                Fail(valueAt(i), "must be [x, y] or [x, y, z]");
            if (i == 0) present[2] = v.size() == 3;
            if ((v.size() == 3) != present[2])
                Fail(valueAt(i), "every key needs the same number of axes");
            for (std::size_t k = 0; k < v.size(); ++k) {
                points[k].emplace_back(t, Node::NumberOf(v[k], Child(valueAt(i), k)));
            }
        }
    }
    for (int k = 0; k < channels; ++k) {
        if (!present[static_cast<std::size_t>(k)]) continue;
        FloatCurve curve;
        curve.path = path;
        curve.property = static_cast<AnimatedProperty>(static_cast<int>(property->first) + k);
        curve.curve = BuildCurve(points[static_cast<std::size_t>(k)], how);
        clip.floatCurves.push_back(std::move(curve));
    }
}

MethodArg ArgumentOf(const Json& v, const std::string& pointer) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            Fail(pointer, "is out of range");
        }
        return static_cast<int>(i);
    }
    if (v.is_number()) return Node::NumberOf(v, pointer);
    if (v.is_string()) return v.get<std::string>();
    Fail(pointer, "must be a boolean, a number or a text");
}

std::shared_ptr<AnimationClip> ParseClip(const std::string& name, const Json& value,
                                         const std::string& pointer) {
    Node n(value, pointer, {"length", "loop", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->loop = n.Flag("loop", true);
    float lastTime = 0.0f;
    if (const Json* curves = n.Get("curves")) {
        if (!curves->is_array()) Fail(n.At("curves"), "must be a list of curves");
        for (std::size_t i = 0; i < curves->size(); ++i) {
            ParseCurve((*curves)[i], Child(n.At("curves"), i), *clip, lastTime);
        }
    }
    if (const Json* events = n.Get("events")) {
        if (!events->is_array()) Fail(n.At("events"), "must be a list of events");
        for (std::size_t i = 0; i < events->size(); ++i) {
            Node e((*events)[i], Child(n.At("events"), i), {"time", "function", "argument"});
            AnimationEvent event;
            event.time = Node::NumberOf(e.Require("time"), e.At("time"));
            if (event.time < 0) Fail(e.At("time"), "must not be negative");
            event.functionName = e.Text("function", "", true);
            if (event.functionName.empty()) Fail(e.At("function"), "must name a method");
            if (const Json* arg = e.Get("argument"))
                event.argument = ArgumentOf(*arg, e.At("argument"));
            lastTime = std::max(lastTime, event.time);
            clip->events.push_back(std::move(event));
        }
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    clip->length = n.Number("length", lastTime);
    if (n.Get("length") != nullptr && clip->length <= 0) Fail(n.At("length"), "must be above 0");
    if (clip->length < lastTime) {
        Fail(n.At("length"),
             "is shorter than its latest key or event (" + std::to_string(lastTime) + " s)");
    }
    // A pose held by keys at time 0 only still needs a length to play through.
    if (clip->length <= 0) clip->length = 1.0f / 60.0f;
    return clip;
}

// ---- state machines

AnimatorControllerParameterType ParameterTypeOf(const std::string& s, const std::string& pointer) {
    if (s == "Float") return AnimatorControllerParameterType::Float;
    if (s == "Int") return AnimatorControllerParameterType::Int;
    if (s == "Bool") return AnimatorControllerParameterType::Bool;
    if (s == "Trigger") return AnimatorControllerParameterType::Trigger;
    Fail(pointer, "unknown parameter type " + Quoted(s) + " (Int, Float, Bool or Trigger)");
}

AnimatorConditionMode ModeOf(const std::string& s, const std::string& pointer) {
    if (s == "If") return AnimatorConditionMode::If;
    if (s == "IfNot") return AnimatorConditionMode::IfNot;
    if (s == "Greater") return AnimatorConditionMode::Greater;
    if (s == "Less") return AnimatorConditionMode::Less;
    if (s == "Equals") return AnimatorConditionMode::Equals;
    if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
    Fail(pointer,
         "unknown condition " + Quoted(s) + " (If, IfNot, Greater, Less, Equals, NotEqual)");
}

bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorControllerParameterType;
    switch (type) {
        case T::Int:
            return mode == M::Greater || mode == M::Less || mode == M::Equals ||
                   mode == M::NotEqual;
        case T::Float:
            return mode == M::Greater || mode == M::Less;
        case T::Bool:
            return mode == M::If || mode == M::IfNot;
        case T::Trigger:
            return mode == M::If;
    }
    return false;
}

std::string_view TypeText(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float:
            return "Float";
        case AnimatorControllerParameterType::Int:
            return "Int";
        case AnimatorControllerParameterType::Bool:
            return "Bool";
        case AnimatorControllerParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

class Parser {
public:
    AnimatorControllerPtr Run(const Json& root) {
        Node top(root, "",
                 {"kind", "name", "parameters", "clips", "layers", "defaultState", "states",
                  "transitions"});
        if (top.Text("kind", "animator") != "animator")
            Fail(top.At("kind"), "must be \"animator\"");
        controller_ = std::make_shared<AnimatorController>();
        controller_->name = top.Text("name", "");
        ParseParameters(top);
        ParseClips(top);
        if (const Json* layers = top.Get("layers")) {
            if (top.Get("states") || top.Get("transitions") || top.Get("defaultState")) {
                Fail(top.At("layers"),
                     "give either \"layers\" or one layer's \"states\" at the top, not both");
            }
            if (!layers->is_array() || layers->empty())
                Fail(top.At("layers"), "must be a non-empty list of layers");
            for (std::size_t i = 0; i < layers->size(); ++i) {
                const std::string at = Child(top.At("layers"), i);
                Node layer((*layers)[i], at,
                           {"name", "weight", "defaultState", "states", "transitions"});
                ParseLayer(layer, i == 0 ? "Base Layer" : "Layer " + std::to_string(i));
            }
        } else {
            ParseLayer(top, "Base Layer");
        }
        return controller_;
    }

private:
    void ParseParameters(const Node& top) {
        const Json* list = top.Get("parameters");
        if (list == nullptr) return;
        if (!list->is_array()) Fail(top.At("parameters"), "must be a list of parameters");
        for (std::size_t i = 0; i < list->size(); ++i) {
            Node p((*list)[i], Child(top.At("parameters"), i), {"name", "type", "default"});
            AnimatorControllerParameter param;
            param.name = p.Text("name", "", true);
            if (param.name.empty()) Fail(p.At("name"), "must not be empty");
            if (controller_->FindParameter(param.name) >= 0)
                Fail(p.At("name"), "names a parameter twice");
            param.nameHash = AnimatorNameHash(param.name);
            param.type = ParameterTypeOf(p.Text("type", "", true), p.At("type"));
            if (const Json* d = p.Get("default")) {
                switch (param.type) {
                    case AnimatorControllerParameterType::Float:
                        param.defaultFloat = Node::NumberOf(*d, p.At("default"));
                        break;
                    case AnimatorControllerParameterType::Int:
                        if (!d->is_number_integer())
                            Fail(p.At("default"), "must be a whole number");
                        param.defaultInt = static_cast<int>(std::clamp<std::int64_t>(
                            d->get<std::int64_t>(), std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max()));
                        break;
                    case AnimatorControllerParameterType::Bool:
                    case AnimatorControllerParameterType::Trigger:
                        param.defaultBool = p.Flag("default", false);
                        break;
                }
            }
            controller_->parameters.push_back(std::move(param));
        }
    }

    void ParseClips(const Node& top) {
        const Json* clips = top.Get("clips");
        if (clips == nullptr) return;
        if (!clips->is_object()) Fail(top.At("clips"), "must map clip names to clips");
        for (const auto& item : clips->items()) {
            auto clip = ParseClip(item.key(), item.value(), Child(top.At("clips"), item.key()));
            for (FloatCurve& c : clip->floatCurves) c.binding = Bind(c.path, c.property);
            for (DiscreteCurve& c : clip->discreteCurves) c.binding = Bind(c.path, c.property);
            clips_[item.key()] = clip;
            controller_->animationClips.push_back(std::move(clip));
        }
    }

    int Bind(const std::string& path, AnimatedProperty property) {
        auto& paths = controller_->bindingPaths;
        auto p = std::find(paths.begin(), paths.end(), path);
        if (p == paths.end()) p = paths.insert(paths.end(), path);
        const int pathIndex = static_cast<int>(p - paths.begin());
        auto& bindings = controller_->bindings;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].path == pathIndex && bindings[i].property == property)
                return static_cast<int>(i);
        }
        bindings.push_back({pathIndex, property});
        return static_cast<int>(bindings.size() - 1);
    }

    void ParseLayer(const Node& n, std::string fallbackName) {
        AnimatorControllerLayer layer;
        layer.name = n.Text("name", std::move(fallbackName));
        layer.defaultWeight = std::clamp(n.Number("weight", 1.0f), 0.0f, 1.0f);
        const Json& states = n.Require("states");
        if (!states.is_array() || states.empty())
            Fail(n.At("states"), "must be a non-empty list of states");
        for (std::size_t i = 0; i < states.size(); ++i) {
            Node s(states[i], Child(n.At("states"), i),
                   {"name", "clip", "speed", "speedParameter", "loop"});
            AnimatorState state;
            state.name = s.Text("name", "", true);
            if (state.name.empty()) Fail(s.At("name"), "must not be empty");
            for (const AnimatorState& other : layer.states) {
                if (other.name == state.name)
                    Fail(s.At("name"), "names a state twice in this layer");
            }
            state.nameHash = AnimatorNameHash(state.name);
            state.fullPathHash = AnimatorNameHash(layer.name + "." + state.name);
            if (s.Get("clip") != nullptr) {
                const std::string clipName = s.Text("clip", "");
                auto it = clips_.find(clipName);
                if (it == clips_.end()) Fail(s.At("clip"), "no clip named " + Quoted(clipName));
                state.clip = it->second;
            }
            state.speed = s.Number("speed", 1.0f);
            if (s.Get("speedParameter") != nullptr) {
                const std::string p = s.Text("speedParameter", "");
                state.speedParameter = controller_->FindParameter(p);
                if (state.speedParameter < 0 ||
                    controller_->parameters[static_cast<std::size_t>(state.speedParameter)].type !=
                        AnimatorControllerParameterType::Float) {
                    Fail(s.At("speedParameter"), "must name a Float parameter");
                }
            }
            state.loop = s.Flag("loop", state.clip ? state.clip->loop : true);
            layer.states.push_back(std::move(state));
        }
        auto stateIndex = [&](const std::string& name, const std::string& pointer) {
            for (std::size_t i = 0; i < layer.states.size(); ++i) {
                if (layer.states[i].name == name) return static_cast<int>(i);
            }
            Fail(pointer, "no state named " + Quoted(name) + " in layer " + Quoted(layer.name));
        };
        if (n.Get("defaultState") != nullptr) {
            layer.defaultState = stateIndex(n.Text("defaultState", ""), n.At("defaultState"));
        }
        if (const Json* transitions = n.Get("transitions")) {
            if (!transitions->is_array())
                Fail(n.At("transitions"), "must be a list of transitions");
            for (std::size_t i = 0; i < transitions->size(); ++i) {
                Node t((*transitions)[i], Child(n.At("transitions"), i),
                       {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset",
                        "canTransitionToSelf"});
                AnimatorStateTransition transition = ParseTransition(t);
                transition.destination = stateIndex(t.Text("to", "", true), t.At("to"));
                const std::string from = t.Text("from", "", true);
                if (from == "Any") {
                    layer.anyStateTransitions.push_back(std::move(transition));
                } else {
                    const int source = stateIndex(from, t.At("from"));
                    layer.states[static_cast<std::size_t>(source)].transitions.push_back(
                        std::move(transition));
                }
            }
        }
        controller_->layers.push_back(std::move(layer));
    }

    AnimatorStateTransition ParseTransition(const Node& t) {
        AnimatorStateTransition tr;
        tr.hasExitTime = t.Flag("hasExitTime", t.Get("exitTime") != nullptr);
        tr.exitTime = t.Number("exitTime", 1.0f);
        if (tr.exitTime < 0) Fail(t.At("exitTime"), "must not be negative");
        tr.duration = t.Number("duration", 0.0f);
        if (tr.duration < 0) Fail(t.At("duration"), "must not be negative");
        tr.offset = t.Number("offset", 0.0f);
        if (tr.offset < 0 || tr.offset > 1) Fail(t.At("offset"), "must lie in 0..1");
        tr.canTransitionToSelf = t.Flag("canTransitionToSelf", false);
        if (const Json* conditions = t.Get("conditions")) {
            if (!conditions->is_array()) Fail(t.At("conditions"), "must be a list of conditions");
            for (std::size_t i = 0; i < conditions->size(); ++i) {
                Node c((*conditions)[i], Child(t.At("conditions"), i),
                       {"parameter", "mode", "threshold"});
                AnimatorCondition condition;
                const std::string name = c.Text("parameter", "", true);
                condition.parameter = controller_->FindParameter(name);
                if (condition.parameter < 0)
                    Fail(c.At("parameter"), "no parameter named " + Quoted(name));
                const auto type =
                    controller_->parameters[static_cast<std::size_t>(condition.parameter)].type;
                condition.mode = ModeOf(c.Text("mode", "If"), c.At("mode"));
                if (!ModeFits(condition.mode, type)) {
                    Fail(c.At("mode"), "does not apply to the " + std::string(TypeText(type)) +
                                           " parameter " + Quoted(name));
                }
                condition.threshold = c.Number("threshold", 0.0f);
                tr.conditions.push_back(condition);
            }
        }
        if (tr.conditions.empty() && !tr.hasExitTime) {
            Fail(t.pointer(), "needs a condition or an exit time");
        }
        return tr;
    }

    std::shared_ptr<AnimatorController> controller_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

std::unordered_map<std::string, AnimatorControllerPtr>& Cache() {
    static std::unordered_map<std::string, AnimatorControllerPtr> cache;
    return cache;
}

AnimatorControllerPtr MakePlaceholder(std::string_view resourcePath, std::string error) {
    auto c = std::make_shared<AnimatorController>();
    c->resourcePath = std::string(resourcePath);
    c->name = c->resourcePath.substr(c->resourcePath.find_last_of('/') + 1);
    c->placeholder = true;
    c->loadError = std::move(error);
    return c;
}

}  // namespace

namespace AnimatorControllers {

AnimatorControllerPtr Parse(std::string_view jsonText, std::string_view shownName,
                            std::string* error) {
    AnimatorControllerPtr result;
    content::ReadDescription(
        jsonText, shownName, [&](const Json& root) { result = Parser().Run(root); }, error);
    return result;
}

AnimatorControllerPtr Load(std::string_view resourcePath) {
    auto& cache = Cache();
    const std::string key(resourcePath);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const std::string shown = key + ".json";
    std::string error;
    AnimatorControllerPtr controller;
    const bool valid = Resources::IsValidPath(resourcePath);
    const std::filesystem::path file =
        valid ? Resources::FilePath(resourcePath, ".json") : std::filesystem::path();
    if (!valid) {
        error = Quoted(resourcePath) + " is not a valid resource path";
    } else if (file.empty()) {
        error = shown + " does not exist";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in.is_open() || (!in.good() && !in.eof())) {
            error = "cannot read " + shown;
        } else {
            controller = Parse(text.str(), shown, &error);
        }
    }
    if (controller) {
        auto named = std::make_shared<AnimatorController>(*controller);
        named->resourcePath = key;
        if (named->name.empty()) named->name = key.substr(key.find_last_of('/') + 1);
        controller = std::move(named);
    } else {
        Debug::LogError("Animator: bad controller " + error + "; showing a placeholder");
        controller = MakePlaceholder(resourcePath, error);
    }
    cache.emplace(key, controller);
    return controller;
}

void Clear() {
    Cache().clear();
}

}  // namespace AnimatorControllers

void AnimatorControllerRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    controller_ = path_.empty() ? nullptr : AnimatorControllers::Load(path_);
}

void AnimatorControllerRef::Set(AnimatorControllerPtr controller) {
    controller_ = std::move(controller);
    path_ = controller_ ? controller_->resourcePath : std::string();
}

}  // namespace engine
