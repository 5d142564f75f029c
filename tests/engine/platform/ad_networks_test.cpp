// The two ad networks' stand-ins on the driven ad clock: each unit's load delay, fill and ad
// length from "ad_networks.json", a whole run's fill mode, and the one full-screen ad on
// screen, which a caller can end early.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "temp_data_folder.h"

namespace {

namespace AdNetworks = engine::AdNetworks;
namespace MobileAds = engine::MobileAds;
namespace VideoAds = engine::VideoAds;

// What the video network told its listener, as "event placement [state]" lines.
class Recorder : public VideoAds::Listener {
public:
    std::vector<std::string> events;
    void OnInitializationComplete() override { events.push_back("init"); }
    void OnInitializationFailed(int, const std::string&) override { events.push_back("init failed"); }
    void OnAdLoaded(const std::string& id) override { events.push_back("loaded " + id); }
    void OnFailedToLoad(const std::string& id, int, const std::string&) override { events.push_back("no fill " + id); }
    void OnShowFailure(const std::string& id, int, const std::string&) override { events.push_back("show failed " + id); }
    void OnShowStart(const std::string& id) override { events.push_back("start " + id); }
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string& id, int state) override {
        events.push_back("complete " + id + " " + std::to_string(state));
    }
    // Load and Show are handed this object as a plain pointer, so it has the network forget it
    // before its memory goes.
    ~Recorder() override { VideoAds::Forget(this); }
};

// Runs both networks on a clock that moves only when a test says so. Mobile events come in through
// callbacks that append to mobile_ under lock_, video events through video_. Each test loads and
// shows ads, calls Advance to have the results delivered, then compares the recorded names in
// order.
class AdNetworksTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        AdNetworks::UseManualClock(true);
    }
    void Write(const std::string& json) { ASSERT_TRUE(engine::DataFolder::WriteText(AdNetworks::kFileName, json)); }
    // Moves the clock and lets both networks deliver what is due.
    void Advance(double seconds) {
        // The clock moves first, so that whatever falls due is there to be delivered. WaitIdle
        // then lets the mobile callbacks finish, and Pump runs what waits for the platform's turn.
        // Advance(0) therefore still delivers events, without ageing any load or ad.
        AdNetworks::Advance(seconds);
        MobileAds::WaitIdle();
        engine::Platform::Pump();
    }
    // A mobile ad whose events are recorded by name, in order.
    MobileAds::AdId MobileAd(const std::string& unit, bool rewarded = false) {
        const MobileAds::AdId ad = rewarded ? MobileAds::CreateRewarded(unit) : MobileAds::CreateInterstitial(unit);
        // Each callback holds its own copy of this lambda, so it may run long after MobileAd has
        // returned. It captures only the fixture, which must outlive the ad's callbacks.
        auto note = [this](std::string what) {
            std::lock_guard guard(lock_);
            mobile_.push_back(std::move(what));
        };
        MobileAds::Subscribe(ad, {.loaded = [note] { note("loaded"); },
                                  .failedToLoad = [note](const std::string&) { note("no fill"); },
                                  .failedToShow = [note](const std::string&) { note("show failed"); },
                                  .opening = [note] { note("opening"); },
                                  .closed = [note] { note("closed"); },
                                  .earnedReward = [note] { note("earned"); }});
        return ad;
    }
    std::vector<std::string> Mobile() {
        std::lock_guard guard(lock_);
        // Takes the list and leaves it empty, so each check sees only the events since the
        // previous call, and an expectation of no events means nothing new.
        return std::exchange(mobile_, {});
    }

    std::mutex lock_;
    std::vector<std::string> mobile_;
    Recorder video_;
};

using Strings = std::vector<std::string>;

TEST_F(AdNetworksTest, TheFileSetsEachUnitsDelayFillAndLengthOnTheDrivenClock) {
    // A unit's own entry goes over the defaults. m-full takes the 2-s delay from the defaults and
    // sets its own fill and length; v-video, loaded further down, is not listed and gets the 2-s
    // delay too.
    Write(R"({"defaults": {"loadDelay": 2}, "units": {"m-full": {"fill": 1, "adSeconds": 5}, "v-never": {"fill": "never"}}})");
    AdNetworks::LoadSettings();

    const MobileAds::AdId full = MobileAd("m-full");
    MobileAds::Load(full);
    Advance(1.5);
    EXPECT_EQ(Mobile(), Strings{}) << "the default delay of the file holds";
    // 1.5 + 0.5 reaches the 2-s delay exactly. A fill of 1 makes the first load fail, so the
    // second load below, again 2 s long, is the one that succeeds.
    Advance(0.5);
    EXPECT_EQ(Mobile(), Strings{"no fill"}) << "fails once first";
    MobileAds::Load(full);
    Advance(2);
    EXPECT_EQ(Mobile(), Strings{"loaded"});
    MobileAds::Show(full);
    // Showing reports through a callback as well, so it takes a delivery round, but no time may
    // pass here: secondsLeft must still be the full 5 below.
    Advance(0);
    EXPECT_EQ(Mobile(), Strings{"opening"});
    auto shown = AdNetworks::Showing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->network, "mobile ads");
    EXPECT_EQ(shown->kind, "interstitial");
    EXPECT_EQ(shown->unitId, "m-full");
    EXPECT_DOUBLE_EQ(shown->secondsLeft, 5);
    // 4.5 of the 5 seconds leave the ad on screen; the next 0.5 ends it, which both the closed
    // event and the empty Showing() must tell.
    Advance(4.5);
    EXPECT_TRUE(AdNetworks::Showing());
    Advance(0.5);
    EXPECT_EQ(Mobile(), Strings{"closed"});
    EXPECT_FALSE(AdNetworks::Showing());

    VideoAds::Load("v-never", &video_);
    VideoAds::Load("v-video", &video_);
    Advance(1);
    EXPECT_EQ(video_.events, Strings{});
    Advance(1);
    // Both loads fall due at 1 + 1 = 2 s and are reported in the order they were asked for. The
    // extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(video_.events, (Strings{"no fill v-never", "loaded v-video"}));
    VideoAds::Show("v-video", &video_);
    shown = AdNetworks::Showing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->network, "video ads");
    EXPECT_EQ(shown->unitId, "v-video");
    EXPECT_DOUBLE_EQ(shown->secondsLeft, 3) << "the default length";
    // Delivers the start before time runs. 2.5 s later the start is still the last event, and the
    // 0.5 after that completes the 3-s ad with state 1.
    Advance(0);
    Advance(2.5);
    EXPECT_EQ(video_.events.back(), "start v-video");
    Advance(0.5);
    EXPECT_EQ(video_.events.back(), "complete v-video 1");
    EXPECT_FALSE(AdNetworks::Showing());
}

