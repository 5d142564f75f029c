#include "core/horvane.h"

Horvane* Horvane::Instance() {
    if (!instance) {
        engine::GameObject* go = engine::GameObject::Create("HorvaneSingleton");
        Horvane* made = go->AddComponent<Horvane>();
        instance = made;
        engine::DontDestroyOnLoad(go);
    }
    return instance.get();
}

void Horvane::Awake() {
    // A clock made while another exists (after the first was destroyed) takes its place.
    instance = this;
}

engine::DateTime Horvane::Now() const {
    return engine::DateTime::Now().AddSeconds(-static_cast<double>(static_cast<float>(timeOffset)));
}
