#include "app/app.h"

#include <filesystem>
#include <memory>

#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace kelvarin {
namespace {

constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// Opens the player's data folder and the preference store inside it.
bool OpenPlayerData(const RunOptions& options, std::string& error) {
    if (!options.dataDir.empty()) engine::DataFolder::SetRoot(options.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(engine::DataFolder::Root(), ec);
    if (ec) {
        error = "cannot use the data folder " + engine::DataFolder::Root().string() + ": " + ec.message();
        return false;
    }
    auto path = engine::DataFolder::Path("prefs.db");
    if (!path) {
        error = "no preference file in the data folder";
        return false;
    }
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(path->string()));
    return true;
}

// Services that answer on the main thread once a frame.
void AttachServicePumps(engine::Engine& engine) {
    engine.AddPhaseHook(engine::Phase::EarlyUpdate, [](engine::Engine&) {
        engine::Http::Pump();
        engine::Platform::Pump();
    });
}

}  // namespace

RunSummary RunHeadless(const RunOptions& options) {
    RunSummary summary;
    summary.scene = options.scene;
    if (options.seed) engine::Random::InitState(static_cast<int>(*options.seed));
    // A headless run never touches the network.
    engine::Http::SetOffline(true);
    if (!OpenPlayerData(options, summary.error)) {
        summary.ok = false;
        return summary;
    }

    {
        engine::Engine engine;
        engine::SceneManager::Attach(engine);
        AttachServicePumps(engine);
        if (!engine::SceneManager::LoadScene(options.scene)) {
            summary.ok = false;
            summary.error = "no scene named \"" + options.scene + "\"";
        } else {
            for (int frame = 0; frame < options.frames; ++frame) {
                engine.Step(kHeadlessFrameSeconds);
                ++summary.frames;
            }
            if (engine::Scene* active = engine::SceneManager::GetActiveScene()) summary.scene = active->name();
        }
    }
    engine::Prefs::Save();
    engine::Http::Shutdown();
    return summary;
}

std::string FormatSummary(const RunSummary& summary) {
    std::string line = "frames=" + std::to_string(summary.frames) + " scene=" + summary.scene +
                       " score=" + std::to_string(summary.score) + " outcome=" + summary.outcome;
    if (!summary.ok) line += " error=\"" + summary.error + "\"";
    return line;
}

}  // namespace kelvarin
