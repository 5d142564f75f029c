// Objects, components, game objects, scenes' statics, registries, tags and layers, find.
#include "engine/object/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "engine/object/world.h"
#include "engine/time/scheduler.h"

namespace engine {

// ---- handle slots

namespace detail {

// Freed slots are reused last in, first out, and a reused slot hands out the generation that
// ReleaseSlot already raised. The first slot is {1, 1}; once released and taken again it is {1,
// 2}, so an old handle holding {1, 1} no longer matches.
SlotId AcquireSlot() {
    SlotTable& t = g_slots;
    if (t.generations.empty()) t.generations.push_back(0);  // slot 0 is never handed out
    if (!t.freeSlots.empty()) {
        const std::uint32_t index = t.freeSlots.back();
        t.freeSlots.pop_back();
        return {index, t.generations[index]};
    }
    t.generations.push_back(1);
    return {static_cast<std::uint32_t>(t.generations.size() - 1), 1};
}

// Raising the generation is what invalidates handles still held to the old object, so it must
// happen before the index goes on the free list. Index 0 and indexes beyond the table are ignored.
// The generation check makes a second release of the same id harmless; without it one index could
// be listed twice and shared by two live objects.
void ReleaseSlot(SlotId id) {
    SlotTable& t = g_slots;
    if (id.index == 0 || id.index >= t.generations.size()) return;
    if (t.generations[id.index] != id.generation) return;  // already released
    ++t.generations[id.index];
    // On wrap-around the generation skips 0, so a slot that is handed out has a non-zero
    // generation.
    if (t.generations[id.index] == 0) t.generations[id.index] = 1;
    t.freeSlots.push_back(id.index);
}

// Counts up before returning, so the first serial is 1 and 0 is free to mean "none".
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

namespace {
std::int32_t NextInstanceId() {
    static std::int32_t id = 0;
    return ++id;
}
}  // namespace

// Builds a line such as "Exception in Awake of 'Door' (Hinge): message". Without a context the "
// of ..." part is left out.
void LogException(const Object* context, std::string_view what, std::string_view message) {
    std::string text = "Exception in ";
    text += what;
    if (context != nullptr) {
        text += " of '";
        text += context->name();
        text += "' (";
        text += context->TypeName();
        text += ")";
    }
    text += ": ";
    text += message;
    Debug::LogError(text);
}

void ThrowBadArgument(MethodParam expected) {
    // Indexed by the value of MethodParam, so the order here must follow the enum: None is 0 and
    // Object is 5. A new enum value needs its text at the same position.
    static constexpr const char* kNames[] = {"no argument", "a bool", "an int", "a float", "a string",
                                             "an object"};
    throw std::invalid_argument(std::string("the method takes ") + kNames[static_cast<int>(expected)]);
}

// Visits components object by object. A true from fn leaves the inner loop and is passed on as the
// result for that object, which ends the walk. The count is read again at each step, so the loop
// bound follows components that fn adds or removes.
void ForEachComponent(bool includeInactive, const std::function<bool(Component*)>& fn) {
    World::Get().ForEachObject(includeInactive, [&](GameObject* go) {
        for (std::size_t i = 0; i < go->componentCount(); ++i) {
            if (fn(go->componentAt(i))) return true;
        }
        return false;
    });
}

}  // namespace detail

// ---- Object

Object::Object() : slot_(detail::AcquireSlot()), instanceId_(detail::NextInstanceId()) {}
Object::Object(std::string name)
    : name_(std::move(name)), slot_(detail::AcquireSlot()), instanceId_(detail::NextInstanceId()) {}
// A copy takes only the name. It gets its own slot and instance id, so handles to the original
// never resolve to the copy, and destroying one leaves the other's slot alone.
Object::Object(const Object& other)
    : name_(other.name_), slot_(detail::AcquireSlot()), instanceId_(detail::NextInstanceId()) {}

// Only an object that was never marked destroyed gives its slot back here.
Object::~Object() {
    if (!destroyed_) detail::ReleaseSlot(slot_);
}

// Null and already destroyed objects are ignored, so repeated calls for one object are harmless
// once it is marked. The World decides when the object really goes.
void Object::Destroy(Object* obj, float delaySeconds) {
    if (obj == nullptr || obj->destroyed_) return;
    detail::World::Get().RequestDestroy(obj, delaySeconds);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj == nullptr || obj->destroyed_) return;
    detail::World::Get().DestroyImmediate(obj);
}

