// Mixers: group trees with exposed decibel parameters, loaded from content or made by code.
#include <cmath>
#include <map>

#include "engine/audio/audio.h"
#include "engine/audio/clip_synth.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// Users of the same file share one mixer, so a parameter set through one of them is heard by the
// others. The cache keeps the mixer, and with it those settings, when no one else holds it.
std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>>& MixerCache() {
    static std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> cache;
    return cache;
}

// Walks up to the root and puts each ancestor in front, giving for example "Master/Music".
std::string PathOf(const AudioMixerGroup* g) {
    std::string path = g->name();
    for (const AudioMixerGroup* p = g->parent(); p != nullptr; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// Reads a mixer description, calling content::Fail at the first thing it rejects.
std::vector<AudioMixer::GroupDef> ParseMixer(const audio::Json& doc) {
    using content::Child;
    using content::Fail;
    const content::DescriptionObject top(doc, "", {"kind", "groups"});
    // Unlike in a clip, the kind is required: when absent it reads as empty and fails here.
    if (top.Text("kind", "") != "mixer") Fail(top.At("kind"), "must be \"mixer\"");
    const audio::Json* list = top.Get("groups");
    if (list == nullptr || !list->is_array() || list->empty())
        Fail(top.At("groups"), "must be a list of groups");
    std::vector<AudioMixer::GroupDef> groups;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const content::DescriptionObject g((*list)[i], Child("/groups", i),
                                           {"name", "parent", "exposed", "volume"});
        AudioMixer::GroupDef def;
        def.name = g.Text("name", "");
        def.parent = g.Text("parent", "");
        def.exposedVolume = g.Text("exposed", "");
        if (const audio::Json* v = g.Get("volume")) {
            // Checked before the conversion, so get<float> is not given a value that is no number
            // or does not fit.
            if (!content::FitsFloat(*v)) Fail(g.At("volume"), "must be a number of decibels");
            def.volumeDb = v->get<float>();
        }
        if (def.name.empty()) Fail(g.pointer(), "needs a \"name\"");
        for (const AudioMixer::GroupDef& earlier : groups) {
            if (earlier.name == def.name)
                Fail(g.At("name"), Quoted(def.name) + " is already a group");
        }
        if (i == 0 && !def.parent.empty())
            Fail(g.At("parent"), "the first group is the root and has none");
        // Parents must come earlier in the list, which rules out cycles and lets the constructor
        // find each parent among the groups already made. A later group without a parent fails as
        // well, since no earlier name is empty.
        if (i > 0) {
            bool found = false;
            for (const AudioMixer::GroupDef& earlier : groups)
                found = found || earlier.name == def.parent;
            if (!found)
                Fail(g.At("parent"), Quoted(def.parent) + " is not a group listed before it");
        }
        groups.push_back(std::move(def));
    }
    return groups;
}

}  // namespace

float AudioMixer::DecibelsToGain(float dB) {
    // Written as a negated comparison so that NaN also gives silence, as does kSilentDb itself.
    if (!(dB > kSilentDb)) return 0.0f;
    // 0 dB gives 1, -6 dB about 0.5 and 20 dB gives 10.
    return static_cast<float>(std::pow(10.0, static_cast<double>(dB) / 20.0));
}

// Code can pass its own groups, so the rules of ParseMixer are checked again, but here a bad group
// is logged and skipped while the rest are built. Groups below one skipped for an unknown parent
// are then skipped too.
AudioMixer::AudioMixer(std::string name, const std::vector<GroupDef>& groups)
    : name_(std::move(name)) {
    for (const GroupDef& def : groups) {
        AudioMixerGroup* parent = def.parent.empty() ? nullptr : FindGroup(def.parent);
        if (FindGroup(def.name) != nullptr || (!def.parent.empty() && parent == nullptr) ||
            (def.parent.empty() && !groups_.empty())) {
            Debug::LogError("AudioMixer \"" + name_ + "\": group \"" + def.name +
                            "\" skipped (duplicate name, unknown parent or a second root)");
            continue;
        }
        auto group = std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup());
        group->name_ = def.name;
        // A plain pointer back to the mixer, as is the parent: a group is usable only while its
        // mixer lives at the same address.
        group->mixer_ = this;
        group->parent_ = parent;
        group->fixedVolumeDb_ = def.volumeDb;
        if (!def.exposedVolume.empty()) {
            // The first group keeps the parameter; this one falls back to its fixed volume.
            if (FindParam(def.exposedVolume) >= 0) {
                Debug::LogError("AudioMixer \"" + name_ + "\": parameter \"" + def.exposedVolume +
                                "\" is exposed twice");
            } else {
                // Stored as an index, which stays valid when params_ grows, as a pointer would
                // not.
                group->volumeParam_ = static_cast<int>(params_.size());
                // The volume is stored both as the current value and as the initial one that
                // ClearFloat goes back to.
                params_.push_back(Param{def.exposedVolume, def.volumeDb, def.volumeDb});
            }
        }
        // The groups are held by pointer, so the addresses kept as parents survive the vector's
        // growth.
        groups_.push_back(std::move(group));
    }
}

// The result is not cached, so each call makes a separate mixer with its own settings.
std::shared_ptr<AudioMixer> AudioMixer::CreateDefault(std::string name) {
    return std::make_shared<AudioMixer>(std::move(name),
                                        std::vector<GroupDef>{
                                            {"Master", "", "MasterVolume", 0.0f},
                                            {"Music", "Master", "MusicVolume", 0.0f},
                                            {"Sound", "Master", "SoundVolume", 0.0f},
                                        });
}

