#pragma once
// The hidden tester's panel. CScript sits behind three unlabelled controls: exactly 3 taps on
// the first, then 8 on the second, then 3 on the third, with no tap out of that order, create
// the panel CPanel from its template; any other tap locks CScript for the rest of its life
// (a new scene visit starts again). Each panel survives scene changes; its buttons make the
// battle's ship invulnerable or vulnerable again, run the game at triple speed (until other
// code sets the time scale) and add coins and warp capsules.
#include <string_view>

#include "engine/object/object.h"
#include "engine/ui/ui.h"

class CScript : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CScript, engine::Behaviour)
public:
    static constexpr std::string_view kPanelTemplate = "Quillon2x/Prefabs/Boxs/CPanel";

    engine::Ref<engine::Button> b1;
    engine::Ref<engine::Button> b2;
    engine::Ref<engine::Button> b3;
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    bool isPass = true;  // once cleared, stays cleared

    void OnClickB1();
    void OnClickB2();
    void OnClickB3();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<CScript>& m) {
        m("OnClickB1", &CScript::OnClickB1);
        m("OnClickB2", &CScript::OnClickB2);
        m("OnClickB3", &CScript::OnClickB3);
    }
};

class CPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CPanel, engine::Behaviour)
public:
    static constexpr int kGold = 1000;
    static constexpr int kCapsules = 10;
    static constexpr float kSpeed = 3.0f;

    // The panel survives scene loads.
    void Awake() override;

    // The battle's current ship takes no damage / takes damage again; nothing outside a battle.
    void OnClickInvul();
    void OnClickOffInvul();
    void OnClickSpeed();
    void OnClickGold();
    void OnClickCapsule();
    void OnClickUnlockAll() {}

    static void DeclareMethods(engine::MethodRegistrar<CPanel>& m) {
        m("OnClickInvul", &CPanel::OnClickInvul);
        m("OnClickOffInvul", &CPanel::OnClickOffInvul);
        m("OnClickSpeed", &CPanel::OnClickSpeed);
        m("OnClickGold", &CPanel::OnClickGold);
        m("OnClickCapsule", &CPanel::OnClickCapsule);
        m("OnClickUnlockAll", &CPanel::OnClickUnlockAll);
    }
};