// Accepts a game object or a component, which stands for its object; other kinds of object and
// unattached components are ignored. Only a root can move to the persistent scene by itself, so a
// child is refused with a warning and stays where it is.
void Object::DontDestroyOnLoad(Object* obj) {
    if (obj == nullptr || obj->destroyed_) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (go == nullptr) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (go == nullptr) return;
    if (go->transform()->parent() != nullptr) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: '" + go->name() + "'");
        return;
    }
    detail::World& w = detail::World::Get();
    w.MoveToScene(go, w.persistent());
}

// ---- Component

Component::~Component() = default;

// An attached component has no name of its own: it reports its object's name. The name stored in
// Object counts only while it is unattached.
const std::string& Component::name() const {
    if (gameObject_ != nullptr) return gameObject_->name();
    return Object::name();
}

// Renaming an attached component renames the game object, and with it what every other component
// on that object reports.
void Component::SetName(std::string name) {
    if (gameObject_ != nullptr) {
        gameObject_->SetName(std::move(name));
    } else {
        Object::SetName(std::move(name));
    }
}

const std::string& Component::tag() const {
    // The function returns a reference, so the fallback must outlive the call; a static string
    // does.
    static const std::string kUntagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : kUntagged;
}

// An unattached component matches no tag, not even "Untagged", although tag() reports that text
// for it.
bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

void Component::SendMessage(std::string_view methodName, const MethodArg& arg) const {
    if (gameObject_ != nullptr) gameObject_->SendMessage(methodName, arg);
}

void Component::BroadcastMessage(std::string_view methodName, const MethodArg& arg) const {
    if (gameObject_ != nullptr) gameObject_->BroadcastMessage(methodName, arg);
}

// The fallback for classes without a method table: lookups by name in it find nothing, so callers
// need no null check.
const MethodTable& Component::Methods() const {
    static const MethodTable kEmpty;
    return kEmpty;
}

// The map's transparent comparison lets a string_view be looked up without building a string. The
// returned pointer stays valid while the entry exists, even when more methods are added, because
// map nodes do not move.
const MethodTable::Method* MethodTable::Find(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

// ---- Behaviour

const MethodTable& Behaviour::StaticMethods() {
    static const MethodTable kEmpty;
    return kEmpty;
}

// A behaviour that is unattached or destroyed only has its flag stored. Otherwise the World makes
// the change, so enabled_ must not be written directly for a live, attached behaviour.
void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (IsDestroyed() || gameObject() == nullptr) {
        enabled_ = enabled;
        return;
    }
    detail::World::Get().SetEnabled(this, enabled);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return detail::RoutineScheduler::Get().Start(this, std::move(routine), {});
}

RoutineHandle Behaviour::StartRoutine(std::string_view name, Routine routine) {
    return detail::RoutineScheduler::Get().Start(this, std::move(routine), std::string(name));
}

// Starts a routine from the method table in two steps: the named method is called to obtain its
// unstarted Routine, then the scheduler starts that under the method's name, so StopRoutine with
// the same name can find it. A missing method, or one that does not return a Routine, is logged
// and gives an empty handle.
RoutineHandle Behaviour::StartRoutine(std::string_view methodName, const MethodArg& arg) {
    const MethodTable::Method* m = Methods().Find(methodName);
    if (m == nullptr || !m->returnsRoutine) {
        Debug::LogError("StartRoutine: " + std::string(TypeName()) + " has no routine named '" +
                        std::string(methodName) + "' (on '" + name() + "')");
        return {};
    }
    Routine r;
    // The method itself can throw, as can the argument conversion, for example when a string is
    // passed for an int. In that case no routine is started and the handle is empty.
    if (!SafeCall(this, methodName, [&] { r = m->call(*this, arg); })) return {};
    return detail::RoutineScheduler::Get().Start(this, std::move(r), std::string(methodName));
}

// The stop functions use TryGet: without a scheduler there are no routines to stop, which makes
// them usable during shutdown.
void Behaviour::StopRoutine(RoutineHandle handle) {
    if (auto* s = detail::RoutineScheduler::TryGet()) s->Stop(handle);
}

