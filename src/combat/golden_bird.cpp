/*
 * Runs a bonus target through a cycle chained by tween completions. PlayAttack flies it in, DoPlay
 * opens the spilling and wandering, DoneMove links one wander leg to the next, and EndAttack sends
 * it home, where EndAttackDone hides it and ends the wave event. Hits arrive through TakeDamage
 * and time through Update, and either can call EndAttack. _canSpawnCoin gates the coins, while
 * _canMoveNExt keeps wander legs from overlapping.
 */
#include "combat/golden_bird.h"

#include "battle/containers.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "combat/wave_event.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "data/content_database.h"
#include "engine/time/time.h"

namespace tw = engine::tween;

void BrackleGoldController::Awake() {
    Instance = this;
    engine::Debug::Log("INIT");
    PlayDots(false);
    gameObject()->SetActive(false);
}

void BrackleGoldController::PlayAttack(WaveEvent* callEvent, int maxCoin, int maxSeconds, float speed) {
    _waveEvent = callEvent;
    _isAnimPlay = false;
    speedMove = speed;
    maxItemDrop = maxCoin;
    maxTime = maxSeconds;
    // Refused only when both limits are below 1: 0 coins with 10 seconds still ends on time, and 5
    // coins with 0 seconds ends on coins. The event is ended directly here because no flight home
    // will do it.
    if (maxItemDrop < 1 && maxTime < 1) {
        engine::Debug::LogError("Goldend brackle: Infinity Loop,auto destroy");
        gameObject()->SetActive(false);
        if (callEvent) callEvent->ManualKill();
        return;
    }
    gameObject()->SetActive(true);
    transform()->SetPosition(HomePosition);
    _timeTemp = 0.0f;
    _indexCoin = 0;
    tw::Kill(transform());
    // The callback holds a Ref and checks it, so a tween that completes after the bird is gone
    // does nothing.
    engine::Ref<BrackleGoldController> self(this);
    tw::Move(transform(), kPlayPosition, kFlightSeconds).OnComplete([self] {
        if (BrackleGoldController* bird = self.get()) bird->DoPlay();
    });
    PlayDots(true);
    if (GameScene* hud = GameScene::Instance.get()) hud->ResetSkill();
}

void BrackleGoldController::DoPlay() {
    _canSpawnCoin = true;
    _canMoveNExt = true;
    WanderNext();
}

void BrackleGoldController::WanderNext() {
    // The flag is up only between arriving and setting off again. TakeDamage also calls this, so a
    // hit in the middle of a leg neither restarts the tween nor draws a new point.
    if (!_canMoveNExt) return;
    _canMoveNExt = false;
    tw::Kill(transform());
    engine::Ref<BrackleGoldController> self(this);
    tw::Move(transform(), GetNextPos(), speedMove).SetSpeedBased().SetEase(moveEaseType).OnComplete([self] {
        if (BrackleGoldController* bird = self.get()) bird->DoneMove();
    });
}

engine::Vector3 BrackleGoldController::GetNextPos() {
    PlayerContainer* player = PlayerContainer::Instance.get();
    const engine::Vector3 here = transform()->position();
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        _tempVector = {engine::Random::Range(-2.4f, 2.4f), engine::Random::Range(-2.4f, 4.0f), 0.0f};
        const bool nearShip =
            player && engine::Vector3::Distance(_tempVector, player->transform()->position()) < DistanceMinToPlayer;
        // Both tests let a distance equal to the minimum pass. With a minimum of 1 and the bird at
        // (0, 1.5), the point (0.5, 1.5) is drawn again and (2, 1.5) is taken if the ship is far
        // enough away. Without a player container only the bird's own distance counts.
        if (!nearShip && engine::Vector3::Distance(_tempVector, here) >= DistanceMinToPlayer) break;
    }
    return _tempVector;
}

void BrackleGoldController::DoneMove() {
    _canMoveNExt = true;
    WanderNext();
}

void BrackleGoldController::Update() {
    BaseCharacter::Update();
    if (maxTime <= 0) return;
    _timeTemp += engine::Time::deltaTime();
    if (_timeTemp > static_cast<float>(maxTime)) {
        engine::Debug::Log("BrackGold:timeOut");
        EndAttack();
        // Zeroing the limit makes the early return above catch later frames; otherwise each of
        // them would restart the flight home.
        maxTime = 0;
    }
}

