#pragma once
// The golden bonus bird: a special wave that cannot be killed. A wave event switches it on
// and calls PlayAttack; it flies in from `HomePosition` to (0, 1.5) in 1 s, wanders over the
// screen at random, and every hit of the player's fire spills a gold pickup (each flies 0.3 s
// to its side, then falls like any pickup) until the coin or the time limit is reached; then
// it flies home in 1 s, switches itself off and ends the event. Hits during the flights in
// and home spill nothing. The time limit counts from PlayAttack.
//
// Limits: `maxItemDrop` 1 or more leaves after that many coins, 0 spills without limit, below
// 0 spills nothing; `maxTime` 1 or more leaves after that many seconds, less is no limit.
// With neither limit the bird would never leave: it is not shown and the event ends at once.
//
// A wander point is drawn again while it lies closer than `DistanceMinToPlayer` to the ship
// or the bird; a distance larger than the wander box allows would draw for ever, so after
// kMaxDraws draws the last point is taken.
#include <vector>

#include "battle/character.h"
#include "battle/item_game_interface.h"
#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

class WaveEvent;

class BrackleGoldController : public BaseCharacter {
    ENGINE_BEHAVIOUR(BrackleGoldController, BaseCharacter)
public:
    static constexpr int kMaxDraws = 32;
    static constexpr float kFlightSeconds = 1.0f;  // in and home
    static constexpr float kCoinFlightSeconds = 0.3f;
    static inline const engine::Vector3 kPlayPosition{0.0f, 1.5f, 0.0f};

    static inline engine::Ref<BrackleGoldController> Instance;

    float DistanceMinToPlayer = 1.0f;
    engine::tween::Ease moveEaseType = engine::tween::Ease::InOutSine;
    engine::AssetRef<ItemGameInterface> item_gold;
    int maxItemDrop = 100;
    int maxTime = 10;        // seconds
    float speedMove = 2.0f;  // units per second
    engine::Ref<engine::Animator> viewBody;
    std::vector<engine::Ref<engine::tween::TweenAnimation>> dotMove;
    engine::Vector3 HomePosition{0.0f, 8.0f, 0.0f};
    engine::Ref<WaveEvent> _waveEvent;
    float _timeTemp = 0.0f;  // seconds since PlayAttack
    bool _canSpawnCoin = false;
    engine::Vector3 _tempVector;
    bool _canMoveNExt = false;
    engine::Ref<ItemGameInterface> _coinTemp;
    engine::Vector3 _coinPos;
    int _indexCoin = 0;
    bool _isAnimPlay = false;
    int _direct = 1;

    // Becomes Instance, pauses the decorations and switches its object off.
    void Awake() override;
    void Update() override;

    void PlayAttack(WaveEvent* callEvent, int maxCoin, int maxTime, float speedMove);
    // A hit; the amount is ignored.
    void TakeDamage(float damage, bool direct) override;
    void EndAttack();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void DoPlay();
    void WanderNext();
    engine::Vector3 GetNextPos();
    void DoneMove();
    void DropCoin(ItemGameInterface* coin);
    void OnCoinDropDone(ItemGameInterface* coin);
    void PlayAnim();
    engine::Routine DoPlayAnim();
    void EndAttackDone();
    void PlayDots(bool play);
};
