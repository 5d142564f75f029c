// The field visitor's dispatch by type, and creating classes by name.
#include "support/engine_fixture.h"

namespace engine {

// The enumerators count 0, 1, 2 in this order. Recorder writes the bare number 2 and the test then
// expects Furious, so inserting or reordering values breaks that check.
enum class Mode { Calm, Angry, Furious };
template <>
struct EnumText<Mode> {
    static constexpr EnumEntry<Mode> entries[] = {
        {Mode::Calm, "Calm"}, {Mode::Angry, "Angry"}, {Mode::Furious, "Furious"}};
};

namespace {

using testing::EngineFixture;

// Has no engine base class; a VisitFields member is enough for a field of this type to reach
// VisitRecord.
struct Inner {
    int count = 0;
    void VisitFields(FieldVisitor& v) { v("count", count); }
};

class Shot : public Strategy {
    ENGINE_STRATEGY(Shot, Strategy)
    float power = 2.0f;
    void VisitFields(FieldVisitor& v) override { v("power", power); }
};
// Adds no fields, so visiting one reports the inherited power. Its own type name lets the tests
// tell the object held from the declared Shot.
class BigShot : public Shot {
    ENGINE_STRATEGY(BigShot, Shot)
};

// Holds at least one field for each hook Recorder overrides. The order of the calls in
// VisitFields, not of the members, fixes the order of the list the test expects.
struct Everything {
    bool b = false;
    std::int32_t i = 0;
    std::int64_t l = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Vector2 v2;
    Vector2Int v2i;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color c;
    Color32 c32;
    Rect rect;
    AnimationCurve curve;
    Gradient gradient;
    Mode mode = Mode::Angry;
    Ref<GameObject> ref;
    Inner inner;
    std::vector<Inner> inners{Inner{}, Inner{}};
    // Elements of vector<bool> are proxies, not bools, so no bool& can bind to one; the value has
    // to pass through a real bool and be stored back afterwards.
    std::vector<bool> flags{true, false};
    // Must not be null, because Recorder::VisitStrategy calls TypeName() on the held object
    // unchecked.
    std::shared_ptr<Shot> shot = std::make_shared<BigShot>();
    void VisitFields(FieldVisitor& v) {
        v("b", b), v("i", i), v("l", l), v("f", f), v("d", d), v("s", s), v("v2", v2), v("v2i", v2i);
        v("v3", v3), v("v4", v4), v("q", q), v("c", c), v("c32", c32), v("rect", rect), v("curve", curve);
        v("gradient", gradient), v("mode", mode), v("ref", ref), v("inner", inner), v("inners", inners);
        v("flags", flags), v("shot", shot);
    }
};

// Records "name:kind" for every hook and flips every bool it sees.
class Recorder final : public FieldVisitor {
public:
    std::vector<std::string> seen;
    void Mark(std::string_view name, const char* kind) { seen.push_back(std::string(name) + ":" + kind); }
    void VisitBool(std::string_view n, bool& v) override {
        Mark(n, "bool");
        v = !v;
    }
    void VisitInt32(std::string_view n, std::int32_t&) override { Mark(n, "int32"); }
    void VisitInt64(std::string_view n, std::int64_t&) override { Mark(n, "int64"); }
    void VisitFloat(std::string_view n, float&) override { Mark(n, "float"); }
    void VisitDouble(std::string_view n, double&) override { Mark(n, "double"); }
    void VisitString(std::string_view n, std::string&) override { Mark(n, "string"); }
    void VisitVector2(std::string_view n, Vector2&) override { Mark(n, "vector2"); }
    void VisitVector2Int(std::string_view n, Vector2Int&) override { Mark(n, "vector2int"); }
    void VisitVector3(std::string_view n, Vector3&) override { Mark(n, "vector3"); }
    void VisitVector4(std::string_view n, Vector4&) override { Mark(n, "vector4"); }
    void VisitQuaternion(std::string_view n, Quaternion&) override { Mark(n, "quaternion"); }
    void VisitColor(std::string_view n, Color&) override { Mark(n, "color"); }
    void VisitColor32(std::string_view n, Color32&) override { Mark(n, "color32"); }
    void VisitRect(std::string_view n, Rect&) override { Mark(n, "rect"); }
    void VisitCurve(std::string_view n, AnimationCurve&) override { Mark(n, "curve"); }
    void VisitGradient(std::string_view n, Gradient&) override { Mark(n, "gradient"); }
    // Looks up the name before calling Set: for Angry the loop matches value 1, and only then is
    // the field changed to 2. The other way round enumName would read Furious.
    void VisitEnum(std::string_view n, EnumSlot& e) override {
        Mark(n, "enum");
        for (const EnumFieldName& named : e.Names()) {
            if (named.value == e.Get()) enumName = std::string(named.name);
        }
        e.Set(2);
    }
    void VisitObjectRef(std::string_view n, ObjectRefSlot&) override { Mark(n, "ref"); }
    // Passes the same visitor on, so nested fields land in seen straight after their record, with
    // no prefix: "inner:record", then "count:int32".
    void VisitRecord(std::string_view n, RecordSlot& r) override {
        Mark(n, "record");
        r.VisitFields(*this);
    }
    // The base version walks the elements, calling back into this visitor's hooks with an empty
    // name. Without that call only the "list" entry would be recorded.
    void VisitList(std::string_view n, ListSlot& l) override {
        Mark(n, "list");
        FieldVisitor::VisitList(n, l);
    }
    void VisitStrategy(std::string_view n, StrategySlot& s) override {
        Mark(n, "strategy");
        strategyType = std::string(s.Get()->TypeName());
        FieldVisitor::VisitStrategy(n, s);
    }
    std::string enumName;
    std::string strategyType;
};

TEST(ObjectFields, VisitorPicksTheHookFromTheFieldType) {
    Everything e;
    Recorder r;
    e.VisitFields(r);
    // Each Inner in the list gives ":record" followed by its "count:int32"; the two flags give
    // ":bool" each. The closing "power:float" comes from inside the BigShot.
    EXPECT_EQ(r.seen, (std::vector<std::string>{
                          "b:bool",         "i:int32",         "l:int64",          "f:float",       "d:double",
                          "s:string",       "v2:vector2",      "v2i:vector2int",   "v3:vector3",    "v4:vector4",
                          "q:quaternion",   "c:color",         "c32:color32",      "rect:rect",     "curve:curve",
                          "gradient:gradient", "mode:enum",   "ref:ref",          "inner:record",  "count:int32",
                          "inners:list",    ":record",         "count:int32",      ":record",       "count:int32",
                          "flags:list",     ":bool",           ":bool",            "shot:strategy", "power:float"}));
    EXPECT_EQ(r.enumName, "Angry");
    EXPECT_EQ(e.mode, Mode::Furious) << "enums written through the slot";
    EXPECT_EQ(e.flags, (std::vector<bool>{false, true})) << "vector<bool> elements written back";
    EXPECT_EQ(r.strategyType, "BigShot");
}

TEST(ObjectFields, SlotsCheckTypes) {
    std::shared_ptr<Shot> field;
    // The slot wraps the shared_ptr by reference, so a successful Set shows in the local variable.
    detail::StrategySlotFor<Shot> slot(field, false);
    EXPECT_TRUE(slot.Set(StrategyRegistry::Create("BigShot")));
    EXPECT_EQ(field->TypeName(), "BigShot");
    EXPECT_EQ(StrategyRegistry::Create("NoSuchShot"), nullptr);

    std::shared_ptr<BigShot> narrow;
    detail::StrategySlotFor<BigShot> narrowSlot(narrow, false);
    // An object of the base class does not fit a field of the derived class. Set reports false and
    // leaves the pointer as it was, here null.
    EXPECT_FALSE(narrowSlot.Set(std::make_shared<Shot>())) << "a Shot is not a BigShot";
    EXPECT_EQ(narrow, nullptr);
}

class Named : public Behaviour {
    ENGINE_BEHAVIOUR(Named, Behaviour)
    int hits = 0;
    // Counts Awake calls so the test can see that creation by name ran it exactly once.
    void Awake() override { ++hits; }
};

class ObjectRegistryTest : public EngineFixture {};

TEST_F(ObjectRegistryTest, ComponentsAreCreatedByClassNameAndRefsResolveObjects) {
    GameObject* go = MakeObject("Go");
    Component* c = go->AddComponent("Named");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TypeName(), "Named");
    EXPECT_EQ(static_cast<Named*>(c)->hits, 1);
    // An unknown class name yields null plus one logged error naming it, rather than an exception.
    EXPECT_EQ(go->AddComponent("Unknown"), nullptr);
    EXPECT_EQ(ErrorCount("Unknown"), 1u);
    EXPECT_TRUE(ComponentRegistry::Contains("Named"));

    // A game object given for a component reference resolves to its component, and back.
    Ref<Named> named;
    detail::RefSlotFor<Named> namedSlot(named);
    EXPECT_TRUE(namedSlot.Set(go));
    EXPECT_EQ(named.get(), c);
    Ref<GameObject> object;
    detail::RefSlotFor<GameObject> objectSlot(object);
    EXPECT_TRUE(objectSlot.Set(c));
    EXPECT_EQ(object.get(), go);
    Ref<Named> none;
    detail::RefSlotFor<Named> noneSlot(none);
    // The new object has no Named component to resolve to, so the slot refuses it.
    EXPECT_FALSE(noneSlot.Set(MakeObject("Empty")));
}

}  // namespace
}  // namespace engine
