#pragma once
// The online screens against a loopback server: a temporary data folder, the network on, a
// PNG to serve, shortened fetch limits restored after each test, and frames that pump HTTP.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../engine/net/loopback_server.h"
#include "core/game_utils.h"
#include "core/online_settings.h"
#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"

namespace online_testing {

// A 4 x 4 picture of one colour.
inline std::string Png(engine::Color32 colour = {40, 200, 90, 255}) {
    engine::Texture2D texture(4, 4);
    texture.SetPixels32(std::vector<engine::Color32>(16, colour));
    const std::vector<std::uint8_t> bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

class OnlineFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(::testing::TempDir()) /
                (std::string("kelvarin-online-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
        engine::Http::SetOffline(false);
        engine::Platform::Configure({});
        GameUtils::EventHandlerIni();
        saved_ = OnlineSettings::Current();
        // Every path answers from `routes` (the target with its query); others are 404 pages.
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::string target = req.path;
            if (!req.params.empty()) target = req.target;
            std::lock_guard lock(mutex_);
            requests_.push_back(target);
            const auto found = routes_.find(req.path);
            if (found == routes_.end()) {
                res.status = 404;
                res.set_content("<html><body>Not Found</body></html>", "text/html");
                return;
            }
            res.set_content(found->second, "application/octet-stream");
        });
        server_.Start();
    }
    void TearDown() override {
        server_.Stop();
        OnlineSettings::Current() = saved_;
        EngineFixture::TearDown();
        std::filesystem::remove_all(root_);
    }

    void Serve(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(body);
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t Hits(const std::string& path) {
        std::size_t n = 0;
        for (const std::string& r : Requests()) n += r.starts_with(path) ? 1 : 0;
        return n;
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // Steps frames, pumping HTTP and giving the workers real time, until `done` holds (at
    // most `frames`).
    bool Pump(const std::function<bool()>& done, int frames = 3000) {
        return StepUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                engine::Http::Pump();
                return done();
            },
            frames);
    }
    // Steps `frames` frames, pumping HTTP; gives pending requests real time to finish.
    void Settle(int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine::Http::Pump();
            Step();
        }
    }

    std::filesystem::path root_;
    LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, std::string> routes_;
    std::vector<std::string> requests_;
    OnlineSettings saved_;
};

}  // namespace online_testing
