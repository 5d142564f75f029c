// Pointer events: who gets a click, what stops it, and what the selection becomes.
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// Counts the pointer events that reach its object.
class PointerProbe : public Behaviour,
                     public IPointerClickHandler,
                     public IPointerDownHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
    ENGINE_BEHAVIOUR(PointerProbe, Behaviour)
public:
    // Plain counts, so that a repeated or unwanted call shows up as well as a missing one.
    int clicks = 0, downs = 0, enters = 0, exits = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnPointerDown(PointerEventData&) override { ++downs; }
    void OnPointerEnter(PointerEventData&) override { ++enters; }
    void OnPointerExit(PointerEventData&) override { ++exits; }
};

// A world behaviour that reacts to presses the UI did not take, as game input does.
class WorldTapper : public Behaviour {
    ENGINE_BEHAVIOUR(WorldTapper, Behaviour)
public:
    int taps = 0;
    void Update() override {
        EventSystem* es = EventSystem::current();
        // Without an event system every press counts as a tap. With one, a press over the UI is
        // left out, which needs the pointer's target to be known before this Update runs.
        if (Input::GetMouseButtonDown(0) && !(es && es->IsPointerOverGameObject())) ++taps;
    }
};

class SelectionReader : public Behaviour {
    ENGINE_BEHAVIOUR(SelectionReader, Behaviour)
public:
    // Holds the selection found at the last press; it stays null until a press is seen.
    GameObject* seen = nullptr;
    // Needs a current event system in the scene, as the selection is read straight from it.
    void Update() override {
        if (Input::GetMouseButtonDown(0))
            seen = EventSystem::current()->currentSelectedGameObject();
    }
};

using EventsTest = UIFixture;

