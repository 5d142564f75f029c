#pragma once
// Public header of the object module: game objects, components, behaviours and their
// lifecycle, transforms, weak handles, scenes, calls by name, Instantiate, find, tags and
// layers, the class registry and the field visitor.
//
// Ownership: a Scene owns its root GameObjects, a GameObject owns its children (through its
// Transform) and its Components. Game code holds raw pointers only for the current call and
// Ref<T> across frames. Memory of destroyed objects is freed at the end of Engine::Step.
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
//
// Exceptions escaping any step, routine, call by name or SafeCall are logged at error level
// with the object's name and end only that call.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/object/class_registry.h"
#include "engine/object/fields.h"
#include "engine/object/ref.h"
#include "engine/time/routine.h"

namespace engine {

class Collider2D;
struct Collision2D;
class GameObject;
class Component;
class Behaviour;
class Transform;
class Scene;

// ---- calls by name

// The argument of a call by name (UI events bound in content, animator events, SendMessage).
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

enum class MethodParam : std::uint8_t { None, Bool, Int, Float, String, Object };

// The named methods of one class (with its bases'). Built once per class.
class MethodTable {
public:
    struct Method {
        MethodParam param = MethodParam::None;
        bool returnsRoutine = false;
        // Calls the method on `self` (which is of the registering class). Throws
        // std::invalid_argument when `arg` does not fit the parameter. A method returning a
        // Routine hands it back unstarted.
        std::function<Routine(Behaviour& self, const MethodArg& arg)> call;
    };
    const Method* Find(std::string_view name) const;
    void Add(std::string name, Method method) { methods_[std::move(name)] = std::move(method); }
    const std::map<std::string, Method, std::less<>>& methods() const { return methods_; }

private:
    std::map<std::string, Method, std::less<>> methods_;
};

namespace detail {
[[noreturn]] void ThrowBadArgument(MethodParam expected);
template <class P>
decltype(auto) ArgAs(const MethodArg& arg);
template <class P>
constexpr MethodParam ParamKind();
}  // namespace detail

// Passed to a class's `static void DeclareMethods(MethodRegistrar<Class>& m)`:
//     m("OnClickPlay", &HomeScene::OnClickPlay);   // void(), or one int/float/bool/string/object parameter
template <class C>
class MethodRegistrar {
public:
    using Owner = C;
    explicit MethodRegistrar(MethodTable& table) : table_(table) {}

    template <class R, class B, class... A>
        requires(sizeof...(A) <= 1)
    void operator()(std::string name, R (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<B, C>, "method of another class");
        MethodTable::Method m;
        m.returnsRoutine = std::is_same_v<R, Routine>;
        if constexpr (sizeof...(A) == 1) {
            m.param = detail::ParamKind<std::remove_cvref_t<A>...>();
        }
        m.call = [fn](Behaviour& self, const MethodArg& arg) -> Routine {
            C& c = static_cast<C&>(self);
            if constexpr (sizeof...(A) == 0) {
                if constexpr (std::is_same_v<R, Routine>) {
                    return (c.*fn)();
                } else {
                    (c.*fn)();
                    return Routine();
                }
            } else {
                if constexpr (std::is_same_v<R, Routine>) {
                    return (c.*fn)(detail::ArgAs<std::remove_cvref_t<A>...>(arg));
                } else {
                    (c.*fn)(detail::ArgAs<std::remove_cvref_t<A>...>(arg));
                    return Routine();
                }
            }
        };
        table_.Add(std::move(name), std::move(m));
    }

private:
    MethodTable& table_;
};

// ---- step bits: which lifecycle steps a behaviour class overrides (see ENGINE_BEHAVIOUR).
enum StepBit : std::uint32_t {
    kStepAwake = 1u << 0,
    kStepOnEnable = 1u << 1,
    kStepStart = 1u << 2,
    kStepUpdate = 1u << 3,
    kStepLateUpdate = 1u << 4,
    kStepFixedUpdate = 1u << 5,
    kStepOnDisable = 1u << 6,
    kStepOnDestroy = 1u << 7,
    kStepTriggerEnter2D = 1u << 8,
    kStepTriggerStay2D = 1u << 9,
    kStepTriggerExit2D = 1u << 10,
    kStepCollisionEnter2D = 1u << 11,
    kStepBecameVisible = 1u << 12,
    kStepBecameInvisible = 1u << 13,
    kStepApplicationPause = 1u << 14,
    kStepApplicationFocus = 1u << 15,
    kStepAll = 0xffffu,
};

// ---- components

class Component : public Object {
public:
    ~Component() override;

