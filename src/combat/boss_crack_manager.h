#pragma once
// The damage cracks of a boss: its direct children, applied one by one as the boss's health
// falls below one half. Shown cracks appear; dropped cracks start shown and fall off.
#include <vector>

#include "engine/object/object.h"

class BossCrackManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BossCrackManager, engine::Behaviour)
public:
    enum class CrackType : int { ShowAfterStep = 0, DropAfterStep = 1 };

    CrackType _crackType = CrackType::ShowAfterStep;
    std::vector<engine::Ref<engine::Transform>> cracks;
    int crackIndex = -1;   // the last crack applied
    float crackStep = 0;   // percent of health between cracks
    engine::Ref<engine::GameObject> _temp;  // the last break effect

    // Takes the children as the cracks (in sibling order) and starts over.
    void Init();
    // Applies at most one crack when the health percentage `HPPercent` has fallen far
    // enough. The index in the rule is the last applied one, so the first two cracks both
    // fall at 50 %.
    void UpdateStatus(float HPPercent);
    // The next crack, unless all are applied.
    void ActiveCrack();

    void VisitFields(engine::FieldVisitor& v) override;
};

template <>
struct engine::EnumText<BossCrackManager::CrackType> {
    using T = BossCrackManager::CrackType;
    static constexpr engine::EnumEntry<T> entries[] = {{T::ShowAfterStep, "ShowAfterStep"},
                                                       {T::DropAfterStep, "DropAfterStep"}};
};
