#pragma once
// Component, the base of everything attached to a game object, and the step bits that tell
// which lifecycle steps a behaviour class overrides. The member templates that reach the
// object's other components are defined in game_object.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/object/fields.h"
#include "engine/object/methods.h"
#include "engine/object/ref.h"

namespace engine {

class GameObject;
class Transform;

// Which lifecycle steps a behaviour class overrides (see ENGINE_BEHAVIOUR).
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
    // The steps dispatched to this component, set when it is attached: its class's StepMask(),
    // or every step for a class declared without its own macro; zero for a component that is
    // no behaviour. Read without a virtual call, so dispatchers can pass over the components
    // of an object cheaply.
    std::uint32_t dispatchedSteps() const { return stepMask_; }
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

}  // namespace engine
