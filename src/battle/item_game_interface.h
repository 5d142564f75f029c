#pragma once
// One pooled pickup of a battle: it falls (or flies to the magnet's target), blinks out after
// its lifetime and, when the player's ship touches it, grants its kind's effect and goes back
// to its pool.
//
// The template wires its parts in the file: `renderers` [0] is the ring's sprite (second
// child), [1] the item's sprite (first child), `ring` the second child. The root carries a
// renderer of its own too, since leaving the view is told to the renderer's object.
//
// A change-ship item's ship index is listed in ItemGameManager::currentChangeShipItems while
// it is out, and freed whenever the item is switched off (picked up, blinked out, out of view,
// fallen away or despawned with the container), so no way of leaving play keeps a ship from
// being offered again.
#include <vector>

#include "core/kivo.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

class ItemGameInterface : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ItemGameInterface, engine::Behaviour)
public:
    enum class ItemType : int { COIN = 0, UPGRADE = 1, CHANGEWEAPON = 2, BLUECAPSULE = 3, SUPERPOWER = 4 };

    // Off: pickups give no score and raise no score messages.
    static inline bool scoreWhenEat = true;

    int Index2ChangeWeapon = 0;
    ItemType itemType = ItemType::COIN;
    float fallSpeed = 0.2f;      // world units per second
    float autoDelTime = 10.0f;   // seconds before the blink; <= 0: lives until it leaves the view
    engine::Ref<engine::Transform> targetMove;  // the magnet's pull
    engine::AssetRef<engine::GameObject> onDeadEffect;
    engine::AudioClipRef Sound_OnHitSound;
    engine::Gradient cutomColorItemDeadEffect;
    engine::Ref<engine::Transform> ring;
    float _autoDeltimeCount = Kivo::StopValue;
    // The ring's endless turn: made at the first Init and kept over pool reuse.
    engine::tween::Tween rotateTween;
    std::vector<engine::Ref<engine::SpriteRenderer>> renderers;
    float _moveSpeed = 0.0f;  // the pickup moves only while this is above 0
    engine::Ref<engine::ParticleSystem> deadEffect;  // the last pickup effect spawned

    // Names the parts the template lacks, once per copy.
    void Awake() override;
    // Taken from the pool: no target, lifetime armed, both sprites opaque white again.
    void OnEnable() override;
    void Update() override;
    void OnBecameInvisible() override;
    // Its own tweens die, the timer goes idle and a change-ship item frees its ship.
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    // Placed at `startPos` with x kept 0.1 inside the view, and falling.
    void Init(engine::Vector3 startPos);
    // Grants the kind's effect, plays the sound and effect and returns to the pool.
    virtual void OnPlayerHit();
    // Item sprite = `sprite`; ring sprite = `ringSprite` when given.
    void SetSpriteReview(engine::SpritePtr sprite, engine::SpritePtr ringSprite);
    // Keeps the target and opens the motion gate at `speed`; the fall itself ignores both.
    void MoveToTarget(engine::Vector3 target, float speed, engine::tween::Ease easeType);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void StartBlink();
    void ReturnToPool();
    void GiveScore(int score, const char* text);

    engine::Vector3 _moveTarget;
};

template <>
struct engine::EnumText<ItemGameInterface::ItemType> {
    static constexpr engine::EnumEntry<ItemGameInterface::ItemType> entries[] = {
        {ItemGameInterface::ItemType::COIN, "COIN"},
        {ItemGameInterface::ItemType::UPGRADE, "UPGRADE"},
        {ItemGameInterface::ItemType::CHANGEWEAPON, "CHANGEWEAPON"},
        {ItemGameInterface::ItemType::BLUECAPSULE, "BLUECAPSULE"},
        {ItemGameInterface::ItemType::SUPERPOWER, "SUPERPOWER"}};
};
