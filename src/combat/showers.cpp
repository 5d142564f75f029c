/*
 * Drops showers of rocks and gifts from the top edge of the camera's view. A controller's Awake
 * measures the view, Init turns the data into counts, speed, angle and drop point, and PlayAttack
 * starts the routine that spawns the pieces, so the calls must come in that order. Pieces become
 * children of their controller, which finds them again through that link. The wave event ends
 * after the last drop; the rock shower then waits until its field is empty and pays a bonus for
 * the rocks killed.
 */
#include "combat/showers.h"

#include <cmath>

#include "battle/containers.h"
#include "combat/wave_event.h"
#include "core/extensions.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "data/content_database.h"
#include "engine/time/time.h"

namespace {

// The main camera's view in world units; zero without a camera.
engine::Vector3 ViewSize() {
    return CameraExtensions::OrthographicBounds(engine::Camera::main()).size();
}

// An angle whose fall goes down, else -90 with a warning naming the shower.
int DownwardAngle(int angle, const std::string& shower) {
    // The sine is the vertical part of the fall: -60 gives about -0.87 and is kept, while 30 gives
    // 0.5 and becomes -90. The small margin also turns away level falls such as 0 or -180, whose
    // computed sine may not be exactly zero.
    if (std::sin(static_cast<float>(angle) * engine::Mathf::Deg2Rad) < -1e-4f) return angle;
    engine::Debug::LogWarning(shower + ": a fall at " + std::to_string(angle) +
                              " degrees never leaves the screen, it falls at -90");
    return -90;
}

// The drop point on the top edge, where a fall at `angle` degrees through the view's centre
// crosses it.
engine::Vector3 DropPoint(int angle, float height) {
    if (angle == -90) return {0.0f, height / 2.0f, 0.0f};
    // At -45 with a height of 10 the drop point is x = -10, y = 5, and a fall from there reaches x
    // = 0 at y = -5, the bottom edge. Shallower angles push the point further out.
    const float radians = -static_cast<float>(angle) * engine::Mathf::Deg2Rad;
    return {-height / std::tan(radians), height / 2.0f, 0.0f};
}

// A drop's x: from `spread` beyond the drop point across to just past the far edge.
float DropX(engine::Vector3 startDrop, float width, float spread) {
    // A slanted fall drifts towards the far side, so the range starts outside the near edge to
    // cover the whole view. With a drop point at -10, a width of 6 and a spread of 4, x lies
    // between -14 and 4; a drop point at 10 mirrors this.
    if (startDrop.x < 0.0f) return engine::Random::Range(startDrop.x - spread, width / 2.0f + 1.0f);
    if (startDrop.x > 0.0f) return engine::Random::Range(startDrop.x + spread, -width / 2.0f - 1.0f);
    return engine::Random::Range(-spread, spread);
}

engine::Vector3 FallDirection(float angle) {
    const float radians = angle * engine::Mathf::Deg2Rad;
    // Unit length, so a piece's speed is in world units per second whatever the angle: -60 gives
    // about (0.5, -0.87).
    return engine::Vector3(std::cos(radians), std::sin(radians), 0.0f).normalized();
}

void PlayShowerKill() {
    MusicDatabase* clips = MusicDatabase::Instance();
    MusicManager* music = MusicManager::Instance();
    if (clips && music) music->PlayOneShot(clips->Au_RockKill.ptr(), MusicManager::SourceAudio::Effect);
}

// The death effect from the pool under the effect container; none without one.
engine::GameObject* SpawnDeathEffect(engine::GameObject* prefab, engine::Vector3 at) {
    if (prefab == nullptr) return nullptr;
    engine::GameObject* effect = SimplePool::Spawn(prefab, at, engine::Quaternion::identity());
    if (effect && EffectContainer::Instance) effect->transform()->SetParent(EffectContainer::Instance->transform());
    return effect;
}

// Every active child of `parent` with a T, as a list taken before any of them is killed.
template <class T>
std::vector<T*> ActiveChildren(engine::Transform* parent) {
    std::vector<T*> out;
    for (engine::Transform* child : parent->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        if (T* c = child->GetComponent<T>()) out.push_back(c);
    }
    return out;
}

// Ends the event of a shower that cannot fall.
void EndUnfallen(const std::string& what, WaveEvent* event) {
    engine::Debug::LogError(what + ", the event ends");
    if (event) event->ManualKill();
}

}  // namespace

// ---- rocks

