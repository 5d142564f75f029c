#pragma once
// The shipped "Level" scene with the ads front and the store in it, on a data folder of its
// own, stepped with the platform stand-ins pumped every frame as the app's runtime does.
#include <filesystem>
#include <memory>
#include <string>

#include "app/temp_dir.h"
#include "battle_fixture.h"
#include "battle/store_calls.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "store/advertisements.h"

namespace battle_testing {

class FlowFixture : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        engine::Platform::ClearCalls();  // the record is the process's: count this test's only
        root_ = kelvarin::testing::FreshDir("kelvarin-flow");
        engine::DataFolder::SetRoot(root_);
        input_ = std::make_unique<engine::InputSystem>(engine());
    }
    void TearDown() override {
        // The ad networks' stand-ins live as long as the process: undo NoVideos.
        engine::VideoAds::SetLoadFailures("local-video-rewarded", 0);
        engine::MobileAds::Configure("local-mobile-rewarded", {});
        input_.reset();
        engine::RemoteConfig::JoinWorkers();
        BattleFixture::TearDown();
        std::filesystem::remove_all(root_);
    }

    // Loads the battle without its level template (the rules are driven by hand) and runs
    // its first frame.
    void StartBattle(bool spawnLevel = false) {
        LoadBattle();
        battle()->SpawnLevel = spawnLevel;
        Frame();
    }
    void Frame(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            Step(1, dt);
            engine::Platform::Pump();
        }
    }
    // Real seconds, whatever the time scale.
    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Runs until the ads front has a rewarded video and an interstitial loaded; its gap
    // between interstitials is taken away so that every ask shows one.
    void WaitForAds() {
        ASSERT_TRUE(StepUntilPumped([] { return BattleStore::IsVideoReady(); })) << "no rewarded video loaded";
        MyAPI::Advertisements* front = MyAPI::Advertisements::Ins.get();
        ASSERT_TRUE(StepUntilPumped([front] { return front->IsInterstitialAvailable(); }));
        front->adSettingsCurrent.lastTimeShowInterstitial = 0;
    }
    // Neither network ever fills a rewarded video.
    static void NoVideos() {
        engine::VideoAds::SetLoadFailures("local-video-rewarded", -1);
        engine::MobileAds::Configure("local-mobile-rewarded", {.failuresFirst = -1});
    }
    bool StepUntilPumped(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static std::size_t Shown(const std::string& placement) {
        std::size_t n = 0;
        for (const engine::PlatformCall& call : engine::Platform::CallsNamed("VideoAdsShow")) n += call.args.at(0) == placement;
        return n;
    }
    static std::size_t Interstitials() { return Shown("local-video-full"); }
    static std::size_t RewardedVideos() { return Shown("local-video-rewarded"); }

    // The ship's lives run out.
    void Die() {
        battle()->life = 1;
        GameUtils::RaiseMessage(GameEvent::OnPlayerDead::Instance());
    }
    bool Shown(const engine::Ref<engine::GameObject>& object) const { return object && object->activeInHierarchy(); }
    std::string ContinueDigit() const { return hud()->continueText->text(); }

    void PressEscape() {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = engine::KeyCode::Escape;
        input_->Queue(e);
    }

    std::filesystem::path root_;
    std::unique_ptr<engine::InputSystem> input_;
};

}  // namespace battle_testing
