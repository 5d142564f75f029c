#pragma once
// The hub's reward and settings panels as this build has them: full-screen panels drawn as a
// titled frame whose home button goes back to the home panel. Their own features come later;
// until then each answers as the game does without it (no offer running).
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

class SettingsPanel : public FramePanel {
    ENGINE_BEHAVIOUR(SettingsPanel, FramePanel)
};

class MissionPanel : public FramePanel {
    ENGINE_BEHAVIOUR(MissionPanel, FramePanel)
};

class QuestPanel : public FramePanel {
    ENGINE_BEHAVIOUR(QuestPanel, FramePanel)
};

// The offer popup of the home scene.
class IAPJumpMainPanel : public FramePanel {
    ENGINE_BEHAVIOUR(IAPJumpMainPanel, FramePanel)
public:
    // Whether an offer is running.
    virtual bool check2Show() { return false; }
};

// The one-time item gifts of the map and the new-version gift of the home panel; hidden.
class GiftInMapPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GiftInMapPanel, engine::Behaviour)
public:
    // Shows or hides the map's gift button: hidden while no gift is claimable.
    virtual void canShow() { gameObject()->SetActive(false); }
    virtual void Show(bool show) { gameObject()->SetActive(show); }
    virtual void ClaimGift() { gameObject()->SetActive(false); }
};

class GiftInMapNewVersion : public GiftInMapPanel {
    ENGINE_BEHAVIOUR(GiftInMapNewVersion, GiftInMapPanel)
};

namespace Tavrosi {
// The cross-promotion manager: its condition is the normal-mode unlocked level index.
class CrossManager {
public:
    static void SetCondition(int value) {}
};
}  // namespace Tavrosi
