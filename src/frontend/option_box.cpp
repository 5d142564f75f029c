/*
 * Opens the settings box and links its dials and toggles to the music manager and the stored input
 * scheme. Setup makes or reuses the one instance and switches it on. OnEnable then loads the
 * current volumes into the dials, while OnStart connects the controls and shows the stored scheme.
 * From there a turned dial goes through RatioToVolume to the music manager, and a toggle turned on
 * stores its scheme and clicks.
 */
#include "frontend/option_box.h"

#include <string>

#include "core/context.h"
#include "core/music_manager.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"

OptionBox* OptionBox::Setup() {
    if (!instance) {
        engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(kTemplatePath);
        // The component is looked for on the template itself, before anything is made, so a
        // failure leaves the handle empty and the next Setup tries again.
        if (prefab == nullptr || prefab->GetComponent<OptionBox>() == nullptr) {
            engine::Debug::LogError("OptionBox: the template \"" + std::string(kTemplatePath) +
                                    "\" does not load or holds no OptionBox");
            return nullptr;
        }
        instance = engine::Instantiate(prefab);
    }
    instance->SetActive(true);
    return instance->GetComponent<OptionBox>();
}

float OptionBox::RatioToVolume(float ratio) {
    // A ratio of 0.5 gives -20 + 20 * 0.5 = -10 dB.
    return MusicManager::MIN_VOLUME + (MusicManager::MAX_VOLUME - MusicManager::MIN_VOLUME) *
                                          engine::Mathf::Clamp01(ratio);
}

float OptionBox::VolumeToRatio(float volume) {
    // Without this, -30 dB would give a ratio of -0.5 and turn the needle past its start.
    if (volume < MusicManager::MIN_VOLUME) return 0.0f;
    return (volume - MusicManager::MIN_VOLUME) / (MusicManager::MAX_VOLUME - MusicManager::MIN_VOLUME);
}

void OptionBox::SetMusicVolume(float ratio) {
    if (MusicManager* music = MusicManager::Instance()) music->SetMusicVolume(RatioToVolume(ratio));
    // The exact comparison works because VolumeToRatio returns exactly 0 at or below the minimum
    // volume.
    if (musicMinVolume) musicMinVolume->SetActive(ratio == 0.0f);
}

void OptionBox::SetSoundVolume(float ratio) {
    if (MusicManager* music = MusicManager::Instance()) music->SetSoundVolume(RatioToVolume(ratio));
    if (soundMinVolume) soundMinVolume->SetActive(ratio == 0.0f);
}

void OptionBox::Click() {
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(soundClip.ptr(), MusicManager::SourceAudio::Effect);
}

void OptionBox::OnSwipeToggleValueChange(bool isOn) {
    // Switching schemes changes both toggles; only the one turned on acts, so there is one store
    // and one click.
    if (!isOn) return;
    Context::SetInputType(InputType::Point);
    Click();
}

void OptionBox::OnFollowFingerToggleValueChange(bool isOn) {
    if (!isOn) return;
    Context::SetInputType(InputType::Follow);
    Click();
}

void OptionBox::OnClickCloseButton() {
    CloseCurrentBox();
    Click();
}

void OptionBox::OnStart() {
    // The dial callbacks are assigned, so a repeated run just replaces them. Toggle listeners are
    // added, and would pile up without the flag below.
    if (musicSlider) musicSlider->OnRatioChange = [this](float r) { SetMusicVolume(r); };
    if (soundSlider) soundSlider->OnRatioChange = [this](float r) { SetSoundVolume(r); };
    if (!listenersAttached_) {
        listenersAttached_ = true;
        if (swipeToggle) swipeToggle->onValueChanged.AddListener([this](bool on) { OnSwipeToggleValueChange(on); });
        if (followFingerToggle)
            followFingerToggle->onValueChanged.AddListener([this](bool on) { OnFollowFingerToggleValueChange(on); });
    }
    // The box is switched on before its toggles, which join their group in their own OnEnable;
    // they join it here first, so that turning one on turns the other off.
    for (engine::Toggle* toggle : {swipeToggle.get(), followFingerToggle.get()})
        if (toggle != nullptr && toggle->group() != nullptr) toggle->group()->RegisterToggle(toggle);
    // Read once before either toggle is set, because a toggle that turns on runs its listener,
    // which stores a scheme.
    const bool point = Context::inputType() == InputType::Point;
    if (swipeToggle) swipeToggle->SetIsOn(point);
    if (followFingerToggle) followFingerToggle->SetIsOn(!point);
}

void OptionBox::OnEnable() {
    BaseBox::OnEnable();
    MusicManager* music = MusicManager::Instance();
    // With no music manager the volume counts as 0 dB, so the dial stands at full.
    const float musicRatio = VolumeToRatio(music ? music->MusicVolume() : 0.0f);
    if (musicSlider) musicSlider->SetRatio(musicRatio);
    // SetRatio turns the needle without calling OnRatioChange, so this call is what updates the
    // minimum-volume mark.
    SetMusicVolume(musicRatio);
    const float soundRatio = VolumeToRatio(music ? music->SoundVolume() : 0.0f);
    if (soundSlider) soundSlider->SetRatio(soundRatio);
    SetSoundVolume(soundRatio);
}
