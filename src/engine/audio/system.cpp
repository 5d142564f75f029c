// The audio system: attached sources, the per-frame mix, play records and the listener.
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/audio/backend.h"
#include "engine/base/base.h"
#include "engine/time/time.h"

namespace engine {

namespace {

AudioSystem* g_current = nullptr;

struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
ListenerState& Listener() {
    static ListenerState state;
    return state;
}

// Adds `count` clip frames from `pcm` on, one per output frame, into `out`.
void MixFrames(const float* pcm, int channels, float gain, float* out, int count) {
    if (channels == 2) {
        for (int k = 0; k < 2 * count; ++k) out[k] += pcm[k] * gain;
        return;
    }
    for (int k = 0; k < count; ++k) {
        const float v = pcm[k] * gain;
        out[2 * k] += v;
        out[2 * k + 1] += v;
    }
}

// Adds `frames` frames of one voice into `out` from frame `from` on and advances it.
// Returns false when a non-looping voice ran off its clip's end (or start, backwards).
bool MixVoice(const AudioClip& clip, double& position, double step, bool loop, float gain,
              float* out, int from, int frames) {
    const int n = clip.samples();
    if (n <= 0) return false;
    const double length = n;
    const int channels = clip.channels();
    const float* pcm = clip.data().data();
    if (gain == 0.0f || step == 0.0) {
        // Silent or frozen: only the place moves.
        position += step * (frames - from);
    } else {
        for (int i = from; i < frames;) {
            if (position >= length || position < 0.0) {
                if (!loop) return false;
                position -= std::floor(position / length) * length;
            }
            const int i0 = static_cast<int>(position);
            if (step == 1.0 && position == i0) {
                // Most voices: a clip at the output rate, played from a whole frame. Each
                // output frame then takes one clip frame unblended, so the run up to the
                // buffer's or the clip's end is mixed in one go (the same sums as below).
                const int run = std::min(frames - i, n - i0);
                MixFrames(pcm + channels * i0, channels, gain, out + 2 * i, run);
                position += run;
                i += run;
                continue;
            }
            const float frac = static_cast<float>(position - i0);
            int i1 = i0 + 1;
            if (i1 >= n) i1 = loop ? 0 : i0;
            float left, right;
            if (channels == 2) {
                left = pcm[2 * i0] + (pcm[2 * i1] - pcm[2 * i0]) * frac;
                right = pcm[2 * i0 + 1] + (pcm[2 * i1 + 1] - pcm[2 * i0 + 1]) * frac;
            } else {
                left = right = pcm[i0] + (pcm[i1] - pcm[i0]) * frac;
            }
            out[2 * i] += left * gain;
            out[2 * i + 1] += right * gain;
            position += step;
            ++i;
        }
    }
    if (position >= length || position < 0.0) {
        if (!loop) return false;
        position -= std::floor(position / length) * length;
    }
    return true;
}

// The largest magnitude among `samples`, passing over NaN as std::max does. Eight running
// maxima side by side, so the compiler keeps them in vector registers: a maximum taken
// through one value must wait for the last.
float Peak(std::span<const float> samples) {
    constexpr std::size_t kLanes = 8;
    auto larger = [](float a, float b) { return a > b ? a : b; };
    float lanes[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= samples.size(); i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) lanes[k] = larger(std::fabs(samples[i + k]), lanes[k]);
    }
    float peak = 0.0f;
    for (; i < samples.size(); ++i) peak = larger(std::fabs(samples[i]), peak);
    for (const float lane : lanes) peak = larger(lane, peak);
    return peak;
}

}  // namespace

namespace AudioListener {
float volume() {
    return Listener().volume;
}
void SetVolume(float v) {
    Listener().volume = std::isnan(v) ? Listener().volume : std::clamp(v, 0.0f, 1.0f);
}
bool pause() {
    return Listener().paused;
}
void SetPause(bool paused) {
    Listener().paused = paused;
}
}  // namespace AudioListener

