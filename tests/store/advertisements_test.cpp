// The ads front on the local remote-configuration services: where its settings come from,
// which adapters it makes, and the interstitial gate on the game clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "store/advertisements.h"
#include "store/google_service.h"
#include "store/iron_src_reward.h"
#include "support/engine_fixture.h"

using MyAPI::Advertisements;
using MyAPI::SupportedAdvertisers;

namespace {

// Builds a settings entry with one enabled entry for platform 0. An entry that has only platform 1
// is reported as having no Android settings, as a later test shows.
MyAPI::AdvertiserSettings Network(SupportedAdvertisers network, bool useSDK = true) {
    MyAPI::AdvertiserSettings entry(network);
    entry.useSDK = useSDK;
    entry.platformSettings.push_back({.platform = 0, .enabled = true, .appId = "app"});
    return entry;
}

// Gives each test its own data folder and drives one front, front_, frame by frame. The remote
// file and the test controls have to be in place before the front is made, because its start-up
// reads them.
class AdsFrontTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests don't share files. For a parameterised test
        // that name contains a slash, which makes a nested path; create_directories builds the
        // levels in between.
        root_ = std::filesystem::path(::testing::TempDir()) / (std::string("kelvarin-ads-") + info->name());
        // An aborted run may have left files here, and an old remote file would change which
        // settings the front finds.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
    }
    void TearDown() override {
        // Workers are joined first, so that none is still running when the engine is torn down and
        // the folder deleted.
        engine::RemoteConfig::JoinWorkers();
        EngineFixture::TearDown();
        std::filesystem::remove_all(root_);
    }
    // A failed ASSERT here only leaves this helper; the calling test carries on with its failure
    // recorded.
    void WriteRemote(const std::string& json) {
        ASSERT_TRUE(engine::DataFolder::WriteText(engine::RemoteConfig::kFileName, json));
    }
    // A front whose scene default runs the inert network 2, and `extra` after it.
    Advertisements* MakeFront() {
        front_ = MakeWith<Advertisements>("Ads");
        // The second entry is switched off, so a front that falls back on these settings makes one
        // adapter, IronSource. That is how the tests tell the fallback from remote settings, which
        // name Facebook.
        front_->adSettings.advertiserSettings = {Network(SupportedAdvertisers::IronSource),
                                                 Network(SupportedAdvertisers::Facebook, false)};
        return front_;
    }
    // Stops at the first frame with isInit set, or after maxFrames, so a front that never
    // initialises fails the test instead of hanging it. The default leaves room for the time-out
    // of a silent first service.
    bool RunUntilInitialised(int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !front_->isInit; ++i) Frame();
        return front_->isInit;
    }
    // Steps the engine and then pumps the platform once, so a frame count is also a count of pumps
    // made here.
    void Frame() {
        Step();
        engine::Platform::Pump();
    }
    // Keeps the order of allAdvertisers, since the order decides which network is asked first.
    std::vector<SupportedAdvertisers> Networks() const {
        std::vector<SupportedAdvertisers> types;
        for (const auto& a : front_->allAdvertisers) types.push_back(a.typeAds);
        return types;
    }

    std::filesystem::path root_;
    Advertisements* front_ = nullptr;
};

// Each source of settings, and which adapters come out of it, in order. One process per row:
// the second service keeps what it activated, and the 10-s cap runs on real time.
struct SettingsRow {
    const char* name;
    const char* file;  // null: no remote file
    // Applied before the front is made; a default value leaves the services at their normal test
    // behaviour.
    engine::RemoteConfig::TestControls controls;
    std::vector<SupportedAdvertisers> expected;
    std::vector<std::string> errors;  // error lines expected besides "allAdvertisers="
    const char* logLine;              // a plain line expected, or null
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const SettingsRow& row, std::ostream* os) { *os << row.name; }

// Must stay above kSettingsRows, which copies it during static initialisation; within one source
// file that runs from top to bottom.
const std::vector<SupportedAdvertisers> kSceneDefault = {SupportedAdvertisers::IronSource};