    // The owning object; set before Awake (null inside the constructor).
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    const std::string& name() const override;
    void SetName(std::string name) override;  // renames the game object
    std::string_view TypeName() const override { return "Component"; }

    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    bool TryGetComponent(T*& out) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    void SendMessage(std::string_view methodName, const MethodArg& arg = {}) const;
    void BroadcastMessage(std::string_view methodName, const MethodArg& arg = {}) const;

    // The component's fields (see fields.h). Overrides call their base's first.
    virtual void VisitFields(FieldVisitor& v) {}

    // Filled in by ENGINE_COMPONENT / ENGINE_BEHAVIOUR.
    virtual std::unique_ptr<Component> CloneComponent() const { return nullptr; }
    virtual std::uint32_t StepMask() const { return 0; }
    virtual int ExecutionOrder() const { return 0; }
    virtual const MethodTable& Methods() const;
    virtual const std::type_info& DeclaredType() const { return typeid(Component); }

protected:
    Component() = default;
    // A copy belongs to no object yet; only the game fields of subclasses are copied.
    Component(const Component& other) : Object(other) {}

private:
    friend class detail::World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    std::uint64_t serial_ = 0;       // creation order, for execution order ties
    bool destroyRequested_ = false;  // Destroy() called; no more steps
    bool pendingActivation_ = false; // created inside a ConstructionScope
    // The steps dispatched to a behaviour, set when it is attached; zero for every other
    // component, which lets dispatchers tell behaviours apart without a cast.
    std::uint32_t stepMask_ = 0;
};

class Behaviour : public Component {
public:
    std::string_view TypeName() const override { return "Behaviour"; }

    bool enabled() const { return enabled_; }
    // Switching on or off runs OnEnable / OnDisable when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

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

private:
    friend class detail::World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // between OnEnable and OnDisable
    bool startPending_ = false;  // in the pending-start list
    int order_ = 0;
    std::vector<std::uint32_t> routines_;  // routine task slots owned by this behaviour
};

// ---- transforms

enum class Space { World, Self };

// An affine 3D transform stored as the top three rows of a 4x4 matrix (the bottom row is
// implicitly 0 0 0 1): world = m * (x, y, z, 1).
struct AffineMatrix {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static AffineMatrix TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;  // no translation
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    // The inverse; a singular matrix (zero scale) inverts to identity.
    AffineMatrix inverse() const;
    friend AffineMatrix operator*(const AffineMatrix& a, const AffineMatrix& b);
};

// Position, rotation and scale of a game object relative to its parent, and the hierarchy.
// World values are computed from the parent chain on demand (nothing is cached), so they are
// always current. Subclasses (RectTransform) get virtual hooks after every change.
class Transform : public Component {
public:
    Transform() = default;
    // Copies the local values only; the copy has no parent or children.
    Transform(const Transform& other);
    std::string_view TypeName() const override { return "Transform"; }
    std::unique_ptr<Component> CloneComponent() const override;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const { return parent_ ? WorldPositionUnderParent() : localPosition_; }
    void SetPosition(Vector3 p) {
        localPosition_ = parent_ ? LocalPositionUnderParent(p) : p;
        Changed();
    }
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // Turn the object so that the axis points along `direction`.
    void SetRight(Vector3 direction);
    void SetUp(Vector3 direction);
    void SetForward(Vector3 direction);

