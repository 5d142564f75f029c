#pragma once
// Public header of the audio module: clips synthesised from content descriptions, audio
// sources, mixers with exposed decibel parameters, and the audio system that mixes every
// playing source each frame into a backend (a sound device, or the null backend of tests and
// headless runs).
//
// Clocks. Audio plays in real time: the time scale does not slow or stop it. Playback
// advances in the frame loop's Audio phase by the frames the backend asks for: the null
// backend asks for exactly the frame's unscaled time, so a non-looping clip stops playing
// (isPlaying() false) in the first frame whose Audio phase reaches its end; the device
// backend keeps the device's queue filled a little ahead of what is heard.
//
// Levels. Every sample a source makes is scaled by the source's volume (times the one-shot's
// volume scale), zero when muted, then by the gain of its output mixer group and of that
// group's parents, then by the listener volume. A mixer parameter in decibels gives the gain
// 10^(dB/20); -80 dB or lower is silence, exactly 0.
//
// Ownership. Clips and mixers are shared, immutable-once-loaded resources held by
// shared_ptr: one instance per content file for the whole process. Sources are components;
// the audio system only keeps a list of the enabled ones and never owns them.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/object.h"

namespace engine {

class Engine;
class AudioMixer;
namespace detail {
struct AudioClipAccess;
}

// Output rate of the mixer and of every synthesised clip.
inline constexpr int kAudioSampleRate = 44100;

// ---- clips

// Float PCM in [-1, 1], interleaved by channel (mono or stereo).
class AudioClip {
public:
    // A clip made by code: `lengthSamples` frames of `channels` (1 or 2) at `frequency` Hz.
    // `data` is interleaved; missing samples read as silence, extra ones are dropped.
    // Invalid sizes give a clip of length 0.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency, std::vector<float> data = {});

    const std::string& name() const { return name_; }
    int samples() const { return samples_; }  // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const;  // seconds
    const std::vector<float>& data() const { return data_; }
    // Copies interleaved samples from frame `offsetSamples` on (wrapping round the clip,
    // as a looping source reads it). False for an empty clip or a negative offset.
    bool GetData(std::span<float> out, int offsetSamples) const;
    // The silent stand-in given for a description that did not load.
    bool isPlaceholder() const { return placeholder_; }
    // The resource path it was loaded from ("" for clips made by code).
    const std::string& resourcePath() const { return resourcePath_; }

private:
    friend struct detail::AudioClipAccess;
    std::string name_;
    std::string resourcePath_;
    std::vector<float> data_;
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = kAudioSampleRate;
    bool placeholder_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

namespace AudioClips {
// The clip described by "<content root>/<resourcePath>.json", synthesised on first use and
// cached for the process. A missing file is none with one error line naming the path. A
// description that does not parse or asks for something impossible is reported once with
// its file, line, column and JSON pointer ("Audio/Coin.json:3:14: /layers/0/wave: ...") and
// gives a short silent placeholder clip, so callers never crash on it.
AudioClipPtr Load(std::string_view resourcePath);

// Synthesises a clip from description text. None when it fails, with `error` set to
// "<shownName>:<line>:<column>: <pointer>: <what is wrong>". Nothing is logged or cached.
std::shared_ptr<AudioClip> Synthesise(std::string_view jsonText, std::string_view shownName,
                                      std::string* error);
}  // namespace AudioClips

// A clip field of a component or record, named by resource path in content:
//     AudioClipRef sound;   v("sound", sound);   // JSON: "sound": "Audio/Click"
// Copies share the clip.
class AudioClipRef final : public ResourceSlot {
public:
    AudioClipRef() = default;
    explicit AudioClipRef(std::string_view path) { SetPath(path); }
    AudioClipRef(AudioClipPtr clip) : clip_(std::move(clip)) {
        if (clip_) path_ = clip_->resourcePath();
    }

    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;

    const AudioClip* get() const { return clip_.get(); }
    const AudioClip* operator->() const { return clip_.get(); }
    explicit operator bool() const { return clip_ != nullptr; }
    operator AudioClipPtr() const { return clip_; }
    const AudioClipPtr& ptr() const { return clip_; }

private:
    std::string path_;
    AudioClipPtr clip_;
};

// ---- mixers

// One group of a mixer. Owned by its mixer; valid while the mixer is.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }
    // Linear gain of this group's volume times its parents' (0 when any is silent).
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* parent_ = nullptr;
    int volumeParam_ = -1;     // index of the exposed parameter driving the volume, or -1
    float fixedVolumeDb_ = 0;  // the volume when no parameter is exposed
};

// A tree of groups whose volumes (in dB) are set through exposed parameters by name.
class AudioMixer {
public:
    struct GroupDef {
        std::string name;
        std::string parent;         // "" for the root group
        std::string exposedVolume;  // name of the parameter that sets its volume ("": none)
        float volumeDb = 0.0f;      // starting volume
    };

