/*
 * Plays a list of shots as a timed pattern. With StartOnAwake set, Start leads through a delay to
 * ShotRoutine, which fires one entry, waits that entry's delay and picks the next. Shooting marks
 * a running routine and keeps a second one out, so a path that cuts the routine short has to clear
 * it. ShotAll ignores the flag and the delays.
 */
#include "combat/zep_shot_ctrl.h"

#include <algorithm>
#include <numeric>

#include "combat/zep_base_shot.h"
#include "engine/base/base.h"

void ZepShotCtrl::ShotInfo::VisitFields(engine::FieldVisitor& v) {
    v("_ShotObj", ShotObj);
    v("_AfterDelay", AfterDelay);
}

void ZepShotCtrl::Start() {
    if (StartOnAwake) StartRoutine(StartAfterDelay());
}

void ZepShotCtrl::OnDisable() { Shooting = false; }

engine::Routine ZepShotCtrl::StartAfterDelay() {
    co_await ZepUtil::WaitForSeconds(StartOnAwakeDelay);
    StartShotRoutine();
}

void ZepShotCtrl::StartShotRoutine() { StartRoutine(ShotRoutine()); }

void ZepShotCtrl::StopShotRoutine() {
    // This also ends a start delay still pending, and it skips the last line of ShotRoutine, so
    // the flag is cleared here.
    StopAllRoutines();
    Shooting = false;
}

void ZepShotCtrl::ShotAll() {
    if (ShotList.empty()) {
        engine::Debug::LogWarning("Cannot shot because ShotList is not set.");
        return;
    }
    for (const ShotInfo& info : ShotList) {
        if (ZepBaseShot* shot = info.ShotObj.get()) shot->Shot();
    }
}

engine::Routine ZepShotCtrl::ShotRoutine() {
    if (ShotList.empty()) {
        engine::Debug::LogWarning("Cannot shot because ShotList is not set.");
        co_return;
    }
    const bool anyShot = std::any_of(ShotList.begin(), ShotList.end(), [](const ShotInfo& i) { return bool(i.ShotObj); });
    // A looping pass without a single wait would never hand control back to the engine.
    const bool anyDelay = std::any_of(ShotList.begin(), ShotList.end(), [](const ShotInfo& i) { return i.AfterDelay > 0.0f; });
    if (!anyShot) engine::Debug::LogWarning("Cannot shot because all ShotObj of ShotList is not set.");
    if (!anyDelay) engine::Debug::LogWarning("Cannot shot because all AfterDelay of ShotList is zero.");
    if (!anyShot || !anyDelay || Shooting) co_return;
    Shooting = true;

    const auto fullPass = [this] {
        std::vector<std::size_t> entries(ShotList.size());
        std::iota(entries.begin(), entries.end(), std::size_t{0});
        return entries;
    };
    // In order, the pass stays whole and index walks it. At random, each drawn index is removed,
    // so an entry fires once per pass: drawing position 1 from {0, 1, 2} leaves {0, 2}.
    std::vector<std::size_t> pass = fullPass();
    std::size_t index = 0;
    while (!pass.empty()) {
        const std::size_t picked =
            AtRandom ? static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(pass.size()))) : index;
        const std::size_t entry = pass[picked];
        float delay = 0.0f;
        // The list may shrink during a wait while the pass keeps its old indices; the check is
        // repeated below because Shot() may change the list too.
        if (entry < ShotList.size()) {
            if (ZepBaseShot* shot = ShotList[entry].ShotObj.get()) {
                shot->SetShotCtrl(this);
                shot->PlayAnimation();
                shot->Shot();
            }
            if (entry < ShotList.size()) delay = ShotList[entry].AfterDelay;
        }
        if (delay > 0.0f) co_await ZepUtil::WaitForSeconds(delay);

        if (AtRandom) {
            pass.erase(pass.begin() + static_cast<std::ptrdiff_t>(picked));
            if (pass.empty() && Loop) pass = fullPass();
        } else {
            if (!Loop && index + 1 >= pass.size()) break;
            // With three entries, index 2 wraps to (2 + 1) % 3 = 0.
            index = (index + 1) % pass.size();
        }
    }
    Shooting = false;
}

void ZepShotCtrl::VisitFields(engine::FieldVisitor& v) {
    ZepBehaviour::VisitFields(v);
    v("_AxisMove", AxisMove);
    v("_StartOnAwake", StartOnAwake);
    v("_StartOnAwakeDelay", StartOnAwakeDelay);
    v("_Loop", Loop);
    v("_AtRandom", AtRandom);
    v("_ShotList", ShotList);
    v("_Shooting", Shooting);
    v("PlaySound", PlaySound);
    v("_SoundType", SoundType_);
}
