#pragma once
// The parent of the loaded boss, with the boss warning and the parent of the waves the
// timeline boss drops.
#include "battle/containers.h"
#include "combat/warning_panel.h"
#include "engine/object/object.h"

class BossContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BossContainer, ContainerInterface)
public:
    static inline engine::Ref<BossContainer> Instance;

    engine::Ref<WarningPanel> WarningObject;
    // Parent of the dropped wave containers: no children left means they are all gone.
    engine::Ref<engine::Transform> BossWaves;

    // Becomes the scene's boss container; the warning stays hidden until a boss calls it.
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
