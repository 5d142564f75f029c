#pragma once
// A full-screen titled frame whose home button goes back to the home panel.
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