void Behaviour::StopRoutine(std::string_view name) {
    if (auto* s = detail::RoutineScheduler::TryGet()) s->StopNamed(this, name);
}

void Behaviour::StopAllRoutines() {
    if (auto* s = detail::RoutineScheduler::TryGet()) s->StopAll(this);
}

bool Behaviour::HasMethod(std::string_view methodName) const { return Methods().Find(methodName) != nullptr; }

bool Behaviour::CallMethod(std::string_view methodName, const MethodArg& arg) {
    return detail::World::Get().CallMethod(this, methodName, arg);
}

// Goes through the same World call as InvokeRepeating; the final false marks it as a single call,
// so the interval of 0.0 has no meaning here.
void Behaviour::Invoke(std::string_view methodName, float delaySeconds) {
    detail::World::Get().AddInvoke(this, methodName, delaySeconds, 0.0, false);
}

void Behaviour::InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatSeconds) {
    detail::World::Get().AddInvoke(this, methodName, delaySeconds, repeatSeconds, true);
}

// The final true selects all pending invokes of this behaviour and the name is left empty. The
// overload below passes false, so that the name decides. IsInvoking uses the same pair of
// arguments.
void Behaviour::CancelInvoke() {
    if (auto* w = detail::World::TryGet()) w->CancelInvokes(this, {}, true);
}

void Behaviour::CancelInvoke(std::string_view methodName) {
    if (auto* w = detail::World::TryGet()) w->CancelInvokes(this, methodName, false);
}

bool Behaviour::IsInvoking() const {
    auto* w = detail::World::TryGet();
    return w != nullptr && w->IsInvoking(this, {}, true);
}

bool Behaviour::IsInvoking(std::string_view methodName) const {
    auto* w = detail::World::TryGet();
    return w != nullptr && w->IsInvoking(this, methodName, false);
}

// ---- GameObject

GameObject::GameObject(std::string name) : Object(std::move(name)) {}
GameObject::~GameObject() = default;

// Must run after each change to components_. It drops the cached lookups, which could otherwise
// name a removed component or miss a new one, and rebuilds the union of the step masks: masks 1
// and 4 give 5. ForEachBehaviour skips the whole object when a step's bit is missing, so a stale
// mask would keep a new component from being called.
void GameObject::ComponentsChanged() {
    lookups_.clear();
    lastLookup_ = {};
    componentSteps_ = 0;
    for (const auto& c : components_) componentSteps_ |= c->stepMask_;
}

GameObject* GameObject::Create(std::string name) {
    detail::World& w = detail::World::Get();
    return w.CreateObject(std::move(name), w.ActiveSceneOrCreate(), nullptr);
}

// A child is created in its parent's scene, whichever scene is active. A null or destroyed parent
// is not an error: the object becomes a root in the active scene.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    detail::World& w = detail::World::Get();
    if (parent != nullptr && !parent->IsDestroyed()) {
        return w.CreateObject(std::move(name), parent->gameObject()->scene(), parent);
    }
    return w.CreateObject(std::move(name), w.ActiveSceneOrCreate(), nullptr);
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    detail::World& w = detail::World::Get();
    // A null or unloaded scene falls back to the active one, so the object still ends up in a
    // usable scene.
    if (scene == nullptr || !scene->isLoaded()) scene = w.ActiveSceneOrCreate();
    return w.CreateObject(std::move(name), scene, nullptr);
}

void GameObject::SetTag(std::string_view tag) {
    // Using a tag is enough to define it; tags need no declaration beforehand.
    Tags::Define(tag);
    tag_ = std::string(tag);
}

// Layers are bit positions in a 32-bit mask, hence 0 to 31. A value outside leaves the old layer
// in place. The change counter rises only when the layer really differs, so setting the same layer
// again does not look like a change.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    if (layer != layer_) ++layerChanges_;
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // A destroyed object only records the flag; the World is not asked to switch anything.
    if (IsDestroyed()) {
        activeSelf_ = active;
        return;
    }
    detail::World::Get().SetActive(this, active);
}

