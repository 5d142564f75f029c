#pragma once
// The player's bomb: each time its object is switched on it blasts everything in its area at
// once where it stands, and 3 s later gives the bomb button back and switches itself off.
// Switched off sooner, it gives nothing back.
#include <memory>

#include "battle/damage.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"

class PlayerBomb : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PlayerBomb, engine::Behaviour)
public:
    static constexpr float kReturnSeconds = 3.0f;

    float damage = 0.0f;
    std::shared_ptr<AreaDamage> damageProperty;

    // Without damageProperty it logs once and only gives the button back.
    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine GiveBack();

    engine::Ref<engine::BoxCollider2D> collider;
    bool noDamageLogged_ = false;
};
