#pragma once
// The game process: engine set-up, the player's data folder, and the two frame-loop drivers:
// the window (wall-clock frames paced to the target frame rate) and headless (fixed 1/60 s
// frames, offscreen drawing, no sound device, no network).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ad_aids.h"
#include "app/land_aids.h"
#include "app/purchase_aids.h"
#include "core/game_mode.h"

namespace kelvarin {

struct Screenshot {
    int frame = 0;  // written after this frame (1 is the first) has been drawn
    std::filesystem::path file;
};

inline constexpr int kDefaultHeadlessFrames = 600;
// The start scene without --scene: the home hub.
inline constexpr const char* kDefaultScene = "MainHome";
inline constexpr const char* kBattleScene = "Level";

// How the battle starts (set before the first scene loads, as the level map would).
struct BattleStart {
    std::optional<int> level;  // index into the level list; 0 is zone 1 level 1
    std::optional<GameplayGameMode> mode;
    std::optional<int> difficulty;  // 0 normal, 1 hard (the stored difficulty)
    // Run aids: the catalogue ship that flies first (as the ship on trial when not owned), and
    // the power level the battle starts at (the ship's stored power raised to power + 1).
    std::optional<int> ship;
    std::optional<int> power;

    bool any() const { return level || mode || difficulty || ship || power; }
};

struct RunOptions {
    bool headless = false;
    // Frames to run (a quit ends sooner). Empty: headless runs kDefaultHeadlessFrames, the
    // window runs until it is closed.
    std::optional<int> frames;
    // Empty: the battle when a battle option is given, else kDefaultScene.
    std::optional<std::string> scene;
    BattleStart battle;
    LandStart land;
    std::string dataDir;                // empty: the platform's data folder
    std::optional<std::uint32_t> seed;  // empty: seeded from the system
    std::filesystem::path inputScript;  // empty: none
    std::vector<Screenshot> screenshots;
    bool invulnerable = false;  // the player's ships take no damage
    bool stopAtEnd = false;     // stop when the level's script ends or its boss wave starts
    PurchaseOptions purchase;
    // Told each headless frame's seconds inside the engine's step (benchmarks time runs by it).
    std::function<void(double)> afterFrame;
    // Every ad load fills, none fills, or every show fails; empty: as the data folder's
    // "ad_networks.json" says.
    std::optional<engine::AdNetworks::RunMode> ads;
    // Every online host points here, and a headless run may reach it; empty: the defaults.
    std::string onlineHost;
};

struct RunSummary {
    int frames = 0;
    std::string scene;
    int level = 0;
    std::string mode = "MISSION";
    int wave = 0;  // the last main wave started
    long long score = 0;
    int kills = 0;  // enemies killed by damage
    int coins = 0;  // the run's coins
    int lives = 0;
    std::string result = "playing";  // playing, lost or won
    std::string end = "none";        // level or boss: where the level's script ended
    int bossesKilled = 0;
    int bossesSeen = 0;           // loaded bosses that began their first frame
    long long enemyBullets = 0;   // enemy bullets that flew
    int ship = -1;                // catalogue ID of the ship flying at the end; -1 for none
    bool ok = true;     // false when the run could not start or its input could not be read
    std::string error;  // why, when !ok
};

// The scene a run starts in.
std::string StartScene(const RunOptions& options);

// Parses "FRAME:FILE.png"; none for anything else.
std::optional<Screenshot> ParseScreenshot(const std::string& text);

RunSummary RunHeadless(const RunOptions& options);
RunSummary RunWindow(const RunOptions& options);

// The one-line summary printed at the end of a run: "name=value" fields separated by one
// blank; readers pick fields by name.
std::string FormatSummary(const RunSummary& summary);

}  // namespace kelvarin
