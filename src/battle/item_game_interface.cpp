/*
 * Runs a pooled pickup from its placement to its return to the pool. OnEnable resets what the last
 * use left behind, Init places the pickup and starts the fall, and Update counts down its lifetime
 * and moves it. A touch by the player, the end of the blink, falling too low or leaving the view
 * all end in ReturnToPool, and OnDisable then cleans up for the next use. OnPlayerHit is the one
 * path that grants anything, partly by direct calls and partly through messages.
 */
#include "battle/item_game_interface.h"

#include <string>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/item_game_manager.h"
#include "battle/player.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "data/progress_store.h"

namespace {

constexpr float kEdgeMargin = 0.1f;   // world units kept between a pickup and the view's side
constexpr float kFallenAwayY = -5.0f;
constexpr float kMagnetPull = 15.0f;  // times the fall speed
constexpr float kBlinkStep = 0.2f;    // seconds of one fade
// Ten fades of 0.2 seconds make the blink last 2 seconds in all.
constexpr int kBlinkSteps = 10;
constexpr float kRingTurnSeconds = 2.0f;

void PlayEffectClip(const engine::AudioClipRef& clip) {
    MusicManager* music = MusicManager::Instance();
    if (music && clip) music->PlayOneShot(clip, MusicManager::SourceAudio::Effect);
}

}  // namespace

void ItemGameInterface::Awake() {
    std::string missing;
    // Collects the absent parts into one comma-separated list, so a copy lacking both ring and
    // sound logs a single warning that names them together.
    const auto note = [&missing](bool present, const char* part) {
        if (present) return;
        missing += missing.empty() ? "" : ", ";
        missing += part;
    };
    note(renderers.size() == 2 && renderers[0] && renderers[1], "ring and item renderers");
    note(ring != nullptr, "ring");
    note(static_cast<bool>(Sound_OnHitSound), "sound");
    note(static_cast<bool>(onDeadEffect), "effect");
    if (!missing.empty()) engine::Debug::LogWarning("Pickup " + name() + " has no " + missing + ": skipped");
}

void ItemGameInterface::OnEnable() {
    targetMove = nullptr;
    // With a lifetime of 0 or less the counter is not armed and keeps the idle value from its
    // initialiser or from OnDisable, so no blink starts.
    if (autoDelTime > 0.0f) _autoDeltimeCount = autoDelTime;
    for (const auto& r : renderers) {
        // A pickup that blinked out went back with its sprites faded, so without this reset it
        // would come out of the pool invisible.
        if (r) r->SetColor(engine::Color::white());
    }
}

void ItemGameInterface::Init(engine::Vector3 startPos) {
    const float halfWidth = ItemGameManager::sceneSize.x / 2.0f;
    // For a view 6 units wide the half width is 3, so a start at x = 3.4 is pulled in to 2.9.
    const float x = engine::Mathf::Clamp(startPos.x, -halfWidth + kEdgeMargin, halfWidth - kEdgeMargin);
    transform()->SetPosition({x, startPos.y, startPos.z});
    _moveSpeed = fallSpeed;
    // The turn loops forever, so a reused pickup normally still has it running. The check prevents
    // a second tween from being stacked on the same ring.
    if (!rotateTween.IsActive() && ring) {
        rotateTween = engine::tween::Rotate(ring.get(), {0.0f, 0.0f, 360.0f}, kRingTurnSeconds,
                                            engine::tween::RotateMode::FastBeyond360)
                          .SetEase(engine::tween::Ease::Linear)
                          .SetLoops(-1, engine::tween::LoopType::Restart);
    }
}

void ItemGameInterface::Update() {
    // StartBlink sets the counter to idle straight away, so the countdown cannot start a second
    // blink. The pickup goes on moving and can still be taken while it blinks.
    if (Kivo::ManualCoutdown(_autoDeltimeCount, 0.0f) == 1) StartBlink();
    engine::Transform* t = transform();
    if (t->position().y < kFallenAwayY) {
        ReturnToPool();
        return;
    }
    if (_moveSpeed <= 0.0f) return;
    const float dt = engine::Time::deltaTime();
    if (targetMove) {
        // The magnet pulls at 15 times the fall speed, so the default 0.2 becomes 3 units per
        // second. _moveSpeed only decides whether the pickup moves at all; both branches take
        // their pace from fallSpeed.
        t->SetPosition(engine::Vector3::MoveTowards(t->position(), targetMove->position(), fallSpeed * kMagnetPull * dt));
    } else {
        t->SetPosition(t->position() + engine::Vector3(0.0f, -fallSpeed * dt, 0.0f));
    }
}

void ItemGameInterface::StartBlink() {
    _autoDeltimeCount = Kivo::StopValue;
    engine::Ref<ItemGameInterface> self = this;
    for (const auto& r : renderers) {
        if (!r) continue;
        FunctionExtension::SetAlpha(r.get(), 1.0f);
        FunctionExtension::DoAlpha(r.get(), 0.0f, kBlinkStep)
            .SetLoops(kBlinkSteps, engine::tween::LoopType::Restart)
            .OnComplete([self] {
                // Each sprite's fade asks for the return when it completes. The first one switches
                // the pickup off, and OnDisable then kills any sprite tween still left. The
                // reference is checked because the pickup may be gone by then.
                if (self) self->ReturnToPool();
            });
    }
}

void ItemGameInterface::OnBecameInvisible() {
    // Being switched off can also make the sprite invisible, so an inactive pickup is ignored here
    // and not returned twice.
    if (gameObject()->activeInHierarchy()) ReturnToPool();
}

