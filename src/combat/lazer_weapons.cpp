/*
 * Arms weapons whose shots are lasting beams. InitWeapon starts the sound loop, takes one beam per
 * entry from the pool through SpawnBeam, gives it its damage and records it in `lazers`; StopShoot
 * passes that list to StopBeams, which undoes all this. PreloadObject fills the pool beforehand,
 * and Fault names the first thing that would keep the weapon from working.
 */
#include "combat/lazer_weapons.h"

#include "core/music_manager.h"
#include "core/simple_pool.h"

namespace {

// Ranks are symmetric about zero: three beams get -1, 0, 1 and four get -1.5, -0.5, 0.5, 1.5. The
// division is done in float to keep those halves.
float Rank(int i, int n) { return static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f; }

}  // namespace

// ---- the base

std::string BaseLazerWeapon::Fault() const {
    if (!lazerPrefab) return "lazerPrefab";
    // SpawnBeam can set a width through IResize alone, so a prefab without it would ignore its
    // size.
    if (dynamic_cast<const IResize*>(lazerPrefab.get()) == nullptr) return "a lazerPrefab that can be resized";
    // No path at all means a silent weapon and is accepted; a path that yields no clip is a fault.
    if (!lazerSound.GetPath().empty() && !lazerSound) return "lazerSound";
    return {};
}

void BaseLazerWeapon::StartLoop() const {
    if (!lazerSound) return;
    if (MusicManager* music = MusicManager::Instance()) music->PlayLoopOnShotSource(lazerSound);
}

void BaseLazerWeapon::StopBeams(LazerList& lazers) const {
    if (MusicManager* music = MusicManager::Instance()) music->StopLoopOnShotSource();
    for (const engine::Ref<BaseLazerBehaviour>& beam : lazers) {
        if (!beam) continue;
        beam->transform()->SetPosition(beam->transform()->position() + kStopShift);
        SimplePool::Despawn(beam->gameObject());
    }
    // The clones share this list. Left filled, a later stop would despawn beams the pool may have
    // handed out again.
    lazers.clear();
}

BaseLazerBehaviour* BaseLazerWeapon::SpawnBeam(engine::GameObject* ship, engine::Vector3 position, float angle,
                                               float size) const {
    BaseLazerBehaviour* beam = SimplePool::Spawn(
        lazerPrefab.get(), position, engine::Quaternion::AngleAxis(angle, engine::Vector3::forward()));
    // Callers skip a null beam, so the weapon can be armed with fewer beams than entries.
    if (beam == nullptr) return nullptr;
    if (ship) beam->transform()->SetParent(ship->transform());
    if (auto* resize = dynamic_cast<IResize*>(beam)) resize->Resize(size);
    return beam;
}

void BaseLazerWeapon::VisitFields(engine::FieldVisitor& v) {
    v("lazerPrefab", lazerPrefab);
    v("totalTime", totalTime);
    v("lazerSound", lazerSound);
    v("UpgradedValue", UpgradedValue);
}

// ---- the fan

void FlickLazer::InitWeapon(engine::GameObject* ship) {
    StartLoop();
    const int n = static_cast<int>(lazerProps.size());
    const engine::Vector3 at = ship ? ship->transform()->position() : engine::Vector3::zero();
    for (int i = 0; i < n; ++i) {
        // Used without a null test, so the weapon must have passed Fault, which reports records
        // that do not load.
        const FlickLazerProperties* entry = lazerProps[static_cast<std::size_t>(i)].get();
        const float k = Rank(i, n);
        // With three beams, offset 0.2 and angle 5, the first has rank -1: it sits 0.2 to the
        // right and leans 5 degrees right.
        BaseLazerBehaviour* beam = SpawnBeam(ship, at + engine::Vector3(-k * offset, 0.0f, 0.0f), k * angle, entry->size);
        if (beam == nullptr) continue;
        beam->damage = entry->damage;
        beam->tickRate = tickRate;
        lazers->push_back(beam);
    }
}

std::vector<engine::GameObject*> FlickLazer::PreloadObject() {
    return TopUpPool(lazerPrefab ? lazerPrefab->gameObject() : nullptr, static_cast<int>(lazerProps.size()));
}

std::string FlickLazer::Fault() const {
    for (const auto& entry : lazerProps) {
        if (!entry) return "a lazerProps record that does not load";
    }
    return BaseLazerWeapon::Fault();
}

void FlickLazer::VisitFields(engine::FieldVisitor& v) {
    BaseLazerWeapon::VisitFields(v);
    v("angle", angle);
    v("offset", offset);
    v("tickRate", tickRate);
    v("lazerProps", lazerProps);
}

// ---- the twin rays

void TwinLazerRay::InitWeapon(engine::GameObject* ship) {
    StartLoop();
    const engine::Vector3 at = ship ? ship->transform()->position() : engine::Vector3::zero();
    for (const TwinLazerProperties& entry : lazerProps) {
        BaseLazerBehaviour* beam = SpawnBeam(ship, at + entry.offset, 0.0f, entry.size);
        if (beam == nullptr) continue;
        // Written on each arming, because a pooled beam still carries the values of its last use.
        // The tick rate is not set here.
        beam->damage = entry.damage;
        beam->isPiercing = entry.isPiercing;
        lazers->push_back(beam);
    }
}

std::vector<engine::GameObject*> TwinLazerRay::PreloadObject() {
    if (!lazerPrefab) return {};
    if (lazerPrefab->hitParticle) TopUpPool(lazerPrefab->hitParticle->gameObject(), kHitParticles);
    engine::GameObject* prefab = lazerPrefab->gameObject();
    // Beams already waiting in the pool are enough; none are added to them.
    if (SimplePool::GetStackCount(prefab) > 0) return {};
    return SimplePool::Preload(prefab, kPreloadedBeams);
}

void TwinLazerRay::VisitFields(engine::FieldVisitor& v) {
    BaseLazerWeapon::VisitFields(v);
    v("lazerProps", lazerProps);
}
