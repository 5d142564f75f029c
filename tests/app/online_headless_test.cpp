// The scene "TestOnline" run headless: first pointed at a loopback server with --online-host
// (the promotion sheet, icons in the slots, the three card states, the friends' avatars), then
// run again as the program itself, offline (the cards' icons from the cache, the slots empty).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "../engine/net/loopback_server.h"
#include "app/app.h"
#include "app/run_program.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

namespace fs = std::filesystem;
using kelvarin::testing::ReadPng;

const engine::Color32 kSlotColour{230, 40, 40, 255};
const engine::Color32 kCardColour{40, 90, 240, 255};
const engine::Color32 kAvatarColour{250, 220, 30, 255};

std::string Png(engine::Color32 colour) {
    engine::Texture2D texture(8, 8);
    texture.SetPixels32(std::vector<engine::Color32>(64, colour));
    const std::vector<std::uint8_t> bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

bool Near(engine::Color32 c, engine::Color32 want, int tolerance = 40) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// Pixels of `colour` in the screen block of canvas point (x, y) (origin at the centre, y up).
int Count(const engine::Texture2D& shot, int x, int y, engine::Color32 colour, int half = 14) {
    int n = 0;
    for (int dy = -half; dy <= half; dy += 2) {
        for (int dx = -half; dx <= half; dx += 2) n += Near(shot.Texel(270 + x + dx, 480 + y + dy), colour) ? 1 : 0;
    }
    return n;
}

std::string CachedAds(const std::string& host) {
    nlohmann::json apps = nlohmann::json::array();
    const char* packages[] = {"com.tamsel.nova", "com.tamsel.orbit", "com.tamsel.comet"};
    const char* names[] = {"Nova Drift", "Orbit Run", "Comet Rush"};
    for (int i = 0; i < 3; ++i) {
        apps.push_back({{"id", std::to_string(i + 1)}, {"appId", "x"}, {"packageName", packages[i]},
                        {"description", "A space game"}, {"icon", host + "/cards/" + std::to_string(i) + ".png"},
                        {"name", names[i]}, {"url", "https://store.example/" + std::string(packages[i])},
                        {"displayApp", ""}, {"zorder", "0"}, {"gold", std::to_string(500 * (i + 1))}});
    }
    return nlohmann::json{{"_embedded", {{"apps", apps}}}}.dump();
}

TEST(OnlineHeadlessRun, OnlineWithTheHostThenOfflineFromTheCache) {
    engine::Console::SetEcho(false);
    const fs::path dir = kelvarin::testing::FreshDir("kelvarin-online-run");
    const fs::path data = dir / "data";
    fs::create_directories(data);

    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::string host;  // known once the server listens
    std::string sheet;
    server.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            requests.push_back(req.target);
        }
        if (req.path == "/spreadsheet/ccc") {
            res.set_content(sheet, "text/csv");
        } else if (req.path.starts_with("/icons/")) {
            res.set_content(Png(kSlotColour), "image/png");
        } else if (req.path.starts_with("/cards/")) {
            res.set_content(Png(kCardColour), "image/png");
        } else if (req.path.starts_with("/avatars/")) {
            res.set_content(Png(kAvatarColour), "image/png");
        } else {
            res.status = 404;
            res.set_content("<html>Not Found</html>", "text/html");
        }
    });
    server.Start();
    host = server.Url("");
    sheet = "name,package,small,smallView,full,fullView,gate\n";
    for (const char* package : {"com.tamsel.astro", "com.tamsel.blaze", "com.tamsel.cosmo"})
        sheet += std::string("App,") + package + "," + host + "/icons/s.png,TRUE," + host + "/icons/f.png,TRUE,\n";
    {
        // Seeded in-process: the cached apps, one of them opened in the store already and one
        // installed on the device (Install, Installing and Claim).
        engine::SqlitePrefStore prefs((data / "prefs.db").string());
        prefs.SetString("CACHED_ADS", CachedAds(host));
        prefs.SetInt("DOWNLOAD_com.tamsel.orbit", 1);
        ASSERT_TRUE(prefs.Save());
    }
    engine::Platform::Configure({.installedApps = {"com.tamsel.comet"}});

    kelvarin::RunOptions options;
    options.headless = true;
    options.scene = "TestOnline";
    options.frames = 240;
    options.dataDir = data.string();
    options.seed = 1;
    options.onlineHost = host;
    options.screenshots = {{240, dir / "online.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    engine::Http::AllowWhileOffline("");
    {
        std::lock_guard lock(mutex);
        const std::set<std::string> seen(requests.begin(), requests.end());
        EXPECT_TRUE(seen.contains("/spreadsheet/ccc?key=TESTSHEET&usp=sharing&output=csv&id=KEY&gid=0"));
        for (const char* path : {"/icons/s.png", "/icons/f.png", "/cards/0.png", "/cards/1.png", "/cards/2.png",
                                 "/avatars/1001.png"})
            EXPECT_TRUE(seen.contains(path)) << path;
        EXPECT_FALSE(seen.contains("/avatars/1005.png"));  // a silhouette
    }
    const auto online = ReadPng(dir / "online.png");
    ASSERT_TRUE(online);
    EXPECT_GT(Count(*online, -145, 372, kSlotColour), 150);  // the full slot
    EXPECT_GT(Count(*online, 17, 372, kSlotColour), 150);    // both small slots
    EXPECT_GT(Count(*online, 113, 372, kSlotColour), 150);
    for (int y : {183, 100, 17}) EXPECT_GT(Count(*online, -202, y, kCardColour, 10), 80) << y;  // card icons
    // Install and Installing keep the green button, the installed app's card shows the Claim look
    // (sampled below the labels).
    const auto green = [](engine::Color32 c) { return c.g > c.r + 50 && c.g > c.b + 50; };
    const auto gold = [](engine::Color32 c) { return c.r > 180 && c.r > c.g && c.g > 110 && c.b < 110; };
    EXPECT_TRUE(green(online->Texel(270 + 180, 480 + 183 - 14)));
    EXPECT_TRUE(green(online->Texel(270 + 180, 480 + 100 - 14)));
    EXPECT_TRUE(gold(online->Texel(270 + 180, 480 + 17 - 14)));
    EXPECT_FALSE(gold(online->Texel(270 + 180, 480 + 100 - 14)));
    EXPECT_GT(Count(*online, -228, -141, kAvatarColour, 10), 60);  // the first friend's avatar

    // Offline, as the program itself: no sheet, so no slot shows an app, and the cards read their
    // icons from the cache.
    const auto offline = kelvarin::testing::RunProgram(
        dir, {"--headless", "--scene", "TestOnline", "--frames", "240", "--data-dir", data.string(), "--seed", "1",
              "--screenshot", "240:" + (dir / "offline.png").string()});
    ASSERT_EQ(offline.exitStatus, 0) << offline.err;
    const auto cached = ReadPng(dir / "offline.png");
    ASSERT_TRUE(cached);
    EXPECT_EQ(Count(*cached, -145, 372, kSlotColour), 0);
    EXPECT_EQ(Count(*cached, 17, 372, kSlotColour), 0);
    for (int y : {183, 100, 17}) EXPECT_GT(Count(*cached, -202, y, kCardColour, 10), 80) << y;

    engine::SqlitePrefStore prefs((data / "prefs.db").string());
    EXPECT_EQ(prefs.GetInt("DOWNLOAD_com.tamsel.comet"), 1);  // found installed: Installing, claimable
    EXPECT_EQ(prefs.GetInt("DOWNLOAD_com.tamsel.nova"), 0);
}

}  // namespace
