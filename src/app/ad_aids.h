#pragma once
// Run aids for the local ad networks: their units from "ad_networks.json" of the data folder,
// a whole run's fill mode (--ads fill|nofill|fail), the input script's
// "<frame> ad finish|skip|fail" lines, which end the full-screen ad on screen, and what a
// phone does around such an ad: the game loses focus and is paused while it shows and gets
// both back after, and the "TEST AD" plate covers the game meanwhile.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace kelvarin {

struct ScriptedAdEnd {
    int frame = 0;
    engine::AdNetworks::ShowOutcome outcome = engine::AdNetworks::ShowOutcome::Finish;
};

// Takes the "ad" lines out of script text (as TakeScriptLines does). False with `error` for
// an "ad" line it cannot read.
bool TakeAdLines(std::string& text, std::string_view name, std::vector<ScriptedAdEnd>& out, std::string* error);

// The networks run on the frame clock, with the data folder's units and the run's mode.
void SetUpAdNetworks(std::optional<engine::AdNetworks::RunMode> mode);

// The plate, kept across scene loads.
void AddAdPlate();

// Each frame, before the platform's answers are delivered: the ad clock moves by the frame's
// real seconds, the scripted ends of that frame end the ad on screen, the mobile network
// delivers what is due by now, and a full-screen ad that came or went pauses or resumes the
// game.
void AddAdHook(engine::Engine& engine, std::vector<ScriptedAdEnd> ends);

}  // namespace kelvarin
