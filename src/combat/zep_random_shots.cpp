/*
 * Fires bullets whose angles, and in some shots speeds and pauses, are drawn at random. The
 * routines share one course: BeginShot checks the settings, a loop draws and launches, and a
 * failed launch leaves the loop early but still reaches FinishedShot. The spiral shots share
 * RandomDelay, while the plain random shot has its own wait.
 */
#include "combat/zep_random_shots.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/base/base.h"

namespace {
constexpr const char* kNeedsRandomSpeeds =
    "Cannot shot because BulletNum or RandomSpeedMin or RandomSpeedMax is not set.";
constexpr const char* kNeedsNumAndSpeed = "Cannot shot because BulletNum or BulletSpeed is not set.";
constexpr const char* kNeedsArms = "Cannot shot because BulletNum or BulletSpeed or SpiralWayNum is not set.";

// The range is the full width, not the reach to one side: center 180 and range 30 give 165 to 195.
float Around(float center, float range) { return engine::Random::Range(center - range / 2.0f, center + range / 2.0f); }
}  // namespace

engine::Routine ZepRandomShot::Fire() {
    if (!BeginShot(BulletNum > 0 && RandomSpeedMin > 0.0f && RandomSpeedMax > 0.0f, kNeedsRandomSpeeds)) co_return;
    // Holds the indices not yet fired. Drawing and erasing uses each index once, so the quarters
    // get their planned shares although the order is random.
    std::vector<int> left(static_cast<std::size_t>(BulletNum));
    std::iota(left.begin(), left.end(), 0);
    // With fewer than four bullets floor(N / 4) is 0; a quarter then holds one bullet.
    const int quarterSize = std::max(1, static_cast<int>(std::floor(static_cast<float>(BulletNum) * 0.25f)));
    // Worked out once before the loop, so with EvenlyDistribute a later change of
    // RandomCenterAngle does not move this shot; the other branch reads the field for each bullet.
    const float lowest = RandomCenterAngle - RandomRangeSize / 2.0f;
    for (int i = 0; i < BulletNum; ++i) {
        // The first bullet leaves without a wait, and an unusable delay range means no waits at
        // all.
        if (i > 0 && RandomDelayMin >= 0.0f && RandomDelayMax > 0.0f) {
            co_await ZepUtil::WaitForSeconds(engine::Random::Range(RandomDelayMin, RandomDelayMax));
        }
        const int pick = engine::Random::Range(0, static_cast<int>(left.size()));
        const int index = left[static_cast<std::size_t>(pick)];
        left.erase(left.begin() + pick);
        const float speed = engine::Random::Range(RandomSpeedMin, RandomSpeedMax);
        float angle = 0.0f;
        if (EvenlyDistribute) {
            // Integer division picks the slice. With 8 bullets quarterSize is 2, so index 5 gives
            // quarter 2; at centre 180 and range 30 lowest is 165 and width 7.5, and the angle
            // falls between 180 and 187.5.
            const float quarter = static_cast<float>(index / quarterSize);
            const float width = RandomRangeSize / 4.0f;
            angle = engine::Random::Range(lowest + quarter * width, lowest + (quarter + 1.0f) * width);
        } else {
            angle = Around(RandomCenterAngle, RandomRangeSize);
        }
        if (!Launch(speed, angle)) break;
    }
    FinishedShot();
}

void ZepRandomShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_RandomCenterAngle", RandomCenterAngle);
    v("_RandomRangeSize", RandomRangeSize);
    v("_RandomSpeedMin", RandomSpeedMin);
    v("_RandomSpeedMax", RandomSpeedMax);
    v("_RandomDelayMin", RandomDelayMin);
    v("_RandomDelayMax", RandomDelayMax);
    v("_EvenlyDistribute", EvenlyDistribute);
}

engine::Routine ZepRandomSpiralShot::RandomDelay() {
    if (RandomDelayMin >= 0.0f && RandomDelayMax > 0.0f) {
        co_await ZepUtil::WaitForSeconds(engine::Random::Range(RandomDelayMin, RandomDelayMax));
    }
}

engine::Routine ZepRandomSpiralShot::Fire() {
    if (!BeginShot(BulletNum > 0 && BulletSpeed > 0.0f, kNeedsNumAndSpeed)) co_return;
    for (int i = 0; i < BulletNum; ++i) {
        if (i > 0) co_await RandomDelay();
        // With the default angles bullet 3 is centred on 180 + 5 * 3 = 195 and drawn between 180
        // and 210. The speed is BulletSpeed; the random speed fields are not read here.
        if (!Launch(BulletSpeed, Around(StartAngle + ShiftAngle * static_cast<float>(i), RandomRangeSize))) break;
    }
    FinishedShot();
}

void ZepRandomSpiralShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_StartAngle", StartAngle);
    v("_ShiftAngle", ShiftAngle);
    v("_RandomRangeSize", RandomRangeSize);
    v("_RandomSpeedMin", RandomSpeedMin);
    v("_RandomSpeedMax", RandomSpeedMax);
    v("_RandomDelayMin", RandomDelayMin);
    v("_RandomDelayMax", RandomDelayMax);
}

engine::Routine ZepRandomSpiralMultiShot::Fire() {
    // SpiralWayNum must be above zero before the loop, which divides by it.
    if (!BeginShot(BulletNum > 0 && RandomSpeedMin > 0.0f && RandomSpeedMax > 0.0f && SpiralWayNum > 0, kNeedsArms)) {
        co_return;
    }
    for (int i = 0; i < BulletNum; ++i) {
        const int arm = i % SpiralWayNum;
        // The wait comes when the arm count wraps to 0, so the arms of one set leave together.
        if (i > 0 && arm == 0) co_await RandomDelay();
        // With the default angles and 4 arms, bullet 6 is arm 2 of set 1: 180 + 180 + 5 = 365,
        // then spread to 350 to 380. The sum is not wrapped to one turn.
        const float center = StartAngle + 360.0f / static_cast<float>(SpiralWayNum) * static_cast<float>(arm) +
                             ShiftAngle * static_cast<float>(i / SpiralWayNum);
        if (!Launch(engine::Random::Range(RandomSpeedMin, RandomSpeedMax), Around(center, RandomRangeSize))) break;
    }
    FinishedShot();
}

void ZepRandomSpiralMultiShot::VisitFields(engine::FieldVisitor& v) {
    ZepRandomSpiralShot::VisitFields(v);
    v("_SpiralWayNum", SpiralWayNum);
}
