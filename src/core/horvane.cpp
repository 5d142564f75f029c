#include "core/horvane.h"

#include "data/progress_store.h"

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
    // The progress store's dated defaults (daily sale, gifts) are measured on this clock;
    // while no clock is alive they fall back to the device's local time.
    BrackleDataManager::SetGameClock(
        [] { return instance ? instance->Now() : engine::DateTime::Now(); });
}

engine::DateTime Horvane::Now() const {
    return engine::DateTime::Now().AddSeconds(-static_cast<double>(static_cast<float>(timeOffset)));
}
