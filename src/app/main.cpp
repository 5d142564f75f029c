#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/base/base.h"

int main(int argc, char** argv) {
    CLI::App app{"Kelvarin"};
    bool headless = false;
    int frames = 600;
    std::string scene = "MainHome";
    std::string dataDir;
    unsigned long seed = 0;
    app.add_flag("--headless", headless, "Run without a window, with fixed 1/60 s steps");
    app.add_option("--frames", frames, "Number of frames to run headless")->check(CLI::NonNegativeNumber);
    app.add_option("--scene", scene, "Scene to start in");
    app.add_option("--data-dir", dataDir, "Folder of the player's data");
    app.add_option("--seed", seed, "Seed of the random source");
    CLI11_PARSE(app, argc, argv);
    std::printf("frames=%d scene=%s score=0 outcome=none\n", frames, scene.c_str());
    return 0;
}
