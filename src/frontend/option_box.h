#pragma once
// The older settings dialog, opened by the older main menu: two half-circle dials for the
// music and the sound volume and two toggles (in one toggle group) for the control scheme.
//
// The box lives on the common box stack. It is made from its template on the first Setup and
// then only switched on and off; it belongs to the scene that made it, so once that scene is
// gone the kept handle reads as none and the next Setup makes it again. The toggles' listeners
// are attached at the first show only, after which each show sets the toggles from the stored
// scheme, so a toggle that changes there stores the scheme again and clicks.
#include <string_view>

#include "core/base_box.h"
#include "data/content_database.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/ui/ui.h"
#include "frontend/radial_slider.h"

class OptionBox : public BaseBox {
    ENGINE_BEHAVIOUR(OptionBox, BaseBox)
public:
    static constexpr std::string_view kTemplatePath = PathPrefabs::OPTION_BOX;

    engine::Ref<RadialSlider> musicSlider;
    engine::Ref<RadialSlider> soundSlider;
    engine::Ref<engine::Toggle> swipeToggle;         // the Point scheme
    engine::Ref<engine::Toggle> followFingerToggle;  // the Follow scheme
    engine::Ref<engine::GameObject> musicMinVolume;  // shown while the music ratio is 0
    engine::Ref<engine::GameObject> soundMinVolume;
    engine::AudioClipRef soundClip;  // the click

    static inline engine::Ref<engine::GameObject> instance;

    // Makes the box from its template on first use (none, with an error, when the template
    // does not load or lacks the box) and switches it on.
    static OptionBox* Setup();

    // Ratio (held to 0..1) to decibels: -20 dB at 0, 0 dB at 1; and back, 0 below -20 dB.
    static float RatioToVolume(float ratio);
    static float VolumeToRatio(float volume);

    void SetMusicVolume(float ratio);
    void SetSoundVolume(float ratio);
    void OnSwipeToggleValueChange(bool isOn);
    void OnFollowFingerToggleValueChange(bool isOn);
    void OnClickCloseButton() override;

    void OnStart() override;
    void OnEnable() override;

    void VisitFields(engine::FieldVisitor& v) override {
        BaseBox::VisitFields(v);
        v("musicSlider", musicSlider);
        v("soundSlider", soundSlider);
        v("swipeToggle", swipeToggle);
        v("followFingerToggle", followFingerToggle);
        v("musicMinVolume", musicMinVolume);
        v("soundMinVolume", soundMinVolume);
        v("soundClip", soundClip);
    }
    static void DeclareMethods(engine::MethodRegistrar<OptionBox>& m) {
        m("OnClickCloseButton", &OptionBox::OnClickCloseButton);
    }

private:
    void Click();

    bool listenersAttached_ = false;
};