TEST_F(EventsTest, ClickReachesOnlyTheTopmostSibling) {
    int below = 0, above = 0;
    // This button covers x from -40 to 40 and the next one from -20 to 60, so x = 10 lies in both
    // and x = -35 only in this one.
    MakeButton("Below", canvas(), {0, 0}, {80, 80}, &below);
    MakeButton("Above", canvas(), {20, 0}, {80, 80}, &above);
    Click(Screen({10, 0}));  // where both overlap: the later sibling is on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click(Screen({-35, 0}));  // only the lower one is there
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(EventsTest, HigherCanvasOrderIsHitFirstWhateverTheCreationOrder) {
    Canvas* front = canvas();
    front->sortingOrder = 5;
    Canvas* back = MakeCanvas("Back", 0);  // created later, ordered lower
    int f = 0, b = 0;
    MakeButton("Front", front, {0, 0}, {60, 60}, &f);
    MakeButton("Back", back, {0, 0}, {60, 60}, &b);
    Click(Screen({0, 0}));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(EventsTest, ACanvasSwitchedOffTakesNoClicksUntilItIsBackOn) {
    Canvas* front = MakeCanvas("Front", 5);
    int f = 0, b = 0;
    MakeButton("Back", canvas(), {0, 0}, {60, 60}, &b);
    MakeButton("Front", front, {0, 0}, {60, 60}, &f);

    // The five clicks go in turn to the back, front, back, front and back button: the front canvas
    // is disabled, enabled, inactive, active and at last destroyed. That makes two for the front
    // and three for the back.
    front->SetEnabled(false);
    Click(Screen({0, 0}));
    front->SetEnabled(true);
    Click(Screen({0, 0}));
    front->gameObject()->SetActive(false);
    Click(Screen({0, 0}));
    front->gameObject()->SetActive(true);
    Click(Screen({0, 0}));
    Destroy(front->gameObject());
    // Gives the destroyed canvas a frame to go away before the last click.
    Step();
    Click(Screen({0, 0}));
    EXPECT_EQ(f, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(EventsTest, ChildIsHitBeforeItsParentAndAPressReachesTheButtonThroughItsLabel) {
    int clicks = 0;
    Button* button = MakeButton("Button", canvas(), {0, 0}, {100, 40}, &clicks);
    // The label is an image on top of the button, so it takes the hit itself. It handles no click,
    // and the event goes up to its parent.
    GameObject* label = MakeImage("Label", button, {0, 0}, {60, 20})->gameObject();
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The selection too goes to the button and not to the label that was hit.
    EXPECT_EQ(eventSystem()->currentSelectedGameObject(), button->gameObject());
    (void)label;
}

TEST_F(EventsTest, CanvasGroupThatBlocksNothingLetsTheClickThroughToWhatIsBelow) {
    int below = 0, above = 0;
    MakeButton("Below", canvas(), {0, 0}, {80, 80}, &below);
    RectTransform* panel = MakeRect("Panel", canvas(), {0, 0}, {100, 100});
    CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
    MakeButton("Above", panel, {0, 0}, {80, 80}, &above);

    // Takes the whole panel out of the hit test, so the later and higher button is passed over and
    // the lower one gets the click.
    group->blocksRaycasts = false;
    Click(Screen({0, 0}));
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);

    // Not interactable: the top button still takes the hit, but does nothing, and the one
    // below gets nothing either.
    group->blocksRaycasts = true;
    group->interactable = false;
    Click(Screen({0, 0}));
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);
    // The first click had selected the lower button; a press on a button that is not interactable
    // clears that.
    EXPECT_EQ(eventSystem()->currentSelectedGameObject(), nullptr);
}

TEST_F(EventsTest, PressesOnTheUINeverReachTheGameOrWhatTheUICovers) {
    WorldTapper* tapper = MakeWith<WorldTapper>("Ship");
    // Covers 75 to each side of the centre and the button 25, so (0, 0) lies on both, (60, 60) on
    // the background alone and (95, -95) on neither.
    Image* background = MakeImage("Background", canvas(), {0, 0}, {150, 150});
    PointerProbe* under = background->gameObject()->AddComponent<PointerProbe>();
    int clicks = 0;
    MakeButton("Button", canvas(), {0, 0}, {50, 50}, &clicks);

    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The background is the button's sibling and not its parent, so an event the button takes has
    // no way up to the probe.
    EXPECT_EQ(under->clicks, 0);
    EXPECT_EQ(under->downs, 0);
    EXPECT_EQ(tapper->taps, 0);

    Click(Screen({60, 60}));  // the background only
    EXPECT_EQ(under->clicks, 1);
    // An image without any button still counts as UI and keeps the press from the game.
    EXPECT_EQ(tapper->taps, 0);

    Click(Screen({95, -95}));  // nothing of the UI there
    EXPECT_EQ(tapper->taps, 1);
    EXPECT_FALSE(eventSystem()->IsPointerOverGameObject());
}

TEST_F(EventsTest, ReleaseElsewhereIsNoClick) {
    int a = 0, b = 0;
    MakeButton("A", canvas(), {-50, 0}, {40, 40}, &a);
    MakeButton("B", canvas(), {50, 0}, {40, 40}, &b);
    Press(Screen({-50, 0}));
    // Carries the held pointer from A to B. A got only the press and B only the release, and a
    // click needs both on the same object.
    MoveTo(Screen({50, 0}));
    Release(Screen({50, 0}));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(EventsTest, ATapWithinOneFrameClicksAndAButtonGoneMidPressHearsNothing) {
    int clicks = 0;
    Button* button = MakeButton("Button", canvas(), {0, 0}, {40, 40}, &clicks);
    // Both events are queued before a single step, so press and release are handled within one
    // frame; neither may be lost or merged away.
    Queue(InputEvent::Kind::PointerDown, Screen({0, 0}));
    Queue(InputEvent::Kind::PointerUp, Screen({0, 0}));
    Step();
    EXPECT_EQ(clicks, 1);

    Press(Screen({0, 0}));
    // Destroyed between press and release: the release must not reach the button, so the count
    // stays at the 1 from the tap above.
    Destroy(button->gameObject());
    Step();
    Release(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The press had selected the button, so the selection has to read as null and not point at a
    // destroyed object.
    EXPECT_EQ(eventSystem()->currentSelectedGameObject(), nullptr);
}

TEST_F(EventsTest, EnterAndExitFollowThePointer) {
    Image* image = MakeImage("Target", canvas(), {0, 0}, {40, 40});
    PointerProbe* probe = image->gameObject()->AddComponent<PointerProbe>();
    // Starts outside the image, so that the next move is a real change from outside to inside.
    MoveTo(Screen({80, 80}));
    MoveTo(Screen({0, 0}));
    MoveTo(Screen({5, 5}));  // still inside: no new enter
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->exits, 0);
    MoveTo(Screen({80, 80}));
    EXPECT_EQ(probe->exits, 1);
}

TEST_F(EventsTest, SelectionFollowsPressesOnSelectablesAndClearsOnAnythingElse) {
    Button* first = MakeButton("First", canvas(), {-60, 50}, {40, 40});
    Button* second = MakeButton("Second", canvas(), {60, 50}, {40, 40});
    Button* locked = MakeButton("Locked", canvas(), {60, -50}, {40, 40});
    locked->SetInteractable(false);
    MakeImage("Plain", canvas(), {-60, -50}, {40, 40});
    EventSystem* es = eventSystem();

    Press(Screen({-60, 50}));
    // Checked while the pointer is still down: the press makes the selection, not the completed
    // click.
    EXPECT_EQ(es->currentSelectedGameObject(), first->gameObject());
    Release(Screen({-60, 50}));
    EXPECT_EQ(es->currentSelectedGameObject(), first->gameObject())
        << "stays selected after release";
    // Frames without input must not clear the selection.
    Step(3);
    EXPECT_EQ(es->currentSelectedGameObject(), first->gameObject());

    Click(Screen({60, 50}));
    EXPECT_EQ(es->currentSelectedGameObject(), second->gameObject());
    // The buttons' own view of the selection has to agree with the event system's: one gains it as
    // the other loses it.
    EXPECT_TRUE(second->hasSelection());
    EXPECT_FALSE(first->hasSelection());

    struct Case {
        const char* what;
        Vector2 where;
    };
    for (const Case& c : {Case{"empty space", {0, -95}}, Case{"an image", {-60, -50}},
                          Case{"a locked button", {60, -50}}}) {
        // Selects a button again before each case, so that null afterwards proves that this click
        // cleared the selection and not an earlier one.
        es->SetSelectedGameObject(second->gameObject());
        Click(Screen(c.where));
        EXPECT_EQ(es->currentSelectedGameObject(), nullptr) << c.what;
    }
}

TEST_F(EventsTest, TheEventSystemHandlesThePressBeforeUpdate) {
    // A behaviour reading the selection in Update sees this frame's press already.
    Button* button = MakeButton("Button", canvas(), {0, 0}, {40, 40});
    SelectionReader* reader = MakeWith<SelectionReader>("Reader");
    Press(Screen({0, 0}));
    // The reader looks only in the frame in which the button goes down. If the event system ran
    // after Update, it would have found no selection then, and seen would still be null.
    EXPECT_EQ(reader->seen, button->gameObject());
}

}  // namespace
}  // namespace engine::testing