// Takes ownership in every case: when the object is destroyed, the component is freed on return
// and the caller gets null. Callers should use the returned pointer, since theirs has been moved
// from.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (IsDestroyed()) {
        Debug::LogError("AddComponent on destroyed object '" + name() + "'");
        return nullptr;
    }
    return detail::World::Get().AttachComponent(this, std::move(component));
}

Component* GameObject::AddComponent(std::string_view typeName) {
    std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
    if (!c) {
        Debug::LogError("AddComponent: no component class named '" + std::string(typeName) + "'");
        return nullptr;
    }
    return AddComponent(std::move(c));
}

// Compares the component's own class name exactly, so the name of a base class does not find a
// derived component. With several of one class the first in component order is returned.
Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (c->TypeName() == typeName) return c.get();
    }
    return nullptr;
}

void GameObject::RemoveComponent(Component* component) {
    // A component of another object is ignored rather than destroyed, so a mistaken call cannot
    // strip a different object.
    if (component == nullptr || component->gameObject() != this) return;
    Object::Destroy(component);
}

// Calls the named method on each behaviour that has one; an object without such a behaviour
// ignores the message silently.
void GameObject::SendMessage(std::string_view methodName, const MethodArg& arg) {
    if (!activeInHierarchy_) return;
    // Receivers are collected before the first call, because a called method may add or remove
    // components and so invalidate a loop over components_. Refs are held instead of pointers, so
    // a behaviour destroyed by an earlier receiver resolves to null and is skipped.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& c : components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->HasMethod(methodName)) receivers.emplace_back(b);
        }
    }
    detail::World& w = detail::World::Get();
    for (const Ref<Behaviour>& r : receivers) {
        if (Behaviour* b = r.get()) w.CallMethod(b, methodName, arg);
    }
}

// Takes a snapshot of this object and all its descendants, parents before their children, and then
// sends to each. Inactive objects are in the snapshot too, but SendMessage tests activity at its
// turn, so an object switched off by an earlier receiver is passed over.
void GameObject::BroadcastMessage(std::string_view methodName, const MethodArg& arg) {
    std::vector<Ref<GameObject>> objects;
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        objects.emplace_back(go);
        for (Transform* child : go->transform()->children()) collect(child->gameObject());
    };
    collect(this);
    for (const Ref<GameObject>& r : objects) {
        if (GameObject* go = r.get()) go->SendMessage(methodName, arg);
    }
}

namespace {

// Empty parts are dropped: "/A//B/" gives "A" and "B". The loop runs while start <= size and each
// pass moves start past the slash, so it ends after the last part. The parts are views into the
// caller's text and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace

// Without a slash, returns the first active object of that name. With one, each active object
// whose name equals the first part is tried as a starting point and the remaining parts are
// followed down through its children. For "Panel/Ok", a Panel without an Ok child is passed over
// and the walk goes on to the next Panel.
GameObject* GameObject::Find(std::string_view name) {
    detail::World& w = detail::World::Get();
    GameObject* found = nullptr;
    if (name.find('/') == std::string_view::npos) {
        w.ForEachObject(false, [&](GameObject* go) {
            if (go->name() == name) found = go;
            return found != nullptr;
        });
        return found;
    }
    // A leading slash ties the first part to root objects: "/UI/Ok" does not match a UI that has a
    // parent.
    const bool fromRoot = !name.empty() && name.front() == '/';
    const std::vector<std::string_view> parts = SplitPath(name);
    // A path of slashes only has no parts, and parts.front() below needs at least one.
    if (parts.empty()) return nullptr;
    w.ForEachObject(false, [&](GameObject* go) {
        if (fromRoot && go->transform()->parent() != nullptr) return false;
        if (go->name() != parts.front()) return false;
        Transform* t = go->transform();
        for (std::size_t i = 1; i < parts.size() && t != nullptr; ++i) {
            Transform* next = nullptr;
            for (Transform* child : t->children()) {
                // Each level takes the first active child with the right name and does not return
                // to try a later sibling of the same name. If no child fits, t becomes null and
                // this starting point fails.
                if (child->gameObject()->activeInHierarchy() && child->name() == parts[i]) {
                    next = child;
                    break;
                }
            }
            t = next;
        }
        if (t != nullptr) found = t->gameObject();
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    detail::World::Get().ForEachObject(false, [&](GameObject* go) {
        if (go->CompareTag(tag)) found = go;
        return found != nullptr;
    });
    return found;
}

// The callback returns false each time so that the walk covers all active objects, while
// FindWithTag stops at its first match. The result is empty when none matches.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    detail::World::Get().ForEachObject(false, [&](GameObject* go) {
        if (go->CompareTag(tag)) out.push_back(go);
        return false;
    });
    return out;
}