// "valid" lists 4 before 2 and expects Facebook before IronSource, so the file's order wins. An
// empty object, an absent key, malformed text and an empty list each fall back on the scene
// default, but only malformed text adds an error line. With the first service silent, the second
// one's settings go through the same choice: a good list is used, while a missing file or
// malformed text ends at the default.
const SettingsRow kSettingsRows[] = {
    {"valid",
     R"({"APIInfo": {"lastTimeShowInterstitial": 5, "advertiserSettings": [)"
     R"({"advertiser": 4, "useSDK": true}, {"advertiser": 2, "useSDK": true}]}})",
     {}, {SupportedAdvertisers::Facebook, SupportedAdvertisers::IronSource}, {}, "load={"},
    {"emptyObject", R"({"APIInfo": "{}"})", {}, kSceneDefault, {}, "load={}"},
    {"absentKey", R"({"other": 1})", {}, kSceneDefault, {}, "load={}"},
    {"malformed", R"({"APIInfo": "{\"advertiserSettings\": ["})", {}, kSceneDefault,
     {"json error format={\"advertiserSettings\": ["}, nullptr},
    {"emptyList", R"({"APIInfo": {"advertiserSettings": []}})", {}, kSceneDefault, {}, nullptr},
    {"silentFirstSecondServes", R"({"APIInfo": {"advertiserSettings": [{"advertiser": 4, "useSDK": true}]}})",
     {.firstSilent = true}, {SupportedAdvertisers::Facebook}, {}, "Time out remote velmora"},
    {"silentFirstSecondFails", nullptr, {.firstSilent = true}, kSceneDefault, {}, "FirebaseRemote - key APIInfo"},
    {"silentFirstMalformedSecond", R"({"APIInfo": "[1"})", {.firstSilent = true}, kSceneDefault,
     {"json error format=[1"}, nullptr},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AdsSettingsSourceTest : public AdsFrontTest, public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(AdsSettingsSourceTest, ChoosesTheAdapters) {
    const SettingsRow& row = GetParam();
    if (row.file != nullptr) WriteRemote(row.file);
    engine::RemoteConfig::SetTestControls(row.controls);
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    EXPECT_EQ(Networks(), row.expected);
    // The summary is logged at error level even on success, so each row expects it once, with the
    // number of adapters made.
    EXPECT_EQ(ErrorCount("allAdvertisers=" + std::to_string(row.expected.size())), 1u);
    for (const std::string& error : row.errors) EXPECT_EQ(ErrorCount(error), 1u) << error;
    if (row.logLine != nullptr) {
        EXPECT_FALSE(Lines(engine::LogLevel::Log, row.logLine).empty()) << row.logLine;
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so a row's name must not
// contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Rows, AdsSettingsSourceTest, ::testing::ValuesIn(kSettingsRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFrontTest, AFirstAnswerAfterTheSecondPathInitialisedIsLoggedAndChangesNothing) {
    WriteRemote(R"({"APIInfo": {"advertiserSettings": [{"advertiser": 4, "useSDK": true}]}})");
    // The first answer is held back for 300 pumps while the wait below gives up after 290 frames
    // of one pump each. Initialisation inside that wait must therefore have come from the second
    // service.
    engine::RemoteConfig::SetTestControls({.firstAnswerPumps = 300});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised(290));
    EXPECT_EQ(front_->fetchedVelmoraStatus, 1);
    EXPECT_EQ(Networks(), std::vector{SupportedAdvertisers::Facebook});
    // These extra frames let the late first answer arrive. The status moves from 1 to 2 and the
    // answer is logged, but the adapters are neither replaced nor built again, so the summary line
    // still appears once.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(front_->fetchedVelmoraStatus, 2);
    EXPECT_FALSE(Lines(engine::LogLevel::Log, "load={").empty());
    EXPECT_EQ(Networks(), std::vector{SupportedAdvertisers::Facebook});
    EXPECT_EQ(ErrorCount("allAdvertisers="), 1u);
}

TEST_F(AdsFrontTest, TheInterstitialGateRunsOnGameTimeAndRestartsWithoutAReadyNetwork) {
    engine::RemoteConfig::SetTestControls({});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    int closed = 0;
    // No network here ever has an ad ready, so a request that passes the gate logs "no ads show
    // full" and a refused one does not. Comparing the line count before and after tells them
    // apart; the close callback cannot, as it runs in both cases.
    auto request = [&] {
        const std::size_t before = Lines(engine::LogLevel::Log, "no ads show full").size();
        front_->ShowInterstitial([&] { ++closed; });
        return Lines(engine::LogLevel::Log, "no ads show full").size() > before;  // passed the gate
    };
    EXPECT_TRUE(request()) << "the first request after initialisation passes";
    EXPECT_FALSE(request()) << "no ready network still restarted the cooldown";
    // On the front this field holds the time of the last request that passed, whereas the field of
    // the same name in the settings holds the cooldown in seconds. Setting it back by 19.9 s
    // leaves the request just short of the 20 s needed.
    front_->lastTimeShowInterstitial = engine::Time::time() - 19.9f;
    EXPECT_FALSE(request());
    front_->lastTimeShowInterstitial = engine::Time::time() - 20.0f;
    EXPECT_TRUE(request()) << "equality passes";
    // Two requests passed and two were refused, and all four called back.
    EXPECT_EQ(closed, 4) << "every request calls back at once";

    engine::Prefs::SetInt("RemoveAds", 1);
    // The cooldown is long over, so only the RemoveAds preference can refuse this request.
    front_->lastTimeShowInterstitial = engine::Time::time() - 100.0f;
    EXPECT_FALSE(request()) << "ads removed";
    EXPECT_EQ(closed, 5);
}

// Unlike an interstitial, a rewarded video that isn't ready gives no callback at all, not even one
// with false. A caller that waits for the callback must first ask whether a video is available.
TEST_F(AdsFrontTest, NoReadyRewardedVideoNeverCallsBackThroughFrontOrFacade) {
    engine::RemoteConfig::SetTestControls({});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    int calls = 0;
    front_->ShowRewardedVideo([&](bool) { ++calls; });
    EXPECT_FALSE(IronSrcReward::Instance()->IsReady());
    IronSrcReward::Instance()->Show(nullptr, [&](AdShowResult) { ++calls; });
    // The frames give a delayed callback the chance to show up before the count is checked.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(calls, 0);
    // An empty callback is rejected by an exception, even with no video ready.
    EXPECT_THROW(IronSrcReward::Instance()->Show(nullptr, nullptr), std::invalid_argument);
}

// The entry that can't be built stops the set-up of adapters: the valid network 2 behind it
// doesn't reach the interstitial list either. The front still counts as initialised, so
// interstitial requests call back at once and the game isn't held up.
TEST_F(AdsFrontTest, ANotImplementedNetworkEndsInitialisationWithAnErrorAndTheGameGoesOn) {
    WriteRemote(R"({"APIInfo": {"advertiserSettings": [{"advertiser": 3, "useSDK": true}, {"advertiser": 2, "useSDK": true}]}})");
    engine::RemoteConfig::SetTestControls({});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    EXPECT_EQ(ErrorCount("not implemented"), 1u);
    EXPECT_TRUE(front_->interstitialAdvertisers.empty());
    int closed = 0;
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(front_->IsRewardVideoAvailable());
}

// A network that lacks settings for this platform is a milder case than one that isn't
// implemented. It keeps its place in both lists, makes no platform call, and the network after it
// is still set up.
TEST_F(AdsFrontTest, ANetworkWithoutAnAndroidEntryStaysIdleAndTheNextOneStillStarts) {
    WriteRemote(R"({"APIInfo": {"advertiserSettings": [{"advertiser": 1, "useSDK": true, "platformSettings": )"
                R"([{"platform": 1, "enabled": true, "appId": "ios"}]}, {"advertiser": 2, "useSDK": true}]}})");
    engine::RemoteConfig::SetTestControls({});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    EXPECT_EQ(Networks(), (std::vector{SupportedAdvertisers::Velmora, SupportedAdvertisers::IronSource}));
    EXPECT_EQ(front_->interstitialAdvertisers.size(), 2u) << "initialisation ran to its end";
    EXPECT_FALSE(Lines(engine::LogLevel::Log, " has no Android settings").empty());
    EXPECT_TRUE(engine::Platform::CallsNamed("VideoAdsInitialize").empty());
}

TEST_F(AdsFrontTest, RemoteValuesComeFromTheSecondServiceOnceReadyWithoutCarriageReturns) {
    // In a raw string \r\n stays as JSON escapes, so the carriage return exists only once the file
    // has been parsed.
    WriteRemote(R"({"GiftCodeTest": "a\r\nb", "count": 7})");
    engine::RemoteConfig::SetTestControls({.secondDelayMs = 50});
    MakeFront();
    // Nothing has been fetched yet, so the caller's default comes back.
    EXPECT_EQ(front_->GetStringRemoteConfig("GiftCodeTest", "none"), "none");
    ASSERT_TRUE(RunUntilInitialised());
    // The front can be initialised by the first service while the second, delayed by 50 ms, is
    // still at work. Joining waits for it; the repeated call checks that a join with nothing left
    // to wait for returns.
    engine::RemoteConfig::JoinWorkers();
    engine::RemoteConfig::JoinWorkers();
    EXPECT_EQ(front_->GetStringRemoteConfig("GiftCodeTest", "none"), "a\nb");
    // The default applies only until the service is ready. After that a missing key reads as an
    // empty string.
    EXPECT_EQ(front_->GetStringRemoteConfig("missing", "none"), "");
    EXPECT_EQ(front_->GetLongRemoteConfig("count", 0), 7);
}

}  // namespace

