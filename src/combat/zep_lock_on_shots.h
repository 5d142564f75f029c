/*
 * One template holds the whole lock-on logic, and the classes below it are instances that choose
 * the base shot and the angle to steer. Shot looks up the target, writes that angle and hands over
 * to the base, which reads it when it fires. A second routine may then run beside the base's own,
 * and the angle field is the link between the two.
 */
#pragma once
// The lock-on twins: each aims its base shot at the target (its angle field := the angle
// toward it) and then fires as the base. With _Aiming it aims again every frame while the
// shot runs. Without a target it warns and fires nothing.
#include "combat/zep_line_shots.h"
#include "combat/zep_paint_shot.h"
#include "combat/zep_random_shots.h"
#include "combat/zep_ring_shots.h"
#include "engine/base/base.h"

// `aimField` is the base's angle that aiming sets; `withPlayerRoot` gives the twin the
// _TargetIsPlayerContain field.
template <class Base, float Base::*aimField, bool withPlayerRoot>
class ZepLockOn : public Base {
public:
    ZepTargetFinder target;
    bool Aiming = false;

    void Shot() override {
        // Aiming comes before the base fires, since a base may read its angle just once, at the
        // start.
        if (!Aim()) {
            engine::Debug::LogWarning("Cannot shot because TargetTransform is not set.");
            return;
        }
        Base::Shot();
        // Shooting is checked after the base call because the base may have refused its settings
        // or finished already, which leaves nothing to steer. Names from Base need this->, as Base
        // is a template parameter.
        if (Aiming && this->Shooting) this->StartRoutine(AimWhileShooting());
    }

    void VisitFields(engine::FieldVisitor& v) override {
        Base::VisitFields(v);
        target.VisitFields(v, withPlayerRoot);
        v("_Aiming", Aiming);
    }

protected:
    ZepLockOn() = default;
    ZepLockOn(const ZepLockOn& other) = default;

private:
    // Without a target the angle stays as it was. Shot takes that as a refusal, while
    // AimWhileShooting ignores it, so a running shot that loses its target keeps its last aim.
    bool Aim() {
        engine::Transform* aim = target.Find();
        if (aim == nullptr) return false;
        this->*aimField = ZepUtil::GetAngleFromTwoPosition(this->transform(), aim, this->Axis());
        return true;
    }
    engine::Routine AimWhileShooting() {
        while (Aiming && this->Shooting) {
            Aim();
            co_await engine::NextFrame{};
        }
    }
};

using ZepLinearLockOnShotBase = ZepLockOn<ZepLinearShot, &ZepLinearShot::Angle, true>;
// The alias serves the macro: a template instance written out there has commas that would split it
// into several macro arguments.
class ZepLinearLockOnShot : public ZepLinearLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepLinearLockOnShot, ZepLinearLockOnShotBase)
};

using ZepNwayLockOnShotBase = ZepLockOn<ZepNwayShot, &ZepNwayShot::CenterAngle, true>;
class ZepNwayLockOnShot : public ZepNwayLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepNwayLockOnShot, ZepNwayLockOnShotBase)
};

using ZepSpreadNwayLockOnShotBase = ZepLockOn<ZepSpreadNwayShot, &ZepSpreadNwayShot::CenterAngle, true>;
class ZepSpreadNwayLockOnShot : public ZepSpreadNwayLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepSpreadNwayLockOnShot, ZepSpreadNwayLockOnShotBase)
};

using ZepSinWaveBulletNwayLockOnShotBase = ZepLockOn<ZepSinWaveBulletNwayShot, &ZepSinWaveBulletNwayShot::CenterAngle, true>;
class ZepSinWaveBulletNwayLockOnShot : public ZepSinWaveBulletNwayLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepSinWaveBulletNwayLockOnShot, ZepSinWaveBulletNwayLockOnShotBase)
};

using ZepOverTakeNwayLockOnShotBase = ZepLockOn<ZepOverTakeNwayShot, &ZepOverTakeNwayShot::CenterAngle, false>;
class ZepOverTakeNwayLockOnShot : public ZepOverTakeNwayLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepOverTakeNwayLockOnShot, ZepOverTakeNwayLockOnShotBase)
};

using ZepWavingNwayLockOnShotBase = ZepLockOn<ZepWavingNwayShot, &ZepWavingNwayShot::WaveCenterAngle, false>;
class ZepWavingNwayLockOnShot : public ZepWavingNwayLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepWavingNwayLockOnShot, ZepWavingNwayLockOnShotBase)
};

using ZepRandomLockOnShotBase = ZepLockOn<ZepRandomShot, &ZepRandomShot::RandomCenterAngle, false>;
class ZepRandomLockOnShot : public ZepRandomLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepRandomLockOnShot, ZepRandomLockOnShotBase)
};

using ZepHoleCircleLockOnShotBase = ZepLockOn<ZepHoleCircleShot, &ZepHoleCircleShot::HoleCenterAngle, false>;
// The aimed angle is the middle of the gap, so the ring opens toward the target.
class ZepHoleCircleLockOnShot : public ZepHoleCircleLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepHoleCircleLockOnShot, ZepHoleCircleLockOnShotBase)
};

using ZepPaintLockOnShotBase = ZepLockOn<ZepPaintShot, &ZepPaintShot::PaintCenterAngle, false>;
class ZepPaintLockOnShot : public ZepPaintLockOnShotBase {
    ENGINE_BEHAVIOUR(ZepPaintLockOnShot, ZepPaintLockOnShotBase)
};
