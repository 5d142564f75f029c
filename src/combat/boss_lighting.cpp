/*
 * Drives the boss's laser beams. SetData fills in the timing, and Shot starts a routine that shows
 * the ready effect, opens the beam for LifeLong seconds and then repeats or ends. While _inShot is
 * set, Update casts a ray along the object's down direction and fits the line, the head and the
 * collider to what it hits. The beam that ends first on its own kills the others in its group and,
 * when the boss is on a laser entry or on none, moves the timeline on.
 */
#include "combat/boss_lighting.h"

#include <string>

#include "combat/boss_controller.h"
#include "core/game_utils.h"
#include "core/kivo.h"
#include "core/yielders.h"
#include "engine/render/render.h"

void LazeShotData::VisitFields(engine::FieldVisitor& v) {
    v("OverrideData", OverrideData);
    v("ReadyTime", ReadyTime);
    v("ShotLong", ShotLong);
    v("LoopValue", LoopValue);
    v("LoopDelay", LoopDelay);
    v("AllLazeRotationTime", AllLazeRotationTime);
}

BossController* BossLighting::BossParent() const { return bossParent_.get(); }
void BossLighting::SetBossParent(BossController* boss) { bossParent_ = boss; }

void BossLighting::Awake() {
    gameObject()->SetTag(ValueManager::TagManager::TAG_ENEMY);
    gameObject()->SetLayer(ValueManager::LayerManger::LAYER_ENEMY);
    if (head) head->gameObject()->SetActive(false);
    if (ReadyEffect) ReadyEffect->SetActive(false);
}

void BossLighting::OnEnable() { _loopTemp = Loop; }

void BossLighting::OnDisable() {
    engine::Debug::Log(name() + "disables ");
    StopShot();
}

void BossLighting::OnDestroy() { StopShot(); }

// Dropping the handle as well makes a second call harmless; Shot relies on this to keep one
// routine per laser.
void BossLighting::StopShot() {
    if (shotIE) StopRoutine(shotIE);
    shotIE = {};
}

void BossLighting::Start() {
    BaseLazerBehaviour::Start();
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector2 corner = GameUtils::VIEW_PORT_LEFT_BOTTOM;
        const engine::Vector3 world = camera->ViewportToWorldPoint({corner.x, corner.y, 0.0f});
        // Range uses this corner's y as the lowest point a beam reaches when no manual length is
        // set. It is taken once, here.
        _max = engine::Vector2(world.x, world.y);
    }
    _block = engine::MaterialPropertyBlock();
}

engine::BoxCollider2D* BossLighting::Collider() {
    if (!_collider) _collider = GetComponent<engine::BoxCollider2D>();
    return _collider.get();
}

void BossLighting::SetData(const LazeShotData& data) {
    if (data.OverrideData) {
        ReadyTime = data.ReadyTime;
        LifeLong = data.ShotLong;
        Loop = data.LoopValue;
        DelayLoop = data.LoopDelay;
    } else {
        LifeLong = 1.5f;
        ReadyTime = 1.5f;
        Loop = 1;
        DelayLoop = 3.0f;
    }
    // Shot does not reload the counter, so new loop values take effect through this line or the
    // next OnEnable.
    _loopTemp = Loop;
}

// Ignored on an inactive object. A running shot is replaced, but _loopTemp is left alone, which
// lets ShotRoutine call Shot for a repeat without losing count.
void BossLighting::Shot() {
    if (!gameObject()->activeInHierarchy()) return;
    StopShot();
    shotIE = StartRoutine(ShotRoutine());
}

engine::Routine BossLighting::ShotRoutine() {
    _inShot = false;
    engine::Debug::Log(name() + "shot " + std::to_string(_loopTemp));
    if (engine::BoxCollider2D* box = Collider()) box->SetEnabled(true);
    engine::Debug::Log("+++++COLLIDER " + name() + " e");
    // Without a ready effect there is no ReadyTime wait either: the beam opens at once.
    if (engine::GameObject* effect = ReadyEffect.get()) {
        effect->transform()->SetPosition(transform()->position());
        effect->SetActive(true);
        co_await Yielders::Get(ReadyTime);
        // Checked again because the effect may have been destroyed during the wait.
        if (ReadyEffect) ReadyEffect->SetActive(false);
    }
    _inShot = true;
    // Without AutoEnd the routine stops here with the beam still open; it stays until something
    // such as Kill clears it.
    if (!AutoEnd) {
        if (Loop != 0) engine::Debug::LogError("ERROR: can't Loop without autodell");
        co_return;
    }
    co_await Yielders::Get(LifeLong);
    _inShot = false;
    engine::Debug::Log("loop temp: " + std::to_string(_loopTemp));
    // Loop counts beams, not extra repeats: 1 drops to 0 and ends after one beam, 2 gives two
    // beams, and 0 also gives one. A negative value never reaches either exit and repeats until
    // the routine is stopped.
    if (_loopTemp == 0) {
        EndShot();
        co_return;
    }
    if (_loopTemp > 0 && --_loopTemp <= 0) {
        EndShot();
        co_return;
    }
    ClearShot();
    co_await Yielders::Get(DelayLoop);
    // A new routine replaces this one, which ends here.
    Shot();
}