namespace {

// A broken file ends like an absent key, with "load={}" and the scene default, but it also logs an
// error that gives the file's full path.
TEST_F(AdsFrontTest, ARemoteFileThatDoesNotParseIsNamedAndReadsAsAbsent) {
    WriteRemote("{\"APIInfo\": ");
    engine::RemoteConfig::SetTestControls({});
    MakeFront();
    ASSERT_TRUE(RunUntilInitialised());
    EXPECT_EQ(Networks(), std::vector{SupportedAdvertisers::IronSource});
    const auto errors = Lines(engine::LogLevel::Error, "remote_config.json");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find((root_ / "remote_config.json").string()), std::string::npos) << errors[0];
    EXPECT_FALSE(Lines(engine::LogLevel::Log, "load={}").empty());
}

}  // namespace

namespace {

// Reads the template without instantiating it, so no front starts and no network is called.
// Advertiser 1 comes before 0, which the tests below see as Velmora ahead of Admob, and the third
// entry is switched off.
TEST_F(AdsFrontTest, TheFrontTemplateRunsTheLocalNetworksInOrder) {
    engine::GameObject* prototype = LoadTemplate("Store/Prefabs/AdsFront");
    ASSERT_NE(prototype, nullptr);
    const auto* front = prototype->GetComponent<Advertisements>();
    ASSERT_NE(front, nullptr);
    EXPECT_NE(prototype->GetComponent<GoogleService>(), nullptr);
    EXPECT_EQ(front->adSettings.lastTimeShowInterstitial, 20);
    ASSERT_EQ(front->adSettings.advertiserSettings.size(), 3u);
    EXPECT_EQ(front->adSettings.advertiserSettings[0].advertiser, 1);
    EXPECT_EQ(front->adSettings.advertiserSettings[1].advertiser, 0);
    EXPECT_FALSE(front->adSettings.advertiserSettings[2].useSDK);
    EXPECT_TRUE(front->adSettings.advertiserSettings[0].platformSettings.at(0).enabled);
}

}  // namespace