    // Groups in parent-before-child order. Bad definitions (duplicate or unknown names, a
    // second root) are skipped with an error line.
    AudioMixer(std::string name, const std::vector<GroupDef>& groups);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // "Master" with "Music" and "Sound" under it, exposed as "MasterVolume", "MusicVolume"
    // and "SoundVolume", all at 0 dB.
    static std::shared_ptr<AudioMixer> CreateDefault(std::string name = "MainMixer");

    // The mixer described by "<resourcePath>.json" ({"kind": "mixer", "groups": [...]}),
    // cached for the process. Missing or malformed: none, logged with file and place.
    static std::shared_ptr<AudioMixer> Load(std::string_view resourcePath);

    const std::string& name() const { return name_; }
    // The resource path it was loaded from ("" for mixers made by code).
    const std::string& resourcePath() const { return resourcePath_; }

    // Sets an exposed parameter in decibels. False (nothing changed, a warning logged) for an
    // unknown name or a value that is not a number.
    bool SetFloat(std::string_view name, float valueDb);
    // The parameter's current value; false (value untouched) for an unknown name.
    bool GetFloat(std::string_view name, float& valueDb) const;
    // Returns the parameter to its starting value.
    bool ClearFloat(std::string_view name);

    AudioMixerGroup* FindGroup(std::string_view name) const;
    // Groups whose path from the root ("Master/Music") contains `subPath`, in tree order.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;
    AudioMixerGroup* outputGroup() const {
        return groups_.empty() ? nullptr : groups_.front().get();
    }

    // 10^(dB/20); -80 dB and below (and NaN) give exactly 0.
    static float DecibelsToGain(float dB);
    static constexpr float kSilentDb = -80.0f;

private:
    friend class AudioMixerGroup;
    struct Param {
        std::string name;
        float value = 0.0f;
        float initial = 0.0f;
    };
    int FindParam(std::string_view name) const;

    std::string name_;
    std::string resourcePath_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Param> params_;
};

// A mixer field: "mixer": "Audio/MainMixer".
class AudioMixerRef final : public ResourceSlot {
public:
    AudioMixerRef() = default;
    explicit AudioMixerRef(std::string_view path) { SetPath(path); }
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;
    AudioMixer* get() const { return mixer_.get(); }
    AudioMixer* operator->() const { return mixer_.get(); }
    explicit operator bool() const { return mixer_ != nullptr; }

private:
    std::string path_;
    std::shared_ptr<AudioMixer> mixer_;
};

// A mixer group field: the mixer's path and the group's name, "Audio/MainMixer/Music".
// Keeps its mixer alive. A group of a mixer made by code has no path (it is not saved).
class AudioMixerGroupRef final : public ResourceSlot {
public:
    AudioMixerGroupRef() = default;
    explicit AudioMixerGroupRef(std::string_view path) { SetPath(path); }
    // A group of a mixer made by code; `mixer` must own `group`.
    AudioMixerGroupRef(std::shared_ptr<AudioMixer> mixer, AudioMixerGroup* group);
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;
    AudioMixerGroup* get() const { return group_; }
    AudioMixerGroup* operator->() const { return group_; }
    explicit operator bool() const { return group_ != nullptr; }

private:
    std::string path_;
    std::shared_ptr<AudioMixer> mixer_;
    AudioMixerGroup* group_ = nullptr;
};

// ---- the listener: process-wide output controls.
namespace AudioListener {
float volume();           // 1 by default
void SetVolume(float v);  // clamped to [0, 1]
bool pause();             // while set, every source holds its place and nothing is heard
void SetPause(bool paused);
}  // namespace AudioListener

// ---- sources

class AudioSystem;

// Plays a clip (Play), and any number of overlapping one-shots (PlayOneShot), through an
// optional mixer group. Needs a current AudioSystem to be heard and to advance; without one
// its calls still set its state, which then stands still.
//
// isPlaying() is true while the clip or a one-shot is playing, and while a delayed clip waits
// to start (not while paused). Stop ends both; Pause and UnPause hold and resume both.
// Disabling the source stops it; enabling it with playOnAwake set plays its clip. Changing
// the clip stops the clip's playback (one-shots go on). A source keeps at most 64 one-shots;
// a further one drops the oldest.
class AudioSource : public Behaviour {
    ENGINE_BEHAVIOUR(AudioSource, Behaviour)

public:
    AudioSource() = default;
    // Copies the settings; a copy is not playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_.ptr(); }
    void SetClip(AudioClipPtr clip);

