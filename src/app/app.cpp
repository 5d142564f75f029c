#include "app/app.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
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

// Everything one run owns, built in dependency order and torn down in reverse.
struct Runtime {
    engine::Engine engine;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;

    Runtime(bool window, std::unique_ptr<engine::RenderBackend> backend) {
        engine::SceneManager::Attach(engine);
        engine.AddPhaseHook(engine::Phase::EarlyUpdate, [](engine::Engine&) {
            engine::Http::Pump();
            engine::Platform::Pump();
        });
        input = std::make_unique<engine::InputSystem>(engine, engine::InputSettings{.pollWindowEvents = window});
        render = std::make_unique<engine::RenderSystem>(engine, std::move(backend));
        audio = std::make_unique<engine::AudioSystem>(
            engine, engine::AudioSettings{.backend = window ? engine::AudioBackendKind::Device
                                                             : engine::AudioBackendKind::Null});
    }
    ~Runtime() {
        // Scenes unload (running their destroy steps) while the systems they use still exist.
        audio.reset();
        render.reset();
        input.reset();
    }
};

// Shared by both drivers: data, seed, input script, start scene. False with `summary`
// filled in when the run cannot start.
bool Prepare(const RunOptions& options, Runtime& runtime, RunSummary& summary) {
    if (!options.inputScript.empty()) {
        engine::InputScript script;
        std::string error;
        if (!engine::LoadInputScript(options.inputScript, script, &error)) {
            summary.ok = false;
            summary.error = error;
            return false;
        }
        runtime.input->SetScript(std::move(script));
    }
    if (!engine::SceneManager::LoadScene(options.scene)) {
        summary.ok = false;
        summary.error = "no scene named \"" + options.scene + "\"";
        return false;
    }
    return true;
}

void TakeDueScreenshots(const RunOptions& options, const Runtime& runtime, int frame) {
    for (const Screenshot& shot : options.screenshots) {
        if (shot.frame == frame) runtime.render->SaveScreenshot(shot.file);
    }
}

void Finish(RunSummary& summary) {
    if (engine::Scene* active = engine::SceneManager::GetActiveScene()) summary.scene = active->name();
}

bool StartProcess(const RunOptions& options, RunSummary& summary) {
    summary.scene = options.scene;
    if (options.seed) engine::Random::InitState(static_cast<int>(*options.seed));
    if (!OpenPlayerData(options, summary.error)) {
        summary.ok = false;
        return false;
    }
    return true;
}

void EndProcess() {
    engine::Prefs::Save();
    engine::Http::Shutdown();
}

}  // namespace

std::optional<Screenshot> ParseScreenshot(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return std::nullopt;
    const auto frame = engine::ParseInt32(std::string_view(text).substr(0, colon));
    if (!frame || *frame < 1) return std::nullopt;
    return Screenshot{*frame, text.substr(colon + 1)};
}

RunSummary RunHeadless(const RunOptions& options) {
    RunSummary summary;
    // A headless run never touches the network.
    engine::Http::SetOffline(true);
    if (!StartProcess(options, summary)) return summary;
    {
        Runtime runtime(false, engine::MakeOffscreenBackend());
        if (Prepare(options, runtime, summary)) {
            for (int frame = 1; frame <= options.frames; ++frame) {
                runtime.engine.Step(kHeadlessFrameSeconds);
                summary.frames = frame;
                TakeDueScreenshots(options, runtime, frame);
                if (engine::Application::isQuitRequested()) break;
            }
            Finish(summary);
        }
    }
    EndProcess();
    return summary;
}

RunSummary RunWindow(const RunOptions& options) {
    RunSummary summary;
    if (!StartProcess(options, summary)) return summary;
    std::string error;
    auto backend = engine::MakeWindowBackend(engine::WindowSettings{}, &error);
    if (!backend) {
        summary.ok = false;
        summary.error = "cannot open the window: " + error;
        EndProcess();
        return summary;
    }
    {
        engine::PlatformSettings settings = engine::Platform::Settings();
        settings.launchUrls = true;
        engine::Platform::Configure(settings);
        Runtime runtime(true, std::move(backend));
        if (Prepare(options, runtime, summary)) {
            // The window driver is the one place that reads a real clock: it hands each
            // frame's elapsed seconds to the engine and paces frames to the target rate.
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            for (int frame = 1; !engine::Application::isQuitRequested(); ++frame) {
                const auto now = Clock::now();
                runtime.engine.Step(std::chrono::duration<double>(now - last).count());
                last = now;
                summary.frames = frame;
                TakeDueScreenshots(options, runtime, frame);
                if (const int fps = engine::Time::targetFrameRate(); fps > 0) {
                    std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / fps));
                }
            }
            Finish(summary);
        }
    }
    EndProcess();
    return summary;
}

std::string FormatSummary(const RunSummary& summary) {
    std::string line = "frames=" + std::to_string(summary.frames) + " scene=" + summary.scene +
                       " score=" + std::to_string(summary.score) + " outcome=" + summary.outcome;
    if (!summary.ok) line += " error=\"" + summary.error + "\"";
    return line;
}

}  // namespace kelvarin
