/*
 * Plays the layered state machines of an animator controller and writes the sampled result onto
 * game objects. An update moves the playing states of each layer forward and collects the clip
 * events they pass, then takes at most one transition per layer, blends the layers into one pose,
 * writes it, and sends the events last. Parameter values and layer runs are lists parallel to the
 * controller's own, so a controller index is used directly on them. They must therefore be rebuilt
 * whenever the controller changes, which Restart does and Sync checks before parameters are looked
 * up.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeleton.h"
#include "engine/anim/system.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// Loops of a very short clip passed in one update whose events still fire; older ones are
// skipped so a huge step cannot stall the frame.
constexpr long kMaxLoopsPerUpdate = 64;

// Relies on the enum listing its transform properties in threes, x, y, z within each group. Value
// 4 gives group 1 and axis 1, the y rotation; reordering the enum would redirect curves silently.
int Group(AnimatedProperty p) {
    return static_cast<int>(p) / 3;
}  // 0 pos, 1 rot, 2 scale, 3+ colour
int Axis(AnimatedProperty p) {
    return static_cast<int>(p) % 3;
}
// Test this before using Group or Axis as an index: colour properties give a group of 3 or more,
// past the end of the three-entry transform arrays in ApplyPose.
bool IsColor(AnimatedProperty p) {
    return p >= AnimatedProperty::ColorR && p <= AnimatedProperty::ColorA;
}
// Meaningful for colour properties alone, where it yields 0 to 3 in r, g, b, a order.
int Channel(AnimatedProperty p) {
    return static_cast<int>(p) - static_cast<int>(AnimatedProperty::ColorR);
}

float ColorChannel(Color c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a;
}
// The conditional yields a reference to the chosen channel, so it can be assigned to. An index
// other than 0, 1 or 2 writes alpha, matching ColorChannel.
void SetColorChannel(Color& c, int i, float v) {
    (i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a) = v;
}

// Reads and writes the colour an animated "color" property drives on an object.
bool ReadColor(GameObject* go, Color& out) {
    // A sprite renderer wins over a skeleton. WriteColor must keep the same order, or a colour
    // read from one component would be written to the other.
    if (auto* r = go->GetComponent<SpriteRenderer>()) {
        out = r->color();
        return true;
    }
    if (auto* s = go->GetComponent<SkeletonAnimation>(); s && s->skeleton()) {
        out = s->skeleton()->color();
        return true;
    }
    return false;
}
void WriteColor(GameObject* go, Color c) {
    if (auto* r = go->GetComponent<SpriteRenderer>()) {
        r->SetColor(c);
    } else if (auto* s = go->GetComponent<SkeletonAnimation>(); s && s->skeleton()) {
        s->skeleton()->SetColor(c);
    }
}

// Gives the object's present value, which ApplyPose uses as the base under a partly weighted
// curve. Returns false and leaves out untouched when the object has no colour to read, or for
// properties that are not numbers, such as Sprite and Active.
bool ReadProperty(GameObject* go, AnimatedProperty p, float& out) {
    Transform* t = go->transform();
    if (IsColor(p)) {
        Color c;
        if (!ReadColor(go, c)) return false;
        out = ColorChannel(c, Channel(p));
        return true;
    }
    switch (Group(p)) {
        case 0:
            out = t->localPosition()[static_cast<std::size_t>(Axis(p))];
            return true;
        case 1:
            out = t->localEulerAngles()[static_cast<std::size_t>(Axis(p))];
            return true;
        case 2:
            out = t->localScale()[static_cast<std::size_t>(Axis(p))];
            return true;
        default:
            return false;
    }
}

// Maps a state's running time, which keeps growing, to a time inside its clip. With length 2, time
// 5 samples a looping state at 1 and holds any other at 2. The length must be above zero, since
// fmod by zero gives NaN.
double SampleTime(const AnimatorState& s, double time) {
    const double len = s.length();
    if (s.loop) {
        const double t = std::fmod(time, len);
        // fmod keeps the sign of the time, so a negative remainder is moved up into the clip's
        // range.
        return t < 0 ? t + len : t;
    }
    return std::clamp(time, 0.0, len);
}

}  // namespace

// Accepts the bare state name or "Layer.State". The size is compared first so that the later index
// and substr stay in range: layer "Base" and state "Run" need exactly 4 + 1 + 3 = 8 characters. An
// info without a state has an empty name and matches nothing.
bool AnimatorStateInfo::IsName(std::string_view n) const {
    if (name.empty()) return false;
    if (n == name) return true;
    return n.size() == layerName.size() + 1 + name.size() &&
           n.substr(0, layerName.size()) == layerName && n[layerName.size()] == '.' &&
           n.substr(layerName.size() + 1) == name;
}

// Copies settings and the controller but not parameter values, playing states, cached targets or
// past warnings. The copy gets its own run state from Restart when it awakes.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      updateMode(other.updateMode),
      keepAnimatorStateOnDisable(other.keepAnimatorStateOnDisable),
      controller_(other.controller_),
      speed_(other.speed_) {}

// Also reached after OnDisable has unregistered the animator, so Unregister has to accept one that
// is no longer listed.
Animator::~Animator() {
    anim::detail::Unregister(this);
}

void Animator::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("controller", controller_);
    v("speed", speed_);
    v("updateMode", updateMode);
    v("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
}

// Rebuilds the run state first, so any parameters set before Awake return to their defaults.
void Animator::Awake() {
    Restart();
    if (controller_.get() && controller_.get()->isPlaceholder()) ShowPlaceholder();
}

void Animator::OnEnable() {
    anim::detail::Register(this);
}

// Unless the state is kept, disabling puts parameters as well as playing states back to their
// defaults, so enabling starts from the default states.
void Animator::OnDisable() {
    anim::detail::Unregister(this);
    if (!keepAnimatorStateOnDisable) Restart();
}

// Old warnings are forgotten so that the new controller can report its own missing names. The
// placeholder needs a game object to show on; a component that has none yet gets it in Awake.
void Animator::SetRuntimeAnimatorController(AnimatorControllerPtr controller) {
    controller_.Set(std::move(controller));
    warned_.clear();
    Restart();
    if (gameObject() && controller_.get() && controller_.get()->isPlaceholder()) ShowPlaceholder();
}

// An empty path removes the controller instead of trying to load one.
void Animator::SetRuntimeAnimatorController(std::string_view resourcePath) {
    SetRuntimeAnimatorController(resourcePath.empty() ? nullptr
                                                      : AnimatorControllers::Load(resourcePath));
}

// Resets the tint to white as well, so that an earlier dark or transparent colour does not hide
// the placeholder.
void Animator::ShowPlaceholder() {
    if (auto* r = GetComponent<SpriteRenderer>()) {
        r->SetSprite(Sprites::Placeholder());
        r->SetColor(Color::white());
    }
}

void Animator::Rebind() {
    Restart();
}

// Compares the controller the run state was built for with the present one, which catches a change
// that did not go through the setter. It is const because getters reach it through Param.
void Animator::Sync() const {
    if (synced_ != controller()) Restart();
}

// Rebuilds one value per parameter and one run per layer, in the controller's order. Cached
// targets are dropped too, because they are indexed by the controller's binding paths.
void Animator::Restart() const {
    values_.clear();
    layers_.clear();
    targets_.clear();
    const AnimatorController* c = controller();
    // Recorded before the null check, so that having no controller counts as synced and does not
    // cause a restart on each lookup.
    synced_ = c;
    if (c == nullptr) return;
    for (const AnimatorControllerParameter& p : c->parameters) {
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
    }
    for (const AnimatorControllerLayer& layer : c->layers) {
        LayerRun run;
        run.weight = layer.defaultWeight;
        run.current.state = layer.defaultState;
        // Lets events placed exactly at time 0 fire on the first update, whose range would
        // otherwise leave out its starting point.
        run.current.fireStart = true;
        layers_.push_back(run);
    }
}

// ---- parameters

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    // insert reports true only for a key not seen before, so a mistake repeated on every frame is
    // logged once until another controller is set.
    if (warned_.insert(key).second) Debug::LogWarning(message);
}

// Turns a name into an index into values_, or -1 when there is nothing to read or write. Syncing
// comes first, because an index from a new controller could run past values built for the old one.
int Animator::Param(std::string_view n, AnimatorControllerParameterType type, bool reading) const {
    Sync();
    const AnimatorController* c = controller();
    if (c == nullptr) {
        // The empty key is shared by all names, so a missing controller gives one warning, not one
        // per parameter.
        WarnOnce("", "Animator on " + name() + " has no controller; parameter " + Quoted(n) +
                         " ignored");
        return -1;
    }
    if (c->isPlaceholder()) return -1;  // its load error was reported
    const int index = c->FindParameter(n);
    if (index < 0) {
        WarnOnce(std::string(n),
                 "Animator on " + name() + ": parameter " + Quoted(n) + " does not exist");
        return -1;
    }
    const auto actual = c->parameters[static_cast<std::size_t>(index)].type;
    const bool boolLike = actual == AnimatorControllerParameterType::Bool ||
                          actual == AnimatorControllerParameterType::Trigger;
    // Reading is looser than writing: GetBool may look at a trigger, but SetBool on a trigger is
    // refused, as a trigger is set through SetTrigger.
    const bool fits =
        actual == type || (reading && type == AnimatorControllerParameterType::Bool && boolLike);
    if (!fits) {
        WarnOnce(std::string(n),
                 "Animator on " + name() + ": parameter " + Quoted(n) + " is of another type");
        return -1;
    }
    return index;
}

// Resolves the hash to a name and hands over to the name version, which syncs and checks the type
// for both.
int Animator::Param(int id, AnimatorControllerParameterType type, bool reading) const {
    const AnimatorController* c = controller();
    // The name version reports these cases itself. The temporary string lives until that call
    // returns, so the view stays valid.
    if (c == nullptr || c->isPlaceholder())
        return Param(std::string_view("#" + std::to_string(id)), type, reading);
    const int index = c->FindParameter(id);
    if (index < 0) {
        WarnOnce("#" + std::to_string(id),
                 "Animator on " + name() + ": no parameter with hash " + std::to_string(id));
        return -1;
    }
    return Param(c->parameters[static_cast<std::size_t>(index)].name, type, reading);
}

void Animator::SetFloat(std::string_view n, float value) {
    if (int i = Param(n, AnimatorControllerParameterType::Float, false); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetInteger(std::string_view n, int value) {
    if (int i = Param(n, AnimatorControllerParameterType::Int, false); i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetBool(std::string_view n, bool value) {
    if (int i = Param(n, AnimatorControllerParameterType::Bool, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = value;
}
// A trigger shares the bool slot. It stays set over as many updates as needed until a transition
// that tests it is taken or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorControllerParameterType::Trigger, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorControllerParameterType::Trigger, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = false;
}
// The getters fall back to 0 or false when the parameter cannot be resolved, which a caller cannot
// tell from a real value except by the warning.
float Animator::GetFloat(std::string_view n) const {
    const int i = Param(n, AnimatorControllerParameterType::Float, true);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}
int Animator::GetInteger(std::string_view n) const {
    const int i = Param(n, AnimatorControllerParameterType::Int, true);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
bool Animator::GetBool(std::string_view n) const {
    const int i = Param(n, AnimatorControllerParameterType::Bool, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetFloat(int id, float value) {
    if (int i = Param(id, AnimatorControllerParameterType::Float, false); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Param(id, AnimatorControllerParameterType::Int, false); i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetBool(int id, bool value) {
    if (int i = Param(id, AnimatorControllerParameterType::Bool, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetTrigger(int id) {
    if (int i = Param(id, AnimatorControllerParameterType::Trigger, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = Param(id, AnimatorControllerParameterType::Trigger, false); i >= 0)
        values_[static_cast<std::size_t>(i)].b = false;
}
float Animator::GetFloat(int id) const {
    const int i = Param(id, AnimatorControllerParameterType::Float, true);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}
int Animator::GetInteger(int id) const {
    const int i = Param(id, AnimatorControllerParameterType::Int, true);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
bool Animator::GetBool(int id) const {
    const int i = Param(id, AnimatorControllerParameterType::Bool, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
int Animator::parameterCount() const {
    return controller() ? static_cast<int>(controller()->parameters.size()) : 0;
}

// ---- states

const AnimatorState& Animator::StateOf(int layer, const Playing& p) const {
    // Indexes without checks: needs a controller, a valid layer and a state index that is not
    // negative.
    return controller()
        ->layers[static_cast<std::size_t>(layer)]
        .states[static_cast<std::size_t>(p.state)];
}

float Animator::StateSpeed(const AnimatorState& state) const {
    float s = state.speed;
    if (state.speedParameter >= 0) s *= values_[static_cast<std::size_t>(state.speedParameter)].f;
    return std::isfinite(s) ? std::max(0.0f, s) : 0.0f;
}

int Animator::FindState(int layer, std::string_view n) const {
    const auto& states = controller()->layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

// Accepts either the short or the full-path hash; the first state in the list that matches wins.
int Animator::FindState(int layer, int hash) const {
    const auto& states = controller()->layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].nameHash == hash || states[i].fullPathHash == hash)
            return static_cast<int>(i);
    }
    return -1;
}

// The range checks must come before FindState, which uses the controller and layer unchecked.
bool Animator::HasState(int layer, int stateHash) const {
    return controller() && layer >= 0 && layer < layerCount() && FindState(layer, stateHash) >= 0;
}

// A negative layer searches all layers in order and plays in the first that has the state;
// otherwise the loop runs for the given layer alone. A layer past the end finds nothing and ends
// in the warning. The found state is passed on by full-path hash and exact layer.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!hasController()) return;
    for (int l = layer < 0 ? 0 : layer; l < layerCount() && (layer < 0 || l == layer); ++l) {
        if (const int s = FindState(l, stateName); s >= 0) {
            Play(controller()
                     ->layers[static_cast<std::size_t>(l)]
                     .states[static_cast<std::size_t>(s)]
                     .fullPathHash,
                 l, normalizedTime);
            return;
        }
    }
    Debug::LogWarning("Animator on " + name() + ": no state " + Quoted(stateName) + " to play");
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (!hasController()) return;
    for (int l = layer < 0 ? 0 : layer; l < layerCount() && (layer < 0 || l == layer); ++l) {
        const int s = FindState(l, stateNameHash);
        if (s < 0) continue;
        LayerRun& run = layers_[static_cast<std::size_t>(l)];
        // Cancels a blend in progress, even when the requested state is already the current one.
        run.next.state = -1;
        // A negative time means "no start given", so calling Play on each frame with the state
        // already current lets it run on. Passing 0 restarts it.
        if (s == run.current.state && normalizedTime < 0) return;
        const AnimatorState& state =
            controller()->layers[static_cast<std::size_t>(l)].states[static_cast<std::size_t>(s)];
        run.current.state = s;
        // Turns the normalized start into seconds: 0.5 of a 2 second state starts at 1. Both times
        // are set together so that the next update measures from here and not from where the old
        // state stood.
        run.current.time = run.current.previous = std::max(0.0f, normalizedTime) * state.length();
        run.current.fireStart = true;
        return;
    }
    Debug::LogWarning("Animator on " + name() + ": no state with hash " +
                      std::to_string(stateNameHash) + " to play");
}

void Animator::CrossFade(std::string_view stateName, float durationSeconds, int layer,
                         float normalizedTime) {
    if (!hasController()) return;
    // Written as a negation so that NaN goes this way along with zero and negative durations. The
    // start is raised to at least 0, so unlike a plain Play this restarts a state that is already
    // current.
    if (!(durationSeconds > 0)) {
        Play(stateName, layer, normalizedTime < 0 ? 0.0f : normalizedTime);
        return;
    }
    for (int l = layer < 0 ? 0 : layer; l < layerCount() && (layer < 0 || l == layer); ++l) {
        if (const int s = FindState(l, stateName); s >= 0) {
            // During a running blend this replaces the incoming state and starts the blend time
            // again, while the outgoing state stays as it is.
            Enter(layers_[static_cast<std::size_t>(l)], l, s, std::max(0.0f, normalizedTime),
                  durationSeconds);
            // Enter always fills next for a positive duration, so the flag lands on the state just
            // entered.
            layers_[static_cast<std::size_t>(l)].next.fireStart = true;
            return;
        }
    }
    Debug::LogWarning("Animator on " + name() + ": no state " + Quoted(stateName) +
                      " to cross-fade to");
}

// Starts a state at once, or beside the current one when blend is above zero. A next.state of -1
// is the mark for "no blend", which IsInTransition, Advance and ApplyPose all test. Events at the
// starting point are left to the caller.
void Animator::Enter(LayerRun& run, int layerIndex, int state, float normalizedStart, float blend) {
    const AnimatorState& s = controller()
                                 ->layers[static_cast<std::size_t>(layerIndex)]
                                 .states[static_cast<std::size_t>(state)];
    Playing p;
    p.state = state;
    p.time = p.previous = static_cast<double>(normalizedStart) * s.length();
    if (blend > 0) {
        run.next = p;
        run.blendDuration = blend;
        run.blendElapsed = 0.0f;
    } else {
        run.current = p;
        run.next.state = -1;
    }
}

// Returns a default info when the layer is out of range or no state is playing, as for the next
// state outside a blend.
AnimatorStateInfo Animator::InfoOf(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (!controller() || layer < 0 || layer >= layerCount() || p.state < 0) return info;
    const AnimatorState& s = StateOf(layer, p);
    info.name = s.name;
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = s.length();
    // Not wrapped for loops: a 2 second state at time 5 reports 2.5, that is two full loops and a
    // half.
    info.normalizedTime = static_cast<float>(p.time / s.length());
    // The state's own speed, without its speed parameter or the animator's speed.
    info.speed = s.speed;
    info.loop = s.loop;
    info.layerName = controller()->layers[static_cast<std::size_t>(layer)].name;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return InfoOf(layer, layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return InfoOf(layer, layers_[static_cast<std::size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() &&
           layers_[static_cast<std::size_t>(layer)].next.state >= 0;
}

std::string Animator::GetLayerName(int layer) const {
    if (!controller() || layer < 0 || layer >= layerCount()) return {};
    return controller()->layers[static_cast<std::size_t>(layer)].name;
}

// ApplyPose reads weights through here, so the first layer counts as 1 even if the content gives
// it another default.
float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return layer == 0 ? 1.0f : layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount()) return;  // the first layer always counts fully
    // clamp would let NaN through, so non-finite weights are turned into 0 first.
    layers_[static_cast<std::size_t>(layer)].weight =
        std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// ---- the update

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // All conditions must hold. An empty list passes, which leaves such a transition to its exit
    // time, if it has one.
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        const auto type = controller()->parameters[static_cast<std::size_t>(c.parameter)].type;
        const float number =
            type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Compares whole numbers, since the threshold is stored as a float: 2.0 rounds to
                // 2, and halves round away from zero.
                holds = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Uses the span covered by the latest advance, so previous must still hold the time before it.
bool Animator::ExitTimeReached(const AnimatorStateTransition& t, const AnimatorState& source,
                               const Playing& p) const {
    const double len = source.length();
    const double n0 = p.previous / len, n1 = p.time / len;
    if (source.loop && t.exitTime < 1.0f) {
        // For a loop, this is true just in the update that crosses the exit point, once per loop.
        // With exit time 0.75, going from 1.7 to 1.8 compares floor(1.05) = 1 with floor(0.95) = 0
        // and passes; going on to 1.9 does not. A condition that turns true later waits for the
        // next loop.
        return std::floor(n1 - t.exitTime) > std::floor(n0 - t.exitTime);
    }
    // Stays true once reached. For a loop, an exit time of 2.5 means two and a half loops after
    // time 0.
    return n1 >= t.exitTime;
}

// Collects events after from and up to and including to, so one that lies on the border of two
// updates fires once. includeFrom adds the starting point for a state just begun. The pointers
// lead into the clip, so its controller must outlive them.
void Animator::CollectEvents(const AnimatorState& state, double from, double to, bool includeFrom,
                             std::vector<const AnimationEvent*>& out) const {
    if (!state.clip || state.clip->events.empty() || to < from) return;
    auto due = [&](double at) { return (includeFrom ? at >= from : at > from) && at <= to; };
    const auto& events = state.clip->events;
    if (!state.loop) {
        for (const AnimationEvent& e : events) {
            if (due(e.time)) out.push_back(&e);
        }
        return;
    }
    const double len = state.clip->length;
    long k0 = static_cast<long>(std::floor(from / len));
    const long k1 = static_cast<long>(std::floor(to / len));
    k0 = std::max(k0, k1 - kMaxLoopsPerUpdate);
    // Repeats the event list for each loop touched. With length 2, from 1.5 to 4.5 and an event at
    // 0.5, loops 0 to 2 give 0.5, 2.5 and 4.5, of which the last two are due.
    for (long k = k0; k <= k1; ++k) {
        for (const AnimationEvent& e : events) {
            if (due(static_cast<double>(k) * len + e.time)) out.push_back(&e);
        }
    }
}

// Runs one update in three stages: move the layers, write the pose, send the events. No event is
// sent while layers are being stepped, so handlers cannot change the lists under that loop.
void Animator::Advance(float deltaTime) {
    const AnimatorControllerPtr hold = controller_.get();  // events may swap the controller
    if (!hold || hold->isPlaceholder() || layerCount() == 0) return;
    // Negative or non-finite input gives a step of 0, and the pose is still applied. A delta of
    // 0.1 at speed 2 gives 0.2, before each state's own speed.
    const double step =
        std::isfinite(deltaTime) && std::isfinite(speed_)
            ? static_cast<double>(std::max(0.0f, deltaTime)) * std::max(0.0f, speed_)
            : 0.0;
    std::vector<const AnimationEvent*> events;
    for (int l = 0; l < layerCount(); ++l) {
        LayerRun& run = layers_[static_cast<std::size_t>(l)];
        const AnimatorControllerLayer& layer = hold->layers[static_cast<std::size_t>(l)];
        auto advance = [&](Playing& p) {
            const AnimatorState& s = StateOf(l, p);
            p.previous = p.time;
            p.time += step * StateSpeed(s);
            CollectEvents(s, p.previous, p.time, p.fireStart, events);
            p.fireStart = false;
        };
        advance(run.current);
        // Both sides of a blend keep moving and both add their events. Blend time follows the
        // animator's speed but not the speeds of the two states.
        if (run.next.state >= 0) {
            advance(run.next);
            run.blendElapsed += static_cast<float>(step);
            if (run.blendElapsed >= run.blendDuration) {
                // The incoming state keeps the time it has already played, so the end of a blend
                // causes no jump.
                run.current = run.next;
                run.next.state = -1;
            }
            continue;  // no transitions are taken during a blend
        }
        const AnimatorState& current = StateOf(l, run.current);
        auto tryTransitions = [&](const std::vector<AnimatorStateTransition>& list, bool fromAny) {
            // List order is priority: the first transition that passes is taken and the rest are
            // not looked at.
            for (const AnimatorStateTransition& t : list) {
                if (fromAny && t.destination == run.current.state && !t.canTransitionToSelf)
                    continue;
                if (!ConditionsHold(t)) continue;
                if (t.hasExitTime && !ExitTimeReached(t, current, run.current)) continue;
                // Triggers are used up only when the transition is really taken, so one set early
                // survives while the exit time is awaited. Values are shared by the layers, so
                // later layers in this update already see it cleared.
                for (const AnimatorCondition& c : t.conditions) {
                    if (hold->parameters[static_cast<std::size_t>(c.parameter)].type ==
                        AnimatorControllerParameterType::Trigger) {
                        values_[static_cast<std::size_t>(c.parameter)].b = false;
                    }
                }
                Enter(run, l, t.destination, t.offset, t.duration);
                // Enter put the state in next for a blend and in current for an instant change.
                Playing& entered = run.next.state >= 0 ? run.next : run.current;
                // An empty span with its start included picks just the events lying exactly on the
                // entry time; the entered state first moves on the next update.
                CollectEvents(StateOf(l, entered), entered.time, entered.time, true, events);
                return true;
            }
            return false;
        };
        // Transitions from any state come first, and the state's own are tried only if none of
        // those was taken.
        if (!tryTransitions(layer.anyStateTransitions, true))
            tryTransitions(current.transitions, false);
    }
    // The pose is written before events are sent, so receivers see the objects as this update left
    // them.
    ApplyPose();
    // Remembered because an animator may be advanced while already off; its events then go out,
    // and only a switch from on to off ends them.
    const bool live = isActiveAndEnabled();
    for (const AnimationEvent* e : events) {
        // An event (or an "active" key) that switches the animator off ends its events.
        GameObject* go = gameObject();
        if (go == nullptr || IsDestroyed() || !go->activeInHierarchy() ||
            (live && !isActiveAndEnabled()))
            break;
        bool received = false;
        // Looks for a receiver only to decide on the warning; the message itself goes to the whole
        // object below.
        for (std::size_t i = 0; i < go->componentCount() && !received; ++i) {
            if (auto* b = dynamic_cast<Behaviour*>(go->componentAt(i)))
                received = b->HasMethod(e->functionName);
        }
        if (!received) {
            WarnOnce("event " + e->functionName, "Animator on " + name() + ": event " +
                                                     Quoted(e->functionName) + " has no receiver");
            continue;
        }
        go->SendMessage(e->functionName, e->argument);
    }
}

// Resolves a binding path to an object and caches it. An empty path is the animator's own object,
// and null means that no such child exists now. The cache is sized on first use, and again after
// Restart has emptied it.
GameObject* Animator::Target(int pathIndex) {
    const std::string& path = controller()->bindingPaths[static_cast<std::size_t>(pathIndex)];
    if (path.empty()) return gameObject();
    if (targets_.size() != controller()->bindingPaths.size()) {
        targets_.assign(controller()->bindingPaths.size(), Ref<GameObject>());
    }
    Ref<GameObject>& ref = targets_[static_cast<std::size_t>(pathIndex)];
    if (GameObject* go = ref.get()) return go;
    // Looked up again while missing: the child may be added later.
    Transform* t = transform()->Find(path);
    ref = Ref<GameObject>(t ? t->gameObject() : nullptr);
    return ref.get();
}

// Mixes the playing states within each layer, then lays the layers over each other in order, and
// finally writes the result per object. The value, has and pick arrays carry over from layer to
// layer, while the sums and weights start afresh for each. The scratch arrays are a member so that
// their memory is reused between updates.
void Animator::ApplyPose() {
    const AnimatorController* c = controller();
    const std::size_t bindings = c->bindings.size();
    if (bindings == 0) return;
    PoseScratch& p = pose_;
    p.value.assign(bindings, 0.0f);
    p.has.assign(bindings, false);
    p.pick.assign(bindings, nullptr);

    for (int l = 0; l < layerCount(); ++l) {
        const LayerRun& run = layers_[static_cast<std::size_t>(l)];
        const float layerWeight = GetLayerWeight(l);
        if (layerWeight <= 0) continue;
        p.sum.assign(bindings, 0.0f);
        p.weight.assign(bindings, 0.0f);
        p.layerPick.assign(bindings, nullptr);
        p.pickWeight.assign(bindings, 0.0f);
        auto add = [&](const Playing& playing, float w) {
            if (playing.state < 0 || w <= 0) return;
            const AnimatorState& s = StateOf(l, playing);
            if (!s.clip) return;
            const float t = static_cast<float>(SampleTime(s, playing.time));
            for (const FloatCurve& curve : s.clip->floatCurves) {
                const auto b = static_cast<std::size_t>(curve.binding);
                p.sum[b] += w * curve.curve.Evaluate(t);
                p.weight[b] += w;
            }
            for (const DiscreteCurve& curve : s.clip->discreteCurves) {
                const auto b = static_cast<std::size_t>(curve.binding);
                // Discrete keys cannot be mixed, so the heavier state wins. At an even blend the
                // outgoing state keeps its key, because it is added first and the test is strict.
                if (w > p.pickWeight[b]) {
                    p.pickWeight[b] = w;
                    p.layerPick[b] = &curve.At(t);
                }
            }
        };
        if (run.next.state >= 0) {
            const float b = run.blendDuration > 0
                                ? std::clamp(run.blendElapsed / run.blendDuration, 0.0f, 1.0f)
                                : 1.0f;
            add(run.current, 1.0f - b);
            add(run.next, b);
        } else {
            add(run.current, 1.0f);
        }
        for (std::size_t b = 0; b < bindings; ++b) {
            if (p.weight[b] > 0) {
                // The base is what lower layers produced, or the object's present value if none
                // did. Where only one side of a blend drives the binding, the base fills the rest:
                // value 20 at weight 0.25 over base 10 gives 5 + 0.75 * 10 = 12.5, and a layer
                // weight of 0.5 then gives 11.25.
                float base = p.value[b];
                if (!p.has[b]) {
                    GameObject* go = Target(c->bindings[b].path);
                    // A missing object or property leaves has unset, so a higher layer tries again
                    // and nothing is written if it fails too.
                    if (go == nullptr || !ReadProperty(go, c->bindings[b].property, base)) continue;
                }
                const float layered = p.sum[b] + (1.0f - std::min(1.0f, p.weight[b])) * base;
                p.value[b] = base + (layered - base) * layerWeight;
                p.has[b] = true;
            }
            // The first layer always supplies its key; a higher one replaces it only from half
            // weight on.
            if (p.layerPick[b] && (l == 0 || layerWeight >= 0.5f)) p.pick[b] = p.layerPick[b];
        }
    }

    // Each object's transform parts and colour are written once.
    struct ObjectPose {
        Vector3 v[3];
        bool set[3][3] = {};
        Color color;
        bool colorSet[4] = {};
        bool any = false;
    };
    // One entry per binding path, so bindings that share an object are gathered into a single
    // write.
    std::vector<ObjectPose> objects(c->bindingPaths.size());
    for (std::size_t b = 0; b < bindings; ++b) {
        if (!p.has[b]) continue;
        const AnimatedProperty property = c->bindings[b].property;
        ObjectPose& pose = objects[static_cast<std::size_t>(c->bindings[b].path)];
        pose.any = true;
        if (IsColor(property)) {
            SetColorChannel(pose.color, Channel(property), p.value[b]);
            pose.colorSet[Channel(property)] = true;
        } else {
            pose.v[Group(property)][Axis(property)] = p.value[b];
            pose.set[Group(property)][Axis(property)] = true;
        }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectPose& pose = objects[i];
        if (!pose.any) continue;
        GameObject* go = Target(static_cast<int>(i));
        if (go == nullptr) continue;
        Transform* t = go->transform();
        // Starts from the live vector and replaces only the driven axes: with x driven to 5, (1,
        // 2, 3) becomes (5, 2, 3), and y and z stay free for game code.
        auto merge = [&](int group, Vector3 now) {
            for (int a = 0; a < 3; ++a) {
                if (pose.set[group][a]) now[static_cast<std::size_t>(a)] = pose.v[group][a];
            }
            return now;
        };
        auto anyOf = [](const bool(&flags)[3]) { return flags[0] || flags[1] || flags[2]; };
        if (anyOf(pose.set[0])) t->SetLocalPosition(merge(0, t->localPosition()));
        if (anyOf(pose.set[1])) t->SetLocalEulerAngles(merge(1, t->localEulerAngles()));
        if (anyOf(pose.set[2])) t->SetLocalScale(merge(2, t->localScale()));
        Color now;
        // Channels without a curve keep their live value, so an alpha animation does not undo a
        // tint. An object with no colour component is skipped.
        if ((pose.colorSet[0] || pose.colorSet[1] || pose.colorSet[2] || pose.colorSet[3]) &&
            ReadColor(go, now)) {
            for (int ch = 0; ch < 4; ++ch) {
                if (pose.colorSet[ch]) SetColorChannel(now, ch, ColorChannel(pose.color, ch));
            }
            WriteColor(go, now);
        }
    }
    // Discrete keys last: switching an object off must not cut its other writes short.
    for (std::size_t b = 0; b < bindings; ++b) {
        const DiscreteCurve::Key* k = p.pick[b];
        if (k == nullptr) continue;
        GameObject* go = Target(c->bindings[b].path);
        if (go == nullptr) continue;
        if (c->bindings[b].property == AnimatedProperty::Sprite) {
            // Written only when it differs, so holding on one key does not set the same sprite
            // again on each update.
            if (auto* r = go->GetComponent<SpriteRenderer>(); r && r->sprite() != k->sprite) {
                r->SetSprite(k->sprite);
            }
        } else if (c->bindings[b].property == AnimatedProperty::Active &&
                   go->activeSelf() != k->active) {
            go->SetActive(k->active);
        }
    }
}

}  // namespace engine