    Transform* parent() const { return parent_; }
    // Re-parents (null: becomes a root of its scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local values are. Making a
    // transform its own ancestor is refused with an error. The object moves to the parent's
    // scene and its activity follows the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    const std::vector<Transform*>& children() const { return children_; }
    // Among the parent's children, or among the scene's roots for a root.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of child names, "a/b/c"; first match at each level.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 d) const;
    Vector3 TransformVector(Vector3 v) const;  // rotation and scale
    Vector3 InverseTransformVector(Vector3 v) const;

    // Space::Self moves along the object's own axes (rotation, not scale). Roots take the
    // short way here: per-frame movers call this for every object.
    void Translate(Vector3 translation, Space relativeTo = Space::Self) {
        if (parent_ != nullptr) return TranslateUnderParent(translation, relativeTo);
        localPosition_ = localPosition_ +
                         (relativeTo == Space::Self ? localRotation_ * translation : translation);
        Changed();
    }
    void Translate(float x, float y, float z, Space relativeTo = Space::Self) {
        Translate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) {
        Rotate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);

    AffineMatrix localToWorldMatrix() const;
    AffineMatrix worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

    void VisitFields(FieldVisitor& v) override;

protected:
    virtual void OnLocalChanged() {}     // after a local position/rotation/scale change
    virtual void OnParentChanged() {}    // after SetParent
    virtual void OnChildrenChanged() {}  // after a child was added, removed or reordered

private:
    friend class detail::World;
    friend class GameObject;
    void TranslateUnderParent(Vector3 translation, Space relativeTo);
    Vector3 WorldPositionUnderParent() const;
    Vector3 LocalPositionUnderParent(Vector3 world) const;
    void Changed() {
        hasChanged_ = true;
        OnLocalChanged();
    }
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool hasChanged_ = true;
};

// ---- game objects

class GameObject final : public Object {
public:
    // A new active object at the root of the active scene (or of `scene`, or under `parent`).
    static GameObject* Create(std::string name = "New Game Object");
    static GameObject* Create(std::string name, Transform* parent);
    static GameObject* Create(std::string name, Scene* scene);
    static GameObject* Create(std::string name, std::nullptr_t) { return Create(std::move(name)); }
    ~GameObject() override;

    std::string_view TypeName() const override { return "GameObject"; }
    Transform* transform() const { return transform_; }
    GameObject* gameObject() { return this; }

    const std::string& tag() const { return tag_; }
    // An unknown tag is added to the tag registry.
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; out of range logs an error and is ignored

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Scene* scene() const { return scene_; }

    // Adds a component; Awake/OnEnable run at once when the object is active in the
    // hierarchy (outside a ConstructionScope). Adding a Transform subclass replaces the
    // object's transform (keeping its place, locals and children).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    // By registered class name; null (with an error logged) when unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    std::size_t componentCount() const { return components_.size(); }
    Component* componentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }
    // Same as Destroy(component): removed at the end of the frame. The Transform cannot be
    // removed (logs an error).
    void RemoveComponent(Component* component);

    // Calls the method at once on every behaviour of this object that has it (enabled or
    // not). No receiver is no error. An object inactive in the hierarchy gets no messages.
    void SendMessage(std::string_view methodName, const MethodArg& arg = {});
    // SendMessage on this object and every active descendant, depth first.
    void BroadcastMessage(std::string_view methodName, const MethodArg& arg = {});

    // Active objects only, scene order, first found wins. A name with '/' is a path from a
    // root ("Canvas/Panel/Button").
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class detail::World;
    friend class Scene;
    explicit GameObject(std::string name);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // transform first
    std::string tag_ = "Untagged";
    Scene* scene_ = nullptr;
    std::size_t rootIndex_ = 0;  // where it was last put among its scene's roots (a hint)
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
};

// ---- scenes

