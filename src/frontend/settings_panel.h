#pragma once
// The hub's settings: the control scheme, the music and sound mute switches (on = muted:
// -80 dB, off: 0 dB), gift-code redemption through the online account, the store page and the
// makers' group page. The toggles are set from the saved state before their listeners are
// attached, so opening the panel changes and plays nothing. The cloud Save and Load buttons
// only check the network, set their flags and raise the waiting overlay; the shipped panel
// hides them.
#include <string>

#include "core/base_scene.h"
#include "data/ship_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"

class SettingsPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(SettingsPanel, BaseSubPanel)
public:
    static constexpr float kMuted = -80.0f;  // dB
    static constexpr float kUnmuted = 0.0f;  // dB

    engine::Ref<engine::Toggle> followToggle;
    engine::Ref<engine::Toggle> pointToggle;
    engine::Ref<engine::Toggle> musicToggle;
    engine::Ref<engine::Toggle> soundToggle;
    engine::Ref<engine::Button> FbLoginButton;   // not used
    engine::Ref<engine::Button> FBLogoutButton;  // not used
    engine::Ref<engine::Button> restoreButton;   // not used
    engine::AudioClipRef clickSound;             // played when a mute switch is turned on
    engine::Ref<engine::Button> btnSave;
    engine::Ref<engine::Button> btnLoad;
    engine::AssetRef<SelectItemType> hearthItem;  // what "Hp" grants add to
    engine::Ref<engine::InputField> txtGiftCode;
    bool isSaving = false;

    // The stored "isLoadingData" is 1.
    static bool isLoadingData();
    static void SetIsLoadingData(bool value);

    void FollowToggleValueChanged(bool isOn);
    void PointToggleValueChanged(bool isOn);
    void MusicToggleValueChanged(bool isOn);
    void SoundToggleValueChanged(bool isOn);
    void OnClickSave();
    void OnClickLoad();
    // Redeems the typed code: the account manager answers later with the code's gifts or a
    // refusal; the waiting overlay stands until then.
    void CheckGiftCode();
    // Opens the makers' group page (CoreSettings::groupPage).
    void GetGiftCode();
    void OnClickRate();
    void OnClickHome();
    void OnClickLoginFB() {}
    void OnClickLogoutFB() {}
    bool OnPressEscape() override { return true; }

    void Awake() override;
    void OnEnable() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<SettingsPanel>& m) {
        m("CheckGiftCode", &SettingsPanel::CheckGiftCode);
        m("GetGiftCode", &SettingsPanel::GetGiftCode);
        m("OnClickRate", &SettingsPanel::OnClickRate);
        m("OnClickHome", &SettingsPanel::OnClickHome);
        m("OnClickSave", &SettingsPanel::OnClickSave);
        m("OnClickLoad", &SettingsPanel::OnClickLoad);
    }

};
