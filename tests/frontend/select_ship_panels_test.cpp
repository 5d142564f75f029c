// The ship pick panels and the slot row through their shipped templates, over the shipped
// catalogues (the first ship and the first supporter are owned from the start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/scene/scene.h"
#include "frontend/select_ship_panels.h"
#include "frontend_fixture.h"

namespace {

// Loads the shared catalogue, so ownership set through it is what the panels read.
ShopData* Ships() { return engine::Resources::Load<ShopData>("Data/Shop/Ships").get(); }

// Owns the catalogue entries named, besides those owned from the start.
void Own(ShopData* shop, std::initializer_list<const char*> names) {
    // The entries are loaded first, then the matching ones are saved as owned. Call this before
    // making a panel, whose lists are filled with owned items. A name that matches no entry is
    // passed over silently and shows only as a shorter list.
    shop->LoadShopData();
    for (InfinityItemData& item : shop->itemDatas)
        for (const char* name : names)
            if (item.itemName == name) item.SaveData(true);
}

class PickPanelTest : public frontend_testing::FrontendFixture {
protected:
    template <class Panel>
    Panel* Make(std::string_view path) {
        // The panel component sits on the template's root. The frame after it lets the panel build
        // its lists before a test reads them.
        Panel* panel = engine::Instantiate(LoadTemplate(path))->GetComponent<Panel>();
        Step();
        return panel;
    }
};

// ---- the second panel: targets SHIP, SHIP, SHIP, SUPPORT

class PickPanelV2Test : public PickPanelTest {
protected:
    SelectSceneManagerV2* Open() { return panel = Make<SelectSceneManagerV2>("Quillon2x/Prefabs/Legacy/SelectShipPanelV2"); }
    TargetButtonUIV2* Target(int i) const { return panel->targetButtons[i].get(); }
    SelectButtonUIV2* Ship(int i) const { return panel->buttonsSelect4Ship[i].get(); }
    SelectButtonUIV2* Support(int i) const { return panel->buttonsSelect4Support[i].get(); }
    // The mark shows that a button can be picked for the current target. It is separate from the
    // tick, which shows that the button has been placed.
    static bool Marked(const SelectButtonUIV2* b) { return b->Object_2L->activeSelf(); }
    bool ReadyOn() const { return panel->UI_Button_Next->interactable(); }
    // Turns the current target into its index. -1 means that none is current, which is the state
    // once all four are filled.
    int Current() const {
        for (int i = 0; i < 4; ++i)
            if (panel->CurrentTarget() == Target(i)) return i;
        return -1;
    }
    SelectSceneManagerV2* panel = nullptr;
};

TEST_F(PickPanelV2Test, TargetsFillInOrderAndOnlyTheCurrentTargetsListCounts) {
    Own(Ships(), {"Hornet", "Tempest"});
    Open();
    // The two named ships and the one owned from the start.
    ASSERT_EQ(panel->buttonsSelect4Ship.size(), 3u);
    ASSERT_EQ(panel->buttonsSelect4Support.size(), 1u);
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(Target(0)->highLightObject->activeSelf());
    // The first target takes a ship, so the ships are marked and the supporter isn't.
    EXPECT_TRUE(Marked(Ship(0)) && Marked(Ship(2)));
    EXPECT_FALSE(Marked(Support(0)));
    EXPECT_FALSE(ReadyOn());

    // A supporter while a ship target is current: nothing.
    Support(0)->UI_Button_Main()->Press();
    // Both sides are checked: the target took nothing, and the button doesn't think it was placed.
    EXPECT_EQ(Target(0)->_mySelectData.get(), nullptr);
    EXPECT_FALSE(Support(0)->isOnTarget);

    // Each press fills the current target and moves on to the next, so ships 0, 1 and 2 land in
    // targets 0, 1 and 2.
    for (int i = 0; i < 3; ++i) Ship(i)->UI_Button_Main()->Press();
    EXPECT_EQ(Target(1)->_mySelectData.get(), Ship(1));
    EXPECT_EQ(Target(1)->UI_image_view()->sprite(), Ship(1)->UI_image_view()->sprite());
    EXPECT_TRUE(Ship(1)->Object_Tick->activeSelf());
    EXPECT_EQ(Ship(1)->UI_Text_Power->text(), "+0");
    EXPECT_EQ(Current(), 3);
    EXPECT_FALSE(Target(0)->highLightObject->activeSelf());
    EXPECT_TRUE(Target(3)->highLightObject->activeSelf());
    // With the supporter target current the marks change sides: ships lose theirs and the
    // supporter gains one.
    EXPECT_FALSE(Marked(Ship(0)));
    EXPECT_TRUE(Marked(Support(0)));
    EXPECT_FALSE(ReadyOn());

    // A placed ship clicked again: nothing.
    Ship(0)->UI_Button_Main()->Press();
    // Placing the same ship twice would use one ship for two targets, so the second click has to
    // leave everything as it was.
    EXPECT_EQ(Target(0)->_mySelectData.get(), Ship(0));

    Support(0)->UI_Button_Main()->Press();
    EXPECT_EQ(Current(), -1);
    EXPECT_TRUE(ReadyOn());
    // Filling the last target logs once, at the same moment as the ready button comes on.
    EXPECT_EQ(LoggedExactly("Done"), 1u);
    EXPECT_FALSE(Marked(Support(0)));
}

TEST_F(PickPanelV2Test, EmptyingATargetMakesItCurrentAgainAndAnEmptyTargetIgnoresBothClicks) {
    Own(Ships(), {"Hornet", "Tempest"});
    Open();
    for (int i = 0; i < 3; ++i) Ship(i)->UI_Button_Main()->Press();
    Support(0)->UI_Button_Main()->Press();
    ASSERT_TRUE(ReadyOn());

    // All four are filled and none is current, so emptying one has to bring the selection back to
    // it.
    Target(1)->UI_Button_Remove()->Press();
    EXPECT_EQ(Current(), 1);
    EXPECT_FALSE(ReadyOn());
    EXPECT_EQ(Target(1)->_mySelectData.get(), nullptr);
    EXPECT_EQ(Target(1)->UI_image_view()->sprite(), Target(1)->defaultPicture.get());
    EXPECT_FALSE(Target(1)->UI_Button_Remove()->gameObject()->activeSelf());
    // The removal frees the ship as well, which is why it is marked as pickable again while the
    // ships still placed are not.
    EXPECT_FALSE(Ship(1)->isOnTarget);
    EXPECT_TRUE(Marked(Ship(1)));
    EXPECT_FALSE(Marked(Ship(0)));

    // The empty target's own click and its (hidden) remove action change nothing.
    Target(1)->OnButtonClickHandler();
    Target(1)->OnButtonClearClickHandler();
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(Target(1)->highLightObject->activeSelf());

    // A filled target's main click empties it as its remove button does.
    Target(2)->UI_Button_Main()->Press();
    // Targets 1 and 2 are now both empty, and the earlier one stays current.
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Target(2)->_mySelectData.get(), nullptr);

