#pragma once
// The hub's offer popup as this build has it: a full-screen titled frame whose home button goes
// back to the home panel, answering as the game does without an offer running.
#include "core/base_scene.h"
#include "engine/object/object.h"

// A titled frame with a home button (bound in content to OnClickHome).
class FramePanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(FramePanel, BaseSubPanel)
public:
    bool OnPressEscape() override { return true; }
    // Raises HomeMessages::HomeMessage.
    void OnClickHome();
    static void DeclareMethods(engine::MethodRegistrar<FramePanel>& m) {
        m("OnClickHome", &FramePanel::OnClickHome);
    }
};

// The offer popup of the home scene.
class IAPJumpMainPanel : public FramePanel {
    ENGINE_BEHAVIOUR(IAPJumpMainPanel, FramePanel)
public:
    // Whether an offer is running.
    virtual bool check2Show() { return false; }
};
