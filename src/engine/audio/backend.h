#pragma once
// Private to the audio module: where the mixed output goes.
//
// The audio system mixes on the main thread, in the frame loop's Audio phase, and hands the
// block to the backend. A device is fed through a queue rather than an audio callback, so no
// playback state is ever shared with the device's thread and nothing needs a lock.
#include <memory>
#include <span>
#include <string_view>

#include "engine/audio/audio.h"

namespace engine {

struct AudioSystem::Backend {
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;
    // Frames of output to mix now, for a frame that took `seconds` of real time.
    virtual int FramesWanted(double seconds) = 0;
    // Stereo interleaved samples, 2 per frame, unclipped.
    virtual void Submit(std::span<const float> stereo) = 0;
};

namespace audio {
std::unique_ptr<AudioSystem::Backend> MakeNullBackend();
// None (with a warning) when no sound device can be opened.
std::unique_ptr<AudioSystem::Backend> MakeDeviceBackend(double latencySeconds);
}  // namespace audio

}  // namespace engine