void ItemGameInterface::OnDisable() {
    // Only the tweens on the root and the sprites are killed. The ring's turn targets the ring's
    // own transform and is left for the next use.
    engine::tween::Kill(transform());
    for (const auto& r : renderers) engine::tween::Kill(r);
    _autoDeltimeCount = Kivo::StopValue;
    if (itemType == ItemType::CHANGEWEAPON) ItemGameManager::FreeChangeShipIndex(Index2ChangeWeapon);
}

void ItemGameInterface::OnTriggerEnter2D(engine::Collider2D* other) {
    GameplayController* battle = GameplayController::Instance.get();
    PlayerContainer* player = PlayerContainer::Instance.get();
    if (battle == nullptr || player == nullptr || player->GetNumOfPlayer() <= 0) return;
    // LayerMaskPlayer holds one bit per layer: an object on layer 8 is tested against 1 << 8,
    // which is 256. Other colliders pass through without effect.
    if ((battle->LayerMaskPlayer & (1 << other->gameObject()->layer())) == 0) return;
    OnPlayerHit();
}

void ItemGameInterface::GiveScore(int score, const char* text) {
    if (!scoreWhenEat) return;
    const engine::Vector3 at = transform()->position();
    // The message objects come from Instance() and are not built here, so every field is filled
    // again before each raise; a skipped one could keep the value of an earlier pickup.
    auto* scoreMessage = HomeMessages::ScoreMessage::Instance();
    scoreMessage->score = score;
    scoreMessage->pos = at;
    GameUtils::RaiseMessage(scoreMessage);
    auto* bigScore = GameEvent::InGameBigScore::Instance();
    bigScore->text = text;
    bigScore->pos = at;
    bigScore->showType = 1;
    GameUtils::RaiseMessage(bigScore);
}

// Grants the kind's effect first, then plays the sound and spawns the effect, and returns to the
// pool last, because the score messages, the eaten message and the effect's position still need
// this pickup in place.
void ItemGameInterface::OnPlayerHit() {
    GameplayController* battle = GameplayController::Instance.get();
    MusicDatabase* clips = MusicDatabase::Instance();
    const auto eaten = [this] {
        auto* msg = GameEvent::OnItemEat::Instance();
        msg->item = this;
        GameUtils::RaiseMessage(msg);
    };
    switch (itemType) {
        case ItemType::COIN:
            // A coin goes straight to the saved total, not to the battle's run coins, so it is
            // kept however the run ends.
            BrackleDataManager::SetCoin(BrackleDataManager::Coin() + 1);
            GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
            BrackleDataManager::AddMissionProgress("30");
            break;
        // Nothing is upgraded here: the pickup gives its score and raises OnItemEat, leaving any
        // further change to the handlers of that message.
        case ItemType::UPGRADE:
            GiveScore(50, "+50 score");
            eaten();
            break;
        case ItemType::CHANGEWEAPON:
            GiveScore(150, "+150 score");
            if (battle) battle->PlayerChangeWeapon(Index2ChangeWeapon);
            eaten();
            if (clips) PlayEffectClip(clips->Au_Item_ChangeShip);
            break;
        case ItemType::BLUECAPSULE:
            BrackleDataManager::SetCapsuleWarp(BrackleDataManager::CapsuleWarp() + 1);
            break;
        // The power buff is applied by a direct call to the controller; unlike the upgrade and the
        // ship change, this kind raises no OnItemEat.
        case ItemType::SUPERPOWER:
            GiveScore(20, "+20 score");
            if (battle) battle->PlayerActiveMaxPowerBuff();
            if (clips) PlayEffectClip(clips->Au_Item_POW);
            break;
    }
    if (MusicManager* music = MusicManager::Instance(); music && Sound_OnHitSound) {
        music->PlaySingle(Sound_OnHitSound, MusicManager::SourceAudio::Effect);
    }
    if (onDeadEffect) {
        engine::GameObject* effect =
            SimplePool::Spawn(onDeadEffect.get(), transform()->position(), engine::Quaternion::identity());
        if (EffectContainer* effects = EffectContainer::Instance.get()) effect->transform()->SetParent(effects->transform());
        deadEffect = effect->GetComponent<engine::ParticleSystem>();
        if (deadEffect) {
            // The colour module is switched on first, since a gradient set on a disabled module
            // would not show.
            deadEffect->colorOverLifetime().enabled = true;
            deadEffect->colorOverLifetime().color = cutomColorItemDeadEffect;
        }
    }
    ReturnToPool();
}

void ItemGameInterface::ReturnToPool() { SimplePool::Despawn(gameObject()); }

void ItemGameInterface::SetSpriteReview(engine::SpritePtr sprite, engine::SpritePtr ringSprite) {
    if (renderers.size() < 2) return;
    if (renderers[1]) renderers[1]->SetSprite(std::move(sprite));
    if (ringSprite && renderers[0]) renderers[0]->SetSprite(std::move(ringSprite));
}

void ItemGameInterface::MoveToTarget(engine::Vector3 target, float speed, engine::tween::Ease) {
    _moveTarget = target;
    // Update moves the pickup only while this is above 0, so a speed of 0 or less holds it still,
    // even with a magnet target set.
    _moveSpeed = speed;
}

// Lists the values set up in the template. The countdown, the magnet target and the move speed
// belong to a single use and are left out.
void ItemGameInterface::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Index2ChangeWeapon", Index2ChangeWeapon);
    v("itemType", itemType);
    v("fallSpeed", fallSpeed);
    v("autoDelTime", autoDelTime);
    v("onDeadEffect", onDeadEffect);
    v("Sound_OnHitSound", Sound_OnHitSound);
    v("cutomColorItemDeadEffect", cutomColorItemDeadEffect);
    v("ring", ring);
    v("renderers", renderers);
}
