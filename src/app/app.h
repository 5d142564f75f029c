#pragma once
// The game process: engine set-up, the player's data folder, and the two frame-loop drivers:
// the window (wall-clock frames paced to the target frame rate) and headless (fixed 1/60 s
// frames, offscreen drawing, no sound device, no network).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvarin {

struct Screenshot {
    int frame = 0;  // written after this frame (1 is the first) has been drawn
    std::filesystem::path file;
};

inline constexpr int kDefaultHeadlessFrames = 600;

struct RunOptions {
    bool headless = false;
    // Frames to run (a quit ends sooner). Empty: headless runs kDefaultHeadlessFrames, the
    // window runs until it is closed.
    std::optional<int> frames;
    std::string scene = "MainHome";     // start scene (the showcase until the game's scenes exist)
    std::string dataDir;                // empty: the platform's data folder
    std::optional<std::uint32_t> seed;  // empty: seeded from the system
    std::filesystem::path inputScript;  // empty: none
    std::vector<Screenshot> screenshots;
};

struct RunSummary {
    int frames = 0;
    std::string scene;
    long long score = 0;
    std::string outcome = "none";
    bool ok = true;     // false when the run could not start or its input could not be read
    std::string error;  // why, when !ok
};

// Parses "FRAME:FILE.png"; none for anything else.
std::optional<Screenshot> ParseScreenshot(const std::string& text);

RunSummary RunHeadless(const RunOptions& options);
RunSummary RunWindow(const RunOptions& options);

// The one-line summary printed at the end of a run.
std::string FormatSummary(const RunSummary& summary);

}  // namespace kelvarin