// ---- Scene statics

Scene* Scene::Create(std::string name) { return detail::World::Get().CreateScene(std::move(name)); }
bool Scene::SetActive(Scene* scene) { return detail::World::Get().SetActiveScene(scene); }
// Can be asked before a World exists or after it is gone, and then gives null.
Scene* Scene::GetActive() {
    auto* w = detail::World::TryGet();
    return w ? w->active() : nullptr;
}
void Scene::Unload(Scene* scene) { detail::World::Get().UnloadScene(scene); }
Scene* Scene::Persistent() { return detail::World::Get().persistent(); }
Scene* Scene::Prototypes() { return detail::World::Get().prototypes(); }
std::vector<Scene*> Scene::All() { return detail::World::Get().LoadedScenes(); }
// Looks at loaded scenes only; when several share a name, the first in the World's list wins.
Scene* Scene::GetByName(std::string_view name) {
    for (Scene* s : detail::World::Get().LoadedScenes()) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

// Removed roots leave null entries in roots_. This closes the gaps while keeping the order, then
// renumbers, since each root stores its own position: {A, null, B} becomes {A, B} and B's index
// goes from 2 to 1. Without the renumbering, rootIndex_ would point at the wrong entry.
void Scene::CloseRootHoles() const {
    std::erase(roots_, nullptr);
    rootHoles_ = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->rootIndex_ = i;
}

void Scene::MoveGameObjectToScene(GameObject* object, Scene* scene) {
    if (object == nullptr || object->IsDestroyed() || scene == nullptr) return;
    // Only roots may change scene by themselves; a child would otherwise be in a different scene
    // from its parent.
    if (object->transform()->parent() != nullptr) {
        Debug::LogError("MoveGameObjectToScene needs a root object: '" + object->name() + "'");
        return;
    }
    detail::World::Get().MoveToScene(object, scene);
}

// ---- construction scope

ConstructionScope::ConstructionScope() { detail::World::Get().BeginConstruction(); }
// Balances the BeginConstruction of the constructor on every way out of the block, exceptions
// included. The World may already be gone at that point, hence TryGet.
ConstructionScope::~ConstructionScope() {
    if (auto* w = detail::World::TryGet()) w->EndConstruction();
}

// ---- registries

namespace detail {

void LogAmbiguousClassName(std::string_view kind, std::string_view name,
                           const std::vector<std::type_index>& classes) {
    std::vector<std::string> names;
    for (const std::type_index& type : classes) {
        int status = 0;
        // With null buffers __cxa_demangle allocates the result by malloc, so it is released with
        // free, which also accepts the null of a failed call. On failure the raw type name is
        // listed instead.
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        names.emplace_back(status == 0 && demangled ? demangled : type.name());
        std::free(demangled);
    }
    // Registration order is not chosen, so the message must not depend on it.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    Debug::LogError("Several " + std::string(kind) + " classes are named '" + std::string(name) +
                    "' (" + list + "); none is made by that name until one is renamed");
}

}  // namespace detail

namespace {

// Built on first use, so classes can register from static initialisers in other source files,
// whatever order those run in. Strategies() works the same way.
detail::ClassRegistry<ComponentRegistry::Factory>& Components() {
    static detail::ClassRegistry<ComponentRegistry::Factory> registry("component");
    return registry;
}

detail::ClassRegistry<StrategyRegistry::Factory>& Strategies() {
    static detail::ClassRegistry<StrategyRegistry::Factory> registry("strategy");
    return registry;
}

}  // namespace

void ComponentRegistry::Register(std::string_view typeName, const std::type_info& type,
                                 Factory factory) {
    Components().Add(typeName, type, factory);
}

// Gives null for a name that has no factory; the caller reports it, as AddComponent does. The new
// component belongs to the caller and is not attached yet.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    Factory factory = Components().Find(typeName);
    return factory ? factory() : nullptr;
}

