#pragma once
// GameObject: a named, tagged, layered object in a scene that owns its components, and the
// templates that find components on an object, its children and its parents.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object/behaviour.h"
#include "engine/object/component.h"
#include "engine/object/methods.h"
#include "engine/object/transform.h"

namespace engine {

class Scene;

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
    // How many times any object's layer has changed in this process: a reader that keeps it
    // knows, while it holds, that no layer it read has changed, without reading the objects.
    static std::uint64_t layerChanges() { return layerChanges_; }
    // How many times any object's Transform has been replaced by a subclass (a RectTransform)
    // in this process: a reader that keeps it knows, while it holds, that every Transform it
    // kept is still its object's, without asking the handles.
    static std::uint64_t transformReplacements() { return transformReplacements_; }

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
    // The step bits (StepBit) of every behaviour on the object, ORed: a dispatcher of a step
    // that finds its bit clear knows no component listens, without reading any of them. It
    // may still hold a bit of a component that was destroyed but not yet removed.
    std::uint32_t componentSteps() const { return componentSteps_; }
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

    // Types asked for before, with what was found (null included). A cross-cast to an
    // interface walks the class hierarchy and compares type names, and combat asks every hit
    // object for its damage interface, so each object answers a type once until its component
    // list changes. Main thread only, as the rest of the object API.
    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;
    };
    void ComponentsChanged();

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // transform first
    mutable std::vector<Lookup> lookups_;
    std::string tag_ = "Untagged";
    Scene* scene_ = nullptr;
    std::size_t rootIndex_ = 0;  // where it was last put among its scene's roots (a hint)
    int layer_ = 0;
    std::uint32_t componentSteps_ = 0;
    inline static std::uint64_t layerChanges_ = 0;
    inline static std::uint64_t transformReplacements_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    // The last answer, also among lookups_, kept beside the active flag: a blast or a volley
    // asks each object it hits for one type and then whether it is active, and finds both in
    // the object itself, without a read of the list.
    mutable Lookup lastLookup_;
};

// ---- template implementations

inline Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

inline bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() != nullptr && gameObject()->activeInHierarchy() && !IsDestroyed();
}

namespace detail {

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
        if (lastLookup_.type == &typeid(T)) return static_cast<T*>(lastLookup_.found);
        for (const Lookup& l : lookups_) {
            if (l.type == &typeid(T)) {
                lastLookup_ = l;
                return static_cast<T*>(l.found);
            }
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if ((found = dynamic_cast<T*>(c.get())) != nullptr) break;
        }
        lastLookup_ = {&typeid(T), const_cast<void*>(static_cast<const void*>(found))};
        lookups_.push_back(lastLookup_);
        return found;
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

}  // namespace engine
