/*
 * Turns the command line into one RunOptions, hands it to the headless or the window driver, and
 * reports the result. Parsing fills plain locals first; after it, the values that need converting
 * or a "was it given" test move into the options. The clock and the screenshots are checked before
 * a driver starts, so a bad value there ends the process with status 2 before player data is
 * opened. A run that reports failure gives 1, a good one 0.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/clock_aids.h"
#include "app/online_aids.h"

int main(int argc, char** argv) {
    CLI::App cli{"Kelvarin"};
    kelvarin::RunOptions options;
    std::uint32_t seed = 0;
    std::vector<std::string> screenshots;
    std::string inputScript;
    cli.add_flag("--headless", options.headless, "Run without a window, with fixed 1/60 s steps");
    int frames = 0;
    // The returned option pointer is kept because the local alone cannot tell "--frames 0" from no
    // option; after parsing, it tests true only when the option was on the command line. The other
    // kept pointers work the same way.
    auto* framesOption =
        cli.add_option("--frames", frames,
                       "Frames to run (default: 600 headless, until closed in the window)")
            ->check(CLI::NonNegativeNumber);
    std::string scene;
    auto* sceneOption = cli.add_option("--scene", scene, "Scene to start in (default: the battle)");
    int level = 0;
    auto* levelOption = cli.add_option("--level", level, "Battle: level index (0 is zone 1 level 1)")
                            ->check(CLI::NonNegativeNumber);
    std::string mode;
    auto* modeOption = cli.add_option("--mode", mode, "Battle: mission, endless or online")
                           ->check(CLI::IsMember({"mission", "endless", "online"}));
    std::string difficulty;
    auto* difficultyOption = cli.add_option("--difficulty", difficulty, "Battle: normal or hard")
                                 ->check(CLI::IsMember({"normal", "hard"}));
    int ship = 0;
    auto* shipOption = cli.add_option("--ship", ship, "Battle: catalogue ID of the ship that flies first");
    int power = 0;
    auto* powerOption = cli.add_option("--power", power, "Battle: the power level it starts at (0 is the first)")
                            ->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", options.dataDir, "Folder of the player's data");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source");
    cli.add_option("--input", inputScript, "Scripted input file (one event per line)");
    cli.add_option("--screenshot", screenshots,
                   "FRAME:FILE.png, a PNG of the screen after that frame (repeatable)");
    cli.add_flag("--invulnerable", options.invulnerable, "Battle: the player's ships take no damage");
    cli.add_flag("--stop-at-end", options.stopAtEnd,
                 "Battle: stop when the level's waves are over or its boss wave starts");
    std::string iapService, iapAnswer;
    cli.add_option("--iap-service", iapService, "Purchase service: up, down or silent")
        ->check(CLI::IsMember({"up", "down", "silent"}));
    cli.add_option("--iap-answer", iapAnswer, "Purchase answers: complete, cancel, fail or wait (20 frames later)")
        ->check(CLI::IsMember({"complete", "cancel", "fail", "wait"}));
    cli.add_option("--iap-buy", options.purchase.buy, "Buy this short product id once the store front has started");
    std::string clock;
    cli.add_option("--clock", clock, "Start the wall clock at \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-ddTHH:mm:ss\" (local time is UTC), moved on by frame time");
    cli.add_option("--iap-exit-at", options.purchase.exitAt,
                   "Exit with status 75 right after a purchase is stored (receipt) or answered complete")
        ->check(CLI::IsMember({"receipt", "complete"}));
    std::string ads;
    cli.add_option("--ads", ads, "Ad networks: every load fills, none fills, or every show fails")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));
    cli.add_option("--online-host", options.onlineHost,
                   "Point every online host (promotion sheet, social pictures, flags) at this http(s) origin, reachable headless")
        ->check([](const std::string& host) {
            return kelvarin::IsOnlineHost(host) ? std::string() : "wants an http or https origin such as http://127.0.0.1:8080";
        });
    // The three land options write straight into std::optional fields, which stay empty when not
    // given, so they need no copying after the parse.
    cli.add_option("--land", options.land.land, "Older screens: the land's resource path (Data/Lands/Land1)");
    cli.add_option("--land-zone", options.land.zone, "Older screens: the zone number (1 is the first)");
    cli.add_option("--land-level", options.land.level, "Older screens: the land's node index (0 is the first)")
        ->check(CLI::NonNegativeNumber);
    // The macro returns from main on a parse error and also for --help, with the status CLI11
    // chooses. The locals hold their final values only below this line.
    CLI11_PARSE(cli, argc, argv);
    if (!ads.empty()) {
        // The membership check has already limited the word to three values, so the last branch
        // can only be "fail".
        options.ads = ads == "fill"     ? engine::AdNetworks::RunMode::Fill
                      : ads == "nofill" ? engine::AdNetworks::RunMode::NoFill
                                        : engine::AdNetworks::RunMode::Fail;
    }
    if (!clock.empty()) {
        const auto start = kelvarin::ParseClock(clock);
        if (!start) {
            std::fprintf(stderr, "--clock wants \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-ddTHH:mm:ss\", not \"%s\"\n", clock.c_str());
            return 2;
        }
        // Installed before either driver builds its engine. It also pins local time to UTC, which
        // a run without --clock does not do here.
        kelvarin::StartClock(*start);
    }
    if (!iapService.empty()) options.purchase.service = engine::EnumTryParse<engine::Purchasing::StartMode>(iapService);
    if (!iapAnswer.empty()) options.purchase.answer = engine::EnumTryParse<engine::Purchasing::Answer>(iapAnswer);
    // Seed 0 counts as a seed when given; without the option the field stays empty and the driver
    // leaves the random source alone.
    if (*seedOption) options.seed = seed;
    if (*framesOption) options.frames = frames;
    if (*sceneOption) options.scene = scene;
    // Setting a battle field does more than pass a value: "--level 0" makes BattleStart::any()
    // true, so without --scene the run starts in the battle scene instead of the home hub.
    if (*levelOption) options.battle.level = level;
    if (*modeOption) {
        options.battle.mode = mode == "endless"  ? GameplayGameMode::ENDLESS
                              : mode == "online" ? GameplayGameMode::ONLINE
                                                 : GameplayGameMode::MISSION;
    }
    // The stored difficulty is a number: "hard" becomes 1 and "normal" 0. Without the option the
    // player's stored value is kept.
    if (*difficultyOption) options.battle.difficulty = difficulty == "hard" ? 1 : 0;
    if (*shipOption) options.battle.ship = ship;
    if (*powerOption) options.battle.power = power;
    options.inputScript = inputScript;
    for (const std::string& text : screenshots) {
        // The text is split at its first colon: "120:shots/a.png" gives frame 120 and file
        // "shots/a.png", while "0:a.png" and "120:" are refused.
        auto shot = kelvarin::ParseScreenshot(text);
        if (!shot) {
            std::fprintf(stderr, "--screenshot wants FRAME:FILE.png with FRAME >= 1, not \"%s\"\n",
                         text.c_str());
            return 2;
        }
        options.screenshots.push_back(*shot);
    }
    // A shot after the last frame would never be written. A run that ends sooner on purpose
    // (a quit) is fine: only the planned length is checked.
    const std::optional<int> lastFrame =
        options.headless ? options.frames.value_or(kelvarin::kDefaultHeadlessFrames)
                         : options.frames;
    // A headless run without --frames plans 600 frames, so a shot at 600 passes and one at 601 is
    // refused. A window run without --frames has no planned end, so no shot is too late.
    for (const kelvarin::Screenshot& shot : options.screenshots) {
        if (lastFrame && shot.frame > *lastFrame) {
            std::fprintf(stderr, "--screenshot %d:%s is past the last frame (%d)\n", shot.frame,
                         shot.file.c_str(), *lastFrame);
            return 2;
        }
    }

    const kelvarin::RunSummary summary =
        options.headless ? kelvarin::RunHeadless(options) : kelvarin::RunWindow(options);
    // The summary goes to standard output for failed runs too, so a reader of that line gets one
    // either way; the error is repeated on standard error.
    std::printf("%s\n", kelvarin::FormatSummary(summary).c_str());
    if (!summary.ok) {
        std::fprintf(stderr, "kelvarin: %s\n", summary.error.c_str());
        return 1;
    }
    return 0;
}