// A set of root objects in order. Scenes are created and unloaded through these statics;
// the scene manager (scene module) builds loading on top. Pointers stay valid until the end of
// the frame in which the scene is unloaded.
class Scene {
public:
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    int buildIndex() const { return buildIndex_; }
    void SetBuildIndex(int index) { buildIndex_ = index; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    bool IsValid() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size() - rootHoles_); }
    // In order. Copy it to keep it across a change of the scene's roots (a destroy included).
    const std::vector<GameObject*>& GetRootGameObjects() const {
        if (rootHoles_ != 0) CloseRootHoles();
        return roots_;
    }

    // A new empty, loaded scene (not active).
    static Scene* Create(std::string name);
    // Where new objects go. Refuses (false) an unloaded or special scene.
    static bool SetActive(Scene* scene);
    static Scene* GetActive();
    // Destroys every object of the scene: OnDisable of all enabled behaviours, then OnDestroy
    // of all that had Awake, while every object of the scene can still be read; only then do
    // they all read as none. The scene is then removed (isLoaded false). If it was active, the
    // first remaining loaded scene becomes active.
    static void Unload(Scene* scene);
    // The scene of objects that survive scene loads (DontDestroyOnLoad).
    static Scene* Persistent();
    // A scene outside the world for object templates: its objects never get lifecycle steps
    // and are not found by Find. Instantiate copies them into the active scene.
    static Scene* Prototypes();
    // Loaded ordinary scenes in load order (not the persistent or prototype scene).
    static std::vector<Scene*> All();
    static Scene* GetByName(std::string_view name);
    // Moves a root object (with its children) to the end of another scene's roots.
    static void MoveGameObjectToScene(GameObject* object, Scene* scene);

private:
    friend class detail::World;
    // A root taken out leaves a null in roots_ (counted in rootHoles_) that the next read of
    // the list closes up, so taking out many roots one at a time stays linear.
    void CloseRootHoles() const;
    std::string name_;
    std::string path_;
    mutable std::vector<GameObject*> roots_;
    mutable std::size_t rootHoles_ = 0;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = true;
    bool special_ = false;     // persistent or prototypes
    bool prototypes_ = false;  // objects never live
};

// While one is alive, new objects and components get no Awake/OnEnable; when the outermost
// scope ends, every object made inside it that is active in the hierarchy gets them, in
// creation order (components in order within an object). Scene loading and Instantiate use
// this so all fields and references are in place before the first Awake.
class ConstructionScope {
public:
    ConstructionScope();
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

// ---- class registry: create components by class name (content loading).
// Every ENGINE_COMPONENT / ENGINE_BEHAVIOUR class registers itself during static
// initialisation of any program with a file that includes its declaration; kelvarin_library
// makes every declaration of a linked library part of the program (docs/ARCHITECTURE.md,
// "Class registration"). A name two classes share is ambiguous (see class_registry.h).
namespace ComponentRegistry {
using Factory = std::unique_ptr<Component> (*)();
void Register(std::string_view typeName, const std::type_info& type, Factory factory);
// Null when no class has the name; null with an error when several have it.
std::unique_ptr<Component> Create(std::string_view typeName);
bool Contains(std::string_view typeName);
std::vector<std::string> Names();
}  // namespace ComponentRegistry

// ---- tags and layers (process-wide registries)
namespace Tags {
// "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"
// are always defined.
void Define(std::string_view tag);
bool IsDefined(std::string_view tag);
std::vector<std::string> All();
}  // namespace Tags

struct LayerMask {
    int value = 0;
    // -1 for an unknown name. Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
    // 4 "Water", 5 "UI".
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);  // "" when unnamed or out of range
    static void SetLayerName(int layer, std::string_view name);
    // Bit mask of the named layers (unknown names are skipped).
    static int GetMask(std::initializer_list<std::string_view> names);
};

// ---- find by type, in scene order (loaded scenes in load order, then the persistent scene;
// roots in order, children depth first in sibling order). Objects inactive in the hierarchy
// (and the components on them) are skipped unless includeInactive; a disabled behaviour on
// an active object is found. Objects already being destroyed are found until the end of
// the frame.
namespace detail {
// Calls fn on every component in scene order until fn returns true.
void ForEachComponent(bool includeInactive, const std::function<bool(Component*)>& fn);
}

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// ---- Instantiate: copies an object tree with its components (copy-constructed), their
// records, lists and strategy objects by value. Ref fields pointing inside the copied tree
// are remapped to the copies; those pointing outside are kept; resource references stay
// shared. The copy goes to the active scene (or under `parent`); the root is named
// "<name>(Clone)". Copies of an inactive original stay inactive until switched on; active
// copies get Awake/OnEnable before Instantiate returns (all fields already remapped).
GameObject* Instantiate(const GameObject* original);
// With instantiateInWorldSpace false the original's local values are used under `parent`.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// A component: copies its object and returns the copy's corresponding component.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr, bool instantiateInWorldSpace = false);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