    // Plays the clip from the start (from the end when the pitch is negative). Nothing
    // without a clip; a warning when the source is disabled or inactive.
    void Play();
    // Plays the clip after `delaySeconds` of real time (replacing an earlier schedule).
    void PlayDelayed(float delaySeconds);
    // Plays `clip` once over whatever the source plays, at volume() * volumeScale. Nothing
    // for a missing clip; a warning when the source is disabled or inactive.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    bool isPlaying() const;
    // Playback position of the clip in seconds / frames; setting it is clamped to the clip.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to [-3, 3]; negative plays backwards
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    AudioMixerGroup* outputAudioMixerGroup() const { return output_.get(); }
    void SetOutputAudioMixerGroup(AudioMixerGroupRef group) { output_ = std::move(group); }

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    friend class AudioSystem;
    struct Voice {
        AudioClipPtr clip;
        double position = 0.0;  // in clip frames, fractional
        float volumeScale = 1.0f;
    };
    enum class State : std::uint8_t { Stopped, Scheduled, Playing };

    bool CanPlay(std::string_view what) const;
    void StartClip();
    void Attach();
    void Detach();

    AudioClipRef clip_;
    AudioMixerGroupRef output_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;

    // Playback state (not copied).
    State state_ = State::Stopped;
    bool paused_ = false;
    std::int64_t delayFrames_ = 0;  // output frames left before a scheduled clip starts
    Voice main_;
    std::vector<Voice> oneShots_;
    AudioSystem* system_ = nullptr;
};

// ---- the audio system

// What a source started playing, recorded by the audio system for tests and diagnostics.
struct AudioPlayRecord {
    int frame = 0;        // Time::frameCount() when the sound started
    std::string clip;     // clip name
    std::string source;   // name of the source's object
    std::string group;    // output group name, "" when none
    float volume = 1.0f;  // source volume times the one-shot's scale
    float pitch = 1.0f;
    bool oneShot = false;
    bool muted = false;
};

enum class AudioBackendKind : std::uint8_t {
    Null,    // mixes into nothing; playback follows the frame clock exactly
    Device,  // the default sound device through SDL; falls back to Null when it cannot open
};

struct AudioSettings {
    AudioBackendKind backend = AudioBackendKind::Null;
    // Device backend: how far ahead of what is heard the device queue is kept filled.
    double deviceLatencySeconds = 0.06;
    // Most play records kept (oldest dropped).
    std::size_t recordCapacity = 4096;
};

// Mixes every enabled source in the engine's Audio phase. One is current at a time (the
// latest constructed); sources attach to it when enabled. Construct it after the engine and
// destroy it before: it registers a hook on `engine`.
class AudioSystem {
public:
    explicit AudioSystem(Engine& engine, AudioSettings settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    // "null" or "device".
    std::string_view backendName() const;

    // Sounds started so far, oldest first.
    const std::deque<AudioPlayRecord>& played() const { return played_; }
    void ClearPlayed() { played_.clear(); }
    // Peak absolute sample value of the output mixed in the latest Audio phase (both
    // channels), after every gain: what a listener would have heard at its loudest.
    float lastPeak() const { return lastPeak_; }
    // Frames of output mixed so far.
    std::int64_t framesMixed() const { return framesMixed_; }

    // Mixes `frames` frames of every attached source into `out` (stereo interleaved,
    // 2 * frames floats, overwritten) and advances their playback. The Audio phase calls it;
    // benchmarks and tools may call it directly.
    void Mix(std::span<float> out, int frames);

    struct Backend;  // private to the module

private:
    friend class AudioSource;
    void Attach(AudioSource* source);
    void Detach(AudioSource* source);
    void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);
    void RunFrame(Engine& engine);

    Engine* engine_;
    AudioSettings settings_;
    std::unique_ptr<Backend> backend_;
    std::uint32_t hook_ = 0;
    std::vector<AudioSource*> sources_;
    std::deque<AudioPlayRecord> played_;
    std::vector<float> buffer_;
    double frameRemainder_ = 0.0;
    float lastPeak_ = 0.0f;
    std::int64_t framesMixed_ = 0;
    AudioSystem* previous_ = nullptr;
};

}  // namespace engine
