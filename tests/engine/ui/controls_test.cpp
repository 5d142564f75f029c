// Controls: toggles and their groups, events bound in content, the input field fed by
// scripted keys, and the slider.
#include <filesystem>
#include <fstream>

#include "engine/scene/scene.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// Drives toggles, an input field, a slider and tweens on a test canvas with simulated clicks,
// drags and typed keys, then checks both the control's state and the exact calls its listeners
// heard. Most tests build their controls in code and attach lambdas. The content test instead
// writes a JSON panel to a temporary folder, loads it as a prototype, and clicks a copy whose
// events are bound by method name to this receiver. The receiver only stores the arguments it is
// given, so a test can tell which bound call arrived and with what.
class MenuReceiver : public Behaviour {
    ENGINE_BEHAVIOUR(MenuReceiver, Behaviour)
public:
    // The "method" entries of the JSON below use these strings, so a renamed method has to be
    // changed in both places.
    static void DeclareMethods(MethodRegistrar<MenuReceiver>& m) {
        m("OnPickLevel", &MenuReceiver::OnPickLevel);
        m("OnSound", &MenuReceiver::OnSound);
        m("OnName", &MenuReceiver::OnName);
    }
    // One entry for each call, in the order of arrival, so that repeated calls show up as well as
    // wrong arguments.
    std::vector<int> levels;
    std::vector<bool> sound;
    std::vector<std::string> names;
    void OnPickLevel(int level) { levels.push_back(level); }
    void OnSound(bool on) { sound.push_back(on); }
    void OnName(std::string name) { names.push_back(std::move(name)); }
};

using ControlsTest = UIFixture;

TEST_F(ControlsTest, ToggleCallsListenersOnlyOnAChange) {
    Toggle* toggle =
        MakeImage("Toggle", canvas(), {0, 0}, {40, 40})->gameObject()->AddComponent<Toggle>();
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    toggle->SetIsOn(false);  // already off
    EXPECT_TRUE(heard.empty());
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    // Three calls have been made so far, but only the second changed the state, so one entry is
    // expected.
    EXPECT_EQ(heard, std::vector<bool>{true});
    // Changes the state silently, so the list keeps its one entry; the next click then turns the
    // toggle on again and adds a second true.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(heard.size(), 1u);
    Click(Screen({0, 0}));
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    Click(Screen({0, 0}));
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = MakeObject("Group", canvas()->gameObject())->AddComponent<ToggleGroup>();
    Toggle* a = MakeImage("A", canvas(), {-50, 0}, {40, 40})->gameObject()->AddComponent<Toggle>();
    Toggle* b = MakeImage("B", canvas(), {50, 0}, {40, 40})->gameObject()->AddComponent<Toggle>();
    // A is switched on before either toggle joins, so the group begins with one toggle on.
    a->SetIsOn(true);
    a->SetGroup(group);
    b->SetGroup(group);
    int aOff = 0;
    // Counts only the changes to off, to show that A hears about being switched off by the group
    // and not just by a click of its own.
    a->onValueChanged.AddListener([&](bool on) { aOff += on ? 0 : 1; });

    Click(Screen({50, 0}));
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(aOff, 1);
    Click(Screen({50, 0}));  // the only one on cannot be clicked off
    EXPECT_TRUE(b->isOn());
    group->allowSwitchOff = true;
    Click(Screen({50, 0}));
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

class ContentControlsTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() /
                ("kelvarin-ui-content-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Menus");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it. The button's three calls cover a target found by
        // "#" and id with a fixed Int, a method that does not exist, and a target found by name
        // with no component given. The toggle's "Dynamic" argument stands for the event's own
        // value.
        std::ofstream(root_ / "Menus" / "PlayPanel.json") << R"({
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceCamera", "scaleMode": "ConstantPixelSize"}}
  ],
  "children": [
    {"name": "Home", "components": [{"type": "MenuReceiver", "id": "home"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [-50, 0], "sizeDelta": [60, 40]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": {"calls": [
        {"target": {"ref": "#home"}, "component": "MenuReceiver", "method": "OnPickLevel",
         "argument": "Int", "intArgument": 3},
        {"target": {"ref": "Home"}, "component": "MenuReceiver", "method": "NoSuchMethod"},
        {"target": {"ref": "Home"}, "method": "OnName", "argument": "String", "stringArgument": "play"}
      ]}}}
    ]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [50, 0], "sizeDelta": [40, 40]}},
      {"type": "Image"},
      {"type": "Toggle", "fields": {"isOn": true, "onValueChanged": {"calls": [
        {"target": {"ref": "#home"}, "component": "MenuReceiver", "method": "OnSound", "argument": "Dynamic"}
      ]}}}
    ]}
  ]
})";
        Resources::SetContentRoot(root_);
    }
    void TearDown() override {
        UIFixture::TearDown();
        std::filesystem::remove_all(root_);
    }
    // Content folder of this process, made in SetUp and deleted with all it holds in TearDown.
    std::filesystem::path root_;
};

