#pragma once
// The battle scene's BulletML bullets: one manager (found in the scene by type) plays the
// files of the switched-on emitters and the actions of every bullet they fire, one turn per
// 1/60 s of scaled time (none at time scale 0), and moves the bullets. Bullets are pooled
// BaseBullet copies under the bullet container; they hit, time out, leave the screen and go
// back to the pool by BaseBullet's own rules, and the manager lets go of them then. A bullet
// wears the sprite the registered supplier gives it, or its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/bulletml_runner.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class BulletMLEmitter;

// Marks a pooled copy flown by the manager and counts its lives, so a record of a bullet that
// went back to the pool never moves the copy's next life.
class BulletMLBullet : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BulletMLBullet, engine::Behaviour)
public:
    std::uint32_t life() const { return _life; }
    void OnEnable() override { ++_life; }

private:
    std::uint32_t _life = 0;
};

class BulletMLManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BulletMLManager, engine::Behaviour)
public:
    BulletMLManager() = default;
    // One per scene, never copied: it owns the running actions.
    BulletMLManager(const BulletMLManager&) = delete;
    BulletMLManager& operator=(const BulletMLManager&) = delete;

    // The sprite a bullet is to wear, or none to keep its own.
    using BulletSpriteSupplier = std::function<engine::SpritePtr(engine::GameObject* bullet)>;

    // Fired by emitters that name no template of their own (a BaseBullet template).
    engine::AssetRef<engine::GameObject> bulletPrefab;

    // The scene's manager, or none.
    static BulletMLManager* Find();

    // The one supplier, asked while `owner` lives (none once it is destroyed); a later
    // registration replaces it.
    void RegisterBulletSpriteSupplier(engine::Object* owner, BulletSpriteSupplier supplier);
    // The supplier's answer for `bullet`; none without a live supplier.
    engine::SpritePtr BulletSpriteFor(engine::GameObject* bullet) const;

    // Plays `emitter`'s file from the top (again, when it was playing); nothing when the file
    // is missing or refused (logged once per path).
    void StartEmitter(BulletMLEmitter* emitter);
    void StopEmitter(BulletMLEmitter* emitter);

    // The file at `path` (resource path without ".xml"), loaded and checked once; none when
    // missing, broken or refused (one log line with the path, the first time).
    std::shared_ptr<const BulletMLScript> Script(const std::string& path);

    // Bullets in flight that the manager moves.
    int BulletCount() const { return static_cast<int>(_bullets.size()); }
    // Turns played since the manager was made.
    std::int64_t TurnCount() const { return _turns; }

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    struct Emitter {
        engine::Ref<BulletMLEmitter> emitter;
        std::unique_ptr<BulletMLActions> actions;  // none once the file has run through
        BulletMLBody body;
        engine::Ref<engine::GameObject> prefab;
    };
    struct Bullet {
        engine::Ref<engine::GameObject> object;
        engine::Transform* transform = nullptr;  // of object, while it lives
        engine::Ref<BulletMLBullet> marker;
        std::uint32_t life = 0;  // the marker's life this record belongs to
        BulletMLBody body;
        double shownDirection = 0.0;               // the direction the transform shows
        std::unique_ptr<BulletMLActions> actions;  // none for a bullet without actions
        engine::Ref<engine::GameObject> prefab;    // what its own bullets are made of
    };
    class Host;

    void Turn();
    void Spawn(const BulletMLBody& start, std::unique_ptr<BulletMLActions> actions,
               const engine::Ref<engine::GameObject>& prefab);
    bool InFlight(const Bullet& bullet) const;

    engine::Ref<engine::Object> _supplierOwner;
    BulletSpriteSupplier _supplier;
    std::map<std::string, std::shared_ptr<const BulletMLScript>, std::less<>> _scripts;
    std::vector<Emitter> _emitters;
    std::vector<Bullet> _bullets;
    std::vector<Bullet> _fired;  // during a turn; they play from the next one
    double _elapsed = 0.0;       // scaled seconds
    std::int64_t _turns = 0;
};