void EnemyRock::Init(const RockInfor& info, RockAttackController* controller) {
    // Init runs at every spawn, but the components are looked up once and kept for later uses of
    // the pooled rock.
    if (!_render) _render = GetComponent<engine::SpriteRenderer>();
    if (!_col) _col = GetComponent<engine::CircleCollider2D>();
    _index = info.index;
    if (_render) _render->SetSprite(info.rockSprite.get());
    if (_col) _col->SetRadius(info.radius);
    HP = static_cast<float>(info.HP);
    currentHP = HP;
    _controller = controller;
    // A reused rock may still carry the flag of its last fall; it stays still until Move sets a
    // new direction and speed.
    _onMove = false;
}

void EnemyRock::Move(float angle, float speed) {
    _vectorMove = FallDirection(angle);
    _speed = speed;
    _onMove = true;
}

void EnemyRock::Update() {
    if (!_onMove) return;
    const engine::Vector3 step = _vectorMove * (_speed * engine::Time::deltaTime());
    // A rock that falls past kBottom goes back to the pool without effect, sound or kill count, so
    // it earns no bonus.
    if (fall_.Step(transform(), step) < kBottom) SimplePool::Despawn(gameObject());
}

void EnemyRock::OnKill() {
    _temp = SpawnDeathEffect(DeadEffect.get(), transform()->position());
    PlayShowerKill();
    // Reported before the rock returns to the pool, where it may be handed out again with another
    // index.
    if (_controller) _controller->AddRockKill(_index);
    SimplePool::Despawn(gameObject());
}

void EnemyRock::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("_render", _render);
    v("_col", _col);
    v("_speed", _speed);
}

// ---- gifts

void EnemyGift::Awake() {
    if (ViewObject) _viewPos = ViewObject->localPosition();
    // The built scale is kept because Init multiplies it by the kind's scale. Scaling the current
    // value instead would compound over reuse.
    _startScale = transform()->localScale();
}

void EnemyGift::OnEnable() {
    _ro = {0.0f, 0.0f, static_cast<float>(engine::Random::Range(0, 360))};
    transform()->SetRotation(engine::Quaternion::Euler(_ro));
    _onMove = false;
}

void EnemyGift::Init(const GiftInfor& info) {
    if (!_col) _col = GetComponent<engine::CircleCollider2D>();
    transform()->SetLocalScale(_startScale * info.scale);
    HP = static_cast<float>(info.HP);
    currentHP = HP;
    // The number of coins is settled at spawn, not at death, and a fractional value loses its
    // fraction.
    coinGet = static_cast<int>(info.coinDrop.GetValue());
    _onMove = false;
}

void EnemyGift::setSrite(engine::SpritePtr sprite) {
    if (renderView) renderView->SetSprite(std::move(sprite));
}

void EnemyGift::Move(float angle, float speed) {
    _vectorMove = FallDirection(angle);
    _speed = speed;
    _onMove = true;
}

void EnemyGift::Update() {
    // The turn below is a fixed amount per frame, not scaled by time, so a frame in which no time
    // passes has to be skipped or a halted gift would keep spinning.
    if (engine::Time::deltaTime() == 0.0f) return;
    _ro.z += kTurnPerFrame;
    transform()->SetRotation(engine::Quaternion::Euler(_ro));
    if (!_onMove) return;
    const engine::Vector3 step = _vectorMove * (_speed * engine::Time::deltaTime());
    if (fall_.Step(transform(), step) < kBottom) SimplePool::Despawn(gameObject());
}

// Death with a score: raises the kill message, then lets OnKill do the rest. Calling OnKill
// directly gives the effect, coins and sound but no score.
void EnemyGift::OnDeath() {
    auto* dead = GameEvent::OnAEnemyDead::Instance();
    dead->ID = kKillId;
    // The score comes from the full HP set by Init, not from what is left: a gift of 20 HP is
    // worth 200.
    dead->score = static_cast<int>(HP) * 10;
    dead->pos = transform()->position();
    // The message object is shared, so an enemy left by an earlier kill must be cleared.
    dead->enemy = nullptr;
    // Puts the view back at the offset recorded in Awake, so that the next use of this pooled gift
    // starts from it.
    if (ViewObject) ViewObject->SetLocalPosition(_viewPos);
    GameUtils::RaiseMessage(dead);
    OnKill();
}

void EnemyGift::OnKill() {
    // Read once, so the effect and each coin appear at the same place.
    const engine::Vector3 at = transform()->position();
    _temp = SpawnDeathEffect(DeadEffect.get(), at);
    if (engine::GameObject* coin = coinPrefab ? coinPrefab->gameObject() : nullptr) {
        for (int i = 0; i < coinGet; ++i) SimplePool::Spawn(coin, at, engine::Quaternion::identity());
    }
    PlayShowerKill();
    SimplePool::Despawn(gameObject());
}