TEST_F(ContentControlsTest, ButtonBoundInContentCallsItsOperationWithItsArgument) {
    GameObject* prototype = Resources::Load<GameObject>("Menus/PlayPanel");
    ASSERT_NE(prototype, nullptr);
    GameObject* panel = Instantiate(prototype);
    MenuReceiver* home =
        panel->transform()->Find("Home")->gameObject()->GetComponent<MenuReceiver>();
    ASSERT_NE(home, nullptr);
    Step();

    // Hits "Play", centred at x = -50. Its calls run in the order listed: 3 goes to OnPickLevel,
    // the unknown method gives a warning, and "play" still reaches OnName.
    Click(Screen({-50, 0}));
    EXPECT_EQ(home->levels, std::vector<int>{3});
    EXPECT_EQ(home->names, std::vector<std::string>{"play"})
        << "a bad entry does not stop the others";
    EXPECT_EQ(Lines(LogLevel::Warning, "NoSuchMethod").size(), 1u);

    Click(Screen({50, 0}));  // the toggle passes its new state
    // The toggle is on in the JSON, so the first click turns it off and false is passed.
    EXPECT_EQ(home->sound, std::vector<bool>{false});

    // The prototype's copy of the receiver heard nothing: references point into the copy.
    EXPECT_TRUE(prototype->transform()
                    ->Find("Home")
                    ->gameObject()
                    ->GetComponent<MenuReceiver>()
                    ->levels.empty());
}

TEST_F(ControlsTest, InputFieldTakesScriptedTypingUntilReturn) {
    Image* box = MakeImage("Field", canvas(), {0, 0}, {120, 30});
    InputField* field = box->gameObject()->AddComponent<InputField>();
    RectTransform* label = MakeRect("Text", box, {0, 0}, {110, 26});
    field->textComponent = label->gameObject()->AddComponent<Text>();
    field->characterLimit = 6;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string s) { changes.push_back(std::move(s)); });
    field->onEndEdit.AddListener([&](std::string s) { ends.push_back(std::move(s)); });

    // Typing before the field has focus goes nowhere.
    const int f = Time::frameCount();
    // Each script line is a frame number, an action and its operands, counted from the current
    // frame so that the script lies ahead. The press and release in frames f + 2 and f + 3 give
    // the field focus; the text before them and the text after the enter key must both be dropped.
    std::string text =
        std::to_string(f + 1) + " text ignored\n" + std::to_string(f + 2) + " down 100 100\n" +
        std::to_string(f + 3) + " up 100 100\n" + std::to_string(f + 4) + " text code\n" +
        std::to_string(f + 5) + " text 4567\n" + std::to_string(f + 6) + " key backspace\n" +
        std::to_string(f + 7) + " key enter\n" + std::to_string(f + 8) + " text late\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "typing.txt", script, &error)) << error;
    input().SetScript(std::move(script));
    // Ten frames run past the last scripted one, f + 8.
    Step(10);

    EXPECT_EQ(field->text(), "code4");
    EXPECT_EQ(field->textComponent->text(), "code4");
    // One change is reported for each text line or key, not for each character. "code" and "4567"
    // make eight characters, cut to "code45", and backspace leaves "code4". Enter changes no text,
    // so it shows up only in the list of ended edits.
    EXPECT_EQ(changes, (std::vector<std::string>{"code", "code45", "code4"}))
        << "cut at 6 characters";
    EXPECT_EQ(ends, std::vector<std::string>{"code4"});
    EXPECT_FALSE(field->isFocused());
}

TEST_F(ControlsTest, InputFieldEndsItsEditWhenAPressGoesElsewhere) {
    InputField* field =
        MakeImage("Field", canvas(), {0, 40}, {120, 30})->gameObject()->AddComponent<InputField>();
    int ends = 0;
    field->onEndEdit.AddListener([&](std::string) { ++ends; });
    Click(Screen({0, 40}));
    EXPECT_TRUE(field->isFocused());
    // The field covers y from 25 to 55, so this press lands well below it, on nothing.
    Click(Screen({0, -80}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, 1);
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsADrag) {
    Image* bar = MakeImage("Slider", canvas(), {0, 0}, {100, 20});
    Slider* slider = bar->gameObject()->AddComponent<Slider>();
    RectTransform* fill = MakeRect("Fill", bar, {0, 0}, {0, 0});
    slider->fillRect = fill;
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    slider->SetValue(25.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    // The fill's right anchor is the value's share of the range: (3 - 0) / (10 - 0) = 0.3.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.3f);
    // The SetValue calls above were heard too; the list has to be empty for the checks that
    // follow.
    heard.clear();
    slider->SetValueWithoutNotify(7.0f);
    EXPECT_TRUE(heard.empty());

    // The bar runs from x = -50 to 50. The press at its left end gives 0, and the release at 30
    // lies 80 of 100 along it, so 8 of 10.
    Drag(Screen({-50, 0}), Screen({30, 0}));
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);
    // An assert, because front() and back() on an empty vector would be undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.front(), 0.0f) << "the press sets the value where it lands";
    EXPECT_FLOAT_EQ(heard.back(), 8.0f);
}

TEST_F(ControlsTest, TweensDriveAnchoredPositionsAndColours) {
    Image* image = MakeImage("Panel", canvas(), {0, 0}, {40, 40});
    tween::MoveAnchored(image->rectTransform(), {30, -20}, 0.5f);
    tween::Fade(image, 0.0f, 0.5f);
    // The frames have to cover more than the half second of both tweens, since the end values are
    // compared and not values on the way.
    Step(40);
    EXPECT_TRUE(image->rectTransform()->anchoredPosition().Equals(Vector2(30, -20)));
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
}

}  // namespace
}  // namespace engine::testing
