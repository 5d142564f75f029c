// Controller descriptions that do not load: the error names the file and the place, and the
// object shows the magenta placeholder instead of failing.
#include <filesystem>

#include "anim_fixture.h"

namespace engine {
namespace {

using testing::AnimFixture;

class AnimDescriptionTest : public AnimFixture {};

// A piece of an object without its braces, with one Int and one Bool parameter. The cases below
// need both kinds, and a name, "speed", that is not among them.
constexpr const char* kValidHead =
    R"("parameters": [{"name": "n", "type": "Int"}, {"name": "b", "type": "Bool"}])";

// Each description has a single fault, so the reported place can only come from that fault. The
// transition to "Run", for example, has an exit time so that it is not refused for lacking a
// condition.
TEST_F(AnimDescriptionTest, BadDescriptionsAreReportedWithTheirPlace) {
    struct Case {
        std::string json;
        std::string where;  // expected in the error
    };
    const std::string head = std::string("{") + kValidHead + ", ";
    // Text that is not valid JSON is located by line and column: the stray brace is the 11th
    // character of the second line. The other faults are located by a path into the document with
    // indices from 0, so "/keys/2" is the third key, whose time 0.2 comes after 0.5.
    const Case cases[] = {
        {"{\"states\": [{\"name\": \"Idle\"},\n {\"name\": }]}", "test.json:2:11: "},
        {head + R"("states": []})", "/states: must be a non-empty list"},
        {head + R"("states": [{"name": "Idle", "clip": "Walk"}]})",
         "/states/0/clip: no clip named \"Walk\""},
        {head + R"("states": [{"name": "Idle"}, {"name": "Idle"}]})",
         "/states/1/name: names a state twice"},
        {head +
             R"("states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})",
         "/transitions/0/to: no state named \"Run\""},
        {head + R"("states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Idle"}]})",
         "/transitions/0: needs a condition or an exit time"},
        {head + R"("states": [{"name": "Idle"}], "transitions": [{"from": "Any", "to": "Idle",
            "conditions": [{"parameter": "speed", "mode": "Greater"}]}]})",
         "/transitions/0/conditions/0/parameter: no parameter named \"speed\""},
        {head + R"("states": [{"name": "Idle"}], "transitions": [{"from": "Any", "to": "Idle",
            "conditions": [{"parameter": "b", "mode": "Equals", "threshold": 1}]}]})",
         "/transitions/0/conditions/0/mode: does not apply to the Bool parameter \"b\""},
        {head + R"("states": [{"name": "Idle"}], "transitions": [{"from": "Any", "to": "Idle",
            "conditions": [{"parameter": "n", "mode": "Above"}]}]})",
         "/transitions/0/conditions/0/mode: unknown condition \"Above\""},
        {head +
             R"("clips": {"Walk": {"curves": [{"property": "position.x", "keys": [[0, 1], [0.5, 2], [0.2, 3]]}]}},
            "states": [{"name": "Idle", "clip": "Walk"}]})",
         "/clips/Walk/curves/0/keys/2: key times must increase"},
        {head + R"("clips": {"Walk": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}},
            "states": [{"name": "Idle", "clip": "Walk"}]})",
         "/clips/Walk/curves/0/property: unknown property \"colour\""},
        {head + R"("clips": {"Walk": {"curves": [{"property": "color", "keys": [[0, "#12345"]]}]}},
            "states": [{"name": "Idle", "clip": "Walk"}]})",
         "/clips/Walk/curves/0/keys/0/1: \"#12345\" is not a colour"},
        {head + R"("clips": {"Walk": {"events": [{"time": 0.5}]}}, "states": [{"name": "Idle"}]})",
         "/clips/Walk/events/0: needs \"function\""},
        {head + R"("states": [{"name": "Idle", "sped": 2}]})", "/states/0/sped: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(AnimatorControllers::Parse(c.json, "test.json", &error), nullptr);
        // The expected text is searched for inside the error, so whatever the message puts before
        // the path does not have to be repeated in every case.
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

// A controller that fails to load must cost the game only its picture. The object is still
// created, its calls are accepted, and the fault is logged once however many copies exist.
TEST_F(AnimDescriptionTest, ABrokenControllerShowsTheMagentaPlaceholder) {
    GameObject* coin = Instantiate(Resources::Load<GameObject>("Templates/BrokenCoin"));
    ASSERT_NE(coin, nullptr);
    // The logged line joins file, line and column, and the path to the bad field, so a content
    // author can go straight to the misspelt clip name.
    const auto errors = Lines(LogLevel::Error,
                              "Animators/Broken.json:4:58: /states/1/clip: no clip named \"Flik\"");
    EXPECT_EQ(errors.size(), 1u);

    auto* renderer = coin->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(renderer->sprite());
    // The renderer has a sprite even though no clip could run, which makes the fault visible on
    // screen and spares callers a null check.
    EXPECT_TRUE(renderer->sprite()->isPlaceholder());

    // The game goes on calling it; nothing more is reported and nothing breaks.
    auto* animator = coin->GetComponent<Animator>();
    // Neither the parameter nor the state can be found without a controller, yet these calls must
    // not warn, since game code may repeat them every frame.
    animator->SetBool("isFlick", true);
    animator->Play("Flick");
    Step(5);
    EXPECT_FALSE(animator->hasController());
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());

    // A second copy shares the cached result: no second report.
    Instantiate(Resources::Load<GameObject>("Templates/BrokenCoin"));
    // The count covers the whole test, so it stays at 1 only if the second copy adds no error of
    // its own.
    EXPECT_EQ(ErrorCount(), 1u);
}

// The path is given without an extension, and the report shows it with ".json" added, as the file
// is looked up.
TEST_F(AnimDescriptionTest, AMissingControllerIsReportedByItsPath) {
    Animator* a = MakeWith<Animator>("ship");
    a->SetRuntimeAnimatorController("Animators/Nowhere");
    EXPECT_EQ(Lines(LogLevel::Error, "Animators/Nowhere.json does not exist").size(), 1u);
    EXPECT_FALSE(a->hasController());
}

TEST_F(AnimDescriptionTest, ShippedControllersLoad) {
    // The fixture points the content root at the test files. Load resolves its path against the
    // current root, so the switch has to come before the loop.
    Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    const std::filesystem::path folder = std::filesystem::path(KELVARIN_CONTENT_DIR) / "Animators";
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        // Turns a file into the name the game would load it by: "Animators/", the path below that
        // folder without its extension, and forward slashes on every platform. A file
        // Sub/Coin.json becomes "Animators/Sub/Coin".
        const std::string path =
            "Animators/" +
            entry.path().lexically_relative(folder).replace_extension().generic_string();
        SCOPED_TRACE(path);
        AnimatorControllerPtr c = AnimatorControllers::Load(path);
        ASSERT_TRUE(c);
        // A controller that fails to load comes back as a placeholder and not as null, so the null
        // check above would not notice it; its error() says what was wrong.
        EXPECT_FALSE(c->isPlaceholder()) << c->error();
        ++count;
    }
    // Without this an empty folder would pass, as the loop would have checked nothing.
    EXPECT_GT(count, 0);
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace engine