// Gives null both for an unreadable file and for a bad description. Failures are not cached, so
// the next Load tries again and reports again; there is no placeholder as there is for clips.
std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view resourcePath) {
    std::string text, fileKey, error;
    bool missing = false;
    if (!audio::ReadContentFile(resourcePath, text, fileKey, missing, &error)) {
        Debug::LogError("Audio: no mixer \"" + std::string(resourcePath) + "\": " + error);
        return nullptr;
    }
    auto& cache = MixerCache();
    if (auto it = cache.find(fileKey); it != cache.end()) return it->second;
    std::vector<GroupDef> groups;
    if (!content::ReadDescription(
            text, audio::ShownName(resourcePath),
            [&](const audio::Json& root) { groups = ParseMixer(root); }, &error)) {
        Debug::LogError("Audio: bad mixer description " + error);
        return nullptr;
    }
    const std::size_t slash = resourcePath.rfind('/');
    auto mixer = std::make_shared<AudioMixer>(
        std::string(slash == std::string_view::npos ? resourcePath
                                                    : resourcePath.substr(slash + 1)),
        groups);
    // A cached mixer keeps the path it was first loaded by.
    mixer->resourcePath_ = std::string(resourcePath);
    cache.emplace(fileKey, mixer);
    return mixer;
}

int AudioMixer::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Values are stored in decibels without a range limit. EffectiveGain reads them at each call, so
// no further update step is needed.
bool AudioMixer::SetFloat(std::string_view name, float valueDb) {
    const int i = FindParam(name);
    if (i < 0) {
        Debug::LogWarning("AudioMixer \"" + name_ + "\": no exposed parameter \"" +
                          std::string(name) + "\"");
        return false;
    }
    // NaN is refused and the previous value stays; stored, it would silence the group through
    // DecibelsToGain.
    if (std::isnan(valueDb)) {
        Debug::LogWarning("AudioMixer \"" + name_ + "\": \"" + std::string(name) +
                          "\" set to a value that is not a number; ignored");
        return false;
    }
    params_[static_cast<std::size_t>(i)].value = valueDb;
    return true;
}

// On an unknown name `valueDb` is left as it was, and nothing is logged, unlike in SetFloat.
bool AudioMixer::GetFloat(std::string_view name, float& valueDb) const {
    const int i = FindParam(name);
    if (i < 0) return false;
    valueDb = params_[static_cast<std::size_t>(i)].value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    const int i = FindParam(name);
    if (i < 0) return false;
    params_[static_cast<std::size_t>(i)].value = params_[static_cast<std::size_t>(i)].initial;
    return true;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_) {
        if (g->name_ == name) return g.get();
    }
    return nullptr;
}

// Matches any part of the full path, so "Master" finds the root and the groups below it, and an
// empty text finds all groups. The pointers belong to the mixer.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : groups_) {
        if (PathOf(g.get()).find(subPath) != std::string::npos) out.push_back(g.get());
    }
    return out;
}

// Multiplies the gains from this group up to the root, which amounts to adding the decibels: -6 dB
// under -6 dB gives about 0.25. One silent ancestor silences the group.
float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->parent_) {
        const float dB = g->volumeParam_ >= 0
                             ? g->mixer_->params_[static_cast<std::size_t>(g->volumeParam_)].value
                             : g->fixedVolumeDb_;
        gain *= AudioMixer::DecibelsToGain(dB);
    }
    return gain;
}

void AudioMixerRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    mixer_ = path_.empty() ? nullptr : AudioMixer::Load(path_);
}

// Testing mixer_ here relies on it being declared before group_ in the class, as members are
// initialised in that order. A group given without a mixer is dropped, since nothing would keep it
// alive.
AudioMixerGroupRef::AudioMixerGroupRef(std::shared_ptr<AudioMixer> mixer, AudioMixerGroup* group)
    : mixer_(std::move(mixer)), group_(mixer_ ? group : nullptr) {
    // A mixer made by code has no resource path, so the reference's path stays empty.
    if (group_ != nullptr && !mixer_->resourcePath().empty())
        path_ = mixer_->resourcePath() + "/" + group_->name();
}

void AudioMixerGroupRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    // Cleared first, so each early return below leaves an empty reference rather than the previous
    // group. The path itself is kept even on failure.
    mixer_ = nullptr;
    group_ = nullptr;
    if (path_.empty()) return;
    // The last slash divides the two, as mixer paths may have folders: "Audio/Main/Music" is group
    // "Music" of mixer "Audio/Main".
    const std::size_t slash = path_.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path_.size()) {
        Debug::LogError("Audio: mixer group \"" + path_ +
                        "\" must be written \"<mixer path>/<group name>\"");
        return;
    }
    mixer_ = AudioMixer::Load(std::string_view(path_).substr(0, slash));
    if (!mixer_) return;
    group_ = mixer_->FindGroup(std::string_view(path_).substr(slash + 1));
    if (group_ == nullptr) {
        Debug::LogError("Audio: mixer \"" + path_.substr(0, slash) + "\" has no group \"" +
                        path_.substr(slash + 1) + "\"");
        // Dropped so that the mixer and the group are either both set or both null.
        mixer_ = nullptr;
    }
}

}  // namespace engine
