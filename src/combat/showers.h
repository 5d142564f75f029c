#pragma once
// The rock and gift showers: special waves that rain pooled characters down the screen
// instead of sending birds. A wave event starts a shower (Init, then PlayAttack) and the
// shower ends that event once its drops are done.
//
// The rock shower drops `_totalRock` rocks, big and small in integer quotas, from a line
// along the top edge, ends its event right after the last drop, and once no rock of it is
// left (shot, or fallen below y -5) announces the bonus of the rocks shot and credits it to
// the score. The gift shower drops turning gift boxes that burst into coins when shot.
//
// Both fall in a straight line at `_angle` degrees (-90 straight down). An angle whose fall
// does not go down (0, 180 and everything above the horizontal) would never leave the screen,
// so the bonus would never come, and 0 or 180 would divide by tan 0 for the drop point: such
// an angle is replaced by -90 with a warning. A shower whose size records or sprites are
// missing logs an error and ends its event at once, so the level goes on.
//
// Overlapping rock showers share the controller's tallies, which each shower resets when its
// drops begin.
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/coin_controller.h"
#include "battle/steady_move.h"
#include "core/kivo.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class WaveEvent;
class RockAttackController;

// A rock shower's settings, carried by a wave event as an override.
struct RockAttackData {
    int totalRock = 50;
    int percentBigRock = 50;  // percent
    float offsetRock = 0.1f;  // seconds between drops
    float speedRock = 3.0f;   // units per second
    int angleRock = -90;      // degrees of the fall, -90 straight down

    void VisitFields(engine::FieldVisitor& v) {
        v("totalRock", totalRock);
        v("percentBigRock", percentBigRock);
        v("offsetRock", offsetRock);
        v("speedRock", speedRock);
        v("angleRock", angleRock);
    }
};

// A gift shower's settings, carried by a wave event as an override.
struct GiftAttackData {
    int totalGift = 50;
    float offset = 0.1f;  // half the seconds between drops
    float speed = 3.0f;   // units per second
    int angle = -90;      // degrees

    void VisitFields(engine::FieldVisitor& v) {
        v("totalGift", totalGift);
        v("offset", offset);
        v("speed", speed);
        v("angle", angle);
    }
};

// One rock size: `index` 0 counts as a big rock, anything else as a small one.
struct RockInfor {
    int index = 0;
    engine::SpriteRef rockSprite;
    float radius = 0.3f;  // collider radius
    int HP = 1;

    void VisitFields(engine::FieldVisitor& v) {
        v("index", index);
        v("rockSprite", rockSprite);
        v("radius", radius);
        v("HP", HP);
    }
};

// One gift kind.
struct GiftInfor {
    float scale = 1.0f;  // times the gift's own scale
    int HP = 1;
    Kivo::ValueObject coinDrop;  // coins, truncated

    void VisitFields(engine::FieldVisitor& v) {
        v("scale", scale);
        v("HP", HP);
        v("coinDrop", coinDrop);
    }
};

// A falling rock. Shot down it reports its size to its controller; below y -5 it goes back
// to the pool uncounted.
class EnemyRock : public BaseCharacter {
    ENGINE_BEHAVIOUR(EnemyRock, BaseCharacter)
public:
    static constexpr float kBottom = -5.0f;

    engine::Ref<engine::SpriteRenderer> _render;
    engine::Ref<engine::CircleCollider2D> _col;
    float _speed = 1.0f;  // units per second
    bool _onMove = false;
    engine::Ref<RockAttackController> _controller;
    int _index = 0;
    engine::Vector3 _vectorMove;
    engine::Ref<engine::GameObject> _temp;  // the last death effect

    void OnEnable() override { _onMove = false; }
    void OnDisable() override { _onMove = false; }
    void Update() override;

    void Init(const RockInfor& info, RockAttackController* controller);
    // Falls along `angle` degrees at `speed` units per second.
    void Move(float angle, float speed);
    void OnDeath() override { OnKill(); }
    void OnKill();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    SteadyMove fall_;
};

