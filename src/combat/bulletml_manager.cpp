/*
 * Steps BulletML patterns in fixed turns and flies the pooled bullets they create. Update converts
 * elapsed time into whole turns, and each Turn runs the emitters first, then the bullets in
 * flight, and last takes in the newly fired ones. Actions fire through a Host, which calls Spawn
 * to fetch a pooled copy and queue its record in _fired. A record is tied to one life of its copy,
 * and InFlight decides whether it still applies.
 */
#include "combat/bulletml_manager.h"

#include <cmath>

#include "battle/player.h"
#include "combat/base_bullet.h"
#include "combat/bulletml_emitter.h"
#include "combat/zep_object_pool.h"
#include "engine/time/time.h"

// Fires into the manager with the template of the emitter a chain of bullets started from.
class BulletMLManager::Host final : public BulletMLHost {
public:
    // A host lives for a single Run; the runner is handed a new one before each use, so none has
    // to outlast the call.
    Host(BulletMLManager& manager, const engine::Ref<engine::GameObject>& prefab)
        : manager_(manager), prefab_(prefab) {}

    // The player's root; straight down without one.
    engine::Vector2 AimPoint(engine::Vector2 from) override {
        if (PlayerContainer* player = PlayerContainer::Instance.get()) {
            const engine::Vector3 at = player->transform()->position();
            return {at.x, at.y};
        }
        // The point one unit below gives the offset (0, -1), which the runner's atan2(x, y) reads
        // as 180 degrees.
        return {from.x, from.y - 1.0f};
    }
    void Fire(const BulletMLBody& start, std::unique_ptr<BulletMLActions> actions) override {
        manager_.Spawn(start, std::move(actions), prefab_);
    }

private:
    BulletMLManager& manager_;
    engine::Ref<engine::GameObject> prefab_;
};

BulletMLManager* BulletMLManager::Find() {
    return engine::FindObjectOfType<BulletMLManager>();
}

void BulletMLManager::RegisterBulletSpriteSupplier(engine::Object* owner,
                                                   BulletSpriteSupplier supplier) {
    _supplierOwner = owner;
    _supplier = std::move(supplier);
}

engine::SpritePtr BulletMLManager::BulletSpriteFor(engine::GameObject* bullet) const {
    // A supplier registered with a null owner is therefore never asked.
    if (!_supplier || !_supplierOwner) return nullptr;
    return _supplier(bullet);
}

std::shared_ptr<const BulletMLScript> BulletMLManager::Script(const std::string& path) {
    // A failed load is stored as an empty entry and also counts as known, so a bad path is neither
    // read nor logged again.
    if (auto known = _scripts.find(path); known != _scripts.end()) return known->second;
    std::string error = "no such file";
    std::shared_ptr<const BulletMLScript> script;
    if (!engine::Resources::FilePath(path, ".xml").empty()) {
        if (std::shared_ptr<const engine::TextAsset> text = engine::Resources::LoadXml(path)) {
            script = BulletMLScript::Load(text->filePath(), error);
        }
    }
    if (!script) engine::Debug::LogError("BulletML: cannot run \"" + path + ".xml\": " + error);
    _scripts.emplace(path, script);
    return script;
}

void BulletMLManager::StartEmitter(BulletMLEmitter* emitter) {
    // Stopping first keeps one record per emitter, and leaves it stopped when the new file is
    // empty or unusable.
    StopEmitter(emitter);
    if (emitter == nullptr || emitter->file.empty()) return;
    std::shared_ptr<const BulletMLScript> script = Script(emitter->file);
    if (!script) return;
    Emitter record;
    record.emitter = emitter;
    record.actions = BulletMLActions::Top(std::move(script), emitter->rank);
    // The engine's z angle runs counter-clockwise and BulletML's direction clockwise from up: z =
    // 90 becomes -90, which points left in both. It is read once here, while the position is
    // refreshed every turn.
    record.body.direction = -emitter->transform()->eulerAngles().z;
    record.prefab = emitter->bulletPrefab ? emitter->bulletPrefab.held() : bulletPrefab.held();
    _emitters.push_back(std::move(record));
}

void BulletMLManager::StopEmitter(BulletMLEmitter* emitter) {
    std::erase_if(_emitters, [&](const Emitter& e) { return e.emitter == emitter; });
}

void BulletMLManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return;
    _elapsed += dt;
    // The small allowance keeps a frame of exactly one turn from falling short by rounding.
    const auto due = static_cast<std::int64_t>(std::floor(_elapsed / kBulletMLTurnSeconds + 1e-6));
    // Turns are counted against the total time, so leftover fractions carry over: a 1/30 s frame
    // plays two turns, and 1/120 s frames play one in every two.
    while (_turns < due) {
        ++_turns;
        Turn();
    }
}

void BulletMLManager::Turn() {
    // The loop below uses e.emitter without a check, so records of destroyed emitters have to go
    // first.
    std::erase_if(_emitters, [](const Emitter& e) { return !e.emitter; });
    for (Emitter& e : _emitters) {
        if (!e.actions) continue;
        const engine::Vector3 at = e.emitter->transform()->position();
        e.body.position = {at.x, at.y};
        Host host(*this, e.prefab);
        // A finished script keeps its record without actions, so it stays silent until the emitter
        // is started again.
        if (!e.actions->Run(e.body, host) || e.actions->vanished()) e.actions.reset();
    }
    for (std::size_t i = 0; i < _bullets.size();) {
        Bullet& b = _bullets[i];
        bool flying = InFlight(b);
        if (flying && b.actions) {
            Host host(*this, b.prefab);
            // A bullet whose actions have ended flies on with its last direction and speed.
            if (!b.actions->Run(b.body, host)) b.actions.reset();
            if (b.actions && b.actions->vanished()) {
                ZepObjectPool::Instance().ReleaseBulletObject(b.object.get(), false);
                flying = false;
            }
        }
        if (!flying) {
            // The last record fills the gap and i stays put, so the moved record still gets its
            // turn. The test avoids moving the last record onto itself.
            if (i + 1 < _bullets.size()) b = std::move(_bullets.back());
            _bullets.pop_back();
            continue;
        }
        b.body.Move();
        b.transform->SetPosition({b.body.position.x, b.body.position.y, b.transform->position().z});
        // Spawn already sets the rotation for the starting direction, so the transform is turned
        // only when the direction changes.
        if (b.body.direction != b.shownDirection) {
            b.shownDirection = b.body.direction;
            b.transform->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, b.body.RotationZ()));
        }
        ++i;
    }
    // Appending during the walk could reallocate _bullets and leave the reference b dangling.
    for (Bullet& fired : _fired) _bullets.push_back(std::move(fired));
    _fired.clear();
}

bool BulletMLManager::InFlight(const Bullet& b) const {
    const BulletMLBullet* marker = b.marker.get();
    // The life test catches a copy that was reused: a record made at life 4 no longer matches once
    // the copy is enabled again and counts 5. The raw transform pointer in the record may be used
    // only after this check passes.
    return marker && marker->gameObject()->activeInHierarchy() && marker->life() == b.life;
}

void BulletMLManager::Spawn(const BulletMLBody& start, std::unique_ptr<BulletMLActions> actions,
                            const engine::Ref<engine::GameObject>& prefab) {
    if (!prefab) return;
    engine::GameObject* o = ZepObjectPool::Instance().GetBulletObject(
        prefab.get(), {start.position.x, start.position.y, 0.0f},
        engine::Quaternion::Euler(0.0f, 0.0f, start.RotationZ()), false);
    if (o == nullptr) return;
    BulletMLBullet* marker = o->GetComponent<BulletMLBullet>();
    if (marker == nullptr) marker = o->AddComponent<BulletMLBullet>();
    if (BaseBullet* bullet = o->GetComponent<BaseBullet>()) {
        engine::SpriteRenderer* sr = bullet->MySr();
        if (engine::SpritePtr sprite = BulletSpriteFor(o); sprite && sr) {
            sr->SetSprite(std::move(sprite));
        } else {
            // A pooled copy can still wear the sprite of its previous life, so it is reset when no
            // other is supplied.
            bullet->ResetSprite();
        }
    }
    Bullet record;
    record.object = o;
    record.transform = o->transform();
    record.marker = marker;
    // Read after the copy has left the pool and has its marker, as an earlier reading could miss
    // the count OnEnable adds.
    record.life = marker->life();
    record.body = start;
    record.shownDirection = start.direction;
    record.actions = std::move(actions);
    record.prefab = prefab;
    _fired.push_back(std::move(record));
}

void BulletMLManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("bulletPrefab", bulletPrefab);
}
