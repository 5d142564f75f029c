/*
 * Works out each bullet's angle from its index alone and launches it, for rings, spirals and fans
 * on turning arms. Division and remainder split the index into set, arm and way, and the wait
 * falls where a new set begins. Each routine passes BeginShot first, which also keeps zero counts
 * out of the divisions, and a failed launch ends the loop but still reaches FinishedShot.
 */
#include "combat/zep_ring_shots.h"

#include <cmath>

#include "engine/base/base.h"

namespace {
constexpr const char* kNeedsNumAndSpeed = "Cannot shot because BulletNum or BulletSpeed is not set.";
constexpr const char* kNeedsWays = "Cannot shot because BulletNum or BulletSpeed or WayNum is not set.";
constexpr const char* kNeedsArms = "Cannot shot because BulletNum or BulletSpeed or SpiralWayNum is not set.";
constexpr const char* kNeedsArmsAndWays =
    "Cannot shot because BulletNum or BulletSpeed or SpiralWayNum or WayNum is not set.";

// The division is done in float so that arm counts that do not divide 360 keep their fractions.
// Arm 3 of 4 is at 270; arms must not be 0.
float ArmAngle(int arm, int arms) { return 360.0f / static_cast<float>(arms) * static_cast<float>(arm); }
}  // namespace

engine::Routine ZepCircleShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    // Twelve bullets stand 30 degrees apart, from 0 to 330, so the last does not double the first.
    const float step = 360.0f / static_cast<float>(BulletNum);
    for (int i = 0; i < BulletNum; ++i) {
        if (!Launch(BulletSpeed, step * static_cast<float>(i))) break;
    }
    FinishedShot();
}

engine::Routine ZepHoleCircleShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    // The wrapped angle is written back to the field, so later readers see it in place of the
    // value that was set.
    HoleCenterAngle = ZepUtil::Get360Angle(HoleCenterAngle);
    const float step = 360.0f / static_cast<float>(BulletNum);
    for (int i = 0; i < BulletNum; ++i) {
        const float angle = step * static_cast<float>(i);
        // DeltaAngle measures the short way round, so a hole centred on 0 also covers 355. The
        // edges belong to the hole: 36 bullets with a hole of 20 at 180 lose 170, 180 and 190, and
        // 33 are fired.
        if (std::fabs(engine::Mathf::DeltaAngle(angle, HoleCenterAngle)) <= HoleSize / 2.0f) continue;
        if (!Launch(BulletSpeed, angle)) break;
    }
    FinishedShot();
}

void ZepHoleCircleShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_HoleCenterAngle", HoleCenterAngle);
    v("_HoleSize", HoleSize);
}

engine::Routine ZepSpiralShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        if (i > 0) co_await ZepUtil::WaitForSeconds(BetweenDelay);
        // The turn is counted from StartAngle rather than added up, so rounding errors do not
        // build up along the spiral.
        if (!Launch(BulletSpeed, StartAngle + ShiftAngle * static_cast<float>(i))) break;
    }
    FinishedShot();
}

void ZepSpiralShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_StartAngle", StartAngle);
    v("_ShiftAngle", ShiftAngle);
    v("_BetweenDelay", BetweenDelay);
}

engine::Routine ZepSpiralMultiShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f && SpiralWayNum > 0, kNeedsArms)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        const int arm = i % SpiralWayNum;
        if (i > 0 && arm == 0) co_await ZepUtil::WaitForSeconds(BetweenDelay);
        // With 4 arms and the default angles, bullet 5 is arm 1 of set 1: 180 + 90 + 5 = 275.
        const float angle = StartAngle + ArmAngle(arm, SpiralWayNum) + ShiftAngle * static_cast<float>(i / SpiralWayNum);
        if (!Launch(BulletSpeed, angle)) break;
    }
    FinishedShot();
}

void ZepSpiralMultiShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_SpiralWayNum", SpiralWayNum);
    v("_StartAngle", StartAngle);
    v("_ShiftAngle", ShiftAngle);
    v("_BetweenDelay", BetweenDelay);
}

engine::Routine ZepSpiralNwayShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f && WayNum > 0, kNeedsWays)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        const int way = i % WayNum;
        if (i > 0 && way == 0) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        // With 5 ways and the default angles, bullets 0 to 4 share centre 180 and bullets 5 to 9
        // share 185. BulletNum counts bullets, not fans, so 12 bullets end with a fan of two.
        const float center = StartAngle + ShiftAngle * static_cast<float>(i / WayNum);
        if (!Launch(BulletSpeed, FanAngle(way, WayNum, center, BetweenAngle))) break;
    }
    FinishedShot();
}

void ZepSpiralNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_WayNum", WayNum);
    v("_StartAngle", StartAngle);
    v("_ShiftAngle", ShiftAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}

engine::Routine ZepSpiralMultiNwayShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f && SpiralWayNum > 0 && WayNum > 0, kNeedsArmsAndWays)) co_return;
    // With 4 arms of 5 ways a set is 20 bullets. Bullet 27 is then set 1, arm (27 / 5) % 4 = 1 and
    // way 2, in a fan centred on 180 + 90 + 5 = 275.
    const int perSet = SpiralWayNum * WayNum;
    for (int i = 0; i < BulletNum; ++i) {
        const int set = i / perSet;
        const int arm = (i / WayNum) % SpiralWayNum;
        const int way = i % WayNum;
        // The fans of all arms in a set leave without a wait between them; the delay comes before
        // the first bullet of the next set.
        if (i > 0 && i % perSet == 0) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        const float center = StartAngle + ArmAngle(arm, SpiralWayNum) + ShiftAngle * static_cast<float>(set);
        if (!Launch(BulletSpeed, FanAngle(way, WayNum, center, BetweenAngle))) break;
    }
    FinishedShot();
}

void ZepSpiralMultiNwayShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_SpiralWayNum", SpiralWayNum);
    v("_WayNum", WayNum);
    v("_StartAngle", StartAngle);
    v("_ShiftAngle", ShiftAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}