void BossLighting::EndShot() {
    engine::Debug::Log("<color=red>END LAZE</color> " + name());
    ClearShot();
    BossController* boss = BossParent();
    if (!boss) return;
    // The others are killed before the timeline moves, so a following laser entry that reuses them
    // is not cut off. A laser without a boss leaves its group alone.
    if (BossLightingParent* group = BossLightParent.get()) group->EndAllShot(this);
    const BossShotEdit* current = boss->CurrentShot();
    // When an entry of another kind is already running, a late laser end must not cut it short.
    if (!current || current->BossShotType_ == BossShotEdit::BossShotType::DropLazeShot) boss->ShotTimeLineChangeShot();
}

void BossLighting::Update() {
    if (!_inShot) return;
    const float d = Range();
    const engine::Vector3 origin = transform()->position();
    const engine::Vector3 down = -transform()->up();
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast({origin.x, origin.y}, {down.x, down.y}, d, layermask);
    float length = 0.0f;
    engine::Vector3 end;
    if (hit) {
        end = engine::Vector3(hit.point.x + offsetVector.x, hit.point.y + offsetVector.y, 0.0f);
        // The length is the drop in world y: from y 4 to a hit at y -1 with no offset it is 5.
        length = origin.y - (hit.point.y + offsetVector.y);
        if (head) {
            head->gameObject()->SetActive(true);
            head->SetPosition(end);
        }
    } else {
        end = origin - transform()->up() * (d + offsetVector.y);
        length = d + offsetVector.y;
        if (head) head->gameObject()->SetActive(false);
    }
    if (line) {
        line->SetPosition(0, origin);
        line->SetPosition(1, end);
    }
    _cacheRange = length;
    UpdateObjectTexture(length);
    UpdateObjectBoxCollider(length);
    // Lets the beam grow by speed per frame, since Range caps the next ray at this tip. With speed
    // 0.5, no offset and nothing hit, the lengths run 0, 0.5, 1.0. A hit shortens the tip too, so
    // the beam grows again from there once the way is free.
    _currentTip = length + speed;
}

float BossLighting::Range() const {
    if (UseManualLength) return std::min(ManualLength, _currentTip);
    // From y 4 with the corner at y -5, a fully grown beam is 9 long.
    return std::min(transform()->position().y - _max.y, _currentTip);
}

// Works from _cacheRange, not from the argument, so Update has to store the length first. A length
// of 3 at 100 pixels per unit and a texture height of 50 gives a tiling of 6.
void BossLighting::UpdateObjectTexture(float) {
    _block.Clear();
    if (!line) return;
    _block.SetFloat("_XTiling", _cacheRange * PixelPerUnit / TextureHeight());
    line->SetPropertyBlock(_block);
}

void BossLighting::UpdateObjectBoxCollider(float range) {
    engine::BoxCollider2D* box = Collider();
    const engine::Vector3 scale = transform()->lossyScale();
    engine::Debug::Log(name() + " world scale " + std::to_string(scale.x) + ", " + std::to_string(scale.y));
    // A world scale y of 0 would make the box infinitely tall: it keeps its last size.
    if (!box || scale.y == 0.0f) return;
    // Box sizes are local, so the world length is divided by the scale. Range 6 at scale 2 gives
    // height 3 and offset -1.5, which keeps the top edge at the laser's origin.
    const float height = range / scale.y;
    _size = engine::Vector2(box->size().x, height);
    _offset = engine::Vector2(box->offset().x, -height / 2.0f);
    box->SetSize(_size);
    box->SetOffset(_offset);
}

void BossLighting::ClearShot() {
    _cacheRange = 0.0f;
    // Makes the next beam grow from the origin again instead of appearing at full length.
    _currentTip = 0.0f;
    if (line) {
        line->SetPosition(0, transform()->position());
        line->SetPosition(1, transform()->position());
    }
    UpdateObjectBoxCollider(0.0f);
    if (head) head->gameObject()->SetActive(false);
    _block.Clear();
    if (engine::BoxCollider2D* box = Collider()) box->SetEnabled(false);
    _inShot = false;
    engine::Debug::Log("+++++COLLIDER " + name() + " dis");
    engine::Debug::Log(name() + "CLEAR SHOT DONE");
}

// Ends the shot without telling the boss, so a group moves the timeline once. The counter stays 0
// until SetData or OnEnable reloads it.
void BossLighting::Kill() {
    engine::Debug::Log(name() + " Kill");
    _loopTemp = 0;
    ClearShot();
    StopShot();
}

void BossLighting::DebugObject() { engine::Debug::Log("=============" + name() + " have " + std::to_string(_loopTemp)); }

void BossLighting::VisitFields(engine::FieldVisitor& v) {
    BaseLazerBehaviour::VisitFields(v);
    v("ReadyEffect", ReadyEffect);
    v("ReadyTime", ReadyTime);
    v("BossLightParent", BossLightParent);
    v("UseManualLength", UseManualLength);
    v("ManualLength", ManualLength);
    v("AutoShotOnEnable", AutoShotOnEnable);
    v("AutoEnd", AutoEnd);
    v("LifeLong", LifeLong);
    v("Loop", Loop);
    v("DelayLoop", DelayLoop);
}

void BossLightingParent::Awake() {
    for (const engine::Ref<BossLighting>& light : bossLights) {
        // EndShot finds its group through this link.
        if (light) light->BossLightParent = this;
    }
}

void BossLightingParent::EndAllShot(BossLighting* except) {
    engine::Debug::Log("<color=red>Boss light Parent Kill</color>");
    for (const engine::Ref<BossLighting>& light : bossLights) {
        // The caller is skipped because Kill would stop the routine that is still running its
        // EndShot.
        if (light && light.get() != except) light->Kill();
    }
    engine::Debug::Log("END KILL ALL SHOT");
}

void BossLightingParent::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("bossLights", bossLights);
}
