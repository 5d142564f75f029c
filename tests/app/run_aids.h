#pragma once
// Helpers of the tests that fly battles headless: the summary's fields and the autopilot's
// input script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace kelvarin::testing {

// The summary's fields by name.
inline std::map<std::string, std::string> SummaryFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

// Writes what scripts/autopilot prints for `frames` frames into `file`; false (with a
// failure) when the script does not run.
inline bool WriteAutopilot(int frames, const std::filesystem::path& file) {
    const std::filesystem::path script = std::filesystem::path(KELVARIN_CONTENT_DIR) / ".." / "scripts" / "autopilot";
    const std::string command = "bash '" + script.string() + "' " + std::to_string(frames) + " > '" + file.string() + "'";
    const bool ran = std::system(command.c_str()) == 0;
    EXPECT_TRUE(ran) << command;
    return ran;
}

}  // namespace kelvarin::testing
