#pragma once
// The shop panel of the home hub and the level map, as far as the scenes use it: the tab to
// open and the reload. Drawn as a titled frame whose home button goes back to the home panel.
#include "core/base_scene.h"
#include "core/messages.h"

class InappPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(InappPanel, BaseSubPanel)
public:
    using InappTab = HomeMessages::InappMessage::InappTab;

    // The tab shown at the next ReloadUI.
    InappTab TabToOpen = InappTab::NONE;

    bool OnPressEscape() override { return true; }
    // Shows the tab of TabToOpen.
    void ReloadUI() {}
    // Raises HomeMessages::HomeMessage, then HomeMessages::IAPJumpPopupFromIAP.
    void OnClickHome();

    static void DeclareMethods(engine::MethodRegistrar<InappPanel>& m) {
        m("OnClickHome", &InappPanel::OnClickHome);
    }
};
