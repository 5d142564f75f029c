#pragma once
// The game process: engine set-up, the player's data folder, and the frame loop drivers
// (headless with fixed 1/60 s steps; the window build adds its own driver on top).
#include <cstdint>
#include <optional>
#include <string>

namespace kelvarin {

struct RunOptions {
    bool headless = false;
    int frames = 600;                  // headless only
    std::string scene = "MainHome";    // start scene
    std::string dataDir;               // empty: the platform's data folder
    std::optional<std::uint32_t> seed;  // empty: seeded from the system
};

struct RunSummary {
    int frames = 0;
    std::string scene;
    long long score = 0;
    std::string outcome = "none";
    bool ok = true;        // false when the run could not start
    std::string error;     // why, when !ok
};

// Runs the game headless and returns what a player would have seen at the end.
RunSummary RunHeadless(const RunOptions& options);

// The one-line summary printed at the end of a run.
std::string FormatSummary(const RunSummary& summary);

}  // namespace kelvarin
