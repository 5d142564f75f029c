/*
 * Covers the text format of input scripts: a frame number, a command and its values on each line.
 * Parsing sorts the events by frame and keeps the source line of each. A bad line fails the whole
 * script with an error giving file name and line number, and leaves no events behind.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace engine {
namespace {

TEST(InputScriptTest, ParsesEveryCommandInFrameOrder) {
    // Mixes in a comment, a blank line, a CR LF ending and indentation, and puts frame 5 after
    // frame 14.
    const char* text =
        "# a tap, then the back key\n"
        "10 down 270 480\n"
        "\n"
        "12 move 300.5 500\r\n"
        "  14 up\n"
        "5 text hello  world\n"
        "20 key Escape\n"
        "21 keydown menu\n"
        "22 keyup f1\n"
        "26 tilt 0.5 -0.25\n"
        "30 pause\n31 resume\n32 blur\n33 focus\n40 quit\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "taps.txt", script, &error)) << error;
    // The indexes below count on these 13 events in sorted order.
    ASSERT_EQ(script.events.size(), 13u);
    using K = InputEvent::Kind;

    const InputEvent& typed = script.events[0];  // frame 5 sorts first
    EXPECT_EQ(typed.kind, K::Text);
    EXPECT_EQ(typed.text, "hello  world");
    // The comment and the blank line count too, so this matches what an editor shows.
    EXPECT_EQ(typed.line, 6);

    const InputEvent& move = script.events[2];
    EXPECT_EQ(move.kind, K::PointerMove);
    EXPECT_EQ(move.frame, 12);
    EXPECT_FLOAT_EQ(move.position.x, 300.5f);
    // The up command came without coordinates, which differs from a release at 0, 0.
    EXPECT_FALSE(script.events[3].hasPosition);

    EXPECT_EQ(script.events[4].kind, K::KeyPress);
    // Key names ignore case: Escape here, menu and f1 in lower case below.
    EXPECT_EQ(script.events[4].key, KeyCode::Escape);
    EXPECT_EQ(script.events[5].key, KeyCode::Menu);
    EXPECT_EQ(script.events[6].key, KeyCode::F1);
    EXPECT_FLOAT_EQ(script.events[7].position.y, -0.25f);
    EXPECT_EQ(script.events[12].kind, K::Quit);
}

TEST(InputScriptTest, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // nan is refused although common number parsers accept it.
    const Case cases[] = {
        {"3 jump", "unknown command \"jump\""},
        {"x down 1 2", "must start with a frame number"},
        {"-1 quit", "must start with a frame number"},
        {"4 down 1", "missing y"},
        {"4 down 1 two", "y must be a number, not \"two\""},
        {"6 down 1 2 3", "too many values after \"down\""},
        {"5 key nosuchkey", "unknown key \"nosuchkey\""},
        {"5 keydown", "needs a key name"},
        {"7 text", "needs the text to type"},
        {"8", "a command must follow"},
        {"9 pause now", "too many values"},
        {"9 tilt 1 nan", "tilt y must be a number"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        // The bad line is always the third, between valid ones, so the error must say 3.
        const std::string text = std::string("1 down 0 0\n# comment\n") + c.line + "\n40 quit\n";
        EXPECT_FALSE(ParseInputScript(text, "bad.txt", script, &error)) << c.line;
        // Finding the text at position 0 means that the message starts with it.
        EXPECT_EQ(error.rfind("bad.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Even the valid first line is dropped.
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputScriptTest, UnreadableFileIsAnErrorNamingIt) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(LoadInputScript("/nonexistent/input.txt", script, &error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos);
}

}  // namespace
}  // namespace engine
