// The mobile-ads adapter on the local network, whose events come on its own thread: every
// result reaches the game once, on the main thread; failed loads are retried within their
// bounds; banners are reused, rebuilt after a hide before loading, or refused without an id.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "store/custom_admob.h"
#include "store/runtime_helper.h"
#include "support/engine_fixture.h"

namespace Ads = engine::MobileAds;
using MyAPI::BannerPosition;
using MyAPI::BannerType;

namespace {

// Gives each test a fresh adapter on the local network. A test calls Initialize, acts on the
// adapter and then Settle, since an event from the network's thread reaches the game only through
// a later Step.
class CustomAdmobTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        MyUtils::RuntimeHelper::Init();
        // With no delays and no failures by default, a test configures only the unit it is about.
        Ads::ConfigureDefaults({.loadDelaySeconds = 0, .failuresFirst = 0, .adSeconds = 0});
        adapter_ = MakeWith<MyAPI::CustomAdmob>("Admob");
    }
    // The disabled entry of another platform stands first, so the adapter has to search the list
    // for its own entry instead of taking the front one.
    void Initialize(std::string banner = "banner") {
        adapter_->InitializeAds({{.platform = 1, .enabled = false},
                                 {.platform = 0, .enabled = true, .appId = "app", .idBanner = banner,
                                  .idInterstitial = "full", .idRewarded = "video"}});
        Settle();
    }
    // Lets the network deliver what is due and the main thread run what it was handed, until
    // neither has anything left.
    void Settle() {
        // One round is not enough: an event run by Step can ask for a new load, whose own events
        // need another wait and another step. Eight is a fixed bound, not a check that all is
        // quiet.
        for (int i = 0; i < 8; ++i) {
            Ads::WaitIdle();
            Step();
        }
    }
    // Counts since the start of the test, so a test that wants the calls of one step takes the
    // count before it and compares.
    static int Calls(const char* name, const std::string& unit) {
        int n = 0;
        for (const auto& call : engine::Platform::CallsNamed(name)) n += call.args.at(0) == unit;
        return n;
    }
    MyAPI::CustomAdmob* adapter_ = nullptr;
};

TEST_F(CustomAdmobTest, ARewardedShowAnswersOnceOnTheMainThreadByTheOrderOfItsEvents) {
    struct Case {
        const char* name;
        Ads::ShowOutcome outcome;
        bool closedFirst;
        bool paid;
    };
    const Case cases[] = {{"earned then closed", Ads::ShowOutcome::Finish, false, true},
                          {"closed without reward", Ads::ShowOutcome::Skip, false, false},
                          {"closed then earned", Ads::ShowOutcome::Finish, true, false},
                          {"failed to show after ready", Ads::ShowOutcome::Fail, false, false}};
    // The adapter is set up once for all cases, so from the second case on the availability check
    // also proves that the show before it loaded a new video.
    Initialize();
    const std::thread::id main = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(adapter_->IsRewardVideoAvailable());
        const int loads = Calls("MobileAdsLoad", "video");
        // Queued before the show, which takes its outcome from here.
        Ads::QueueShowOutcome(c.outcome, c.closedFirst);
        std::vector<bool> results;
        adapter_->ShowRewardVideo([&](bool paid) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            results.push_back(paid);
        });
        Settle();
        // Comparing the whole list checks the answer and its number together. In "closed then
        // earned" the close answers false, and the reward that follows must not add a true.
        EXPECT_EQ(results, std::vector{c.paid});
        // Closed-then-earned asks twice, the second time only if the first load is still on its way.
        EXPECT_GE(Calls("MobileAdsLoad", "video"), loads + 1) << "a new video loads";
    }
}

TEST_F(CustomAdmobTest, AnInterstitialClosesWithItsCallbackOrCallsBackNextFrameWhenNoneIsLoaded) {
    Initialize();
    ASSERT_TRUE(adapter_->IsInterstitialAvailable());
    int closed = 0;
    adapter_->ShowInterstitial([&] { ++closed; });
    Settle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(adapter_->isAdFullOpening);
    // One load at the start and one after the show.
    EXPECT_EQ(Calls("MobileAdsLoad", "full"), 2) << "reloaded at the close";

    // The interstitial already loaded is not affected; the delay holds for the load that follows
    // its close, which leaves the adapter with nothing to show.
    Ads::Configure("full", {.loadDelaySeconds = 60, .adSeconds = 0});
    adapter_->ShowInterstitial([&] { ++closed; });  // the reloaded one shows and closes
    Settle();
    ASSERT_FALSE(adapter_->IsInterstitialAvailable()) << "the next load takes a minute";
    // Without a loaded ad the callback still comes, but not from inside the call: the count stays
    // at 2 until a Step raises it to 3.
    adapter_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 2) << "not at once";
    Step();
    EXPECT_EQ(closed, 3) << "one frame later";
}

