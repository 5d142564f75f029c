// The content description reader: each rejection is reported once as
// "file:line:column: pointer: message", the line and column being those of the value the
// pointer names in the text as written.
#include <gtest/gtest.h>

#include "engine/scene/description.h"

namespace engine::content {
namespace {

constexpr std::string_view kText =
    "{\n"
    "  \"name\": \"Coin {not a brace}\",\n"
    "  \"a/b\": 1, \"t~n\": 2, \"\\u0041\": 3,\n"
    "  \"list\": [ [1, 2], {\"deep\": [true, null, \"x\"]} ],\n"
    "  \"name2\": -1.5e3\n"
    "}\n";

TEST(DescriptionTest, PointersAreFoundAtTheirValueInTheText) {
    struct Case {
        std::string_view pointer;
        std::size_t line, column;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"/name", 2, 11},
        {"/a~1b", 3, 10},  // "/" in a key is escaped as ~1
        {"/t~0n", 3, 20},  // "~" as ~0
        {"/A", 3, 33},     // a key written with an escape in the text
        {"/list", 4, 11},
        {"/list/0/1", 4, 17},
        {"/list/1/deep/2", 4, 43},
        {"/name2", 5, 12},   // after a value holding braces, brackets and commas
        {"/list/7", 4, 11},  // no such element: the innermost value that exists
        {"/list/1/none/3", 4, 21},
        {"/name/0", 2, 11},  // a text has no children
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        const TextPlace place = PlaceOfPointer(kText, c.pointer);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.column, c.column);
    }
}

TEST(DescriptionTest, EveryFailureIsReportedInOneForm) {
    struct Case {
        std::string_view text;
        std::function<void(const Json&)> read;
        std::string expected;  // the whole message, or its start for a syntax error
    };
    const Case cases[] = {
        {"{\n  \"a\": [1, 2,, 3]\n}", [](const Json&) {},
         "Test.json:2:14: syntax error while parsing value - unexpected ','"},
        {"{\"a\": [1,\n  \"x\"]}",
         [](const Json& root) {
             if (!root["a"][1].is_number()) Fail(Child(Child("", "a"), 1), "must be a number");
         },
         "Test.json:2:3: /a/1: must be a number"},
        {"  [1]", [](const Json& root) { DescriptionObject(root, "", {}); },
         "Test.json:1:3: (root): must be an object"},
        {"{\"kind\": \"x\",\n \"wave\": 1}",
         [](const Json& root) { DescriptionObject(root, "", {"kind"}); },
         "Test.json:2:10: /wave: unknown field"},
        {"{\"kind\": 5}",
         [](const Json& root) {
             DescriptionObject(root, "", {"kind", "wave"}).Text("kind", "");
         },
         "Test.json:1:10: /kind: must be a text"},
        {"{\"kind\": \"x\"}",
         [](const Json& root) {
             DescriptionObject(root, "", {"kind", "wave"}).Require("wave");
         },
         "Test.json:1:1: (root): needs \"wave\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ReadDescription(c.text, "Test.json", c.read, &error));
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
    }
    std::string error = "untouched";
    EXPECT_TRUE(ReadDescription(
        "{}", "Test.json", [](const Json&) {}, &error));
    EXPECT_EQ(error, "untouched");
}

}  // namespace
}  // namespace engine::content