namespace {

// The shipped front on the local networks (video ads first, then mobile ads), answering at once.
class AdsFrontOnNetworksTest : public AdsFrontTest {
protected:
    void SetUp() override {
        AdsFrontTest::SetUp();
        // The controls and ad defaults must be set before Instantiate, because the new front
        // starts its fetch and loads its ads with them. Zero delays and no failures mean that both
        // networks have ads ready after Settle.
        engine::RemoteConfig::SetTestControls({});
        engine::MobileAds::ConfigureDefaults({.loadDelaySeconds = 0, .failuresFirst = 0, .adSeconds = 0});
        front_ = engine::Instantiate(LoadTemplate("Store/Prefabs/AdsFront"))->GetComponent<Advertisements>();
        ASSERT_TRUE(RunUntilInitialised());
        Settle();
    }
    // Each round waits for ad work to finish and then runs a frame to take in the result. One
    // result can start the next piece of work, such as a reload after a show, so a single round
    // would not be enough.
    void Settle() {
        for (int i = 0; i < 6; ++i) {
            engine::MobileAds::WaitIdle();
            Frame();
        }
    }
    // Which network served the last request of the kind logged as `line`.
    std::string ServedBy(const char* line) {
        const auto served = Lines(engine::LogLevel::Log, line);
        // Without this check back() would be called on an empty vector; "none" also makes a failed
        // expectation readable.
        if (served.empty()) return "none";
        return served.back().find("Velmora") != std::string::npos ? "video" : "mobile";
    }
};

TEST_F(AdsFrontOnNetworksTest, TheFirstReadyNetworkServesAndTheNextOneWhenItIsNot) {
    ASSERT_EQ(Networks(), (std::vector{SupportedAdvertisers::Velmora, SupportedAdvertisers::Admob}));
    std::vector<bool> paid;
    int closed = 0;
    // The video network's reloads after these shows find nothing.
    engine::VideoAds::SetLoadFailures("local-video-rewarded", -1);
    engine::VideoAds::SetLoadFailures("local-video-full", -1);
    // The ad loaded during SetUp is still there for one show, so the video network serves this
    // request. Its reload then fails, which leaves the mobile network for the next one.
    front_->ShowRewardedVideo([&](bool earned) { paid.push_back(earned); });
    EXPECT_EQ(ServedBy("Rewarded video loaded from "), "video");
    Settle();
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(ServedBy("ShowInterstitial="), "video");
    Settle();
    EXPECT_EQ(paid, std::vector{true});
    EXPECT_EQ(closed, 1);

    front_->ShowRewardedVideo([&](bool earned) { paid.push_back(earned); });
    EXPECT_EQ(ServedBy("Rewarded video loaded from "), "mobile");
    Settle();
    // The interstitial above restarted the cooldown, so the time is set back by the full 20 s.
    // Otherwise the gate would refuse before any network was asked.
    front_->lastTimeShowInterstitial = engine::Time::time() - 20.0f;
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(ServedBy("ShowInterstitial="), "mobile");
    Settle();
    EXPECT_EQ(paid, (std::vector{true, true}));
    EXPECT_EQ(closed, 2);
}

TEST_F(AdsFrontOnNetworksTest, TheGateHoldsWhileTheTimeScaleIsZero) {
    int closed = 0;
    front_->ShowInterstitial([&] { ++closed; });
    ASSERT_EQ(Lines(engine::LogLevel::Log, "ShowInterstitial=").size(), 1u);
    Settle();
    engine::Time::SetTimeScale(0);
    Step(90, 1.0 / 3);  // 30 s of real time, none of game time
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(Lines(engine::LogLevel::Log, "ShowInterstitial=").size(), 1u) << "refused: the cooldown stood still";
    // One callback came when the first ad closed and one straight away from the refused request.
    EXPECT_EQ(closed, 2);
    engine::Time::SetTimeScale(1);
    // 61 steps of a third of a second make about 20.3 s of game time. 60 steps would land on the
    // 20 s limit, where rounding could decide the result.
    Step(61, 1.0 / 3);
    Settle();
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(Lines(engine::LogLevel::Log, "ShowInterstitial=").size(), 2u);
}

// The preference blocks interstitials and banners before a network is asked, while a rewarded
// video still plays and pays. The refused interstitial calls back, so the game flow that waits for
// it goes on.
TEST_F(AdsFrontOnNetworksTest, RemovedAdsRefuseInterstitialsAndBannersButNotRewardedVideos) {
    engine::Prefs::SetInt("RemoveAds", 1);
    int closed = 0;
    front_->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "called back at once";
    front_->ShowBanner(MyAPI::BannerPosition::Bot, MyAPI::BannerType::SmartBanner, SupportedAdvertisers::Admob);
    Settle();
    EXPECT_TRUE(engine::Platform::CallsNamed("MobileAdsCreateBanner").empty());
    EXPECT_TRUE(Lines(engine::LogLevel::Log, "ShowInterstitial=").empty());
    std::vector<bool> paid;
    front_->ShowRewardedVideo([&](bool earned) { paid.push_back(earned); });
    Settle();
    EXPECT_EQ(paid, std::vector{true});
}

TEST_F(AdsFrontOnNetworksTest, ABannerOfAMissingPreferredNetworkComesFromTheFirstThatHasOne) {
    // IronSource isn't among this front's networks, so the front goes through its own list in
    // order. The video network logs that it has no banners and the mobile one serves.
    front_->ShowBanner(MyAPI::BannerPosition::Bot, MyAPI::BannerType::SmartBanner, SupportedAdvertisers::IronSource);
    Settle();
    EXPECT_FALSE(Lines(engine::LogLevel::Log, " has no banner ads").empty());
    EXPECT_EQ(ServedBy("Banner loaded from "), "mobile") << "the video network has no banners";
    EXPECT_TRUE(front_->isBannerOnScreen);
}

}  // namespace
