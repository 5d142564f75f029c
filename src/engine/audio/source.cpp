// Audio sources: the clip, one-shots, and their playback state.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/base/base.h"

namespace engine {

namespace {
// One-shots kept per source; the oldest is dropped beyond this, so a runaway caller cannot
// make the mix grow without end.
constexpr std::size_t kMaxOneShots = 64;

// Backwards playback starts at the largest double below the clip's length, because MixVoice ends a
// non-looping voice whose position is at or past the length.
double StartPosition(const AudioClip& clip, float pitch) {
    return pitch < 0.0f ? std::nextafter(static_cast<double>(clip.samples()), 0.0) : 0.0;
}
}  // namespace

// Only the settings are copied. Voices, playback state and system_ are not, so a copy joins a
// system through its own Attach().
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      output_(other.output_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_),
      playOnAwake_(other.playOnAwake_) {}

AudioSource::~AudioSource() {
    // Mix walks raw pointers to its sources, so this one must leave the list before it dies.
    Detach();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again leaves it playing. A different one ends the main voice or a
    // pending start, while one-shots carry on.
    if (clip == clip_.ptr()) return;
    clip_ = AudioClipRef(std::move(clip));
    state_ = State::Stopped;
    main_ = Voice{};
}

bool AudioSource::CanPlay(std::string_view what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning("AudioSource on \"" + name() + "\": cannot " + std::string(what) +
                      " while the source is disabled or inactive");
    return false;
}

// Mix also calls this when a delay runs out, so the clip, start position and play record follow
// the settings of that moment, not those at PlayDelayed().
void AudioSource::StartClip() {
    state_ = State::Playing;
    delayFrames_ = 0;
    main_.clip = clip_.ptr();
    main_.volumeScale = 1.0f;
    main_.position = main_.clip ? StartPosition(*main_.clip, pitch_) : 0.0;
    if (system_ && main_.clip) system_->Record(*this, *main_.clip, volume_, false);
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("play")) return;
    paused_ = false;
    StartClip();
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (!clip_ || !CanPlay("play")) return;
    paused_ = false;
    // Negated so that NaN, too, starts the clip at once.
    if (!(delaySeconds > 0.0f)) {
        StartClip();
        return;
    }
    state_ = State::Scheduled;
    // Mix counts this down in output frames: with 1000 left and mixes of 800, the first leaves 200
    // and the second starts the clip at its frame 200.
    delayFrames_ = std::llround(static_cast<double>(delaySeconds) * kAudioSampleRate);
    main_ = Voice{clip_.ptr(), 0.0, 1.0f};
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || clip->samples() <= 0 || !CanPlay("play a one-shot")) return;
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    // The start position and the record need `clip`, which the push below moves away.
    const double start = StartPosition(*clip, pitch_);
    if (system_) system_->Record(*this, *clip, volume_ * volumeScale, true);
    oneShots_.push_back(Voice{std::move(clip), start, volumeScale});
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    paused_ = false;
    delayFrames_ = 0;
    main_.position = 0.0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // Mix skips a paused source whole, so a pending delay and the one-shots freeze as well.
    paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    // A pending delayed start counts as playing.
    return !paused_ && (state_ != State::Stopped || !oneShots_.empty());
}

float AudioSource::time() const {
    // A stopped source answers for the assigned clip, otherwise for the clip its voice holds. The
    // position counts clip frames: 22050 at 44100 Hz gives 0.5 s.
    const AudioClip* clip = state_ == State::Stopped ? clip_.get() : main_.clip.get();
    if (clip == nullptr || clip->frequency() <= 0) return 0.0f;
    return static_cast<float>(main_.position / clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* clip = state_ == State::Stopped ? clip_.get() : main_.clip.get();
    if (clip == nullptr || std::isnan(seconds)) return;
    SetTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * clip->frequency())));
}

int AudioSource::timeSamples() const {
    return static_cast<int>(main_.position);
}

void AudioSource::SetTimeSamples(int samples) {
    const AudioClip* clip = state_ == State::Stopped ? clip_.get() : main_.clip.get();
    if (clip == nullptr) return;
    // The inner max keeps the upper bound at 0 for an empty clip, as std::clamp needs low <= high.
    // In a 100-sample clip, 250 becomes 99.
    main_.position = std::clamp(samples, 0, std::max(0, clip->samples() - 1));
}

void AudioSource::SetVolume(float volume) {
    if (!std::isnan(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isnan(pitch)) pitch_ = std::clamp(pitch, -3.0f, 3.0f);
}

void AudioSource::Attach() {
    if (system_ == nullptr) {
        // With no current system the source stays unattached until the AudioSystem constructor
        // collects it.
        if (AudioSystem* system = AudioSystem::Current()) system->Attach(this);
    }
}

void AudioSource::Detach() {
    if (system_ != nullptr) system_->Detach(this);
}

void AudioSource::OnEnable() {
    // Attached first, so that StartClip() finds system_ and records the play.
    Attach();
    if (playOnAwake_ && clip_) {
        paused_ = false;
        StartClip();
    }
}

void AudioSource::OnDisable() {
    Stop();
    Detach();
}

void AudioSource::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("clip", clip_);
    v("outputAudioMixerGroup", output_);
    v("mute", mute_);
    v("playOnAwake", playOnAwake_);
    v("loop", loop_);
    v("volume", volume_);
    v("pitch", pitch_);
}

}  // namespace engine
