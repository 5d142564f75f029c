// The device backend: SDL's default output device, fed through its queue.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/base/base.h"

namespace engine::audio {

namespace {

// One frame is a left and a right float, 8 bytes; dividing by this turns SDL's byte count into
// frames.
constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));

class DeviceBackend final : public AudioSystem::Backend {
public:
    DeviceBackend(SDL_AudioDeviceID device, double latencySeconds)
        : device_(device), latency_(latencySeconds) {}
    ~DeviceBackend() override {
        // The device closes before its subsystem goes; the quit balances the init that
        // MakeDeviceBackend made.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view name() const override { return "device"; }

    int FramesWanted(double seconds) override {
        // Keep what is queued at about the latency plus one frame: the device drains the
        // queue at its own pace, and this follows it.
        const double queued = static_cast<double>(SDL_GetQueuedAudioSize(device_)) / kBytesPerFrame;
        // With a latency of 0.05 s and a frame of 0.02 s the target is 0.07 s of sound; if 0.04 s
        // is still queued, 0.03 s is asked for.
        const double target = (latency_ + std::max(0.0, seconds)) * kAudioSampleRate;
        // A queue already past the target asks for nothing, and a long stall asks for at most half
        // a second in one go.
        const double wanted = std::clamp(target - queued, 0.0, kAudioSampleRate * 0.5);
        return static_cast<int>(wanted);
    }

    void Submit(std::span<const float> stereo) override {
        if (stereo.empty()) return;
        // SDL copies what it queues, so this buffer can be reused for the next block.
        clipped_.resize(stereo.size());
        std::transform(stereo.begin(), stereo.end(), clipped_.begin(),
                       [](float s) { return std::clamp(s, -1.0f, 1.0f); });
        // The queue call comes first in the condition, so samples are still submitted after the
        // one warning has been given.
        if (SDL_QueueAudio(device_, clipped_.data(),
                           static_cast<Uint32>(clipped_.size() * sizeof(float))) != 0 &&
            !warned_) {
            warned_ = true;
            Debug::LogWarning(std::string("Audio: the sound device refused samples: ") +
                              SDL_GetError());
        }
    }

private:
    SDL_AudioDeviceID device_;
    double latency_;
    std::vector<float> clipped_;
    bool warned_ = false;
};

}  // namespace

std::unique_ptr<AudioSystem::Backend> MakeDeviceBackend(double latencySeconds) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(std::string("Audio: no sound system (") + SDL_GetError() +
                          "); playing silently");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the main thread
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Debug::LogWarning(std::string("Audio: no sound device (") + SDL_GetError() +
                          "); playing silently");
        // No DeviceBackend exists yet to balance the init, so it is undone here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; without this the queue would fill and nothing would play.
    SDL_PauseAudioDevice(device, 0);
    // The latency is held to at least 10 ms.
    return std::make_unique<DeviceBackend>(device, std::max(0.01, latencySeconds));
}

}  // namespace engine::audio