void BrackleGoldController::TakeDamage(float, bool) {
    // With a limit of 3 the counter goes 1, 2, 3, and the third hit still drops its coin before
    // EndAttack closes the gate. With 0 the counter stays at 0, so 0 <= 0 holds for every hit;
    // with -1 the test fails at once.
    if (_canSpawnCoin && _indexCoin <= maxItemDrop) {
        // Counted before the spawn, so a hit that gets no coin from the pool still moves the bird
        // towards its limit.
        if (maxItemDrop >= 1) ++_indexCoin;
        if (ItemGameInterface* coin = SimplePool::Spawn(item_gold.get())) {
            if (ItemContain::Instance) coin->transform()->SetParent(ItemContain::Instance->transform());
            _coinPos = transform()->position() +
                       engine::Vector3(engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(-0.5f, 0.5f), 0.0f);
            coin->transform()->SetPosition(_coinPos);
            _coinTemp = coin;
            DropCoin(coin);
        }
        if (engine::Random::Range(0, 2) == 0) {
            MusicDatabase* clips = MusicDatabase::Instance();
            if (clips) PlaySound(clips->Au_GoldEnemy());
        }
        if (!_isAnimPlay) PlayAnim();
        if (maxItemDrop >= 1 && _indexCoin == maxItemDrop) {
            engine::Debug::Log("BrackGold:timeCoin");
            EndAttack();
            return;
        }
    }
    WanderNext();
}

// Throws from _coinPos, which TakeDamage must have set for this coin. A start at x = 1.0 with a
// side draw of 1.2 and _direct -1 lands at x = -0.2. Init is held back until the throw lands, and
// is skipped if the coin is gone by then.
void BrackleGoldController::DropCoin(ItemGameInterface* coin) {
    _direct = engine::Random::Range(0, 2) == 0 ? 1 : -1;
    const engine::Vector3 side(engine::Random::Range(0.8f, 1.5f) * static_cast<float>(_direct),
                               engine::Random::Range(-1.5f, 0.5f), 0.0f);
    engine::Ref<BrackleGoldController> self(this);
    engine::Ref<ItemGameInterface> thrown(coin);
    tw::Move(coin->transform(), _coinPos + side, kCoinFlightSeconds).OnComplete([self, thrown] {
        BrackleGoldController* bird = self.get();
        if (bird && thrown) bird->OnCoinDropDone(thrown.get());
    });
}

void BrackleGoldController::OnCoinDropDone(ItemGameInterface* coin) {
    coin->Init(coin->transform()->position() +
               engine::Vector3(engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(-0.5f, 0.5f), 0.0f));
}

void BrackleGoldController::PlayAnim() {
    engine::Debug::Log("Play anim");
    if (!_isAnimPlay) StartRoutine(DoPlayAnim());
}

// The flag stays up for the whole second, so further hits do not start a second routine whose end
// would overlap this one.
engine::Routine BrackleGoldController::DoPlayAnim() {
    _isAnimPlay = true;
    if (viewBody) viewBody->SetBool("indam", true);
    co_await Yielders::Get(1.0f);
    if (viewBody) viewBody->SetBool("indam", false);
    _isAnimPlay = false;
}

void BrackleGoldController::EndAttack() {
    _canSpawnCoin = false;
    // A wander leg left running would pull against the flight home, and its DoneMove would start
    // yet another leg.
    tw::Kill(transform());
    engine::Ref<BrackleGoldController> self(this);
    tw::Move(transform(), HomePosition, kFlightSeconds).OnComplete([self] {
        if (BrackleGoldController* bird = self.get()) bird->EndAttackDone();
    });
}

void BrackleGoldController::EndAttackDone() {
    PlayDots(false);
    gameObject()->SetActive(false);
    if (WaveEvent* event = _waveEvent.get()) event->ManualKill();
}

void BrackleGoldController::PlayDots(bool play) {
    for (const engine::Ref<engine::tween::TweenAnimation>& dot : dotMove) {
        if (!dot) continue;
        play ? dot->Play() : dot->Pause();
    }
}

void BrackleGoldController::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("DistanceMinToPlayer", DistanceMinToPlayer);
    v("moveEaseType", moveEaseType);
    v("item_gold", item_gold);
    v("maxItemDrop", maxItemDrop);
    v("maxTime", maxTime);
    v("speedMove", speedMove);
    v("viewBody", viewBody);
    v("dotMove", dotMove);
    v("HomePosition", HomePosition);
}
