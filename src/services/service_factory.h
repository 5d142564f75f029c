#pragma once
// The service locator: services by type, each either one shared instance (made on first
// resolve, or given) or a new object per resolve.
//
// Shared instances are owned by the locator when it made a plain object, and by their scene
// when they are scene behaviours (a destroyed behaviour counts as none and is made again on
// the next resolve). Reset drops every registration and instance except those that implement
// IMultiSceneSingleton, which are stored again under the same service type, registered with
// their own run-time class.
//
// The one locator of the game. It sits below the data layer, so the lower layers find
// through it what the layers above them register (the interfaces of services/store.h and
// services/frontend.h), always with onlyExisting set: a service that is not there reads as
// none and is never made by the caller.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/object/object.h"
#include "services/type_name.h"

namespace Vantorel {

// A shared instance that survives ServiceFactory::Reset. Its routine is started by
// ServiceFactory::HandleNewSceneLoaded on the behaviour that implements it.
class IMultiSceneSingleton {
public:
    virtual ~IMultiSceneSingleton() = default;
    virtual engine::Routine HandleNewSceneLoaded() = 0;
};

class ServiceFactory {
public:
    static ServiceFactory& Instance();

    // No singleton and no transient registered (stored instances are not counted).
    bool IsEmpty() const { return singletons.empty() && transients.empty(); }

    template <class T>
    void RegisterSingleton() {
        RegisterSingleton<T, T>();
    }
    template <class TService, class TConcrete>
    void RegisterSingleton() {
        static_assert(std::is_base_of_v<TService, TConcrete>, "the concrete type must derive from the service");
        static_assert(std::is_default_constructible_v<TConcrete>, "the concrete type needs an argument-free constructor");
        singletons.insert_or_assign(std::type_index(typeid(TService)), MakerOf<TService, TConcrete>());
    }
    // Registers TConcrete as a singleton of its own type with `instance` as its shared
    // instance, replacing what was there. A scene behaviour stays owned by its scene; a plain
    // object stays owned by the caller, who keeps it alive while it is registered.
    template <class TConcrete>
    void RegisterSingleton(TConcrete* instance) {
        const std::type_index key(typeid(TConcrete));
        Stored stored = StoredOf<TConcrete>(std::shared_ptr<void>(instance, [](void*) {}), instance);
        singletons.insert_or_assign(key, stored.ownClass);
        singletonInstances.insert_or_assign(key, std::move(stored));
    }
    template <class TService, class TConcrete>
    void RegisterTransient() {
        static_assert(std::is_base_of_v<TService, TConcrete>, "the concrete type must derive from the service");
        transients.insert_or_assign(std::type_index(typeid(TService)), MakerOf<TService, TConcrete>());
    }

    // The service, or null when T has no registration (or, with onlyExisting, when its shared
    // instance has not been made yet).
    template <class T>
    T* Resolve(bool onlyExisting = false) {
        return static_cast<T*>(ResolveRaw(typeid(T), onlyExisting).get());
    }
    // As Resolve, keeping a plain shared instance alive while the caller holds the pointer
    // (so a Reset from inside a call does not free the object under that call).
    template <class T>
    std::shared_ptr<T> ResolveShared(bool onlyExisting = false) {
        return std::static_pointer_cast<T>(ResolveRaw(typeid(T), onlyExisting));
    }

    void Reset();
    // Starts the routine of every stored multi-scene instance that is a scene behaviour.
    void HandleNewSceneLoaded();

    // The registered concrete class name of a service (empty when none); for tests and logs.
    std::string ConcreteName(const std::type_info& service) const;

private:
    struct Stored;
    // How to make the concrete type of a registration.
    struct Maker {
        std::string className;
        std::function<Stored()> make;  // empty: cannot be made (an instance given from outside)
    };
    struct Stored {
        std::shared_ptr<void> pointer;          // service-typed; owning only for plain objects
        engine::Ref<engine::Object> behaviour;  // set for scene behaviours
        IMultiSceneSingleton* multiScene = nullptr;
        Maker ownClass;               // the instance's run-time class
        bool Alive() const { return pointer && (behaviour.IsUnset() || behaviour.get() != nullptr); }
    };

    template <class TService, class TConcrete>
    static Maker MakerOf() {
        Maker m;
        m.className = detail::TypeName(typeid(TConcrete));
        m.make = []() -> Stored {
            if constexpr (std::is_base_of_v<engine::Component, TConcrete>) {
                engine::GameObject* go =
                    engine::GameObject::Create(detail::TypeName(typeid(TService)) + " (singleton)");
                TConcrete* made = go->AddComponent<TConcrete>();
                TService* service = made;
                return StoredOf<TService>(std::shared_ptr<void>(service, [](void*) {}), service);
            } else {
                std::shared_ptr<TService> made = std::make_shared<TConcrete>();
                TService* raw = made.get();
                return StoredOf<TService>(std::shared_ptr<void>(made, raw), raw);
            }
        };
        return m;
    }

    template <class TService>
    static Stored StoredOf(std::shared_ptr<void> pointer, TService* instance) {
        Stored s;
        s.pointer = std::move(pointer);
        s.ownClass.className = detail::TypeName(typeid(TService));
        if constexpr (std::is_polymorphic_v<TService>) {
            s.ownClass.className = detail::TypeName(typeid(*instance));
            s.multiScene = dynamic_cast<IMultiSceneSingleton*>(instance);
            if (auto* component = dynamic_cast<engine::Component*>(instance)) {
                s.behaviour = component;
                // Made again by class name when the instance is gone.
                std::string typeName(component->TypeName());
                s.ownClass.make = [typeName]() -> Stored {
                    engine::GameObject* go = engine::GameObject::Create(
                        detail::TypeName(typeid(TService)) + " (singleton)");
                    engine::Component* made = go->AddComponent(typeName);
                    auto* service = dynamic_cast<TService*>(made);
                    if (service == nullptr) return Stored{};
                    return StoredOf<TService>(std::shared_ptr<void>(service, [](void*) {}), service);
                };
            }
        }
        return s;
    }

    std::shared_ptr<void> ResolveRaw(const std::type_info& type, bool onlyExisting);

    std::map<std::type_index, Maker> singletons;
    std::map<std::type_index, Maker> transients;
    std::map<std::type_index, Stored> singletonInstances;
    // Plain objects made for transient resolves, kept until the next Reset so the raw
    // pointer handed out stays valid.
    std::vector<std::shared_ptr<void>> transientInstances;
};

}  // namespace Vantorel
