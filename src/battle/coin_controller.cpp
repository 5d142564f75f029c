/*
 * Runs a pooled coin from its throw to its pickup or expiry. OnEnable throws it and sets its
 * deadline, Update makes it flicker and then expire, and contact with the player pays out. Both
 * endings despawn the object, and OnDisable stills the body so the coin can be used again.
 */
#include "battle/coin_controller.h"

#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "core/game_utils.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "engine/base/base.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

constexpr float kFlickerSeconds = 1.0f;  // before the expiry
constexpr float kTextRise = 0.5f;        // world units over the text's second
constexpr float kTextSeconds = 1.0f;
const engine::Vector2 kTextSize{0.05f, 0.05f};

}  // namespace

void CoinController::Awake() {
    _flickKeyHash = engine::Animator::StringToHash(FLICK_KEY);
    _body = GetComponent<engine::Rigidbody2D>();
}

// Sets everything that belongs to one use of the coin here and not in Awake, so a coin that is
// enabled again gets a fresh throw, deadline and flicker state.
void CoinController::OnEnable() {
    if (_body) {
        const float x = engine::Random::Range(-kThrowX, kThrowX);
        const float y = engine::Random::Range(-kThrowY, kThrowY);
        _body->AddForce({x, y});
    }
    _timeToStop = engine::Time::time() + static_cast<float>(delTime);
    if (coinAnimator) coinAnimator->SetBool(_flickKeyHash, false);
    _isFlicking = false;
}

void CoinController::Update() {
    const float now = engine::Time::time();
    // With delTime 5 and a start at 10 seconds, flickering begins just after 14 and the coin goes
    // just after 15.
    if (now > _timeToStop) {
        SimplePool::Despawn(gameObject());
        return;
    }
    if (now > _timeToStop - kFlickerSeconds && !_isFlicking) {
        if (coinAnimator) coinAnimator->SetBool(_flickKeyHash, true);
        // Makes the animator call happen once per use instead of on every frame of the last
        // second.
        _isFlicking = true;
    }
}

void CoinController::OnTriggerStay2D(engine::Collider2D* other) {
    if (!other->gameObject()->CompareTag(ValueManager::TagManager::TAG_PLAYER)) return;
    // Read once, so the text and the score message use the same place.
    const engine::Vector3 at = transform()->position();
    if (GameScene* hud = GameScene::Instance.get()) {
        _tempObject = hud->SpawnTextShowUp(std::string(EAT_COIN), at, kTextSize, kTextSeconds, nullptr);
        if (engine::GameObject* text = _tempObject.get()) {
            engine::Transform* t = text->transform();
            engine::tween::MoveY(t, t->position().y + kTextRise, kTextSeconds);
        }
    }
    // The HUD, battle, music and player are each optional: a missing one skips only its own part,
    // and the coin is still despawned.
    if (GameplayController* battle = GameplayController::Instance.get()) ++battle->bonusCoin;
    // The message comes from Instance() and is not built here, so both fields are filled in before
    // it is raised.
    auto* scoreMessage = HomeMessages::ScoreMessage::Instance();
    scoreMessage->score = 2;
    scoreMessage->pos = at;
    GameUtils::RaiseMessage(scoreMessage);
    MusicDatabase* clips = MusicDatabase::Instance();
    if (MusicManager* music = MusicManager::Instance(); music && clips) {
        music->PlaySingle(clips->Au_coinCollect, MusicManager::SourceAudio::Coin);
    }
    if (PlayerContainer* player = PlayerContainer::Instance.get()) player->EmitEatVFX();
    SimplePool::Despawn(gameObject());
}

void CoinController::OnDisable() {
    if (!_body) return;
    // Clears leftover motion, which would otherwise add to the random force of the next OnEnable.
    _body->SetVelocity(engine::Vector2::zero());
    _body->SetAngularVelocity(0.0f);
    _body->SetAngularDrag(0.0f);
}
