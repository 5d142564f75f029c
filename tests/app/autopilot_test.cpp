/*
 * Runs the shell script scripts/autopilot through bash and checks the pointer events it prints for
 * a 1000-frame run. The helper writes the output to a file and loads it with the engine's own
 * script reader, so the format is tested along with the motion.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/temp_dir.h"
#include "engine/input/input.h"

namespace {

// The script that scripts/autopilot prints for `frames` frames, parsed as a run reads it.
engine::InputScript Autopilot(int frames) {
    const auto dir = kelvarin::testing::FreshDir("kelvarin-autopilot", false);
    // The shell's redirection creates pilot.txt but not its folder, so the folder has to exist
    // before the command runs.
    std::filesystem::create_directories(dir);
    const std::filesystem::path script = std::filesystem::path(KELVARIN_CONTENT_DIR) / ".." / "scripts" / "autopilot";
    const std::filesystem::path out = dir / "pilot.txt";
    const std::string command = "bash '" + script.string() + "' " + std::to_string(frames) + " > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    engine::InputScript parsed;
    std::string error;
    EXPECT_TRUE(engine::LoadInputScript(out, parsed, &error)) << error;
    return parsed;
}

TEST(Autopilot, PressesOnceThenSweepsEveryTwoFramesHeldToTheEnd) {
    const engine::InputScript script = Autopilot(1000);
    using K = engine::InputEvent::Kind;
    // The helper's checks do not stop the test, so this one must, before front() is called on an
    // empty list.
    ASSERT_FALSE(script.events.empty());
    const engine::InputEvent& down = script.events.front();
    EXPECT_EQ(down.kind, K::PointerDown);
    EXPECT_EQ(down.frame, 1);
    EXPECT_EQ(down.position, engine::Vector2(270, 240));
    float lowest = 1e9f, highest = -1e9f;
    int frame = 1;
    for (size_t i = 1; i < script.events.size(); ++i) {
        const engine::InputEvent& e = script.events[i];
        // Every event after the first has to be a move, which also proves that the finger is never
        // lifted.
        ASSERT_EQ(e.kind, K::PointerMove);
        EXPECT_EQ(e.frame, frame + 2);
        frame = e.frame;
        EXPECT_FLOAT_EQ(e.position.y, 240.0f);
        lowest = std::min(lowest, e.position.x);
        highest = std::max(highest, e.position.x);
    }
    // Moves fall on frames 3, 5, 7 and so on, so the last one inside 1000 frames is at 1 + 2 * 499
    // = 999.
    EXPECT_EQ(frame, 999);
    EXPECT_FLOAT_EQ(lowest, 40.0f);
    EXPECT_FLOAT_EQ(highest, 500.0f);
    // Half a sweep (2 s) after the press the finger is at the right end.
    EXPECT_FLOAT_EQ(script.events[60].position.x, 500.0f);
}

}  // namespace
