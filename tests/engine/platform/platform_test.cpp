/*
 * Checks the desktop side of Platform: the app's identity, opening addresses, sharing, mail,
 * launching other apps and network reachability. Tests set the wanted behaviour with Configure(),
 * make requests, then compare return values with the list of calls Platform recorded. One test
 * goes further and lets a real child process start, with a stub xdg-open placed first on PATH.
 * Configuration, recorded calls and the offline switch are reached through static-style functions,
 * so the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "temp_data_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::NetworkReachability;
using engine::PlatformCall;
namespace Platform = engine::Platform;

TEST(PlatformIdentity, DefaultsNameThisApp) {
    const engine::AppIdentity& id = Platform::Identity();
    EXPECT_EQ(id.packageName, "com.tamsel.kelvarin");
    EXPECT_EQ(id.productName, "Kelvarin");
    EXPECT_EQ(id.version, "1.0.0");
    EXPECT_EQ(id.platformName, "Linux");

    // The initializer names the version alone; the package name still reads as the default
    // afterwards.
    Platform::Configure({.identity = {.version = "2.3.1"}});
    EXPECT_EQ(Platform::Identity().version, "2.3.1");
    EXPECT_EQ(Platform::Identity().packageName, "com.tamsel.kelvarin");
}

TEST(PlatformOpenUrl, OpensOnlyWebAndMailAddresses) {
    engine::Console::SetEcho(false);
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is matched without regard to case, and a good scheme is not enough: a line break
    // inside an https address, or a single slash after "http:", gets it refused.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.tamsel.kelvarin", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:help@example.com?subject=Kelvarin&body=", true},
        {"market://details?id=com.tamsel.kelvarin", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"", false},
        {"https://example.com/\nrm -rf", false},
        {"http:/example.com", false},
    };
    std::vector<std::string> opened;
    for (const Case& c : cases) {
        // Cleared for each case, so the count below is that of one address: one warning if
        // refused, none if opened.
        engine::Console::ClearLines();
        EXPECT_EQ(Platform::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(engine::Console::Count(engine::LogLevel::Warning, "Refused to open"),
                  c.opens ? 0u : 1u)
            << c.url;
        if (c.opens) opened.push_back(c.url);
    }
    // Refused addresses leave no trace in either list. The exact match also needs both lists to be
    // empty when the test starts.
    EXPECT_EQ(Platform::OpenedURLs(), opened);
    EXPECT_EQ(Platform::CallsNamed("OpenURL").size(), opened.size());
}

// The opener receives the address as one argument, with no shell in between: characters a
// shell would act on arrive untouched and do nothing.
class PlatformLaunchTest : public TempDataFolder {};

TEST_F(PlatformLaunchTest, HandsTheAddressToXdgOpenWithoutAShell) {
    const fs::path bin = base_ / "bin";
    fs::create_directories(bin);
    const fs::path received = base_ / "received.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // The stub writes its argument count, a bar and the first argument. An address split at
        // its space or semicolon would change the count or the text, so "1|" plus the whole
        // address proves it came through in one piece.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The stub's folder goes first so that it wins over an installed xdg-open. The old PATH stays
    // behind it, so touch could still be found if a shell did expand the address.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    const fs::path marker = base_ / "pwned";
    const std::string url = "https://example.com/?a=1&b=$(touch " + marker.string() + ");`id` x";
    Platform::Configure({.launchUrls = true});
    ASSERT_TRUE(Platform::OpenURL(url));

    // Waits up to 500 × 10 ms, about 5 seconds, for the child to create its output, pumping the
    // platform meanwhile.
    for (int i = 0; i < 500 && !fs::exists(received); ++i) {
        Platform::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The shell's redirection creates the file before printf fills it, so its existence alone does
    // not mean the text is there.
    for (int i = 0; i < 100; ++i) {  // let the script finish writing
        std::ifstream in(received);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text == "1|" + url) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(received);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "1|" + url);
    EXPECT_FALSE(fs::exists(marker));
    Platform::Pump();
}

TEST(PlatformIntents, ShareMailAndLaunchAreRecordedAndCanFail) {
    Platform::Configure({.installedApps = {"com.tamsel.dorvik"}});
    EXPECT_TRUE(Platform::Share("Play Kelvarin", "Kelvarin"));
    EXPECT_TRUE(Platform::Mail("help@example.com", "Kelvarin", ""));
    EXPECT_TRUE(Platform::IsAppInstalled("com.tamsel.dorvik"));
    EXPECT_FALSE(Platform::IsAppInstalled("com.tamsel.other"));
    EXPECT_FALSE(Platform::IsAppInstalled(""));
    EXPECT_TRUE(Platform::LaunchApp("com.tamsel.dorvik"));
    EXPECT_FALSE(Platform::LaunchApp("com.tamsel.other"));

    // The app is listed as installed again, so the failed launch below is due to intentsFail and
    // not to a missing app.
    Platform::Configure({.installedApps = {"com.tamsel.dorvik"}, .intentsFail = true});
    EXPECT_FALSE(Platform::Share("again", ""));
    EXPECT_FALSE(Platform::Mail("a@b.c", "s", "b"));
    EXPECT_FALSE(Platform::LaunchApp("com.tamsel.dorvik"));

    // Requests are recorded whether they succeed or fail, including the launch of an app that is
    // not installed. The IsAppInstalled queries leave no entry.
    const std::vector<PlatformCall> expected = {
        {"Share", {"Play Kelvarin", "Kelvarin"}},
        {"Mail", {"help@example.com", "Kelvarin", ""}},
        {"LaunchApp", {"com.tamsel.dorvik"}},
        {"LaunchApp", {"com.tamsel.other"}},
        {"Share", {"again", ""}},
        {"Mail", {"a@b.c", "s", "b"}},
        {"LaunchApp", {"com.tamsel.dorvik"}},
    };
    EXPECT_EQ(Platform::Calls(), expected);
    Platform::ClearCalls();
    EXPECT_TRUE(Platform::Calls().empty());
}

TEST(PlatformReachability, FollowsTheSettingAndTheOfflineSwitch) {
    EXPECT_EQ(Platform::Reachability(), NetworkReachability::ViaLocalArea);
    Platform::Configure({.reachability = NetworkReachability::ViaCarrier});
    EXPECT_TRUE(Platform::IsInternetReachable());
    Platform::Configure({.reachability = NetworkReachability::NotReachable});
    EXPECT_FALSE(Platform::IsInternetReachable());

    // The offline switch overrides the configured value without replacing it: switching back gives
    // ViaLocalArea again with no new Configure().
    Platform::Configure({.reachability = NetworkReachability::ViaLocalArea});
    engine::Http::SetOffline(true);
    EXPECT_EQ(Platform::Reachability(), NetworkReachability::NotReachable);
    engine::Http::SetOffline(false);
    EXPECT_EQ(Platform::Reachability(), NetworkReachability::ViaLocalArea);
}

}  // namespace
