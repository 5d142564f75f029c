/*
 * Checks how mixer levels in decibels become linear gains and how those gains multiply from a
 * parent group down to its children. It uses the built-in default mixer, then a mixer loaded by
 * content path, then a broken description written to a temporary folder. Console echo is switched
 * off in the tests that count logged errors, and those counts are part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

TEST(AudioMixerTest, DecibelsToGain) {
    struct Case {
        float dB;
        float gain;
    };
    // Gain is 10^(dB/20), so -6.0206 dB halves the level. The -79 dB row sits just above the -80
    // dB cut-off and must still give a small non-zero gain.
    const Case cases[] = {
        {0.0f, 1.0f},    {-6.0206f, 0.5f}, {-20.0f, 0.1f},
        {-40.0f, 0.01f}, {6.0206f, 2.0f},  {-79.0f, 1.122e-4f},
    };
    for (const Case& c : cases) {
        // The tolerance scales with the expected gain, because a fixed one would let the 1.122e-4
        // row pass with 0.
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.dB), c.gain, c.gain * 1e-3f) << c.dB << " dB";
    }
    // Silence is exact, not merely small.
    for (float silent : {-80.0f, -80.5f, -200.0f, -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(AudioMixer::DecibelsToGain(silent), 0.0f) << silent << " dB";
    }
}

TEST(AudioMixerTest, ExposedParametersDriveGroupGainsDownTheTree) {
    Console::SetEcho(false);
    auto mixer = AudioMixer::CreateDefault();
    AudioMixerGroup* music = mixer->FindGroup("Music");
    AudioMixerGroup* sound = mixer->FindGroup("Sound");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(music->parent(), mixer->outputGroup());

    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -6.0206f));
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -6.0206f));
    // Music multiplies its own 0.5 by Master's 0.5, while Sound has only Master's 0.5 above it.
    EXPECT_NEAR(music->EffectiveGain(), 0.25f, 1e-4f);
    EXPECT_NEAR(sound->EffectiveGain(), 0.5f, 1e-4f);

    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -80.0f));
    EXPECT_EQ(music->EffectiveGain(), 0.0f);
    float value = 1.0f;
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    // The parameter reads back in decibels as set, even though the gain was cut to exactly 0.
    EXPECT_EQ(value, -80.0f);

    EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 0.0f);

    // Unknown names and NaN change nothing.
    EXPECT_FALSE(mixer->SetFloat("musicvolume", -10.0f));
    EXPECT_FALSE(mixer->GetFloat("Nope", value));
    // A failed lookup leaves the output argument as it was.
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(mixer->SetFloat("SoundVolume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(mixer->GetFloat("SoundVolume", value));
    EXPECT_EQ(value, 0.0f);

    const auto matching = mixer->FindMatchingGroups("Master/Mu");
    ASSERT_EQ(matching.size(), 1u);
    EXPECT_EQ(matching[0], music);
}

TEST(AudioMixerTest, ShippedMixerAndGroupReferencesShareOneInstance) {
    Console::SetEcho(false);
    AudioMixerRef mixer("Audio/MainMixer");
    ASSERT_TRUE(mixer);
    AudioMixerGroupRef music("Audio/MainMixer/Music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->audioMixer(), mixer.get());
    EXPECT_EQ(music.GetPath(), "Audio/MainMixer/Music");

    // Setting the level through one reference must show in the group obtained through the other.
    mixer->SetFloat("MasterVolume", -80.0f);
    EXPECT_EQ(music->EffectiveGain(), 0.0f);

    EXPECT_FALSE(AudioMixerGroupRef("Audio/MainMixer/Drums"));
    EXPECT_EQ(Console::Count(LogLevel::Error, "has no group \"Drums\""), 1u);
}

TEST(AudioMixerTest, BadMixerDescriptionIsReportedWithFileAndPlace) {
    Console::SetEcho(false);
    const auto root =
        std::filesystem::temp_directory_path() / ("kelvarin_mixer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Audio");
    std::ofstream(root / "Audio/Bad.json")
        << R"({"kind": "mixer", "groups": [{"name": "Master"}, {"name": "Music", "parent": "Main"}]})";
    Resources::SetContentRoot(root);
    EXPECT_EQ(AudioMixer::Load("Audio/Bad"), nullptr);
    // Column 78 is the opening quote of "Main", and index 1 in the path is the second group,
    // counted from zero.
    EXPECT_EQ(Console::Count(LogLevel::Error, "Audio/Bad.json:1:78: /groups/1/parent"), 1u);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
