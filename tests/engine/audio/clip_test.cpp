/*
 * Checks that JSON sound descriptions become the right samples, by measuring the rendered wave
 * instead of comparing it with stored audio. The synthesis tests pass JSON text straight to
 * AudioClips::Synthesise, then judge level by the peak and pitch by counting zero crossings. Bad
 * descriptions must give no clip and an error that names the place. The loading tests go through
 * AudioClips::Load with files on disk and read the console to see what was reported. A last test
 * renders the clips in the content's Audio folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Takes the samples of all channels together. An empty clip gives 0, the same as silence.
float Peak(const AudioClip& clip) {
    float peak = 0.0f;
    for (float s : clip.data()) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Upward zero crossings of channel 0.
int Crossings(const AudioClip& clip) {
    // Samples are interleaved, so stepping by the channel count stays on channel 0. The loop
    // starts at the second frame because each sample is compared with the one before it; a wave
    // that begins at zero is not counted there.
    int n = 0;
    const auto& d = clip.data();
    const int step = clip.channels();
    for (std::size_t i = static_cast<std::size_t>(step); i < d.size();
         i += static_cast<std::size_t>(step)) {
        if (d[i - static_cast<std::size_t>(step)] < 0.0f && d[i] >= 0.0f) ++n;
    }
    return n;
}

// The path is only a label for error messages; nothing is read from it. A failure is recorded
// without ending the test and null is returned, so callers must assert before using the clip.
std::shared_ptr<AudioClip> Make(std::string_view json) {
    std::string error;
    auto clip = AudioClips::Synthesise(json, "Audio/Test.json", &error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

TEST(AudioClipTest, LayersRenderTheirWaveAtTheirPitchAndLength) {
    auto sine = Make(R"({"layers": [{"wave": "sine", "frequency": 441, "duration": 0.5,
                         "envelope": {"attack": 0, "release": 0}}]})");
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->samples(), kAudioSampleRate / 2);
    EXPECT_EQ(sine->channels(), 1);
    // 441 Hz for 0.5 s is 220.5 cycles, and the start of the first one is not counted.
    EXPECT_NEAR(Crossings(*sine), 220, 1);
    EXPECT_NEAR(Peak(*sine), 1.0f, 1e-3f);

    // The envelope shapes the level: a sustain of 0.25 after a short attack and decay.
    auto shaped =
        Make(R"({"layers": [{"wave": "square", "frequency": 100, "duration": 1, "volume": 0.8,
                           "envelope": {"attack": 0.01, "decay": 0.01, "sustain": 0.25, "release": 0.1}}]})");
    ASSERT_NE(shaped, nullptr);
    // Halfway through, the envelope is in its sustain: 0.8 x 0.25 = 0.2. A square wave is at full
    // level on either side of zero, so one sample's magnitude is enough.
    EXPECT_NEAR(std::fabs(shaped->data()[kAudioSampleRate / 2]), 0.2f, 1e-4f);
    // The full volume is reached only where attack turns into decay, so the nearest sample may
    // fall slightly short of 0.8.
    EXPECT_NEAR(Peak(*shaped), 0.8f, 2e-3f);
    EXPECT_LT(std::fabs(shaped->data().back()), 1e-3f);  // released to nothing at the end

    // An exponential sweep from 200 to 800 Hz over 1 s crosses zero about 600/ln 4 times.
    auto sweep = Make(
        R"({"layers": [{"wave": "saw", "frequency": 200, "frequencyEnd": 800, "duration": 1}]})");
    ASSERT_NE(sweep, nullptr);
    // The count is the integral of 200 x 4^t over one second, about 433. A linear sweep would
    // average 500 Hz and fail.
    EXPECT_NEAR(Crossings(*sweep), 600.0 / std::log(4.0), 4.0);

    // Layers start where they are told; the clip lasts until the last one ends.
    auto late = Make(
        R"({"layers": [{"wave": "sine", "frequency": 300, "start": 0.25, "duration": 0.25}]})");
    ASSERT_NE(late, nullptr);
    // 0.25 s of delay plus 0.25 s of sound. The clip is mono, so sample counts can be used
    // directly as offsets into its data.
    EXPECT_EQ(late->samples(), kAudioSampleRate / 2);
    const auto quarter = late->data().begin() + kAudioSampleRate / 4;
    EXPECT_TRUE(std::all_of(late->data().begin(), quarter, [](float s) { return s == 0.0f; }));
    EXPECT_GT(std::fabs(*std::max_element(quarter, late->data().end())), 0.5f);
}

TEST(AudioClipTest, SequencesLastTheirBeatsAndPanInStereo) {
    // The notes last 1 + 0.5 + 0.5 + 2 beats; the chord joined by "+" takes its length once, and
    // the rest "R" counts too.
    auto music = Make(R"({"channels": 2, "sequence": {"tempo": 120, "tracks": [
        {"wave": "triangle", "pan": -1, "notes": "C4:1 E4+G4:0.5 R:0.5 A4:2"}]}})");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->channels(), 2);
    // Samples are counted per channel, so the data holds twice as many values.
    EXPECT_EQ(music->samples(), 2 * kAudioSampleRate);  // 4 beats at 120 per minute
    float right = 0.0f, left = 0.0f;
    for (std::size_t i = 0; i < music->data().size(); i += 2) {
        left = std::max(left, std::fabs(music->data()[i]));
        right = std::max(right, std::fabs(music->data()[i + 1]));
    }
    EXPECT_GT(left, 0.5f);
    EXPECT_LT(right, 1e-6f);  // panned hard left
}

TEST(AudioClipTest, BadDescriptionsNameThePlace) {
    // `place` is only a part of the expected message, so the rest of the wording may change.
    struct Case {
        const char* json;
        const char* place;
    };
    // Syntax errors are placed by line, wrong values by their path in the document. Layers and
    // tracks count from 0, but notes count from 1. In the tempo case, 9 beats at one per minute
    // last 540 s, and seven tones at once make 3780 s; it is the sum that is refused.
    const Case cases[] = {
        {"{\n  \"layers\": [\n    {\"wave\": \"sine\",, }\n  ]\n}", "Audio/Test.json:3:"},
        {R"({"layers": [{"wave": "sqare", "frequency": 100, "duration": 1}]})",
         "/layers/0/wave: unknown wave \"sqare\""},
        {R"({"layers": [{"wave": "sine", "duration": 1}]})", "/layers/0: needs a \"frequency\""},
        {R"({"layers": [{"wave": "sine", "frequency": 100}]})", "/layers/0: needs a \"duration\""},
        {R"({"layers": [{"wave": "sine", "frequency": 100, "duraton": 1}]})",
         "/layers/0/duraton: unknown field"},
        {R"({"layers": [{"wave": "sine", "frequency": 30000, "duration": 1}]})",
         "/layers/0/frequency: 30000 is out of range"},
        {R"({"duration": 100000})", "/duration: 100000 is out of range"},
        {R"({"sequence": {"tracks": [{"wave": "sine", "notes": "C4 H4:1"}]}})",
         "/sequence/tracks/0/notes: note 2 \"H4:1\": unknown pitch \"H4\""},
        {R"({"sequence": {"tracks": [{"wave": "sine", "notes": "C4:x"}]}})",
         "note 1 \"C4:x\": the length"},
        {R"({"channels": 3, "duration": 1})", "/channels"},
        {R"({"sequence": {"tempo": 1, "tracks": [{"wave": "sine", "gate": 1,
             "notes": "C4+D4+E4+F4+G4+A4+B4:9"}]}})",
         "seconds of tones in all"},
        {R"([1, 2])", "Audio/Test.json:1:1: (root): must be an object"},
        {R"({})", "describes no sound"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClips::Synthesise(c.json, "Audio/Test.json", &error), nullptr) << c.json;
        EXPECT_NE(error.find(c.place), std::string::npos)
            << "error: " << error << "\nwanted: " << c.place;
    }
}

class AudioClipContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        // Errors are counted below, so lines left by earlier tests must go first.
        Console::ClearLines();
        // The process id keeps test processes running at the same time out of each other's files.
        root_ = std::filesystem::temp_directory_path() /
                ("kelvarin_clips_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Audio");
        Resources::SetContentRoot(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before the statement ends
        // and can be loaded right away.
        std::ofstream(root_ / name) << text;
    }
    std::filesystem::path root_;
};

TEST_F(AudioClipContentTest, BrokenFileIsReportedOnceAndPlaysSilence) {
    Write("Audio/Broken.json",
          "{\n  \"layers\": [{\"wave\": \"sine\", \"frequency\": -5, \"duration\": 1}]\n}");
    AudioClipPtr clip = AudioClips::Load("Audio/Broken");
    ASSERT_NE(clip, nullptr);
    // A broken file still gives a clip with a length, only a silent one, so callers need no
    // special case for it.
    EXPECT_TRUE(clip->isPlaceholder());
    EXPECT_GT(clip->samples(), 0);
    EXPECT_EQ(Peak(*clip), 0.0f);
    EXPECT_EQ(clip->name(), "Broken");
    EXPECT_EQ(Console::Count(LogLevel::Error, "Audio/Broken.json:2:44: /layers/0/frequency"), 1u);

    // Cached: the same stand-in, no second report.
    EXPECT_EQ(AudioClips::Load("Audio/Broken"), clip);
    EXPECT_EQ(Console::Count(LogLevel::Error, "Audio/Broken.json"), 1u);
}

TEST_F(AudioClipContentTest, MissingFileIsNoneAndNamed) {
    // Unlike a broken file, a missing one gives null and no placeholder.
    EXPECT_EQ(AudioClips::Load("Audio/Nothing"), nullptr);
    EXPECT_EQ(Console::Count(LogLevel::Error, "\"Audio/Nothing\""), 1u);
    EXPECT_EQ(AudioClips::Load("../etc/passwd"), nullptr);
}

TEST(AudioClipShippedTest, EveryShippedClipRenders) {
    Console::SetEcho(false);
    int clips = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(Resources::ContentRoot() / "Audio")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // Looks for the quoted word anywhere in the text, so a clip description containing it
        // would be skipped too.
        if (text.find("\"mixer\"") != std::string::npos) continue;
        const std::string path = "Audio/" + entry.path().stem().string();
        AudioClipPtr clip = AudioClips::Load(path);
        ASSERT_NE(clip, nullptr) << path;
        // A broken file would still load as a placeholder, so a non-null clip proves too little.
        // The peak check then catches valid descriptions that render next to nothing.
        EXPECT_FALSE(clip->isPlaceholder()) << path;
        EXPECT_GT(Peak(*clip), 0.01f) << path;
        ++clips;
    }
    // Without this, a folder with no clips would pass.
    EXPECT_GT(clips, 0);
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