namespace detail {
// Core of Instantiate. `mapping` receives original -> copy for every object and component.
GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool worldSpace,
                            const Vector3* position, const Quaternion* rotation,
                            std::unordered_map<const Object*, Object*>* mapping);
void LogException(const Object* context, std::string_view what, std::string_view message);
}  // namespace detail

// Destroy / DestroyImmediate / DontDestroyOnLoad as free functions.
inline void Destroy(Object* obj, float delaySeconds = 0.0f) { Object::Destroy(obj, delaySeconds); }
inline void DestroyImmediate(Object* obj) { Object::DestroyImmediate(obj); }
inline void DontDestroyOnLoad(Object* obj) { Object::DontDestroyOnLoad(obj); }

// Runs fn(); an exception escaping it is logged at error level with the object's name and
// `what` ("tween callback", "OnClick") and ends only that call. False when it threw.
template <class F>
bool SafeCall(const Object* context, std::string_view what, F&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        detail::LogException(context, what, e.what());
    } catch (...) {
        detail::LogException(context, what, "unknown exception");
    }
    return false;
}

// For modules that dispatch lifecycle hooks (physics triggers, visibility, app pause): calls
// fn(behaviour) through SafeCall on each behaviour of `object` whose class overrides `step`
// (a StepBit) and that is live (enabled, active, not being destroyed), or also the disabled
// ones when includeDisabled. The component list is copied first, so fn may add or destroy.
void ForEachBehaviour(GameObject* object, std::uint32_t step, std::string_view what,
                      const std::function<void(Behaviour&)>& fn, bool includeDisabled = false);
// Whether ForEachBehaviour would call `behaviour` now (for dispatchers with their own loop).
bool IsDispatchable(const Behaviour* behaviour, bool includeDisabled = false);

}  // namespace engine

// ---- class declaration macros. Put one first in the class body; they leave access public.
//
//     class Mover : public engine::Behaviour {
//         ENGINE_BEHAVIOUR(Mover, engine::Behaviour)
//         ENGINE_EXECUTION_ORDER(Mover, -100)          // optional
//         static void DeclareMethods(engine::MethodRegistrar<Mover>& m) { m("Fire", &Mover::Fire); }
//         ...
//     };
//
// Steps must be overridden as public or protected members (the macro reads which ones the
// class overrides, so only those are dispatched to it). Each macro also gives the class its
// registrar, kRegisteredByName, whose initialiser runs during static initialisation in every
// file that includes the declaration: that is all it takes for content to name the class.

#define ENGINE_DETAIL_CLASS_COMMON(Class, Base)                                          \
public:                                                                                  \
    using Super = Base;                                                                  \
    static constexpr std::string_view kTypeName = #Class;                                \
    static inline const bool kRegisteredByName =                                         \
        ::engine::detail::RegisterComponentClass<Class>();                               \
    std::string_view TypeName() const override { return kTypeName; }                     \
    std::unique_ptr<::engine::Component> CloneComponent() const override {               \
        return ::engine::detail::CloneComponentOf<Class>(*this);                         \
    }                                                                                    \
    const std::type_info& DeclaredType() const override { return typeid(Class); }

#define ENGINE_DETAIL_STEP(Class, Step, Bit)                                               \
    (std::is_same_v<decltype(&Class::Step), decltype(&::engine::Behaviour::Step)> ? 0u     \
                                                                                  : (Bit))

// A component that is not a behaviour (no lifecycle steps, no named methods).
#define ENGINE_COMPONENT(Class, Base) ENGINE_DETAIL_CLASS_COMMON(Class, Base)

