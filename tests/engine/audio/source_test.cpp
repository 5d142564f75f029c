/*
 * Plays constant-level clips through an AudioSystem and reads the result from the mix's peak, the
 * source's state and the list of started sounds. The fixture steps the engine by 1/60 s, which is
 * 735 output samples at 44100 Hz, so durations can be stated as whole frame counts. One test
 * bypasses that clock and calls Mix directly to compare samples one by one. Others cover copied
 * objects, templates loaded from JSON, and the device backend, which builds its own engine instead
 * of using the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

// Frames of output per frame of the fixture's clock (1/60 s).
constexpr int kFrameSamples = kAudioSampleRate / 60;

// A clip whose every sample is `level`, so the mix's peak reads the gain applied to it.
AudioClipPtr Constant(std::string name, int frames, float level = 1.0f,
                      int frequency = kAudioSampleRate) {
    return AudioClip::Create(std::move(name), frames, 1, frequency,
                             std::vector<float>(static_cast<std::size_t>(frames), level));
}

// Adds an audio system to the engine fixture. The system is built from the running engine, so it
// is created after the base set-up and released before the base tear-down.
class AudioSourceTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        audio_ = std::make_unique<AudioSystem>(engine());
    }
    void TearDown() override {
        audio_.reset();
        EngineFixture::TearDown();
    }
    // Play-on-awake is turned off so that a source starts only when the test calls Play. Tests
    // about awake behaviour add the component themselves.
    AudioSource* MakeSource(std::string name = "Speaker") {
        AudioSource* s = MakeWith<AudioSource>(std::move(name));
        s->SetPlayOnAwake(false);
        return s;
    }
    AudioSystem& audio() { return *audio_; }

private:
    std::unique_ptr<AudioSystem> audio_;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthOnTheFrameClock) {
    struct Case {
        const char* name;
        int clipFrames;
        int clipRate;
        float pitch;
        int framesPlaying;  // frames after which isPlaying still holds; false one frame later
    };
    // Half a second is 22050 samples, or exactly 30 frames of 735, so the source still plays after
    // 29 and has ended after 30. Double pitch uses the clip up in 15 frames. The half-rate clip
    // has 11025 frames at 22050 Hz and so lasts half a second as well.
    const Case cases[] = {
        {"half a second", kAudioSampleRate / 2, kAudioSampleRate, 1.0f, 29},
        {"double pitch", kAudioSampleRate / 2, kAudioSampleRate, 2.0f, 14},
        {"half-rate clip", kAudioSampleRate / 4, kAudioSampleRate / 2, 1.0f, 29},
        {"backwards", kAudioSampleRate / 2, kAudioSampleRate, -1.0f, 29},
    };
    for (const Case& c : cases) {
        AudioSource* s = MakeSource(c.name);
        s->SetPitch(c.pitch);
        s->SetClip(Constant(c.name, c.clipFrames, 1.0f, c.clipRate));
        s->Play();
        EXPECT_TRUE(s->isPlaying()) << c.name;
        Step(c.framesPlaying);
        EXPECT_TRUE(s->isPlaying()) << c.name;
        Step();
        EXPECT_FALSE(s->isPlaying()) << c.name;
        EXPECT_EQ(s->time(), 0.0f) << c.name;  // back to the start once over
        // The source is removed before the next row, so rows do not mix into one another.
        Destroy(s->gameObject());
        Step();
    }
}

TEST_F(AudioSourceTest, TimeAdvancesInRealTimeLoopsAndHoldsWhilePaused) {
    AudioSource* s = MakeSource();
    s->SetClip(Constant("tone", kAudioSampleRate));  // one second
    s->SetLoop(true);
    s->Play();
    Time::SetTimeScale(0.0f);  // the game's pause does not stop sound
    Step(30);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);

    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Step(30);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    // A paused source keeps its position but adds nothing to the mix.
    EXPECT_EQ(audio().lastPeak(), 0.0f);

    s->UnPause();
    // The pause does not count: 30 + 45 frames make 1.25 s, and the one-second loop leaves 0.25 s.
    Step(45);  // 1.25 s in: wrapped round
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);

    // Unlike Pause, Stop also rewinds to the start.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayDelayedWaitsSilentlyButCountsAsPlaying) {
    AudioSource* s = MakeSource();
    s->SetClip(Constant("music", kAudioSampleRate));
    s->PlayDelayed(0.5f);
    EXPECT_TRUE(s->isPlaying());
    Step(30);  // 30 frames of 735 samples: exactly the delay
    EXPECT_EQ(audio().lastPeak(), 0.0f);
    EXPECT_TRUE(audio().played().empty());
    Step();
    // The delay used up 30 whole frames, so the first audible sample opens the 31st. The play is
    // recorded at that point and not when PlayDelayed was called.
    EXPECT_EQ(audio().lastPeak(), 1.0f);
    ASSERT_EQ(audio().played().size(), 1u);
    EXPECT_EQ(audio().played()[0].frame, 31);
}

TEST_F(AudioSourceTest, VolumeMuteAndMixerGroupsScaleWhatIsHeard) {
    auto mixer = AudioMixer::CreateDefault();
    struct Case {
        const char* name;
        float volume;
        bool mute;
        bool throughMusic;
        float masterDb;
        float musicDb;
        float peak;
    };
    // The clip's level is 1, so the peak equals volume times the group's effective gain. In the
    // "master and music -6 dB" row that is 0.5 * 0.5 * 0.5 = 0.125. The last row has no group and
    // stays at 1 although both mixer levels are at -80 dB.
    const Case cases[] = {
        {"full", 1.0f, false, true, 0.0f, 0.0f, 1.0f},
        {"half volume", 0.5f, false, true, 0.0f, 0.0f, 0.5f},
        {"muted", 1.0f, true, true, 0.0f, 0.0f, 0.0f},
        {"music -6 dB", 1.0f, false, true, 0.0f, -6.0206f, 0.5f},
        {"master and music -6 dB", 0.5f, false, true, -6.0206f, -6.0206f, 0.125f},
        {"music at -80 dB", 1.0f, false, true, 0.0f, -80.0f, 0.0f},
        {"no group ignores the mixer", 1.0f, false, false, -80.0f, -80.0f, 1.0f},
    };
    for (const Case& c : cases) {
        AudioSource* s = MakeSource(c.name);
        s->SetClip(Constant("hum", kAudioSampleRate));
        s->SetVolume(c.volume);
        s->SetMute(c.mute);
        if (c.throughMusic)
            s->SetOutputAudioMixerGroup(AudioMixerGroupRef(mixer, mixer->FindGroup("Music")));
        // One mixer serves all the rows, so both levels are set each time; otherwise a row would
        // inherit those of the row before.
        mixer->SetFloat("MasterVolume", c.masterDb);
        mixer->SetFloat("MusicVolume", c.musicDb);
        s->Play();
        Step();
        EXPECT_NEAR(audio().lastPeak(), c.peak, 1e-4f) << c.name;
        EXPECT_TRUE(s->isPlaying()) << c.name;  // silent sources still play
        EXPECT_GT(s->time(), 0.0f) << c.name;
        Destroy(s->gameObject());
        Step();
    }
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource* s = MakeSource("Effects");
    s->SetClip(Constant("bed", kAudioSampleRate, 0.25f));
    s->SetVolume(0.5f);
    s->Play();
    // The shot lasts ten frames, so the first one is still sounding when the second starts after
    // five.
    AudioClipPtr shot = Constant("shot", 10 * kFrameSamples, 0.5f);
    s->PlayOneShot(shot, 1.0f);
    Step(5);
    s->PlayOneShot(shot, 0.5f);
    Step();
    // 0.5 * (0.25 + 0.5 + 0.25): the bed and both shots at once.
    EXPECT_NEAR(audio().lastPeak(), 0.5f, 1e-5f);

    // Starts are listed in the order they happened: the clip, then the two shots.
    ASSERT_EQ(audio().played().size(), 3u);
    EXPECT_FALSE(audio().played()[0].oneShot);
    EXPECT_TRUE(audio().played()[1].oneShot);
    EXPECT_EQ(audio().played()[2].clip, "shot");
    EXPECT_EQ(audio().played()[2].source, "Effects");
    // The recorded volume is the source's 0.5 times the shot's own scale of 0.5.
    EXPECT_FLOAT_EQ(audio().played()[2].volume, 0.25f);

    s->Stop();  // ends the clip and every one-shot
    Step();
    EXPECT_EQ(audio().lastPeak(), 0.0f);
    EXPECT_FALSE(s->isPlaying());

    // A one-shot alone keeps the source playing until it is over; the clip is untouched.
    s->PlayOneShot(shot);
    // The shot fills ten frames, so nine leave it playing and the tenth ends it. The source's time
    // stays 0 because it follows the clip, not one-shots.
    Step(9);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, EnablingPlaysOnAwakeAndDisablingStops) {
    GameObject* go = MakeObject("Jingle");
    // The object is made inactive first so that the clip is in place before the component is
    // enabled and play-on-awake takes effect.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(Constant("jingle", kAudioSampleRate));
    EXPECT_FALSE(s->isPlaying());

    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Step();
    EXPECT_EQ(audio().lastPeak(), 1.0f);

    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    Step();
    EXPECT_EQ(audio().lastPeak(), 0.0f);

    s->Play();  // refused while disabled
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_EQ(Lines(LogLevel::Warning, "cannot play").size(), 1u);

    // Enabling again starts the clip again. The refused Play left no record, so the list holds
    // just the two starts caused by enabling.
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio().played().size(), 2u);
}

// The mix sample by sample, on a ramp whose every frame differs: clips at the output rate
// (mono and stereo, round a loop and off a clip's end) take their frames as they are, and a
// voice between two frames (another rate, or a pitch that left it there) blends them.
TEST_F(AudioSourceTest, MixFollowsTheClipFrameByFrame) {
    constexpr int kClip = 64;
    std::vector<float> mono(kClip), stereo(2 * kClip);
    for (int k = 0; k < kClip; ++k) {
        // The ramp starts at 1/64 rather than 0, so the first frame differs from silence.
        // Multiples of 1/64 are exact in a float, even after halving, which is why the checks
        // below can demand equality.
        mono[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) / kClip;
        stereo[static_cast<std::size_t>(2 * k)] = mono[static_cast<std::size_t>(k)];
        // The right channel is the negated left, so swapped or merged channels would show.
        stereo[static_cast<std::size_t>(2 * k + 1)] = -mono[static_cast<std::size_t>(k)];
    }
    // Reads the frame after the position too, so the position must stay below 63. The largest one
    // used below is 9.5.
    auto at = [&](double position) {  // the mono ramp read between frames
        const int i0 = static_cast<int>(position);
        const float frac = static_cast<float>(position - i0);
        const float a = mono[static_cast<std::size_t>(i0)], b = mono[static_cast<std::size_t>(i0 + 1)];
        return a + (b - a) * frac;
    };
    // Holds 200 interleaved stereo frames; the longest mix below asks for 150.
    std::vector<float> out(2 * 200);
    auto mix = [&](int frames) { audio().Mix(out, frames); };

    AudioSource* looping = MakeSource("looping");
    looping->SetClip(AudioClip::Create("ramp", kClip, 1, kAudioSampleRate, mono));
    looping->SetLoop(true);
    looping->SetVolume(0.5f);
    looping->Play();
    mix(150);
    // 150 samples go round the 64-frame clip more than twice: output 128 is clip frame 0 again.
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], 0.5f * mono[static_cast<std::size_t>(i % kClip)]) << i;
        // A mono clip goes equally to left and right.
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i + 1)], out[static_cast<std::size_t>(2 * i)]) << i;
    }
    // Silenced so that the next section hears a single voice.
    looping->Stop();

    AudioSource* once = MakeSource("once");
    once->SetClip(AudioClip::Create("pan", kClip, 2, kAudioSampleRate, stereo));
    once->Play();
    mix(40);
    mix(60);  // from the clip's 40th frame on, past its end
    for (int i = 0; i < 60; ++i) {
        // The second mix resumes at clip frame 40, so outputs 0 to 23 carry frames 40 to 63 and
        // the rest must be silent.
        const float left = 40 + i < kClip ? stereo[static_cast<std::size_t>(2 * (40 + i))] : 0.0f;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], left) << i;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i + 1)], -left) << i;
    }
    EXPECT_FALSE(once->isPlaying());

    AudioSource* halfRate = MakeSource("half rate");
    halfRate->SetClip(AudioClip::Create("slow ramp", kClip, 1, kAudioSampleRate / 2, mono));
    halfRate->Play();
    mix(20);
    // A clip at half the output rate moves on by half a frame per output sample, so odd outputs
    // lie midway between two clip frames.
    for (int i = 0; i < 20; ++i) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * i)], at(0.5 * i)) << i;
    halfRate->Stop();

    // Half pitch for three frames leaves the voice half way between two; at pitch 1 it
    // stays between them.
    AudioSource* bent = MakeSource("bent");
    bent->SetClip(AudioClip::Create("ramp again", kClip, 1, kAudioSampleRate, mono));
    bent->SetPitch(0.5f);
    bent->Play();
    mix(3);
    bent->SetPitch(1.0f);
    mix(4);
    // Three samples at pitch 0.5 leave the voice at 1.5, and it then reads 1.5, 2.5, 3.5 and 4.5.
    // Rounding the position when the pitch returns to 1 would fail here.
    for (int i = 0; i < 4; ++i) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * i)], at(1.5 + i)) << i;
}

TEST_F(AudioSourceTest, CopiesTakeTheSettingsButNotThePlayback) {
    AudioSource* s = MakeSource("Original");
    s->SetClip(Constant("loop", kAudioSampleRate));
    s->SetLoop(true);
    s->SetVolume(0.25f);
    s->Play();
    Step(3);
    // The copy is taken in mid-play so that a carried-over position or playing state would be
    // noticed.
    GameObject* copy = Instantiate(s->gameObject());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip(), s->clip());
    EXPECT_TRUE(c->loop());
    EXPECT_FLOAT_EQ(c->volume(), 0.25f);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->time(), 0.0f);
    c->Play();
    Step();
    EXPECT_NEAR(audio().lastPeak(), 0.5f, 1e-5f);  // both heard: the copy is mixed too
}

TEST_F(AudioSourceTest, TemplatesNameClipAndGroupByPath) {
    const auto root =
        std::filesystem::temp_directory_path() / ("kelvarin_speaker_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Audio");
    // With no attack or release the square wave is at full level from its first sample, so one
    // frame is enough to read the gain from the peak.
    std::ofstream(root / "Audio/Beep.json")
        << R"({"layers": [{"wave": "square", "frequency": 441, "duration": 1,
        "envelope": {"attack": 0, "release": 0}}]})";
    std::ofstream(root / "Audio/Mix.json")
        << R"({"kind": "mixer", "groups": [{"name": "Master"}, {"name": "Sound", "parent": "Master", "exposed": "SoundVolume"}]})";
    std::ofstream(root / "Speaker.json")
        << R"({"kind": "template", "name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": "Audio/Beep", "outputAudioMixerGroup": "Audio/Mix/Sound",
         "volume": 0.5, "loop": true, "playOnAwake": true}}]})";
    Resources::SetContentRoot(root);

    GameObject* prototype = Resources::Load<GameObject>("Speaker");
    ASSERT_NE(prototype, nullptr);
    GameObject* speaker = Instantiate(prototype);
    auto* s = speaker->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->name(), "Beep");
    ASSERT_NE(s->outputAudioMixerGroup(), nullptr);
    // The last part of "Audio/Mix/Sound" names the group, and the part before it is the mixer's
    // own path.
    EXPECT_EQ(s->outputAudioMixerGroup()->name(), "Sound");
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying());  // played on awake

    // This load must return the mixer that the source's group belongs to, or the change would not
    // be heard. The expected peak is volume 0.5 times group gain 0.5.
    AudioMixer::Load("Audio/Mix")->SetFloat("SoundVolume", -6.0206f);
    Step();
    EXPECT_NEAR(audio().lastPeak(), 0.25f, 1e-4f);
    EXPECT_EQ(ErrorCount(), 0u);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window build's backend, on SDL's dummy driver so the test needs no sound card.
TEST(AudioDeviceTest, DeviceBackendMixesAheadOfTheDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Console::SetEcho(false);
    Engine engine;
    // SDL picks its driver from the environment, so the variable above has to be set before the
    // audio system is built.
    AudioSystem audio(engine, {.backend = AudioBackendKind::Device, .deviceLatencySeconds = 0.05});
    ASSERT_EQ(audio.backendName(), "device");
    GameObject* go = GameObject::Create("Speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(Constant("tone", kAudioSampleRate, 0.5f));
    s->Play();
    // One step alone needs 735 samples, while the latency of 0.05 s needs 2205, so the count below
    // shows that mixing ran ahead.
    engine.Step(1.0 / 60.0);
    // The first frame fills the queue by the latency as well as the frame.
    EXPECT_GE(audio.framesMixed(), static_cast<std::int64_t>(0.05 * kAudioSampleRate));
    EXPECT_NEAR(audio.lastPeak(), 0.5f, 1e-5f);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace engine
