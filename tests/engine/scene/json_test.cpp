/*
 * Takes a record with fields of many kinds to JSON text and back, and feeds the reader text that
 * is cut short, wrongly typed or incomplete. ToJson and FromJson both work from the record's
 * VisitFields, so a key and its member are paired in one place. The tests judge a result by
 * writing the record out again and comparing texts, or by looking at single members and at the
 * error string. The asset paths in the record rely on the content root set by the SceneTest
 * fixture.
 */
#include "scene_test_types.h"

using namespace scenetest;

namespace {

enum class Plain { A, B, C };  // no name table: written as a number

// A member added here must be added to VisitFields as well: the round trip compares texts, and a
// member that is not visited is missing from both of them, so its loss would go unnoticed.
struct Everything {
    bool flag = false;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string text;
    Vector2 v2;
    Vector2Int v2i;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color color;
    Color32 color32;
    Rect rect;
    AnimationCurve curve;
    Gradient gradient;
    Mode mode = Mode::Hold;
    Plain plain = Plain::A;
    Stats stats;
    std::vector<Stats> list;
    std::vector<std::vector<int>> grid;
    std::vector<bool> bits;
    std::shared_ptr<IMove> move;
    AssetRef<EnemyDb> db;
    AssetRef<TextAsset> note;

    void VisitFields(FieldVisitor& v) {
        v("flag", flag);
        v("i32", i32);
        v("i64", i64);
        v("f", f);
        v("d", d);
        v("text", text);
        v("v2", v2);
        v("v2i", v2i);
        v("v3", v3);
        v("v4", v4);
        v("q", q);
        v("color", color);
        v("color32", color32);
        v("rect", rect);
        v("curve", curve);
        v("gradient", gradient);
        v("mode", mode);
        v("plain", plain);
        v("stats", stats);
        v("list", list);
        v("grid", grid);
        v("bits", bits);
        v("move", move);
        v("db", db);
        v("note", note);
    }
};

class JsonTest : public SceneTest {};

}  // namespace

TEST_F(JsonTest, RecordRoundTripsThroughText) {
    Everything e;
    e.flag = true;
    // The lowest 32-bit value, written as a subtraction because the literal 2147483648 does not
    // fit an int.
    e.i32 = -2147483647 - 1;
    e.i64 = 9007199254740993LL;  // not representable as a double
    e.f = 0.1f;
    e.d = 1.0 / 3.0;
    e.text = "say \"hi\"\n\u00e9";
    e.v2 = Vector2(1.5f, -2);
    e.v2i = Vector2Int(3, -4);
    e.v3 = Vector3(1, 2, 3);
    e.v4 = Vector4(1, 2, 3, 4);
    e.q = Quaternion::Euler(0, 0, 30);
    e.color = Color(0.25f, 0.5f, 0.75f, 1);
    e.color32 = Color32(1, 2, 3, 255);
    e.rect = Rect(1, 2, 30, 40);
    e.curve = AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(1, 2, 1, 0)});
    e.curve.postWrapMode = WrapMode::Loop;
    const GradientColorKey colors[] = {{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}};
    const GradientAlphaKey alphas[] = {{1, 0}, {0.5f, 1}};
    e.gradient.SetKeys(colors, alphas);
    e.gradient.mode = GradientMode::Fixed;
    e.mode = Mode::Loop;
    e.plain = Plain::C;
    e.stats.drops = {4, 5};
    e.list = {Stats{}, Stats{.hp = 3}};
    // The empty middle row must come back as a row of its own, not be dropped.
    e.grid = {{1, 2}, {}, {3}};
    // std::vector<bool> cannot give a bool& to an element, so it cannot be visited element by
    // element like the other lists.
    e.bits = {true, false, true};
    auto move = std::make_shared<LinearMove>();
    move->speed = 6;
    e.move = move;
    e.db.SetPath("Test/Data/Grunt");
    e.note.SetPath("Quillon2x/Prefabs/Note");

    const std::string text = ToJson(e);
    Everything back;
    std::string error;
    ASSERT_TRUE(FromJson(text, back, &error)) << error;
    // Comparing texts covers each visited field without needing equality operators on the types. A
    // value that is lost already in writing would still match, hence the checks on single values
    // below.
    EXPECT_EQ(ToJson(back), text);

    EXPECT_NE(text.find("\"mode\":\"Loop\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"plain\":2"), std::string::npos) << text;
    // The shortest text that reads back as the same float. Widened to double first, 0.1f would
    // appear as 0.10000000149011612; the comma in the pattern rules out further digits.
    EXPECT_NE(text.find("\"f\":0.1,"), std::string::npos) << text;
    // The value is 2^53 + 1, so a reader that went through a double would give 9007199254740992
    // here.
    EXPECT_EQ(back.i64, e.i64);
    EXPECT_EQ(back.f, e.f);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.grid, e.grid);
    EXPECT_EQ(back.bits, e.bits);
    EXPECT_EQ(back.list[1].hp, 3);
    // Shows that the Fixed mode survived: it takes the alpha of the next key, 0.5 at time 1,
    // whereas blending from 1 to 0.5 would give 0.55 at time 0.9.
    EXPECT_FLOAT_EQ(back.gradient.Evaluate(0.9f).a, 0.5f);
    EXPECT_EQ(back.curve.postWrapMode, WrapMode::Loop);
    auto* linear = dynamic_cast<LinearMove*>(back.move.get());
    ASSERT_NE(linear, nullptr);
    EXPECT_FLOAT_EQ(linear->speed, 6.0f);
    EXPECT_EQ(back.db.get(), e.db.get());  // one data asset per path
    ASSERT_TRUE(back.note);
    EXPECT_EQ(back.note->text(), "lower-case folder\n");
}