#define ENGINE_BEHAVIOUR(Class, Base)                                                       \
    ENGINE_DETAIL_CLASS_COMMON(Class, Base)                                                 \
    std::uint32_t StepMask() const override {                                               \
        return ENGINE_DETAIL_STEP(Class, Awake, ::engine::kStepAwake) |                     \
               ENGINE_DETAIL_STEP(Class, OnEnable, ::engine::kStepOnEnable) |               \
               ENGINE_DETAIL_STEP(Class, Start, ::engine::kStepStart) |                     \
               ENGINE_DETAIL_STEP(Class, Update, ::engine::kStepUpdate) |                   \
               ENGINE_DETAIL_STEP(Class, LateUpdate, ::engine::kStepLateUpdate) |           \
               ENGINE_DETAIL_STEP(Class, FixedUpdate, ::engine::kStepFixedUpdate) |         \
               ENGINE_DETAIL_STEP(Class, OnDisable, ::engine::kStepOnDisable) |             \
               ENGINE_DETAIL_STEP(Class, OnDestroy, ::engine::kStepOnDestroy) |             \
               ENGINE_DETAIL_STEP(Class, OnTriggerEnter2D, ::engine::kStepTriggerEnter2D) | \
               ENGINE_DETAIL_STEP(Class, OnTriggerStay2D, ::engine::kStepTriggerStay2D) |   \
               ENGINE_DETAIL_STEP(Class, OnTriggerExit2D, ::engine::kStepTriggerExit2D) |   \
               ENGINE_DETAIL_STEP(Class, OnCollisionEnter2D, ::engine::kStepCollisionEnter2D) | \
               ENGINE_DETAIL_STEP(Class, OnBecameVisible, ::engine::kStepBecameVisible) |   \
               ENGINE_DETAIL_STEP(Class, OnBecameInvisible, ::engine::kStepBecameInvisible) | \
               ENGINE_DETAIL_STEP(Class, OnApplicationPause, ::engine::kStepApplicationPause) | \
               ENGINE_DETAIL_STEP(Class, OnApplicationFocus, ::engine::kStepApplicationFocus);  \
    }                                                                                       \
    int ExecutionOrder() const override { return ::engine::detail::ExecutionOrderOf<Class>(); } \
    static const ::engine::MethodTable& StaticMethods() {                                   \
        static const ::engine::MethodTable table = ::engine::detail::BuildMethods<Class>(   \
            Base::StaticMethods(), [](auto& registrar) {                                    \
                using Owner = typename std::remove_cvref_t<decltype(registrar)>::Owner;     \
                if constexpr (requires { Owner::DeclareMethods(registrar); }) {             \
                    Owner::DeclareMethods(registrar);                                       \
                }                                                                           \
            });                                                                             \
        return table;                                                                       \
    }                                                                                       \
    const ::engine::MethodTable& Methods() const override { return StaticMethods(); }

// The class's execution order (default 0; lower runs first). Not inherited by subclasses.
#define ENGINE_EXECUTION_ORDER(Class, order) \
public:                                      \
    using ExecutionOrderOwner = Class;       \
    static constexpr int kExecutionOrder = (order);

// ---- template implementations
namespace engine {

inline Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

namespace detail {

template <class C>
std::unique_ptr<Component> CloneComponentOf(const C& c) {
    if constexpr (std::is_copy_constructible_v<C> && !std::is_abstract_v<C>) {
        return std::unique_ptr<Component>(new C(c));
    } else {
        return nullptr;
    }
}

template <class C>
bool RegisterComponentClass() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        ComponentRegistry::Register(C::kTypeName, typeid(C),
                                    [] { return std::unique_ptr<Component>(new C()); });
    }
    return true;
}
template <class C>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { typename C::ExecutionOrderOwner; }) {
        if constexpr (std::is_same_v<typename C::ExecutionOrderOwner, C>) return C::kExecutionOrder;
    }
    return 0;
}

template <class C, class F>
MethodTable BuildMethods(const MethodTable& inherited, F&& declare) {
    MethodTable table = inherited;
    MethodRegistrar<C> registrar(table);
    declare(registrar);
    return table;
}

