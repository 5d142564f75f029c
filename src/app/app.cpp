#include "app/app.h"

#include <chrono>
#include <filesystem>
#include <limits>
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
        error = "cannot use the data folder " + engine::DataFolder::Root().string() + ": " +
                ec.message();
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
        input = std::make_unique<engine::InputSystem>(
            engine, engine::InputSettings{.pollWindowEvents = window});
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

// Shared by both drivers once the systems exist: the input script and the start scene.
// False with `summary` filled in when the run cannot start.
bool Prepare(const RunOptions& options, Runtime& runtime, engine::InputScript script,
             RunSummary& summary) {
    if (!script.events.empty()) runtime.input->SetScript(std::move(script));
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
    if (engine::Scene* active = engine::SceneManager::GetActiveScene())
        summary.scene = active->name();
}

// Shared by both drivers before anything opens: the input script (read first, so a bad one
// ends the run before a window appears or player data is touched), the seed and the player's
// data. False with `summary` filled in when the run cannot start.
bool StartProcess(const RunOptions& options, engine::InputScript& script, RunSummary& summary) {
    summary.scene = options.scene;
    if (!options.inputScript.empty() &&
        !engine::LoadInputScript(options.inputScript, script, &summary.error)) {
        summary.ok = false;
        return false;
    }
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
    engine::InputScript script;
    if (!StartProcess(options, script, summary)) return summary;
    {
        Runtime runtime(false, engine::MakeOffscreenBackend());
        if (Prepare(options, runtime, std::move(script), summary)) {
            const int frames = options.frames.value_or(kDefaultHeadlessFrames);
            for (int frame = 1; frame <= frames; ++frame) {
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
    engine::InputScript script;
    if (!StartProcess(options, script, summary)) return summary;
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
        if (Prepare(options, runtime, std::move(script), summary)) {
            // The window driver is the one place that reads a real clock: it hands each
            // frame's elapsed seconds to the engine and paces frames to the target rate.
            // Frames are due on a fixed schedule (each one period after the last due time,
            // not after the last wake-up), so oversleeping does not lower the average rate;
            // a frame that ran late by more than a period starts the schedule again.
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            auto last = start;
            auto due = start;
            const int frames = options.frames.value_or(std::numeric_limits<int>::max());
            for (int frame = 1; frame <= frames && !engine::Application::isQuitRequested();
                 ++frame) {
                const auto now = Clock::now();
                runtime.engine.Step(std::chrono::duration<double>(now - last).count());
                last = now;
                summary.frames = frame;
                TakeDueScreenshots(options, runtime, frame);
                if (frame == frames) break;  // no wait after the last frame
                if (const int fps = engine::Time::targetFrameRate(); fps > 0) {
                    const auto period = std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(1.0 / fps));
                    due += period;
                    if (due + period < Clock::now()) due = Clock::now();
                    std::this_thread::sleep_until(due);
                }
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (seconds > 0.0) {
                engine::Debug::Log(
                    engine::Format("window: {0} frames in {1:0.00} s ({2:0.0} frames/s)",
                                   summary.frames, seconds, summary.frames / seconds));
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
