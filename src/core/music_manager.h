#pragma once
// The one audio player of the game: four sources (music, effects, weapon shots, coins) that
// play through one mixer, whose three exposed volumes (decibels) are saved in the preference
// store and applied again whenever music starts. It lives on an object of the first scene and
// survives every scene load; code never creates it.
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/object/object.h"

namespace engine {
class Button;
}

class MusicManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MusicManager, engine::Behaviour)
public:
    enum class SourceAudio : int { Music = 0, Effect = 1, Shot = 2, Coin = 3 };

    static constexpr std::string_view MASTER_KEY = "MASTER_KEY";
    static constexpr std::string_view MUSIC_KEY = "MUSIC_KEY";
    static constexpr std::string_view SOUND_KEY = "SOUND_KEY";
    static constexpr float MIN_VALUE = -80.0f;  // dB, silent
    static constexpr float MAX_VALUE = 0.0f;    // dB, full volume
    static constexpr float MAX_VOLUME = 0.0f;
    static constexpr float MIN_VOLUME = -20.0f;

    // The kept manager: the first active one found in the loaded scenes (marked to survive
    // scene loads); none when no scene holds one.
    static MusicManager* Instance();

    // Saved volumes in decibels (0 when none is saved). Setting one sets the mixer parameter
    // ("MasterVolume", "MusicVolume", "SoundVolume") and saves it under its key.
    float MasterVolume() const;
    void SetMasterVolume(float db);
    float MusicVolume() const;
    void SetMusicVolume(float db);
    float SoundVolume() const;
    void SetSoundVolume(float db);

    // A missing clip does nothing in every play call.
    void PlaySingle(engine::AudioClipPtr clip, SourceAudio source);
    // Overlaps what the source plays; on the coin source the clip restarts the source instead,
    // so coin sounds never pile up.
    void PlayOneShot(engine::AudioClipPtr clip, SourceAudio source);
    void PlaySingleOnShotSource(engine::AudioClipPtr clip);
    void PlayLoopOnShotSource(engine::AudioClipPtr clip);
    void StopLoopOnShotSource();
    // A random clip at a random pitch in [lowPitchRange, highPitchRange] on the effect source.
    void RandomizeSfx(const std::vector<engine::AudioClipPtr>& clips);
    // Applies the saved volumes to the mixer again, then starts the clip after delayTime.
    void PlayMusic(engine::AudioClipPtr clip);
    void RandomizeMusic(const std::vector<engine::AudioClipPtr>& clips);
    void StopMusic();
    void PauseMusic();
    void UnPauseMusic();
    bool IsMusicPlaying() const;

    void Awake() override;

    engine::AudioMixerRef mixer;
    engine::Ref<engine::AudioSource> effectSource;
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> shotSource;
    engine::Ref<engine::AudioSource> coinSource;
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;
    float delayTime = 0.5f;  // s before music starts

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("mixer", mixer);
        v("effectSource", effectSource);
        v("musicSource", musicSource);
        v("shotSource", shotSource);
        v("coinSource", coinSource);
        v("lowPitchRange", lowPitchRange);
        v("highPitchRange", highPitchRange);
        v("delayTime", delayTime);
    }

    static inline engine::Ref<MusicManager> _instance;

private:
    engine::AudioSource* SourceOf(SourceAudio source) const;
    void ApplyVolume(std::string_view parameter, std::string_view key, float db);
};

// Plays a click sound on the audio manager's effect source when the button on its object is
// pressed. The button is looked up when the behaviour is created and then kept.
class PlaySoundOnClick : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PlaySoundOnClick, engine::Behaviour)
public:
    void Awake() override;
    // The sound once on the effect source; nothing without an audio manager or a sound.
    void PlaySound();

    engine::Ref<engine::Button> button;
    engine::AudioClipRef sound;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("sound", sound);
    }
    static void DeclareMethods(engine::MethodRegistrar<PlaySoundOnClick>& m) {
        m("PlaySound", &PlaySoundOnClick::PlaySound);
    }
};