TEST_F(JsonTest, TextThatDoesNotParseOrHasWrongTypesFailsAndLeavesTheRecordAlone) {
    struct Case {
        const char* text;
        const char* reason;  // part of the error the caller sees
    };
    // Syntax errors are located by line and column, wrong values by the path to the value. The
    // first text is ten characters long, so its missing rest is reported at column 11.
    const Case cases[] = {
        {"{\"i32\": 1,", "line 1, column 11"},
        {"", "line 1, column 1"},
        {"[1, 2]", "(root): expected an object, got array"},
        {"{\"i32\": \"7\"}", "/i32: expected an integer, got string"},
        {"{\"i32\": 1.5}", "/i32: expected a 32-bit integer"},
        {"{\"i32\": 3000000000}", "/i32: expected a 32-bit integer"},
        {"{\"stats\": {\"drops\": [1, \"x\"]}}", "/stats/drops/1: expected an integer"},
        {"{\"flag\": 1}", "/flag: expected true or false"},
        {"{\"f\": null}", "/f: expected a number, got null"},
        {"{\"v3\": [1, 1e300]}", "/v3: element 1: out of range for a float"},
        {"{\"v2\": [1]}", "/v2: expected an array of 2 numbers"},
        {"{\"mode\": \"Sideways\"}", "/mode: unknown value \"Sideways\" (one of Hold, Dive, Loop)"},
        {"{\"move\": {\"speed\": 2}}", "/move: a strategy object needs \"$type\""},
        {"{\"move\": {\"$type\": \"EnemyDb\"}}", "/move/$type: unknown class \"EnemyDb\""},
        {"{\"color\": \"#12345\"}", "/color: expected a colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Everything e;
        // Complete objects get "d": 1 put in front, so {"flag": 1} is read as {"d": 1, "flag": 1}.
        // A reader that stored fields as it met them would leave 1 here instead of 42. The other
        // texts stay as they are, which keeps the expected columns valid.
        e.d = 42.0;
        std::string error;
        // A good field next to the bad one must not be applied either.
        const std::string text =
            std::string(c.text).find('{') == 0 && std::string(c.text).back() == '}'
                ? "{\"d\": 1, " + std::string(c.text).substr(1)
                : std::string(c.text);
        EXPECT_FALSE(FromJson(text, e, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(e.d, 42.0);
    }
}

TEST_F(JsonTest, ReadingKeepsAbsentFieldsAndIgnoresUnknownKeys) {
    Everything e;
    e.i32 = 5;
    e.text = "kept";
    std::string error;
    e.stats.hp = 3;
    e.grid = {{1}};
    ASSERT_TRUE(FromJson(R"({"f": 2, "v3": [1, 2], "extra": {"x": 1}, "color": [1, 0, 0],
                             "stats": null, "grid": null, "move": null})",
                         e, &error))
        << error;
    EXPECT_EQ(e.i32, 5);
    EXPECT_EQ(e.text, "kept");
    // Null depends on the kind of field: a nested record keeps its values, while a list and, in
    // the second read below, a text become empty.
    EXPECT_EQ(e.stats.hp, 3);
    EXPECT_TRUE(e.grid.empty());
    ASSERT_TRUE(FromJson(R"({"text": null})", e, &error)) << error;
    EXPECT_EQ(e.text, "");
    // Set by the first read and absent from the second, so this also shows that a later read
    // leaves it alone.
    EXPECT_FLOAT_EQ(e.f, 2.0f);
    // Only two of the three numbers were given for v3, and three of the four for color: the
    // missing z comes out as 0 and the missing alpha as 1.
    EXPECT_FLOAT_EQ(e.v3.z, 0.0f);
    EXPECT_FLOAT_EQ(e.color.a, 1.0f);
    EXPECT_TRUE(Console::Lines().empty());
}

TEST_F(JsonTest, EveryTruncationOfARecordFailsCleanly) {
    Everything full;
    full.text = "\u00e9t\u00e9";
    full.list = {Stats{.hp = 3, .drops = {1, 2}}};
    full.move = std::make_shared<SineMove>();
    full.grid = {{1, 2}, {3}};
    const std::string text = ToJson(full);
    // The text of a default record is the measure for "nothing was applied", whichever field a cut
    // text got to.
    const std::string untouched = ToJson(Everything{});
    // Stops one short of the full length. The closing brace is the last character, so each shorter
    // piece, the empty one included, is an unfinished object and has to fail.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        Everything e;
        std::string error;
        EXPECT_FALSE(FromJson(std::string_view(text).substr(0, cut), e, &error)) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ToJson(e), untouched);
    }
}
