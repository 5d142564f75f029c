/*
 * Checks that the Debug calls store their text and level in the Console, and that silent mode
 * stores nothing.
 */
#include <gtest/gtest.h>

#include "engine/base/base.h"

using namespace engine;

TEST(Console, CapturesLinesWithLevelAndKeepsMarkup) {
    Console::SetEcho(false);
    Debug::Log("<color=yellow>hello</color>");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    ASSERT_EQ(Console::Lines().size(), 3u);
    EXPECT_EQ(Console::Lines()[0].text, "<color=yellow>hello</color>");
    EXPECT_EQ(Console::Count(LogLevel::Warning), 1u);
    EXPECT_EQ(Console::Count(LogLevel::Error, "brok"), 1u);
}

TEST(Console, SilentDropsLines) {
    Console::SetEcho(false);
    // Lines left by an earlier test would fail the emptiness check below.
    Console::ClearLines();
    Console::SetSilent(true);
    Debug::LogError("not seen");
    Console::SetSilent(false);
    EXPECT_TRUE(Console::Lines().empty());
}