void EnemyGift::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("coinPrefab", coinPrefab);
    v("ViewObject", ViewObject);
    v("renderView", renderView);
    v("_col", _col);
    v("_speed", _speed);
}

// ---- the rock shower

void RockAttackController::Awake() {
    sceneSize = ViewSize();
    Instance = this;
}

// Needs the view size from Awake. Without data it falls back to 50 rocks, half of them big,
// falling straight down.
void RockAttackController::Init(const RockAttackData* data, WaveEvent* callEvent) {
    _myWaveEvent = callEvent;
    if (data) {
        _totalRock = data->totalRock;
        _bigRockPercent = data->percentBigRock;
        // Integer division rounds the big share down and the small rocks take the rest, so the two
        // always add up to the total: 7 rocks at 50 percent make 3 big and 4 small.
        _numBigRock = data->totalRock * data->percentBigRock / 100;
        _numSmallRock = data->totalRock - _numBigRock;
        _offset = data->offsetRock;
        _speed = data->speedRock;
        _angle = DownwardAngle(data->angleRock, "RockAttackController");
        startDrop = DropPoint(_angle, sceneSize.y);
        engine::Debug::Log("wath ____1");
        engine::Debug::Log("sctart Drop = " + startDrop.ToString());
    } else {
        _totalRock = 50;
        _numBigRock = 25;
        _numSmallRock = 25;
        _bigRockPercent = 50;
        _offset = 0.1f;
        _speed = 2.0f;
        _angle = -90;
        startDrop = {0.0f, sceneSize.y / 2.0f, 0.0f};
    }
    engine::Debug::Log("INIT ROCK,rock big=" + std::to_string(_numBigRock) + ",small =" + std::to_string(_numSmallRock));
}

void RockAttackController::PlayAttack() {
    // DropRock uses entries 0 and 1 of rockInfors, so both must exist before the routine starts.
    if (!rockPrefab || rockInfors.size() < 2) {
        EndUnfallen(gameObject()->name() + ": no rock template or fewer than two rock sizes", _myWaveEvent.get());
        return;
    }
    StartRoutine(DoAttack());
}

engine::Routine RockAttackController::DoAttack() {
    co_await Yielders::Get(2.0f);
    // The counts are cleared here rather than in Init, so each run of the routine starts its
    // quotas and its bonus from zero.
    _numBigRockCount = 0;
    _numSmallRockCount = 0;
    _numKill_rockBig = 0;
    _numKill_rockSmall = 0;
    _isRuning = true;
    for (int i = 0; i < _totalRock; ++i) {
        DropRock();
        co_await Yielders::Get(_offset);
    }
    _isRuning = false;
    // The event ends after the last drop and its pause, while rocks may still be falling. The
    // routine goes on by itself for the bonus.
    if (_myWaveEvent) _myWaveEvent->ManualKill();
    // Looks every half second, and first waits once, until each rock has been killed or has left
    // the screen.
    do {
        co_await Yielders::Get(0.5f);
    } while (!isEndRockWave());
    GiveBonus();
}

void RockAttackController::DropRock() {
    EnemyRock* rock = SimplePool::Spawn(rockPrefab.get());
    // Leaves before any count is raised, so a failed spawn uses up a turn of the loop but no
    // quota.
    if (rock == nullptr) return;
    const bool bothOpen = _numBigRockCount < _numBigRock && _numSmallRockCount < _numSmallRock;
    // While both quotas are open a random draw picks the size: at 30 percent, a draw of 31 or more
    // makes a small rock. Once one quota is full the other size is used, which keeps the totals
    // from Init exact however the draws fall.
    const bool small = bothOpen ? _bigRockPercent < engine::Random::Range(1, 100) : _numBigRockCount >= _numBigRock;
    ++(small ? _numSmallRockCount : _numBigRockCount);
    rock->Init(rockInfors[small ? 1 : 0], this);
    rock->transform()->SetPosition({DropX(startDrop, sceneSize.x, 4.0f), startDrop.y, 0.0f});
    // Being a child is what lets isEndRockWave and KillAll find the rock.
    rock->transform()->SetParent(transform());
    // Has to follow Init, which clears the moving flag.
    rock->Move(static_cast<float>(_angle), _speed);
}

