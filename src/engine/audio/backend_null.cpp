// The null backend: asks for exactly the frame's time and drops what it gets.
#include <algorithm>
#include <cmath>

#include "engine/audio/backend.h"

namespace engine::audio {

namespace {

class NullBackend final : public AudioSystem::Backend {
public:
    std::string_view name() const override { return "null"; }
    int FramesWanted(double seconds) override {
        // Carry the fraction over so playback time tracks the frame clock without drift.
        const double exact = remainder_ + std::max(0.0, seconds) * kAudioSampleRate;
        const double whole = std::floor(exact + 1e-9);
        remainder_ = std::max(0.0, exact - whole);
        return static_cast<int>(whole);
    }
    void Submit(std::span<const float>) override {}

private:
    double remainder_ = 0.0;
};

}  // namespace

std::unique_ptr<AudioSystem::Backend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

}  // namespace engine::audio
