#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/run_aids.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"

using kelvarin::testing::FreshDir;
using kelvarin::testing::SummaryFields;

namespace {

constexpr int kFrames = 36000;  // ten minutes of game time
const std::filesystem::path kContent = KELVARIN_CONTENT_DIR;

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// The level names in play order: the 18 of the level list, then the endless one.
std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    const nlohmann::json list = ReadJson(kContent / "Data/Levels/LevelDatabase.json");
    for (const auto& level : list["fields"]["listLevel"]) {
        names.push_back(level["LevelName"]);
    }
    names.push_back(ReadJson(kContent / "Data/Levels/EndlessDatabase.json")["fields"]["LevelEasy"]["LevelName"]);
    return names;
}

// Main waves: the children of the template's wave script.
int MainWaves(const std::string& name) {
    const nlohmann::json level = ReadJson(kContent / ("Pindle/Levels/Level_" + name + ".json"));
    for (const auto& child : level["children"]) {
        if (child["name"] == "WaveScript") return static_cast<int>(child["children"].size());
    }
    return -1;
}

class Playthrough : public ::testing::TestWithParam<int> {};

// The level flown unattended to its end: the autopilot's sweep, a ship that takes no damage,
// power 10, the run stopping where the script ends the level or starts its boss.
TEST_P(Playthrough, TheAutopilotFliesTheLevelToItsEnd) {
    engine::Console::SetEcho(false);
    const std::vector<std::string> names = LevelNames();
    ASSERT_EQ(names.size(), 19u);
    const int index = GetParam();
    const std::string name = names[static_cast<std::size_t>(index)];
    const bool endless = index == 18;
    const auto dir = FreshDir("kelvarin-playthrough");
    const auto pilot = dir / "pilot.txt";
    ASSERT_TRUE(kelvarin::testing::WriteAutopilot(kFrames, pilot));

    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = kFrames;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.invulnerable = true;
    options.stopAtEnd = true;
    options.inputScript = pilot;
    options.battle.power = 10;
    if (endless) {
        options.battle.mode = GameplayGameMode::ENDLESS;
    } else {
        options.battle.level = index;
    }
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    const std::string line = kelvarin::FormatSummary(summary);
    const auto fields = SummaryFields(line);
    const bool boss = !endless && (index % 6 == 2 || index % 6 == 5);
    EXPECT_EQ(fields.at("end"), boss ? "boss" : "level") << name << ": " << line;
    EXPECT_EQ(fields.at("wave"), std::to_string(MainWaves(name))) << name << ": " << line;
    EXPECT_GE(std::stoi(fields.at("kills")), 10) << name << ": " << line;
    EXPECT_LT(summary.frames, kFrames) << name << ": " << line;
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough, ::testing::Range(0, 19), [](const auto& info) {
    return "Level" + std::to_string(info.param);
});

}  // namespace
