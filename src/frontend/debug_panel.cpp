/*
 * Keeps a tap-count lock and carries out the buttons of the panel it opens. CScript's three
 * handlers share the counters and isPass, each one checking the counts of those before it.
 * CPanel's handlers act straight on the current ship, the global time scale and the stored
 * balances.
 */
#include "frontend/debug_panel.h"

#include "battle/player.h"
#include "data/progress_store.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

void SetShipCanTakeDamage(bool can) {
    PlayerContainer* player = PlayerContainer::Instance.get();
    if (player == nullptr) return;
    if (MainCharacterController* ship = player->GetCurrentMainCharacter()) ship->canTakeDamage = can;
}

}  // namespace

void CScript::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("b1", b1);
    v("b2", b2);
    v("b3", b3);
}

void CScript::OnClickB1() {
    if (!isPass) return;
    ++c1;
    if (c1 > 3) isPass = false;
}

void CScript::OnClickB2() {
    if (!isPass) return;
    ++c2;
    // The ninth tap fails, as does any tap made while c1 is not 3; OnClickB1 itself catches a
    // fourth tap on the first control.
    if (c2 > 8 || c1 != 3) isPass = false;
}

void CScript::OnClickB3() {
    if (!isPass) return;
    const int before = c3++;
    if (c1 != 3 || c2 != 8) isPass = false;
    // The count from before this tap is compared, so 2 means the third tap.
    if (before != 2) return;
    engine::Debug::Log("Success!");
    if (engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(kPanelTemplate)) {
        engine::Instantiate(prefab);
    }
    isPass = false;
}

void CPanel::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void CPanel::OnClickInvul() { SetShipCanTakeDamage(false); }

void CPanel::OnClickOffInvul() { SetShipCanTakeDamage(true); }

void CPanel::OnClickSpeed() { engine::Time::SetTimeScale(kSpeed); }

void CPanel::OnClickGold() { BrackleDataManager::SetCoin(BrackleDataManager::Coin() + kGold); }

void CPanel::OnClickCapsule() { BrackleDataManager::SetCapsuleWarp(BrackleDataManager::CapsuleWarp() + kCapsules); }
