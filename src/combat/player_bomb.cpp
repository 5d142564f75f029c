/*
 * Deals the damage at once in OnEnable and leaves the rest to the GiveBack routine, which returns
 * the bomb button before it switches the object off.
 */
#include "combat/player_bomb.h"

#include "battle/gameplay_controller.h"
#include "core/yielders.h"

void PlayerBomb::OnEnable() {
    if (damageProperty) {
        damageProperty->DamageOnPosition(transform()->position(), damage);
    } else if (!noDamageLogged_) {
        // Stays set across later switch-ons, so a reused bomb logs this once.
        noDamageLogged_ = true;
        engine::Debug::LogError("Bomb " + engine::Quoted(gameObject()->name()) + " has no damageProperty: it blasts nothing");
    }
    StartRoutine(GiveBack());
}

engine::Routine PlayerBomb::GiveBack() {
    co_await Yielders::Get(kReturnSeconds);
    // Without a battle controller the bomb still switches itself off.
    if (GameplayController* battle = GameplayController::Instance.get()) battle->ActiveBombButton(true);
    gameObject()->SetActive(false);
}

void PlayerBomb::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("collider", collider);
    v("damage", damage);
    v.SharedStrategy("damageProperty", damageProperty);
}