// The bonus is credited as a kill message of id 0 (no enemy kind or mission uses it) with no
// enemy: the shared message would otherwise still name the last enemy killed, which would get
// a drop and a mission step, and an id below 0 left by a gift would swallow the score.
void RockAttackController::GiveBonus() {
    // Counts just the rocks that went through OnKill. With no kills the bonus is 0 and both
    // messages are still raised.
    const int bonus = _numKill_rockBig * score_bigRock + _numKill_rockSmall * score_smallRock;
    auto* big = GameEvent::InGameBigScore::Instance();
    big->text = engine::Format("{1} +{0} SCORE", bonus,
                               std::to_string(_numKill_rockBig) + "BIG ROCKS " + std::to_string(_numKill_rockSmall) +
                                   "SMALL ROCKS");
    big->pos = transform()->position();
    big->showType = 0;
    GameUtils::RaiseMessage(big);
    auto* dead = GameEvent::OnAEnemyDead::Instance();
    dead->ID = 0;
    dead->score = bonus;
    dead->enemy = nullptr;
    dead->pos = transform()->position();
    GameUtils::RaiseMessage(dead);
}

// Goes by the index that Init copied from the rock's info, whereas DropRock picks by place in
// rockInfors. The two agree only if the first entry carries index 0 and the second another value.
void RockAttackController::AddRockKill(int rockIndex) { ++(rockIndex == 0 ? _numKill_rockBig : _numKill_rockSmall); }

bool RockAttackController::isEndRockWave() const {
    // Looks at active children of any kind, so any other active object placed under the controller
    // would hold back the bonus.
    for (engine::Transform* child : transform()->children()) {
        if (child->gameObject()->activeSelf()) return false;
    }
    return true;
}

void RockAttackController::KillAll() {
    // Works only while rocks are still being dropped; after the last drop, rocks in the air are
    // left to fall.
    if (!_isRuning) return;
    for (EnemyRock* rock : ActiveChildren<EnemyRock>(transform())) rock->OnKill();
}

void RockAttackController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("score_bigRock", score_bigRock);
    v("score_smallRock", score_smallRock);
    v("endDrop", endDrop);
    v("rockPrefab", rockPrefab);
    v("rockInfors", rockInfors);
}

// ---- the gift shower

void GiftAttackController::Awake() {
    sceneSize = ViewSize();
    Instance = this;
}

void GiftAttackController::Init(const GiftAttackData* data, WaveEvent* callEvent) {
    _myWaveEvent = callEvent;
    _numBiggiftCount = 0;
    _numSmallgiftCount = 0;
    if (data) {
        _totalgift = data->totalGift;
        _offset = data->offset;
        _speed = data->speed;
        _angle = DownwardAngle(data->angle, "GiftAttackController");
        startDrop = DropPoint(_angle, sceneSize.y);
        engine::Debug::Log("wath ____1");
        engine::Debug::Log("sctart Drop = " + startDrop.ToString());
    } else {
        _totalgift = 50;
        _offset = 1.0f;
        _speed = 2.0f;
        _angle = -90;
        startDrop = {0.0f, sceneSize.y / 2.0f, 0.0f};
    }
}

void GiftAttackController::PlayAttack() {
    // DropGift draws an index into both lists, so neither may be empty.
    if (!giftPrefab || giftInfors.empty() || sprite_gifts.empty()) {
        EndUnfallen(gameObject()->name() + ": no gift template, gift kinds or gift sprites", _myWaveEvent.get());
        return;
    }
    StartRoutine(DoAttack());
}

engine::Routine GiftAttackController::DoAttack() {
    co_await Yielders::Get(2.0f);
    _isRuning = true;
    for (int i = 0; i < _totalgift; ++i) {
        DropGift();
        // The pause is twice the offset: the fallback offset of 1 gives a gift every 2 seconds,
        // and its 50 gifts take 100 seconds.
        co_await Yielders::Get(2.0f * _offset);
    }
    _isRuning = false;
    // Unlike the rock shower, this one neither waits for its last gifts to leave nor pays a bonus.
    if (_myWaveEvent) _myWaveEvent->ManualKill();
}

void GiftAttackController::DropGift() {
    EnemyGift* gift = SimplePool::Spawn(giftPrefab.get());
    if (gift == nullptr) return;
    gift->Init(giftInfors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(giftInfors.size())))]);
    // Drawn separately from the kind, so any sprite can go with any HP, scale and coin drop.
    gift->setSrite(sprite_gifts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprite_gifts.size())))].get());
    gift->transform()->SetPosition({DropX(startDrop, sceneSize.x, 2.0f), startDrop.y, 0.0f});
    gift->transform()->SetParent(transform());
    gift->Move(static_cast<float>(_angle), _speed);
}

void GiftAttackController::KillAll() {
    if (!_isRuning) return;
    // Goes through OnDeath rather than OnKill, so each gift cleared this way also gives its score.
    for (EnemyGift* gift : ActiveChildren<EnemyGift>(transform())) gift->OnDeath();
}

void GiftAttackController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("endDrop", endDrop);
    v("giftPrefab", giftPrefab);
    v("giftInfors", giftInfors);
    v("sprite_gifts", sprite_gifts);
}
