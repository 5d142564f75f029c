#pragma once
// ZepSingleton<T>: one behaviour T per scene, made on demand. Unlike the framework's
// Singleton<T> it does not survive scene loads: the pattern engine's clock and routine runner
// belong to the scene whose bullets they drive.
//     class ZepTimer : public ZepSingleton<ZepTimer> {
//         ENGINE_BEHAVIOUR(ZepTimer, ZepSingleton<ZepTimer>)
//     };
#include <string>

#include "engine/object/object.h"

template <class T>
class ZepSingleton : public engine::Behaviour {
public:
    // The remembered instance, else the first T found in the scene, else a new object named
    // after the type with a new T on it.
    static T* Instance() {
        if (!Instance_) Remember(engine::FindObjectOfType<T>());
        if (!Instance_) {
            engine::GameObject* go = engine::GameObject::Create(std::string(T::kTypeName));
            T* made = go->AddComponent<T>();
            if (!Instance_) Remember(made);
        }
        return Instance_.get();
    }

    // A T that is not the instance destroys itself and its object.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!Instance_) {
            Remember(self);
        } else if (Instance_.get() != self) {
            engine::Destroy(gameObject());
            return;
        }
        OnAwake();
    }

protected:
    ZepSingleton() = default;
    ZepSingleton(const ZepSingleton& other) : engine::Behaviour(other) {}
    virtual void OnAwake() {}

    static inline engine::Ref<T> Instance_;
    static inline engine::Ref<engine::GameObject> InstanceGameObject_;
    static inline engine::Ref<engine::Transform> InstanceTransform_;

private:
    static void Remember(T* instance) {
        Instance_ = instance;
        InstanceGameObject_ = instance ? instance->gameObject() : nullptr;
        InstanceTransform_ = instance ? instance->transform() : nullptr;
    }
};
