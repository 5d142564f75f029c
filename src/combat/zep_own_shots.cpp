/*
 * Runs three bullet patterns as coroutines: each has its settings checked by BeginShot, fires with
 * waits between bullets and closes with FinishedShot. Two of them look up a target while they run,
 * and the third draws its angles around a fixed one. The stretched shot keeps the bullet it is
 * preparing in a field shared by its routine and OnDisable, so whichever comes first, launch or
 * shutdown, must clear that field.
 */
#include "combat/zep_own_shots.h"

#include "combat/sprite_cutter.h"
#include "combat/zep_object_pool.h"
#include "engine/base/base.h"

namespace {
constexpr const char* kNeedsNumAndSpeed = "Cannot shot because BulletNum or BulletSpeed is not set.";
}  // namespace

engine::Routine ZepMyWaveBullet::Fire() {
    // A zero NumBulletBeforeTurn would divide by zero in the sweep, so it counts as not set.
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f && NumBulletPerShot > 0 && NumBulletBeforeTurn > 0,
                   kNeedsNumAndSpeed)) {
        co_return;
    }
    const int n = NumBulletBeforeTurn;
    const float sweep = 5.0f / static_cast<float>(n);
    for (int b = 0; b < BulletNum; ++b) {
        ++_turn;
        if (b > 0) co_await ZepUtil::WaitForSeconds(BulletDelay);
        // The aim is taken once per burst, after the delay, so the bullets of one burst do not
        // follow a target that moves meanwhile.
        const float aim = ZepUtil::GetAngleFromTwoPosition(transform(), target.Find(), Axis());
        for (int i = 0; i < NumBulletPerShot; ++i) {
            ++_num;
            if (i > 0) co_await ZepUtil::WaitForSeconds(DelayOnShot);
            // The sweep changes direction at each fifth bullet counted over the component's life,
            // whatever NumBulletBeforeTurn is. With n = 5 the sweep step is 1 degree, and the
            // first burst starts at aim + 20, 21, 22 and 23; the fifth bullet makes _num 5, way
            // turns positive and the angle becomes aim + 16.
            const float way = (_num / 5) % 2 == 1 ? 1.0f : -1.0f;
            const float tooth = static_cast<float>(i % n) * way;
            const float angle = _turn % 2 == 1 ? aim + 20.0f - sweep * tooth : aim - 20.0f + sweep * tooth;
            if (!Launch(BulletSpeed, angle)) break;
        }
    }
    FinishedShot();
}

void ZepMyWaveBullet::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_NumBulletPerShot", NumBulletPerShot);
    v("_DelayOnShot", DelayOnShot);
    v("_NumBulletBeforeTurn", NumBulletBeforeTurn);
    target.VisitFields(v, true);
    v("_turn", _turn);
    v("_num", _num);
}

bool ZepMyWaveLazeBullet::Aim() {
    engine::Transform* aim = target.Find();
    if (aim == nullptr) return false;
    Angle = ZepUtil::GetAngleFromTwoPosition(transform(), aim, Axis());
    return true;
}

void ZepMyWaveLazeBullet::Shot() {
    // A second Fire beside a running one would overwrite the single held bullet, so a call during
    // a shot does nothing.
    if (Shooting) return;
    if (!Aim()) {
        engine::Debug::LogWarning("Cannot shot because TargetTransform is not set.");
        return;
    }
    StartRoutine(Fire());
    if (Aiming) StartRoutine(AimWhileShooting());
}

engine::Routine ZepMyWaveLazeBullet::AimWhileShooting() {
    while (Aiming && Shooting) {
        Aim();
        co_await engine::NextFrame{};
    }
}

engine::Routine ZepMyWaveLazeBullet::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        if (i > 0) co_await ZepUtil::WaitForSeconds(BulletDelay);
        ZepBullet* held = GetBullet(transform()->position(), transform()->rotation(), false);
        if (held == nullptr) break;
        // From here until launch OnDisable can find the bullet and give it back.
        bullet = held;
        // The pool may reuse the object during the wait, so the reference alone does not prove it
        // is still this shot's bullet; the serial tells one spawn from the next.
        const std::uint32_t spawn = held->spawnSerial();
        // Aims afresh for each bullet. If the target is gone, the result is ignored and the last
        // Angle serves.
        Aim();
        ZepTransformExtention::SetEulerAnglesZ(held->transform(), Angle);
        if (changeBulletSize) {
            if (SpriteCutter* cutter = held->GetComponentInChildren<SpriteCutter>()) {
                cutter->DoCutter(bullet_startScale, bullet_endScale, bullet_timeScale);
            } else if (!_warnedNoCutter) {
                _warnedNoCutter = true;
                engine::Debug::LogWarning(name() + ": changeBulletSize without a SpriteCutter on the bullet; it flies unstretched");
            }
        }
        // The hold applies even when changeBulletSize is off.
        co_await ZepUtil::WaitForSeconds(bullet_timeScale);
        // Released meanwhile (the level's despawn-all, a hit): the shot ends here.
        if (!bullet || !bullet->gameObject()->activeInHierarchy() || bullet->spawnSerial() != spawn) break;
        // Cleared before launch, so that a later OnDisable does not pull a flying bullet back into
        // the pool. Angle is read again below and may have moved during the hold if Aiming is on.
        bullet = nullptr;
        ShotBullet(held, BulletSpeed, Angle);
        AutoReleaseBulletObject(held->gameObject());
    }
    bullet = nullptr;
    FinishedShot();
}

void ZepMyWaveLazeBullet::ReleaseHeldBullet() {
    // The field is emptied first, so a second call finds nothing to release. An inactive bullet
    // has already been taken out of play and is left alone.
    ZepBullet* held = bullet.get();
    bullet = nullptr;
    if (held && held->gameObject()->activeInHierarchy()) ZepObjectPool::Instance().ReleaseBulletObject(held->gameObject(), false);
}

// The shot's routines stop when its object goes off (a pooled enemy) or away, so a bullet
// still held would stay where it was placed; it goes back to the pool instead.
void ZepMyWaveLazeBullet::OnDisable() {
    ZepLinearShot::OnDisable();
    ReleaseHeldBullet();
}

void ZepMyWaveLazeBullet::VisitFields(engine::FieldVisitor& v) {
    ZepLinearShot::VisitFields(v);
    v("changeBulletSize", changeBulletSize);
    v("bullet_startScale", bullet_startScale);
    v("bullet_endScale", bullet_endScale);
    v("bullet_timeScale", bullet_timeScale);
    target.VisitFields(v, true);
    v("_Aiming", Aiming);
}

engine::Routine ZepMyWaveXaoXot2::Fire() {
    if (!BeginShot(BulletNum > 0 && RandomSpeedMin > 0.0f && RandomSpeedMax > 0.0f,
                   "Cannot shot because BulletNum or RandomSpeedMin or RandomSpeedMax is not set.")) {
        co_return;
    }
    for (int i = 0; i < BulletNum; ++i) {
        if (i > 0) co_await RandomDelay();
        // With StartAngle 180 and RandomRangeSize 30 the angle falls between 165 and 195;
        // ShiftAngle plays no part here.
        const float angle = engine::Random::Range(StartAngle - RandomRangeSize / 2.0f, StartAngle + RandomRangeSize / 2.0f);
        if (!Launch(BulletSpeed, angle)) break;
    }
    FinishedShot();
}
