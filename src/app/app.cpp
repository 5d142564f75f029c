#include "app/app.h"
#include "app/online_aids.h"

#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "combat/battle_watch.h"
#include "combat/wave_script_watch.h"
#include "core/kivo.h"
#include "core/game_utils.h"
#include "data/content_database.h"
#include "data/progress_store.h"
#include "services/frontend.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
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
#include "engine/systems/systems.h"
#include "engine/time/time.h"

namespace kelvarin {
namespace {

constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// Opens the player's data folder for this process: takes its lock (a second running copy
// refuses to start rather than play on without saves), clears away what writes cut short by
// an earlier process left, and installs the preference store inside it.
bool OpenPlayerData(const RunOptions& options, std::optional<engine::DataFolderLock>& lock,
                    std::string& error) {
    if (!options.dataDir.empty()) engine::DataFolder::SetRoot(options.dataDir);
    lock = engine::DataFolderLock::Acquire(&error);
    if (!lock) return false;
    engine::DataFolder::SweepTemporaryFiles(lock->takenAt());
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
        engine::AddEngineSystems(engine);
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

// What the level map hands the battle: the level with its zone and name, the mode and the
// stored difficulty.
void ApplyBattleStart(const BattleStart& battle) {
    const int index = battle.level.value_or(0);
    GameUtils::currentLevel = index;
    auto levels = engine::Resources::Load<LevelDatabase>("Data/Levels/LevelDatabase");
    if (levels && index >= 0 && index < static_cast<int>(levels->listLevel.size())) {
        const Level& record = levels->listLevel[static_cast<std::size_t>(index)];
        GameUtils::currentZone = record.zoneIndex;
        GameUtils::currentLevelName = record.LevelUIName;
    } else {
        engine::Debug::LogError("no level " + std::to_string(index) + " in the level list");
    }
    GameUtils::gameMode = battle.mode.value_or(GameplayGameMode::MISSION);
    if (battle.difficulty) BrackleDataManager::SetHardValue(*battle.difficulty);
    if (!battle.ship && !battle.power) return;
    auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
    if (!ships) return;
    ships->LoadShopData();
    for (InfinityItemData& entry : ships->itemDatas) {
        const bool chosen = battle.ship ? entry.ID == *battle.ship : entry.checkBuy();
        if (!chosen) continue;
        if (!entry.checkBuy()) FrontendShared::shipInTry = entry.ID;
        if (battle.power && entry.MaxPower() < *battle.power + 1) entry.SetMaxPower(*battle.power + 1);
        return;
    }
    engine::Debug::LogError("--ship: no ship " + std::to_string(*battle.ship) + " in the catalogue");
}

// The run aids that act on the loaded battle, each once: the power level before the battle's
// first step, and an owned --ship switched in once the ships are built (one on trial flies
// first by itself). True when nothing is left to do.
class BattleAids {
public:
    explicit BattleAids(const BattleStart& battle) : power_(battle.power), ship_(battle.ship) {}

    bool Apply() {
        GameplayController* controller = GameplayController::Instance.get();
        if (controller == nullptr) return done();
        if (power_) controller->weaponLevel = *std::exchange(power_, std::nullopt);
        PlayerContainer* player = PlayerContainer::Instance.get();
        if (ship_ && player && player->GetNumOfPlayer() > 0) {
            const int wanted = *std::exchange(ship_, std::nullopt);
            for (int i = 0; i < player->GetNumOfPlayer(); ++i) {
                InfinityItemData* data = player->_shipsInUsed[static_cast<std::size_t>(i)]->Data();
                if (data && data->ID == wanted && i != player->CurrentPlayerIndex) player->SwitchShip(i, false);
            }
        }
        return done();
    }

private:
    bool done() const { return !power_ && !ship_; }
    std::optional<int> power_;
    std::optional<int> ship_;
};

std::string ModeName(GameplayGameMode mode) {
    switch (mode) {
        case GameplayGameMode::ENDLESS: return "ENDLESS";
        case GameplayGameMode::ONLINE: return "ONLINE";
        case GameplayGameMode::MISSION: break;
    }
    return "MISSION";
}

// Shared by both drivers once the systems exist: the input script and the start scene.
// False with `summary` filled in when the run cannot start.
bool Prepare(const RunOptions& options, Runtime& runtime, engine::InputScript script,
             std::vector<ScriptedAnswer> answers, std::vector<ScriptedAdEnd> adEnds, RunSummary& summary) {
    if (!script.events.empty()) runtime.input->SetScript(std::move(script));
    SetUpPurchaseService(options.purchase);
    AddPurchaseHook(runtime.engine, options.purchase, std::move(answers));
    AddPurchaseSheet();
    SetUpAdNetworks(options.ads);
    AddAdHook(runtime.engine, std::move(adEnds));
    AddAdPlate();
    ApplyBattleStart(options.battle);
    ApplyLandStart(options.land);
    const std::string scene = StartScene(options);
    if (!engine::SceneManager::LoadScene(scene)) {
        summary.ok = false;
        summary.error = "no scene named \"" + scene + "\"";
        return false;
    }
    return true;
}

bool ScreenshotDue(const RunOptions& options, int frame) {
    return std::any_of(options.screenshots.begin(), options.screenshots.end(),
                       [frame](const Screenshot& shot) { return shot.frame == frame; });
}

void TakeDueScreenshots(const RunOptions& options, const Runtime& runtime, int frame) {
    for (const Screenshot& shot : options.screenshots) {
        if (shot.frame == frame) runtime.render->SaveScreenshot(shot.file);
    }
}

// Run before every frame: the battle, once there, keeps its ships invulnerable.
void HoldInvulnerable(const RunOptions& options) {
    GameplayController* battle = GameplayController::Instance.get();
    if (options.invulnerable && battle) battle->playerCanTakeDamage = false;
}

// Asked after every frame.
bool StopsAtEnd(const RunOptions& options) {
    return options.stopAtEnd && WaveScriptWatch::reached != WaveScriptWatch::End::none;
}

std::string EndName(WaveScriptWatch::End end) {
    switch (end) {
        case WaveScriptWatch::End::level: return "level";
        case WaveScriptWatch::End::boss: return "boss";
        case WaveScriptWatch::End::none: break;
    }
    return "none";
}

// Read while the last scene is still loaded.
void Finish(RunSummary& summary) {
    if (engine::Scene* active = engine::SceneManager::GetActiveScene())
        summary.scene = active->name();
    summary.level = GameUtils::currentLevel;
    summary.mode = ModeName(GameUtils::gameMode);
    if (GameplayController* battle = GameplayController::Instance.get()) {
        summary.wave = battle->lastMainWave;
        summary.coins = battle->coin;
        summary.kills = battle->killCount;
        summary.lives = battle->life;
        if (battle->GameplayPhase == GameplayController::GamePhase::END) {
            summary.result = battle->endedAsWin ? "won" : "lost";
        }
    }
    if (GameScene* hud = GameScene::Instance.get()) summary.score = hud->Score();
    if (PlayerContainer* player = PlayerContainer::Instance.get())
        if (MainCharacterController* flying = player->GetCurrentMainCharacter())
            if (const InfinityItemData* data = flying->Data()) summary.ship = data->ID;
    summary.end = EndName(WaveScriptWatch::reached);
    summary.bossesKilled = BattleWatch::bossesKilled;
    summary.bossesSeen = BattleWatch::bossesSeen;
    summary.enemyBullets = BattleWatch::enemyBullets;
}

// The input script with its purchase answers and ad ends taken out.
bool ReadScript(const std::filesystem::path& file, engine::InputScript& script, std::vector<ScriptedAnswer>& answers,
                std::vector<ScriptedAdEnd>& adEnds, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + file.string();
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = file.string();
    return TakePurchaseLines(text, name, answers, &error) && TakeAdLines(text, name, adEnds, &error) &&
           engine::ParseInputScript(text, name, script, &error);
}

// Shared by both drivers before anything opens: the input script (read first, so a bad one
// ends the run before a window appears or player data is touched), the seed and the player's
// data, held in `lock` for the rest of the run. False with `summary` filled in when the run
// cannot start.
bool StartProcess(const RunOptions& options, engine::InputScript& script, std::vector<ScriptedAnswer>& answers,
                  std::vector<ScriptedAdEnd>& adEnds, std::optional<engine::DataFolderLock>& lock,
                  RunSummary& summary) {
    summary.scene = StartScene(options);
    if (!options.inputScript.empty() && !ReadScript(options.inputScript, script, answers, adEnds, summary.error)) {
        summary.ok = false;
        return false;
    }
    if (options.seed) {
        engine::Random::InitState(static_cast<int>(*options.seed));
        Kivo::SeedShuffle(static_cast<int>(*options.seed));
    }
    WaveScriptWatch::reached = WaveScriptWatch::End::none;
    BattleWatch::Reset();
    if (!options.onlineHost.empty()) UseOnlineHost(options.onlineHost);
    if (!OpenPlayerData(options, lock, summary.error)) {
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

std::string StartScene(const RunOptions& options) {
    if (options.scene) return *options.scene;
    return options.battle.any() ? kBattleScene : kDefaultScene;
}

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
    std::vector<ScriptedAnswer> answers;
    std::vector<ScriptedAdEnd> adEnds;
    std::optional<engine::DataFolderLock> dataLock;
    if (!StartProcess(options, script, answers, adEnds, dataLock, summary)) return summary;
    {
        Runtime runtime(false, engine::MakeOffscreenBackend());
        if (Prepare(options, runtime, std::move(script), std::move(answers), std::move(adEnds), summary)) {
            const int frames = options.frames.value_or(kDefaultHeadlessFrames);
            BattleAids aids(options.battle);
            bool aided = false;
            for (int frame = 1; frame <= frames; ++frame) {
                // Frames no screenshot is taken of are not drawn; visibility still counts.
                runtime.render->SetDrawing(ScreenshotDue(options, frame));
                HoldInvulnerable(options);
                runtime.engine.Step(kHeadlessFrameSeconds);
                if (options.afterFrame) options.afterFrame(runtime.engine.profile().total);
                if (!aided) aided = aids.Apply();
                summary.frames = frame;
                TakeDueScreenshots(options, runtime, frame);
                if (engine::Application::isQuitRequested() || StopsAtEnd(options)) break;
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
    std::vector<ScriptedAnswer> answers;
    std::vector<ScriptedAdEnd> adEnds;
    std::optional<engine::DataFolderLock> dataLock;
    if (!StartProcess(options, script, answers, adEnds, dataLock, summary)) return summary;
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
        if (Prepare(options, runtime, std::move(script), std::move(answers), std::move(adEnds), summary)) {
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
            BattleAids aids(options.battle);
            bool aided = false;
            for (int frame = 1; frame <= frames && !engine::Application::isQuitRequested();
                 ++frame) {
                const auto now = Clock::now();
                HoldInvulnerable(options);
                runtime.engine.Step(std::chrono::duration<double>(now - last).count());
                if (!aided) aided = aids.Apply();
                last = now;
                summary.frames = frame;
                TakeDueScreenshots(options, runtime, frame);
                if (frame == frames || StopsAtEnd(options)) break;  // no wait after the last frame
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
                       " level=" + std::to_string(summary.level) + " mode=" + summary.mode +
                       " wave=" + std::to_string(summary.wave) + " score=" + std::to_string(summary.score) +
                       " kills=" + std::to_string(summary.kills) + " coins=" + std::to_string(summary.coins) +
                       " lives=" + std::to_string(summary.lives) + " result=" + summary.result + " end=" + summary.end +
                       " bosses=" + std::to_string(summary.bossesKilled) + "/" + std::to_string(summary.bossesSeen) +
                       " enemy_bullets=" + std::to_string(summary.enemyBullets) +
                       " ship=" + std::to_string(summary.ship);
    if (!summary.ok) line += " error=\"" + summary.error + "\"";
    return line;
}

}  // namespace kelvarin
