// The video-ads adapter on the local network: results through the front and the facade,
// reloads after failures, and a failing show that still releases its caller.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "store/advertisements.h"
#include "store/custom_velmora.h"
#include "store/iron_src_reward.h"
#include "support/engine_fixture.h"

using engine::VideoAds::ShowOutcome;

namespace {

// Sets up the front with one advertiser entry and drives it by frames. Loads and shows are
// answered through the platform's pump, so tests advance with Frame and not with Step alone.
class CustomVelmoraTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RemoteConfig::SetTestControls({});
        front_ = MakeWith<MyAPI::Advertisements>("Ads");
        MyAPI::AdvertiserSettings entry(MyAPI::SupportedAdvertisers::Velmora);
        entry.useSDK = true;
        entry.platformSettings.push_back(
            {.platform = 0, .enabled = true, .appId = "app", .idInterstitial = "full", .idRewarded = "video"});
        front_->adSettings.advertiserSettings = {entry};
    }
    void TearDown() override {
        // The workers are joined while the engine still stands, so none runs on into its teardown.
        engine::RemoteConfig::JoinWorkers();
        EngineFixture::TearDown();
    }
    void Frame() {
        Step();
        engine::Platform::Pump();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool StartUp() {
        // Waits for the rewarded video only, at most 600 frames; the return value then asks for
        // the interstitial too, and a timeout comes back as false.
        for (int i = 0; i < 600 && !(front_->isInit && front_->IsRewardVideoAvailable()); ++i) Frame();
        return front_->IsRewardVideoAvailable() && front_->IsInterstitialAvailable();
    }
    MyAPI::Advertisements* front_ = nullptr;
};

TEST_F(CustomVelmoraTest, OnlyACompletedVideoPaysAndEachShowAnswersOnceThenReloads) {
    struct Case {
        ShowOutcome outcome;
        AdShowResult expected;
    };
    const Case cases[] = {{ShowOutcome::Finish, AdShowResult::Finished},
                          {ShowOutcome::Skip, AdShowResult::Failed},
                          {ShowOutcome::Fail, AdShowResult::Failed}};
    engine::Prefs::SetInt("RemoveAds", 1);  // rewarded videos play all the same
    ASSERT_TRUE(StartUp());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        ASSERT_TRUE(IronSrcReward::Instance()->IsReady());
        engine::VideoAds::QueueShowOutcome(c.outcome);
        std::vector<AdShowResult> results;
        IronSrcReward::Instance()->Show(nullptr, [&](AdShowResult r) { results.push_back(r); });
        // Ten frames leave room for the answer and for the reload that the next case's IsReady
        // check needs.
        Frames(10);
        EXPECT_EQ(results, std::vector{c.expected});
    }
    // Two first loads, one for each ad kind, and three reloads make five; skipped and failed shows
    // reload as well.
    EXPECT_EQ(engine::Platform::CallsNamed("VideoAdsLoad").size(), 2u + 3u) << "a reload after each show";
}

TEST_F(CustomVelmoraTest, TwoFailedLoadsReloadFiveSecondsApartAndAThirdDoesNot) {
    engine::VideoAds::SetLoadFailures("video", -1);
    // StartUp would run to its limit here, since the video never becomes available, so only the
    // initialization is awaited.
    for (int i = 0; i < 60 && !front_->isInit; ++i) Frame();
    ASSERT_TRUE(front_->isInit);
    auto loads = [] {
        int n = 0;
        for (const auto& call : engine::Platform::CallsNamed("VideoAdsLoad")) n += call.args[0] == "video";
        return n;
    };
    Frames(5);
    EXPECT_EQ(loads(), 1);
    // At 60 frames a second the wait is 300 frames. 5 + 294 = 299 is just short of it, and the
    // next 12 frames carry the test past it to the second load.
    Frames(294);
    EXPECT_EQ(loads(), 1);
    Frames(12);
    EXPECT_EQ(loads(), 2);
    // Another five seconds bring the third load; the twelve seconds after that, more than two
    // waits long, must bring no fourth.
    Frames(5 * 60);
    EXPECT_EQ(loads(), 3);
    Frames(12 * 60);
    EXPECT_EQ(loads(), 3);
    EXPECT_FALSE(front_->IsRewardVideoAvailable());
}

}  // namespace
