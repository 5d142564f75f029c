#include <gtest/gtest.h>

#include "core/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// A clip whose every sample is 1, so the mix's peak reads the gain applied to it.
engine::AudioClipPtr Constant(std::string name, float seconds) {
    const int frames = static_cast<int>(seconds * engine::kAudioSampleRate);
    return engine::AudioClip::Create(std::move(name), frames, 1, engine::kAudioSampleRate,
                                     std::vector<float>(static_cast<std::size_t>(frames), 1.0f));
}

float Param(const MusicManager& music, std::string_view name) {
    float db = 1234.0f;
    EXPECT_TRUE(music.mixer->GetFloat(name, db)) << name;
    return db;
}

// The shipped manager template: four sources, music through the "Music" group and the others
// through "Sound", under "Master" of the main mixer.
class MusicManagerTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        audio = std::make_unique<engine::AudioSystem>(engine());
        // The mixer is cached for the process: start every case from its file's values.
        if (auto mixer = engine::AudioMixer::Load("Audio/MainMixer")) {
            for (const char* name : {"MasterVolume", "MusicVolume", "SoundVolume"}) mixer->ClearFloat(name);
        }
    }
    void TearDown() override {
        audio.reset();
        EngineFixture::TearDown();
    }
    MusicManager* Make() {
        engine::GameObject* prefab = LoadTemplate("Core/MusicManager");
        if (prefab == nullptr) return nullptr;
        return engine::Instantiate(prefab)->GetComponent<MusicManager>();
    }
    std::unique_ptr<engine::AudioSystem> audio;
};

TEST_F(MusicManagerTest, SavedVolumesAreAppliedToTheMixerWhenMusicStarts) {
    MusicManager* music = Make();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->mixer);
    EXPECT_EQ(MusicManager::Instance(), music);

    // Nothing saved: every volume reads 0 dB and the first PlayMusic sets the mixer to 0 dB.
    music->mixer->SetFloat("MusicVolume", -30.0f);
    EXPECT_EQ(music->MusicVolume(), 0.0f);
    music->PlayMusic(Constant("Tune", 2.0f));
    EXPECT_EQ(Param(*music, "MasterVolume"), 0.0f);
    EXPECT_EQ(Param(*music, "MusicVolume"), 0.0f);
    EXPECT_EQ(Param(*music, "SoundVolume"), 0.0f);
    Step(20);  // inside the 0.5 s start delay: nothing heard yet
    EXPECT_EQ(audio->lastPeak(), 0.0f);
    Step(20);
    EXPECT_NEAR(audio->lastPeak(), 1.0f, 1e-4f);

    // Saved values (as the settings panel leaves them) are written to the mixer again by the
    // next PlayMusic, even when something else changed the mixer since.
    engine::Prefs::SetFloat(MusicManager::MUSIC_KEY, MusicManager::MIN_VALUE);
    engine::Prefs::SetFloat(MusicManager::SOUND_KEY, -6.0f);
    music->PlayMusic(Constant("Tune", 2.0f));
    EXPECT_EQ(Param(*music, "MusicVolume"), -80.0f);
    EXPECT_EQ(Param(*music, "SoundVolume"), -6.0f);
    Step(40);
    EXPECT_TRUE(music->IsMusicPlaying());
    EXPECT_EQ(audio->lastPeak(), 0.0f);  // silenced through the mixer, not stopped

    music->SetMusicVolume(0.0f);
    EXPECT_EQ(engine::Prefs::GetFloat(MusicManager::MUSIC_KEY, 5.0f), 0.0f);
    Step();
    EXPECT_NEAR(audio->lastPeak(), 1.0f, 1e-4f);
}

TEST_F(MusicManagerTest, CoinSoundsRestartWhileEffectsOverlap) {
    MusicManager* music = Make();
    ASSERT_NE(music, nullptr);
    const auto coin = Constant("Coin", 0.5f);
    music->PlayOneShot(coin, MusicManager::SourceAudio::Coin);
    Step(5);
    music->PlayOneShot(coin, MusicManager::SourceAudio::Coin);
    Step();
    EXPECT_NEAR(audio->lastPeak(), 1.0f, 1e-4f);  // one coin sound at a time

    const auto effect = Constant("Boom", 0.5f);
    music->PlayOneShot(effect, MusicManager::SourceAudio::Effect);
    music->PlayOneShot(effect, MusicManager::SourceAudio::Effect);
    music->coinSource->Stop();
    Step();
    EXPECT_NEAR(audio->lastPeak(), 2.0f, 1e-4f);  // two effects overlap

    music->PlayOneShot(nullptr, MusicManager::SourceAudio::Shot);  // a missing clip: nothing
    music->PlayMusic(nullptr);
    EXPECT_FALSE(music->IsMusicPlaying());
}

TEST_F(MusicManagerTest, ClickSoundPlaysOnTheEffectSourceAndSurvivesALaterDuplicate) {
    MusicManager* music = Make();
    ASSERT_NE(music, nullptr);
    engine::GameObject* buttonObject = MakeObject("Play");
    buttonObject->AddComponent<engine::RectTransform>();
    auto* button = buttonObject->AddComponent<engine::Button>();
    auto* click = buttonObject->AddComponent<PlaySoundOnClick>();
    click->sound = engine::AudioClipRef(Constant("Click", 0.2f));
    EXPECT_EQ(click->button.get(), button);

    button->onClick.Invoke();
    Step();
    ASSERT_FALSE(audio->played().empty());
    EXPECT_EQ(audio->played().back().clip, "Click");
    EXPECT_EQ(audio->played().back().source, "Effect");
    EXPECT_TRUE(audio->played().back().oneShot);

    // A second manager (the first scene loaded again) removes itself; the kept one plays on.
    MusicManager* duplicate = Make();
    ASSERT_NE(duplicate, nullptr);
    Step();
    EXPECT_EQ(MusicManager::Instance(), music);
    engine::Destroy(click);
    Step();
    button->onClick.Invoke();  // the listener of a destroyed behaviour does nothing
    Step();
}

}  // namespace
