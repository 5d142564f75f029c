// Audio clips: PCM storage, loading from content descriptions, and the clip field.
#include <algorithm>
#include <map>

#include "engine/audio/audio.h"
#include "engine/audio/clip_synth.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// Length of the stand-in for a description that did not load.
constexpr int kPlaceholderFrames = kAudioSampleRate / 10;

// One clip per content file, keyed by the file's absolute path so a changed content root
// never serves another folder's clip.
std::map<std::string, AudioClipPtr, std::less<>>& ClipCache() {
    // The map holds shared pointers, so a cached clip stays alive even when no one else uses it.
    static std::map<std::string, AudioClipPtr, std::less<>> cache;
    return cache;
}

// "Audio/Coin" and "Audio/Coin.json" both name the clip "Coin".
std::string ClipName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The size test keeps a name that is nothing but ".json" from becoming empty.
    if (name.size() > 5 && name.substr(name.size() - 5) == ".json") name.remove_suffix(5);
    return std::string(name);
}

}  // namespace

// The result is not null even for bad arguments: it is then a named clip without samples, on which
// GetData returns false.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency, std::vector<float> data) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    if (lengthSamples <= 0 || (channels != 1 && channels != 2) || frequency <= 0) {
        Debug::LogError("AudioClip::Create: \"" + clip->name_ +
                        "\" needs a positive length and rate and 1 or 2 channels");
        return clip;
    }
    clip->samples_ = lengthSamples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Missing samples become silence and surplus ones are cut, so data_ holds exactly samples_ *
    // channels_ values: 100 stereo samples make 200 floats.
    data.resize(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels), 0.0f);
    clip->data_ = std::move(data);
    return clip;
}

float AudioClip::length() const {
    return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f;
}

// Fills all of `out`, looping the clip as often as needed. The offset counts frames and wraps too:
// 250 in a clip of 100 starts at frame 50. The empty test also keeps the modulo from dividing by
// zero.
bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    if (data_.empty() || offsetSamples < 0) return false;
    std::size_t at =
        (static_cast<std::size_t>(offsetSamples) % static_cast<std::size_t>(samples_)) *
        static_cast<std::size_t>(channels_);
    for (float& s : out) {
        s = data_[at];
        if (++at == data_.size()) at = 0;
    }
    return true;
}

namespace AudioClips {

// The clip is assigned only once RenderDescription has returned, so null is the sign of a rejected
// description.
std::shared_ptr<AudioClip> Synthesise(std::string_view jsonText, std::string_view shownName,
                                      std::string* error) {
    std::shared_ptr<AudioClip> clip;
    content::ReadDescription(
        jsonText, shownName,
        [&](const audio::Json& root) {
            clip = audio::RenderDescription(root, ClipName(shownName));
        },
        error);
    return clip;
}

// Null means the file could not be read; a file with a bad description gives a short silent
// placeholder instead.
AudioClipPtr Load(std::string_view resourcePath) {
    std::string text, fileKey, error;
    bool missing = false;
    if (!audio::ReadContentFile(resourcePath, text, fileKey, missing, &error)) {
        Debug::LogError("Audio: no clip \"" + std::string(resourcePath) + "\": " + error);
        return nullptr;
    }
    auto& cache = ClipCache();
    // The key comes from reading the file, so a hit costs a read as well, but the text just read
    // is ignored in favour of the cached clip.
    if (auto it = cache.find(fileKey); it != cache.end()) return it->second;

    std::shared_ptr<AudioClip> clip = Synthesise(text, audio::ShownName(resourcePath), &error);
    bool placeholder = false;
    if (!clip) {
        Debug::LogError("Audio: bad clip description " + error + "; playing silence instead");
        clip = AudioClip::Create(ClipName(resourcePath), kPlaceholderFrames, 1, kAudioSampleRate);
        placeholder = true;
    }
    detail::AudioClipAccess::SetLoaded(*clip, std::string(resourcePath), placeholder);
    // Placeholders are cached too, so a bad description is rendered and reported once, not at each
    // Load.
    cache.emplace(fileKey, clip);
    return clip;
}

}  // namespace AudioClips

void AudioClipRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    // The path is kept even when loading gives null.
    clip_ = path_.empty() ? nullptr : AudioClips::Load(path_);
}

}  // namespace engine
