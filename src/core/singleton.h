#pragma once
// The two singleton bases.
//
// SingletonClass<T>: one plain T per class, made with T's argument-free constructor on the
// first read of Instance() and kept for the whole process. The battle's shared message
// classes derive from it, so one object per class is filled and raised again and again.
//
// Singleton<T>: a scene behaviour of which one instance is kept across scene loads. T is the
// concrete behaviour class, which declares itself with ENGINE_BEHAVIOUR; the base's Awake is
// the creation step (a class that declares its own Awake replaces it and may call it):
//     using QuestControllerBase = Singleton<QuestController>;
//     class QuestController : public QuestControllerBase {
//         ENGINE_BEHAVIOUR(QuestController, QuestControllerBase)
//     };
#include <memory>

#include "engine/object/object.h"

template <class T>
class SingletonClass {
public:
    static T* Instance() {
        if (!_instance) _instance = std::make_unique<T>();
        return _instance.get();
    }

protected:
    SingletonClass() = default;

private:
    static inline std::unique_ptr<T> _instance;
};

template <class T>
class Singleton : public engine::Behaviour {
public:
    // The kept instance: found among the active objects of the loaded scenes, or made on a
    // new object when there is none. An instance whose object was destroyed counts as none.
    static T* Instance() {
        if (!_instance) _instance = engine::FindObjectOfType<T>();
        if (!_instance) {
            engine::GameObject* go = engine::GameObject::Create(std::string(T::kTypeName));
            T* made = go->AddComponent<T>();
            // The creation step has stored it, unless it destroyed itself.
            if (!_instance) _instance = made;
        }
        return _instance.get();
    }

    // The creation step: the first instance is kept and survives scene loads; a later
    // duplicate destroys its own object.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance = self;
            engine::DontDestroyOnLoad(gameObject());
            OnAwake();
        } else if (_instance.get() != self) {
            engine::Destroy(gameObject());
        }
    }

protected:
    Singleton() = default;
    Singleton(const Singleton& other) : engine::Behaviour(other) {}
    virtual void OnAwake() {}

    static inline engine::Ref<T> _instance;
};
