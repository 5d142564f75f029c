/*
 * Runs the firing routines of the line, fan and homing shots. Each Fire passes BeginShot, then
 * loops over BulletNum, works out an angle and a speed, and calls Launch. BulletNum counts bullets
 * and not lines, so 12 bullets in 5 ways leave as lines of 5, 5 and 2. When Launch gets no bullet
 * the loop stops early, yet FinishedShot still runs, so the callback is sent and the shot can fire
 * again.
 */
#include "combat/zep_line_shots.h"

#include <cmath>

#include "combat/zep_timer.h"
#include "engine/base/base.h"

namespace {
constexpr const char* kNeedsNumAndSpeed = "Cannot shot because BulletNum or BulletSpeed is not set.";
constexpr const char* kNeedsWays = "Cannot shot because BulletNum or BulletSpeed or WayNum is not set.";
constexpr const char* kNeedsTarget = "Cannot shot because TargetTransform is not set.";
}  // namespace

engine::Routine ZepLinearShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        // Waiting before each bullet but the first leaves no delay after the last: 3 bullets at
        // 0.1 s leave at about 0, 0.1 and 0.2 s, and the callback follows the third at once.
        if (i > 0) co_await ZepUtil::WaitForSeconds(BetweenDelay);
        if (!Launch(BulletSpeed, Angle)) break;
    }
    FinishedShot();
}

void ZepLinearShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_Angle", Angle);
    v("_BetweenDelay", BetweenDelay);
}

engine::Routine ZepNwayShot::Fire() {
    if (!BeginShot(BulletNum >= 1 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    int way = 0;
    for (int i = 0; i < BulletNum; ++i) {
        // Checked only when another bullet is due, so a full last line is not followed by a wait:
        // 10 bullets in 5 ways wait once, before the sixth.
        if (way >= WayNum) {
            way = 0;
            co_await ZepUtil::WaitForSeconds(NextLineDelay);
        }
        if (!Launch(BulletSpeed, FanAngle(way, WayNum, CenterAngle, BetweenAngle))) break;
        ++way;
    }
    FinishedShot();
}

void ZepNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_CenterAngle", CenterAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}

engine::Routine ZepSpreadNwayShot::Fire() {
    if (!BeginShot(BulletNum >= 1 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    float speed = BulletSpeed;
    for (int i = 0; i < BulletNum; ++i) {
        const int way = i % WayNum;
        if (i > 0 && way == 0) {
            // From speed 2 with a difference of 0.5 the lines get 2, 1.5, 1 and 0.5. The fifth
            // would reach 0 and is raised back to 0.5, as is each line after it. A negative
            // difference makes later lines faster.
            speed -= DiffSpeed;
            while (speed <= 0.0f) speed += std::fabs(DiffSpeed);
        }
        if (!Launch(speed, FanAngle(way, WayNum, CenterAngle, BetweenAngle))) break;
    }
    FinishedShot();
}

void ZepSpreadNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_CenterAngle", CenterAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_DiffSpeed", DiffSpeed);
}

engine::Routine ZepOverTakeNwayShot::Fire() {
    if (!BeginShot(BulletNum >= 1 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        const int way = i % WayNum;
        const int line = i / WayNum;
        if (i > 0 && way == 0) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        const float speed = BulletSpeed + DiffSpeed * static_cast<float>(line);
        const float center = CenterAngle + ShiftAngle * static_cast<float>(line);
        if (!Launch(speed, FanAngle(way, WayNum, center, BetweenAngle))) break;
    }
    FinishedShot();
}

void ZepOverTakeNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_CenterAngle", CenterAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_DiffSpeed", DiffSpeed);
    v("_ShiftAngle", ShiftAngle);
    v("_NextLineDelay", NextLineDelay);
}

engine::Routine ZepSinWaveBulletNwayShot::Fire() {
    if (!BeginShot(BulletNum >= 1 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        const int way = i % WayNum;
        if (i > 0 && way == 0) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        // Homing is passed as off because the mover tests it before wave and would skip the sway.
        // Each bullet counts its own frames from 0, so the bullets of a line sway together while
        // later lines lag behind. A range of 40 sways 20 degrees to either side.
        if (!Launch(BulletSpeed, FanAngle(way, WayNum, CenterAngle, BetweenAngle), false, nullptr, 0.0f, true,
                    WaveSpeed, WaveRangeSize)) {
            break;
        }
    }
    FinishedShot();
}

void ZepSinWaveBulletNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_CenterAngle", CenterAngle);
    v("_WaveRangeSize", WaveRangeSize);
    v("_WaveSpeed", WaveSpeed);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}

engine::Routine ZepWavingNwayShot::Fire() {
    if (!BeginShot(BulletNum >= 1 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    float center = WaveCenterAngle;
    for (int i = 0; i < BulletNum; ++i) {
        const int way = i % WayNum;
        if (i > 0 && way == 0) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        // The centre is set once per line, after the wait, so all ways of a line share it and keep
        // their spacing.
        if (way == 0) {
            // The timer's count is used instead of one started here, so the sway carries on from
            // one Shot to the next. At a WaveSpeed of 10 a full sway takes about 63 frames, and a
            // range of 40 moves a centre of 180 between 160 and 200.
            const float frames = ZepTimer::Instance()->FrameCount();
            center = WaveCenterAngle + WaveRangeSize * 0.5f * std::sin(frames * WaveSpeed / 100.0f);
        }
        if (!Launch(BulletSpeed, FanAngle(way, WayNum, center, BetweenAngle))) break;
    }
    FinishedShot();
}

void ZepWavingNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_WaveCenterAngle", WaveCenterAngle);
    v("_WaveRangeSize", WaveRangeSize);
    v("_WaveSpeed", WaveSpeed);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}

engine::Routine ZepHomingShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    if (target.Find() == nullptr) {
        engine::Debug::LogWarning(kNeedsTarget);
        // BeginShot has already set the flag, so it is cleared by hand; FinishedShot would also
        // send the callback for a shot that fired nothing.
        Shooting = false;
        co_return;
    }
    for (int i = 0; i < BulletNum; ++i) {
        if (i > 0) co_await ZepUtil::WaitForSeconds(BetweenDelay);
        // Looked up and measured after the wait, so each bullet starts towards where the target is
        // now.
        engine::Transform* aim = target.Find();
        const float angle = ZepUtil::GetAngleFromTwoPosition(transform(), aim, Axis());
        // The bullet leaves already facing the target, and the mover then corrects its heading by
        // at most HomingAngleSpeed: at 20 degrees per second and a delta of 0.02, 0.4 degrees a
        // frame.
        if (!Launch(BulletSpeed, angle, true, aim, HomingAngleSpeed)) break;
    }
    FinishedShot();
}

void ZepHomingShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_BetweenDelay", BetweenDelay);
    v("_HomingAngleSpeed", HomingAngleSpeed);
    // Passing true also visits the player-root flag, which Find tests first.
    target.VisitFields(v, true);
}