// A falling, turning gift box; shot down it bursts into `coinGet` coins.
class EnemyGift : public BaseCharacter {
    ENGINE_BEHAVIOUR(EnemyGift, BaseCharacter)
public:
    static constexpr float kBottom = -5.0f;
    static constexpr float kTurnPerFrame = 0.2f;  // degrees, per frame rather than per second
    // The kill message's id: below 0, so the battle gives no score, drop or mission step.
    static constexpr int kKillId = -100;

    engine::AssetRef<CoinController> coinPrefab;
    engine::Vector3 _viewPos;
    engine::Ref<engine::Transform> ViewObject;
    int coinGet = 0;
    engine::Ref<engine::SpriteRenderer> renderView;
    engine::Ref<engine::CircleCollider2D> _col;
    float _speed = 1.0f;  // units per second
    bool _onMove = false;
    engine::Vector3 _startScale;
    engine::Vector3 _vectorMove;
    engine::Vector3 _ro;  // working Euler angles
    engine::Ref<engine::GameObject> _temp;  // the last death effect
    int _damTakeCount = 0;
    float _inDamCoutTemp = Kivo::StopValue;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Init(const GiftInfor& info);
    void setSrite(engine::SpritePtr sprite);
    void Move(float angle, float speed);
    void TakeDamage(float dame, bool directDam) override { BaseCharacter::TakeDamage(dame, directDam); }
    void OnDeath() override;
    void OnKill();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    SteadyMove fall_;
};

class RockAttackController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(RockAttackController, engine::Behaviour)
public:
    static inline engine::Ref<RockAttackController> Instance;

    int score_bigRock = 200;
    int score_smallRock = 50;
    engine::Vector3 startDrop;  // on the top edge, set by Init
    engine::Vector3 endDrop;    // a marker for the level editor only
    engine::AssetRef<EnemyRock> rockPrefab;
    std::vector<RockInfor> rockInfors;  // [0] big, [1] small
    int _bigRockPercent = 0;
    int _totalRock = 0;
    float _offset = 0.0f;  // seconds
    float _speed = 1.0f;   // units per second
    int _angle = -90;      // degrees
    int _numBigRock = 0;
    int _numSmallRock = 0;
    engine::Ref<WaveEvent> _myWaveEvent;
    engine::Vector3 sceneSize;  // the camera's view, world units
    int _numBigRockCount = 0;
    int _numSmallRockCount = 0;
    int _numKill_rockBig = 0;
    int _numKill_rockSmall = 0;
    bool _isRuning = false;

    // Takes the main camera's view size and becomes Instance.
    void Awake() override;
    // `data` is the event's own settings, or none for the built-in ones.
    void Init(const RockAttackData* data, WaveEvent* callEvent);
    void PlayAttack();
    void AddRockKill(int rockIndex);
    // No rock of this controller is left.
    bool isEndRockWave() const;
    // Every falling rock dies as if shot (only while the drops run).
    void KillAll();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine DoAttack();
    void DropRock();
    void GiveBonus();
};

class GiftAttackController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GiftAttackController, engine::Behaviour)
public:
    static inline engine::Ref<GiftAttackController> Instance;

    engine::Vector3 startDrop;
    engine::Vector3 endDrop;
    engine::AssetRef<EnemyGift> giftPrefab;
    std::vector<GiftInfor> giftInfors;
    std::vector<engine::SpriteRef> sprite_gifts;
    int _totalgift = 0;
    float _offset = 0.0f;  // seconds; the drops come twice this apart
    float _speed = 1.0f;   // units per second
    int _angle = -90;      // degrees
    engine::Ref<WaveEvent> _myWaveEvent;
    engine::Vector3 sceneSize;
    bool _isRuning = false;
    int _numBiggiftCount = 0;
    int _numSmallgiftCount = 0;

    void Awake() override;
    void Init(const GiftAttackData* data, WaveEvent* callEvent);
    void PlayAttack();
    void KillAll();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine DoAttack();
    void DropGift();
};
