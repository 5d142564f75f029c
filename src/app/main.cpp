#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/app.h"

int main(int argc, char** argv) {
    CLI::App cli{"Kelvarin"};
    kelvarin::RunOptions options;
    std::uint32_t seed = 0;
    cli.add_flag("--headless", options.headless, "Run without a window, with fixed 1/60 s steps");
    cli.add_option("--frames", options.frames, "Frames to run headless")->check(CLI::NonNegativeNumber);
    cli.add_option("--scene", options.scene, "Scene to start in");
    cli.add_option("--data-dir", options.dataDir, "Folder of the player's data");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source");
    CLI11_PARSE(cli, argc, argv);
    if (*seedOption) options.seed = seed;

    // The window driver comes with the renderer; until then every run is headless.
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    std::printf("%s\n", kelvarin::FormatSummary(summary).c_str());
    return summary.ok ? 0 : 1;
}
