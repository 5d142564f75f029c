/*
 * Keeps one audio manager across scene loads, plays clips on its sources and gives buttons a click
 * sound. Instance and Awake share the static handle: whichever runs first fills it, and a manager
 * that finds another one there destroys its own object. Volume setters go through one helper that
 * writes both the mixer and the preference store, and PlayMusic sends the saved values back
 * through them before it starts a clip. A missing source means no sound, not an error.
 */
#include "core/music_manager.h"

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"

// Searches only while the handle is empty, so a call made before the manager's Awake already binds
// it; that Awake then finds itself in the handle and has nothing left to do.
MusicManager* MusicManager::Instance() {
    if (!_instance) {
        if (MusicManager* found = engine::FindObjectOfType<MusicManager>()) {
            _instance = found;
            engine::DontDestroyOnLoad(found->gameObject());
        }
    }
    return _instance.get();
}

void MusicManager::Awake() {
    if (!_instance) {
        _instance = this;
        engine::DontDestroyOnLoad(gameObject());
    } else if (_instance.get() != this) {
        // Removes the whole object, with any other components on it, not just this behaviour.
        engine::Destroy(gameObject());
    }
}

// The value is saved even without a mixer, so a later PlayMusic can still apply it. The decibels
// are not clamped here; callers keep them in range.
void MusicManager::ApplyVolume(std::string_view parameter, std::string_view key, float db) {
    if (mixer) mixer->SetFloat(parameter, db);
    engine::Prefs::SetFloat(key, db);
}

float MusicManager::MasterVolume() const {
    return engine::Prefs::GetFloat(MASTER_KEY, 0.0f);
}
void MusicManager::SetMasterVolume(float db) {
    ApplyVolume("MasterVolume", MASTER_KEY, db);
}
float MusicManager::MusicVolume() const {
    return engine::Prefs::GetFloat(MUSIC_KEY, 0.0f);
}
void MusicManager::SetMusicVolume(float db) {
    ApplyVolume("MusicVolume", MUSIC_KEY, db);
}
float MusicManager::SoundVolume() const {
    return engine::Prefs::GetFloat(SOUND_KEY, 0.0f);
}
void MusicManager::SetSoundVolume(float db) {
    ApplyVolume("SoundVolume", SOUND_KEY, db);
}

engine::AudioSource* MusicManager::SourceOf(SourceAudio source) const {
    switch (source) {
        case SourceAudio::Music:
            return musicSource.get();
        case SourceAudio::Effect:
            return effectSource.get();
        case SourceAudio::Shot:
            return shotSource.get();
        case SourceAudio::Coin:
            return coinSource.get();
    }
    // Reached only by a value outside the enum, such as a cast integer; callers treat it like an
    // unassigned source.
    return nullptr;
}

void MusicManager::PlaySingle(engine::AudioClipPtr clip, SourceAudio source) {
    engine::AudioSource* s = SourceOf(source);
    if (!clip || s == nullptr) return;
    s->SetClip(std::move(clip));
    s->Play();
}

void MusicManager::PlayOneShot(engine::AudioClipPtr clip, SourceAudio source) {
    engine::AudioSource* s = SourceOf(source);
    if (!clip || s == nullptr) return;
    if (source == SourceAudio::Coin) {
        s->SetClip(std::move(clip));
        s->Play();
    } else {
        s->PlayOneShot(std::move(clip));
    }
}

void MusicManager::PlaySingleOnShotSource(engine::AudioClipPtr clip) {
    if (!clip || !shotSource) return;
    shotSource->SetClip(std::move(clip));
    shotSource->Play();
}

void MusicManager::PlayLoopOnShotSource(engine::AudioClipPtr clip) {
    if (!clip || !shotSource) return;
    shotSource->SetClip(std::move(clip));
    // The loop flag belongs to the source, not to the clip, and stays set until
    // StopLoopOnShotSource clears it.
    shotSource->SetLoop(true);
    shotSource->Play();
}

void MusicManager::StopLoopOnShotSource() {
    if (!shotSource) return;
    shotSource->SetLoop(false);
    shotSource->Stop();
}

void MusicManager::RandomizeSfx(const std::vector<engine::AudioClipPtr>& clips) {
    if (clips.empty() || !effectSource) return;
    // Relies on the integer Range leaving out its upper bound: three clips must give 0, 1 or 2.
    const int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    const float pitch = engine::Random::Range(lowPitchRange, highPitchRange);
    effectSource->SetPitch(pitch);
    effectSource->SetClip(clips[index]);
    effectSource->Play();
}

void MusicManager::PlayMusic(engine::AudioClipPtr clip) {
    if (!clip) return;
    // Each getter falls back to 0 dB, so the first call also writes that default to the store.
    // This runs before the source check, so volumes are applied even when there is no music
    // source.
    SetMasterVolume(MasterVolume());
    SetMusicVolume(MusicVolume());
    SetSoundVolume(SoundVolume());
    if (!musicSource) return;
    musicSource->Stop();
    musicSource->SetClip(std::move(clip));
    musicSource->PlayDelayed(delayTime);
}

// Unlike PlayMusic, this leaves the mixer volumes as they are.
void MusicManager::RandomizeMusic(const std::vector<engine::AudioClipPtr>& clips) {
    if (clips.empty() || !musicSource) return;
    musicSource->Stop();
    musicSource->SetClip(clips[engine::Random::Range(0, static_cast<int>(clips.size()))]);
    musicSource->PlayDelayed(delayTime);
}

void MusicManager::StopMusic() {
    if (musicSource) musicSource->Stop();
}
void MusicManager::PauseMusic() {
    if (musicSource) musicSource->Pause();
}
void MusicManager::UnPauseMusic() {
    if (musicSource) musicSource->UnPause();
}
bool MusicManager::IsMusicPlaying() const {
    return musicSource && musicSource->isPlaying();
}

void PlaySoundOnClick::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    if (!button) return;
    // The listener holds a weak handle: a button that outlives this behaviour stays harmless.
    button->onClick.AddListener([self = engine::Ref<PlaySoundOnClick>(this)] {
        if (self) self->PlaySound();
    });
}

void PlaySoundOnClick::PlaySound() {
    if (MusicManager* music = MusicManager::Instance())
        music->PlayOneShot(sound.ptr(), MusicManager::SourceAudio::Effect);
}
