#pragma once
// The pattern controller: an ordered list of shots, fired one after another with a wait after
// each (in order or at random, once or looping) by its shot routine, or all at once by
// ShotAll, which characters call on each of their fire events.
#include <vector>

#include "battle/combat_seam.h"
#include "combat/zep_behaviour.h"
#include "combat/zep_util.h"

class ZepBaseShot;

class ZepShotCtrl : public ZepBehaviour, public IShotController {
    ENGINE_BEHAVIOUR(ZepShotCtrl, ZepBehaviour)
public:
    enum class SoundType : int { Enemy = 0, Boss = 1 };

    struct ShotInfo {
        engine::Ref<ZepBaseShot> ShotObj;
        float AfterDelay = 0.0f;  // seconds waited after firing it

        void VisitFields(engine::FieldVisitor& v);
    };

    ZepUtil::AXIS AxisMove = ZepUtil::AXIS::X_AND_Y;
    bool StartOnAwake = true;
    float StartOnAwakeDelay = 1.0f;  // seconds
    bool Loop = true;
    bool AtRandom = false;
    std::vector<ShotInfo> ShotList;
    bool Shooting = false;
    // Carried by templates; nothing reads them.
    bool PlaySound = false;
    SoundType SoundType_ = SoundType::Enemy;

    // Runs the list (warnings for a list that cannot run; nothing when already shooting).
    // The routine walks indices into ShotList, so a later write to an entry reaches it.
    void StartShotRoutine();
    // Stops the controller's routines; bullets already fired fly on.
    void StopShotRoutine();
    // Every entry's shot in list order, in this frame: no controller set, no animation, no wait.
    void ShotAll() override;

    void Start() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine StartAfterDelay();
    engine::Routine ShotRoutine();
};

template <>
struct engine::EnumText<ZepShotCtrl::SoundType> {
    static constexpr engine::EnumEntry<ZepShotCtrl::SoundType> entries[] = {
        {ZepShotCtrl::SoundType::Enemy, "Enemy"}, {ZepShotCtrl::SoundType::Boss, "Boss"}};
};