    // Ship 2 was freed from target 2 and goes into target 1, because picks fill the current target
    // and don't return to their old place. Target 2 is then the next empty one.
    Ship(2)->UI_Button_Main()->Press();
    EXPECT_EQ(Target(1)->_mySelectData.get(), Ship(2));
    EXPECT_EQ(Current(), 2);
}

TEST_F(PickPanelV2Test, TwoOwnedShipsLeaveTheThirdTargetCurrentAndReadyOff) {
    Own(Ships(), {"Hornet"});
    Open();
    Ship(0)->UI_Button_Main()->Press();
    Ship(1)->UI_Button_Main()->Press();
    // The third target still waits for a ship, so the supporter is refused and the panel can't be
    // completed.
    Support(0)->UI_Button_Main()->Press();
    EXPECT_EQ(Current(), 2);
    EXPECT_FALSE(ReadyOn());
    EXPECT_EQ(LoggedExactly("Done"), 0u);
}

// ---- the first panel: list areas and slot areas

class FirstPickPanelTest : public PickPanelTest {
protected:
    void Open() { panel = Make<SelectSceneManager>("Quillon2x/Prefabs/Legacy/SelectShipPanel"); }
    // Takes a snapshot of an area's buttons. Pressing a button moves it to another area, so
    // looping over the live children would skip some. The pointers stay usable after such a move.
    // Each child of the area is expected to be a pick button.
    std::vector<SelectButtonUI*> In(engine::RectTransform* area) const {
        std::vector<SelectButtonUI*> buttons;
        for (int i = 0; i < area->childCount(); ++i)
            buttons.push_back(area->GetChild(i)->gameObject()->GetComponent<SelectButtonUI>());
        return buttons;
    }
    bool ReadyOn() const { return panel->UI_Button_Next->interactable(); }
    SelectSceneManager* panel = nullptr;
};