TEST_F(CustomAdmobTest, AFailingRewardedLoadIsAskedThreeTimesOverTwoFocusRegains) {
    // With -1 no load of this unit succeeds during the test, so the retry limits alone decide how
    // often it is asked.
    Ads::Configure("video", {.loadDelaySeconds = 0, .failuresFirst = -1});
    Initialize();
    EXPECT_EQ(Calls("MobileAdsLoad", "video"), 2) << "the first load and one retry at once";
    engine().SendApplicationFocus(false);
    engine().SendApplicationFocus(true);
    Settle();
    EXPECT_EQ(Calls("MobileAdsLoad", "video"), 3);
    // A further regain adds nothing: the first load, the immediate retry and the retry on the
    // first regain make three, and there it ends.
    engine().SendApplicationFocus(true);
    Settle();
    EXPECT_EQ(Calls("MobileAdsLoad", "video"), 3) << "the counter is never reset";
    EXPECT_FALSE(adapter_->IsRewardVideoAvailable());
}

TEST_F(CustomAdmobTest, BannersAreReusedRebuiltAfterAnEarlyHideAndRefusedWithoutAnId) {
    Initialize();
    std::vector<bool> reports;
    auto report = [&](bool shown, BannerPosition, BannerType) { reports.push_back(shown); };
    adapter_->ShowBanner(BannerPosition::Bot, BannerType::SmartBanner, report);
    Settle();
    adapter_->ShowBanner(BannerPosition::Bot, BannerType::SmartBanner, report);
    // No Settle follows the second ShowBanner, so a reused view has to report within the call.
    EXPECT_EQ(reports, (std::vector{true, true}));
    EXPECT_EQ(Calls("MobileAdsCreateBanner", "banner"), 1) << "the same place and type reuse the view";
    EXPECT_EQ(adapter_->GetBannerHeightInPixels(), 150.0f);

    // The minute's delay keeps the adaptive banner unloaded when HideBanner comes.
    Ads::Configure("banner", {.loadDelaySeconds = 60});
    adapter_->ShowBanner(BannerPosition::Bot, BannerType::Adaptive, report);
    EXPECT_EQ(Calls("MobileAdsCreateBanner", "banner"), 2) << "another type builds a new view";
    adapter_->HideBanner();
    // The waiting caller gets its false from HideBanner itself, before any Step.
    EXPECT_EQ(reports, (std::vector{true, true, false})) << "hidden before it loaded";
    EXPECT_TRUE(adapter_->forceReload);
    Ads::Configure("banner", {.loadDelaySeconds = 0});
    // Place and type are those of the last call, which alone would mean reuse; the flag set by the
    // early hide makes the adapter build a third view.
    adapter_->ShowBanner(BannerPosition::Bot, BannerType::Adaptive, report);
    Settle();
    EXPECT_EQ(Calls("MobileAdsCreateBanner", "banner"), 3);
    EXPECT_EQ(reports, (std::vector{true, true, false, true}));
}

TEST_F(CustomAdmobTest, WithoutABannerIdEveryBannerIsRefusedAtOnce) {
    Initialize("");
    std::vector<bool> reports;
    adapter_->ShowBanner(BannerPosition::Top, BannerType::Banner,
                         [&](bool shown, BannerPosition, BannerType) { reports.push_back(shown); });
    // Checked without a Settle: the refusal comes inside ShowBanner, and no view is asked for.
    EXPECT_EQ(reports, std::vector{false});
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Admob not support Banner").size(), 1u);
    EXPECT_TRUE(engine::Platform::CallsNamed("MobileAdsCreateBanner").empty());
}

TEST_F(CustomAdmobTest, AnInterstitialThatFailsToShowAfterItWasReadyStillClosesOnce) {
    Initialize();
    ASSERT_TRUE(adapter_->IsInterstitialAvailable());
    // The ad is loaded and available, yet its show fails; the caller waiting for the close must be
    // released all the same, and once.
    Ads::QueueShowOutcome(Ads::ShowOutcome::Fail);
    int closed = 0;
    adapter_->ShowInterstitial([&] { ++closed; });
    Settle();
    EXPECT_EQ(closed, 1);
}

TEST_F(CustomAdmobTest, ADisabledOrMissingAndroidEntryLeavesTheAdapterIdle) {
    // The first list has the Android entry switched off, the second has only an enabled entry for
    // another platform. Both carry ad ids, so ids alone must not start the network.
    const std::vector<MyAPI::PlatformSettings> lists[] = {
        {{.platform = 0, .enabled = false, .idInterstitial = "full", .idRewarded = "video"}},
        {{.platform = 1, .enabled = true, .idInterstitial = "full", .idRewarded = "video"}}};
    for (const auto& list : lists) {
        adapter_->InitializeAds(list);
        Settle();
        EXPECT_FALSE(adapter_->IsRewardVideoAvailable());
        EXPECT_FALSE(adapter_->IsInterstitialAvailable());
        EXPECT_TRUE(engine::Platform::CallsNamed("MobileAdsStart").empty());
    }
    // The log is read after both lists, so a count of one also says that the disabled entry is not
    // reported as missing.
    EXPECT_EQ(Lines(engine::LogLevel::Log, " has no Android settings").size(), 1u) << "the missing entry is named";
}

}  // namespace