AudioSystem::AudioSystem(Engine& engine, AudioSettings settings)
    : engine_(&engine), settings_(settings), previous_(g_current) {
    if (settings_.backend == AudioBackendKind::Device)
        backend_ = audio::MakeDeviceBackend(settings_.deviceLatencySeconds);
    if (!backend_) backend_ = audio::MakeNullBackend();
    g_current = this;
    hook_ = engine.AddPhaseHook(Phase::Audio, [this](Engine& e) { RunFrame(e); });
    // Sources enabled before the system existed join it now.
    for (AudioSource* source : FindObjectsOfType<AudioSource>()) {
        if (source->system_ == nullptr) Attach(source);
    }
}

AudioSystem::~AudioSystem() {
    engine_->RemovePhaseHook(hook_);
    for (AudioSource* source : sources_) source->system_ = nullptr;
    if (g_current == this) g_current = previous_;
}

AudioSystem* AudioSystem::Current() {
    return g_current;
}

std::string_view AudioSystem::backendName() const {
    return backend_->name();
}

void AudioSystem::Attach(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
    source->system_ = this;
}

void AudioSystem::Detach(AudioSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    source->system_ = nullptr;
}

void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, float volume,
                         bool oneShot) {
    AudioPlayRecord r;
    r.frame = Time::frameCount();
    r.clip = clip.name();
    r.source = source.gameObject() ? source.gameObject()->name() : std::string();
    r.group =
        source.outputAudioMixerGroup() ? source.outputAudioMixerGroup()->name() : std::string();
    r.volume = volume;
    r.pitch = source.pitch();
    r.oneShot = oneShot;
    r.muted = source.mute();
    played_.push_back(std::move(r));
    while (played_.size() > std::max<std::size_t>(1, settings_.recordCapacity)) played_.pop_front();
}

void AudioSystem::Mix(std::span<float> out, int frames) {
    frames = std::clamp(frames, 0, static_cast<int>(out.size() / 2));
    std::fill(out.begin(), out.begin() + 2 * frames, 0.0f);
    if (frames == 0 || AudioListener::pause()) return;
    const float listener = AudioListener::volume();
    float* buffer = out.data();

    for (AudioSource* s : sources_) {
        if (s->paused_) continue;
        const float group =
            s->outputAudioMixerGroup() ? s->outputAudioMixerGroup()->EffectiveGain() : 1.0f;
        const float level = s->mute_ ? 0.0f : std::clamp(s->volume_, 0.0f, 1.0f) * group * listener;
        const double pitch = std::clamp(static_cast<double>(s->pitch_), -3.0, 3.0);

        int from = 0;
        if (s->state_ == AudioSource::State::Scheduled) {
            if (s->delayFrames_ >= frames) {
                s->delayFrames_ -= frames;
            } else {
                from = static_cast<int>(s->delayFrames_);
                s->StartClip();
            }
        }
        if (s->state_ == AudioSource::State::Playing) {
            const AudioClip* clip = s->main_.clip.get();
            const double step = pitch * (clip ? clip->frequency() : 0) / kAudioSampleRate;
            if (clip == nullptr || !MixVoice(*clip, s->main_.position, step, s->loop_, level,
                                             buffer, std::min(from, frames), frames)) {
                s->state_ = AudioSource::State::Stopped;
                s->main_.position = 0.0;
            }
        }
        auto& shots = s->oneShots_;
        for (std::size_t i = 0; i < shots.size();) {
            AudioSource::Voice& v = shots[i];
            const double step = pitch * v.clip->frequency() / kAudioSampleRate;
            const float gain = level * std::clamp(v.volumeScale, 0.0f, 16.0f);
            if (MixVoice(*v.clip, v.position, step, false, gain, buffer, 0, frames)) {
                ++i;
            } else {
                shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

void AudioSystem::RunFrame(Engine& engine) {
    const int frames = backend_->FramesWanted(engine.clock().unscaledDeltaTime);
    buffer_.resize(static_cast<std::size_t>(2 * std::max(frames, 0)));
    Mix(buffer_, frames);
    lastPeak_ = Peak(buffer_);
    framesMixed_ += frames;
    backend_->Submit(buffer_);
}

}  // namespace engine