TEST_F(FirstPickPanelTest, PicksMoveIntoTheirSlotAreaUntilItIsFullAndTheReadyButtonFollows) {
    // Four ships in all with the first one, one more than the slot area holds.
    Own(Ships(), {"Hornet", "Tempest", "Nova"});
    Open();
    const auto ships = In(panel->UI_Content_ShipToSelect.get());
    const auto supporters = In(panel->UI_Content_MiniShipToSelect.get());
    ASSERT_EQ(ships.size(), 4u);
    ASSERT_EQ(supporters.size(), 1u);
    EXPECT_FALSE(ReadyOn());
    for (SelectButtonUI* b : ships) {
        const engine::Color tint = b->UI_image_view()->color();
        EXPECT_EQ(tint.a, 1.0f);
        EXPECT_GE(tint.r, 0.5f);
        EXPECT_GE(tint.g, 0.5f);
        EXPECT_EQ(b->UI_image_view()->sprite(), b->data->miniSprite.get());
        EXPECT_FALSE(b->UI_Button_Remove()->gameObject()->activeSelf());
    }

    // Pressed in list order, so the first three get the places and the fourth stays in the list.
    for (SelectButtonUI* b : ships) b->UI_Button_Main()->Press();
    // The fourth ship finds its slot area full.
    EXPECT_EQ(panel->UI_Content_ShipSelectTarget->childCount(), 3);
    EXPECT_EQ(ships[3]->transform()->parent(), panel->UI_Content_ShipToSelect.get());
    EXPECT_TRUE(ships[0]->isOnTarget);
    EXPECT_TRUE(ships[0]->UI_Button_Remove()->gameObject()->activeSelf());
    // Three ships alone aren't enough: the supporter's area has to be filled too.
    EXPECT_FALSE(ReadyOn());
    supporters[0]->UI_Button_Main()->Press();
    EXPECT_TRUE(ReadyOn());

    // Back to the list, at the list's size.
    ships[1]->UI_myRect()->SetSizeDelta({40, 40});
    ships[1]->UI_Button_Remove()->Press();
    EXPECT_EQ(ships[1]->transform()->parent(), panel->UI_Content_ShipToSelect.get());
    EXPECT_EQ(ships[1]->UI_myRect()->sizeDelta(), panel->cachedSize);
    EXPECT_FALSE(ships[1]->isOnTarget);
    // One free place is enough to switch the ready button off again.
    EXPECT_FALSE(ReadyOn());
    // A placed pick clicked again goes back as well.
    ships[0]->UI_Button_Main()->Press();
    EXPECT_EQ(ships[0]->transform()->parent(), panel->UI_Content_ShipToSelect.get());
}

TEST_F(FirstPickPanelTest, TwoShipsAndOneSupporterNeverMakeItReadyAndAnItemNoLongerOwnedOnlyLogs) {
    Own(Ships(), {"Hornet"});
    Open();
    // Only two ships are owned here, so one ship place stays empty whatever is pressed.
    for (SelectButtonUI* b : In(panel->UI_Content_ShipToSelect.get())) b->UI_Button_Main()->Press();
    for (SelectButtonUI* b : In(panel->UI_Content_MiniShipToSelect.get())) b->UI_Button_Main()->Press();
    EXPECT_FALSE(ReadyOn());

    SelectButtonUI* placed = In(panel->UI_Content_ShipSelectTarget.get())[1];
    // Ownership is withdrawn after the ship was placed, so the click handler has to look at it
    // again at the moment of the click.
    placed->data->SaveData(false);
    placed->UI_Button_Main()->Press();
    EXPECT_EQ(LoggedExactly("Buy this item"), 1u);
    // The refused click has no other effect: the pick isn't moved back to the list.
    EXPECT_TRUE(placed->isOnTarget);
}

// ---- the slot row

TEST_F(PickPanelTest, TheSlotRowFillsByARisingCounterAndItsRemoveButtonsEmptyTheirSlot) {
    auto* row = Make<SelectTargetPanel>("Quillon2x/Prefabs/Legacy/SlotRow");
    ASSERT_EQ(row->ButtonTargets.size(), 3u);
    // The row logs this while starting up, before anything is added.
    EXPECT_EQ(LoggedExactly("Slot1 is 1"), 1u);
    // The row keeps the addresses and not copies, so the ships have to outlive its use of them.
    const Ship ships[4];
    for (const Ship& ship : ships) row->Add(&ship);
    // The counter stops at the number of slots, so the fourth Add finds no place and changes
    // nothing.
    EXPECT_EQ(row->index, 3);
    EXPECT_EQ(row->shipTargets, (std::vector<const Ship*>{&ships[0], &ships[1], &ships[2]}));
    EXPECT_TRUE(row->ButtonTargets[2]->UI_Button_Remove->gameObject()->activeSelf());

    // The slot is found by the ship's address and emptied, but the counter stays at 3.
    row->Remove(&ships[1]);
    EXPECT_EQ(row->shipTargets[1], nullptr);
    EXPECT_FALSE(row->ButtonTargets[1]->UI_Button_Remove->gameObject()->activeSelf());
    row->Add(&ships[3]);
    // Add looks at the counter and not for a gap, so a slot emptied in the middle isn't filled
    // again.
    EXPECT_EQ(row->shipTargets[1], nullptr);

    // The slot's own button does the same as Remove, and the picture is cleared with it.
    row->ButtonTargets[0]->UI_Button_Remove->Press();
    EXPECT_EQ(row->shipTargets[0], nullptr);
    EXPECT_EQ(row->ButtonTargets[0]->UI_image_view->sprite(), nullptr);
}

}  // namespace