bool ComponentRegistry::Contains(std::string_view typeName) {
    return Components().Contains(typeName);
}

std::vector<std::string> ComponentRegistry::Names() {
    return Components().Names();
}

void StrategyRegistry::Register(std::string_view typeName, const std::type_info& type,
                                Factory factory) {
    Strategies().Add(typeName, type, factory);
}

// Like ComponentRegistry::Create, but the result is shared, so several holders can keep one
// strategy alive.
std::shared_ptr<Strategy> StrategyRegistry::Create(std::string_view typeName) {
    Factory factory = Strategies().Find(typeName);
    return factory ? factory() : nullptr;
}

bool StrategyRegistry::Contains(std::string_view typeName) {
    return Strategies().Contains(typeName);
}

// ---- tags and layers

namespace {

// Grows through Tags::Define, which SetTag calls for each tag it is given; entries are never
// removed.
std::vector<std::string>& TagList() {
    static std::vector<std::string> tags = {"Untagged", "Respawn",    "Finish",        "EditorOnly",
                                            "MainCamera", "Player", "GameController"};
    return tags;
}

std::array<std::string, 32>& LayerNames() {
    // One name per layer bit. Positions not set here, such as 3, stay empty, which marks a layer
    // without a name.
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

void Tags::Define(std::string_view tag) {
    // Defining a known tag again changes nothing, so the list holds no duplicates.
    if (tag.empty() || IsDefined(tag)) return;
    TagList().emplace_back(tag);
}

bool Tags::IsDefined(std::string_view tag) {
    const auto& tags = TagList();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::vector<std::string> Tags::All() { return TagList(); }

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this test an empty name would match the
    // first of them, layer 3 in the initial table.
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < 32; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

// An empty result means either an unnamed layer or an index out of range.
std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return LayerNames()[static_cast<std::size_t>(layer)];
}

// Names are not checked for duplicates; if two layers share one, NameToLayer returns the lower. An
// empty name makes the layer unnamed again.
void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("Layer index out of range: " + std::to_string(layer));
        return;
    }
    LayerNames()[static_cast<std::size_t>(layer)] = std::string(name);
}

// Sets one bit per known name: with the initial names, "Default" and "UI" give 1 | 32 = 33.
// Unknown names are skipped, so the result can be 0. Layer 31 is the sign bit, so a mask may be
// negative and should be tested against 0 with != rather than >.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

// ---- dispatch helper for other modules

bool IsDispatchable(const Behaviour* behaviour, bool includeDisabled) {
    return behaviour != nullptr && detail::World::Dispatchable(behaviour, includeDisabled);
}

void ForEachBehaviour(GameObject* object, std::uint32_t step, std::string_view what,
                      const std::function<void(Behaviour&)>& fn, bool includeDisabled) {
    // The object's combined step mask answers the common case, no component using this step,
    // without looking at the components.
    if (object == nullptr || object->IsDestroyed() || (object->componentSteps() & step) == 0) return;
    // The targets are taken first, so fn may add or destroy components. Most objects have a
    // few, held on the stack: this runs for every contact and visibility change.
    constexpr std::size_t kInline = 8;
    // The first eight targets go here and later ones into the vector, which allocates only when it
    // is needed. With ten targets, number nine has index 8 and is found at moreTargets[0].
    std::array<Ref<Behaviour>, kInline> inlineTargets;
    std::vector<Ref<Behaviour>> moreTargets;
    std::size_t count = 0;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Behaviour* b = detail::World::BehaviourFor(object->componentAt(i), step);
        if (b == nullptr) continue;
        if (count < kInline) {
            inlineTargets[count] = b;
        } else {
            moreTargets.emplace_back(b);
        }
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // A target destroyed by an earlier call resolves to null here and is skipped.
        Behaviour* b = (i < kInline ? inlineTargets[i] : moreTargets[i - kInline]).get();
        if (b == nullptr) continue;
        // Tested just before each call, not while collecting, because an earlier fn may have
        // disabled this behaviour or switched its object off.
        if (!detail::World::Dispatchable(b, includeDisabled)) continue;
        SafeCall(b, what, [&] { fn(*b); });
    }
}

}  // namespace engine