TEST_F(AdNetworksTest, EndingTheAdOnScreenReportsByTheGivenOutcome) {
    // No settings file has been written here, so both units run on the built-in defaults and one
    // Advance(1) is enough to load them.
    AdNetworks::LoadSettings();
    const MobileAds::AdId video = MobileAd("m-video", true);
    MobileAds::Load(video);
    VideoAds::Load("v-video", &video_);
    Advance(1);
    ASSERT_EQ(Mobile(), Strings{"loaded"});

    MobileAds::Show(video);
    Advance(1);
    // The ad must still be on screen for this to have something to end, hence only one second
    // after the show. The missing "earned" below is the point: a rewarded ad that is skipped
    // closes without paying out.
    AdNetworks::EndShownAd(AdNetworks::ShowOutcome::Skip);
    Advance(0);
    EXPECT_EQ(Mobile(), (Strings{"opening", "closed"})) << "skipped: closed without the reward";

    VideoAds::Show("v-video", &video_);
    Advance(0);
    // The start has already been reported, so a failure now follows it and takes the place of the
    // complete event.
    AdNetworks::EndShownAd(AdNetworks::ShowOutcome::Fail);
    Advance(0);
    EXPECT_EQ(video_.events, (Strings{"loaded v-video", "start v-video", "show failed v-video"}));
    EXPECT_FALSE(AdNetworks::Showing());
}

TEST_F(AdNetworksTest, AFileThatDoesNotParseIsNamedOnceAndReadsAsAbsent) {
    // In turn: JSON that breaks off, a list where an object belongs, an unknown fill word and a
    // negative delay. The last three are well-formed JSON, so values are checked too, not just
    // syntax.
    const char* files[] = {"{\"units\": ", R"({"units": []})", R"({"units": {"m-full": {"fill": "sometimes"}}})",
                           R"({"defaults": {"loadDelay": -1}})"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // The counts below must cover this file's load alone, not the errors of earlier rounds.
        engine::Console::ClearLines();
        Write(file);
        AdNetworks::LoadSettings();
        EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error), 1u);
        // Both counts being 1 means that the single error logged is the one with the file's full
        // path in it.
        EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, (root_ / "ad_networks.json").string()), 1u);
        const MobileAds::AdId full = MobileAd("m-full");
        MobileAds::Load(full);
        Advance(0.75);
        EXPECT_EQ(Mobile(), Strings{});
        Advance(0.25);
        EXPECT_EQ(Mobile(), Strings{"loaded"}) << "fills after the 1-s default";
        // The next round creates an ad for the same unit, so this one goes first.
        MobileAds::Destroy(full);
    }
}

// Each row puts the opposite fill into the file, so the result can only come from the run mode:
// Fill loads although the file says never, NoFill fails although it says fills, and Fail loads but
// refuses the show.
TEST_F(AdNetworksTest, TheRunModeSetsEveryUnitsFillOrFailsEveryShow) {
    struct Row {
        AdNetworks::RunMode mode;
        const char* unitFill;
        Strings mobile;
        Strings video;
    };
    const Row rows[] = {
        {AdNetworks::RunMode::Fill, "\"never\"", {"loaded", "opening", "closed"},
         {"loaded v", "start v", "complete v 1"}},
        {AdNetworks::RunMode::NoFill, "\"fills\"", {"no fill", "show failed"}, {"no fill v", "show failed v"}},
        {AdNetworks::RunMode::Fail, "\"fills\"", {"loaded", "show failed"}, {"loaded v", "show failed v"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unitFill);
        // unitFill brings its own quotes, so the first row writes {"defaults": {"adSeconds": 0,
        // "fill": "never"}}. The load delay is left out and stays at the default 1 s that
        // Advance(1) covers.
        Write(std::string(R"({"defaults": {"adSeconds": 0, "fill": )") + row.unitFill + "}}");
        AdNetworks::LoadSettings();
        AdNetworks::SetRunMode(row.mode);
        const MobileAds::AdId full = MobileAd("m");
        MobileAds::Load(full);
        VideoAds::Load("v", &video_);
        Advance(1);
        // Show is called even when the load found no ad; the NoFill row expects that to be
        // reported as a failed show.
        MobileAds::Show(full);
        VideoAds::Show("v", &video_);
        // With a length of 0 the ads need no clock time, only delivery rounds for start and end to
        // come through one after the other.
        for (int i = 0; i < 3; ++i) Advance(0);
        EXPECT_EQ(Mobile(), row.mobile);
        EXPECT_EQ(video_.events, row.video);
        // Unlike Mobile(), reading these events does not empty the list, and video_ lives through
        // all rows.
        video_.events.clear();
        MobileAds::Destroy(full);
    }
}

}  // namespace