template <class P>
constexpr MethodParam ParamKind() {
    if constexpr (std::is_same_v<P, bool>) return MethodParam::Bool;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return MethodParam::Int;
    else if constexpr (std::is_floating_point_v<P>) return MethodParam::Float;
    else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>)
        return MethodParam::String;
    else if constexpr (std::is_pointer_v<P> || IsRef<P>::value) return MethodParam::Object;
    else static_assert(kAlwaysFalse<P>, "a method called by name takes bool, int, float, string or an object");
}

// int and float convert into each other; everything else must match.
template <class P>
decltype(auto) ArgAs(const MethodArg& arg) {
    if constexpr (std::is_same_v<P, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        ThrowBadArgument(MethodParam::Bool);
    } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<P>(*i);
        if (auto* f = std::get_if<float>(&arg)) return static_cast<P>(static_cast<int>(*f));
        ThrowBadArgument(MethodParam::Int);
    } else if constexpr (std::is_floating_point_v<P>) {
        if (auto* f = std::get_if<float>(&arg)) return static_cast<P>(*f);
        if (auto* i = std::get_if<int>(&arg)) return static_cast<P>(*i);
        ThrowBadArgument(MethodParam::Float);
    } else if constexpr (std::is_same_v<P, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return static_cast<const std::string&>(*s);
        ThrowBadArgument(MethodParam::String);
    } else if constexpr (std::is_same_v<P, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&arg)) return std::string_view(*s);
        ThrowBadArgument(MethodParam::String);
    } else if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        Object* o = nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&arg)) o = r->get();
        else if (!std::holds_alternative<std::monostate>(arg)) ThrowBadArgument(MethodParam::Object);
        return static_cast<P>(o ? ResolveRefTarget<T>(o) : nullptr);
    } else {
        using T = std::remove_cvref_t<decltype(*std::declval<P>().get())>;
        Object* o = nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&arg)) o = r->get();
        else if (!std::holds_alternative<std::monostate>(arg)) ThrowBadArgument(MethodParam::Object);
        return P(o ? ResolveRefTarget<T>(o) : nullptr);
    }
}

template <class T>
T* ResolveRefTarget(Object* target) {
    if (target == nullptr || target->IsDestroyed()) return nullptr;
    if (T* direct = dynamic_cast<T*>(target)) return direct;
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* c = dynamic_cast<Component*>(target)) return c->gameObject();
        return nullptr;
    } else {
        GameObject* go = dynamic_cast<GameObject*>(target);
        if (go == nullptr) {
            if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
        }
        return go ? go->GetComponent<T>() : nullptr;
    }
}

template <class T>
void CollectInChildren(const GameObject* go, bool includeInactive, bool firstOnly, std::vector<T*>& out) {
    if (!includeInactive && !go->activeInHierarchy()) return;
    for (std::size_t i = 0; i < go->componentCount(); ++i) {
        if (T* t = dynamic_cast<T*>(go->componentAt(i))) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : go->transform()->children()) {
        CollectInChildren<T>(child->gameObject(), includeInactive, firstOnly, out);
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return transform_;
    } else {
        for (const auto& c : components_) {
            if (T* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren<T>(this, includeInactive, true, out);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren<T>(this, includeInactive, false, out);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        const GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
bool Component::TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachComponent(includeInactive, [&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachComponent(includeInactive, [&](Component* c) {
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
    });
    return out;
}

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent, bool instantiateInWorldSpace) {
    if (original == nullptr || original->gameObject() == nullptr) return nullptr;
    std::unordered_map<const Object*, Object*> mapping;
    detail::InstantiateTree(original->gameObject(), parent, instantiateInWorldSpace, nullptr, nullptr, &mapping);
    auto it = mapping.find(original);
    return it == mapping.end() ? nullptr : dynamic_cast<T*>(it->second);
}

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (original == nullptr || original->gameObject() == nullptr) return nullptr;
    std::unordered_map<const Object*, Object*> mapping;
    detail::InstantiateTree(original->gameObject(), parent, true, &position, &rotation, &mapping);
    auto it = mapping.find(original);
    return it == mapping.end() ? nullptr : dynamic_cast<T*>(it->second);
}

}  // namespace engine
