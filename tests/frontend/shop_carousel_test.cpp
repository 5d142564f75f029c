// The shop's carousel: steps by buttons, arrows and drags over catalogues of 1, 3 and 12
// items, the remembered index, the item view's fill by buy type, the preview copies and two
// carousels in one scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/infinity_scroll.h"
#include "frontend_fixture.h"

namespace {

// Drives carousels built in code over a catalogue rewritten in place, and one item view filled by
// hand. A test writes the catalogue and the remembered index first, then makes the carousel and
// steps one frame, in which the list is built. A step changes the index and the views' roles at
// once and then slides the views, and further steps are dropped until the slide ends. The centred
// item is published through a static pointer and a message that all carousels share, so SetUp
// clears both records. At 60 frames a second the slide takes 12 frames, and 14 leave two to spare.
constexpr int kTweenFrames = 14;  // a little more than the 0.2-s step

class CarouselTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<GameEvent::OnItemShopSelectEvent>(&OnSelect);
        selected.clear();
        // Static, like `selected`: a pointer left by an earlier test could point into a list that
        // Catalogue has since emptied.
        InfinityScroll::CurrentItemData = nullptr;
    }
    // Keeps the pointers as they come. They point into the catalogue's list and are good only
    // until Catalogue rebuilds it.
    static void OnSelect(GameEvent::OnItemShopSelectEvent* message) { selected.push_back(message->item); }

    // The ship catalogue cut or repeated to `n` items named "I0".."In-1", all bought with
    // coins; without preview templates unless `previews`.
    static ShopData* Catalogue(int n, bool previews = false) {
        ShopData* ships = engine::AssetRef<ShopData>("Data/Shop/Ships").get();
        // Copied once, on the first call, before the list is cleared. Later calls cut from this
        // full copy and not from the last cut; otherwise a call after Catalogue(0) would divide by
        // a size of zero.
        static const std::vector<InfinityItemData> base = ships->itemDatas;
        ships->itemDatas.clear();
        for (int i = 0; i < n; ++i) {
            // The index wraps round, so a catalogue longer than the shipped one repeats its ships
            // from the first.
            InfinityItemData item = base[i % base.size()];
            // The number in the name is the item's place in the list, which Shown reads back.
            item.itemName = "I" + std::to_string(i);
            item.buyType = InfinityItemData::BuyType::COIN;
            if (!previews) item.inGameplayPrefab = {};
            ships->itemDatas.push_back(item);
        }
        return ships;
    }
    InfinityScroll* MakeCarousel(const std::string& catalogue, float select = 1.0f, float unselect = 0.8f) {
        // The scope lasts until the function returns, so the components are added and wired while
        // it is open. The caller still has to step a frame before the carousel has a list.
        engine::ConstructionScope batch;
        engine::GameObject* go = MakeObject("Row");
        go->AddComponent<engine::RectTransform>();
        auto* scroll = go->AddComponent<InfinityScroll>();
        scroll->shopInputData.SetPath(catalogue);
        scroll->itemUIPrefab.SetPath("Shop/Prefabs/ItemView");
        scroll->pos_left = MakeObject("Left", go)->AddComponent<engine::RectTransform>();
        scroll->pos_right = MakeObject("Right", go)->AddComponent<engine::RectTransform>();
        // The anchors stand 300 to either side, and the side views come to rest at a third of
        // that, the 100 which the step test expects.
        scroll->pos_left->SetLocalPosition({-300, 40, 0});
        scroll->pos_right->SetLocalPosition({300, 40, 0});
        scroll->UI_ButtonNext = MakeWith<engine::Button>("Next", go);
        scroll->UI_ButtonBack = MakeWith<engine::Button>("Back", go);
        scroll->UI_Text_infor = MakeWith<engine::Text>("Info", go);
        // The holder has no parent, so the preview copies do not hang under the row.
        scroll->previewContain = MakeObject("Holder")->transform();
        scroll->onSelectScale = select;
        scroll->onDisselectScale = unselect;
        return scroll;
    }
    // Gives -1 for a view that is missing, switched off or without an item, and otherwise the
    // number in the name: "I11" gives 11. It works only on items named by Catalogue, as stoi
    // throws on a name without a number there.
    static int Shown(InfinityItemInterface* view) {
        if (view == nullptr || !view->gameObject()->activeSelf() || view->currentData() == nullptr) return -1;
        return std::stoi(view->currentData()->itemName.substr(1));
    }
    // Only queues the key; the carousel sees it in the next Step.
    void PressKey(engine::KeyCode key) {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = key;
        input->Queue(e);
    }
    static engine::PointerEventData At(float x) {
        engine::PointerEventData e;
        e.position = {x, 300};
        return e;
    }

    static inline std::vector<InfinityItemData*> selected;
};

// ---- steps

TEST_F(CarouselTest, StepsMoveTheIndexOneWayAndDropWhatComesDuringAStep) {
    // The right arrow does the same as the next button and the left arrow the same as back.
    enum class Act { Next, Back, Right, Left, BothArrows, NextTwice };
    const struct {
        int size, start;
        Act act;
        // Next lowers the index and back raises it: from 5, next gives 4 with items 3, 4 and 5 in
        // view. The ends do not wrap, so next at 0 stays at 0 with the previous view hidden. With
        // both arrows the right one wins, and a second press during the slide is lost, so both of
        // those cases end at 4 as well.
        int index;
        int pre, cur, next;  // items shown, -1 hidden
    } cases[] = {
        {12, 5, Act::Next, 4, 3, 4, 5},       {12, 5, Act::Back, 6, 5, 6, 7},
        {12, 5, Act::Right, 4, 3, 4, 5},      {12, 5, Act::Left, 6, 5, 6, 7},
        {12, 5, Act::BothArrows, 4, 3, 4, 5}, {12, 5, Act::NextTwice, 4, 3, 4, 5},
        {12, 1, Act::Next, 0, -1, 0, 1},      {12, 10, Act::Back, 11, 10, 11, -1},
        {12, 0, Act::Next, 0, -1, 0, 1},      {12, 11, Act::Back, 11, 10, 11, -1},
        {3, 1, Act::Next, 0, -1, 0, 1},       {3, 1, Act::Back, 2, 1, 2, -1},
        {1, 0, Act::Next, 0, -1, 0, -1},      {1, 0, Act::Back, 0, -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " items from " << c.start << ", act "
                                          << static_cast<int>(c.act));
        Catalogue(c.size);
        // Stored before the carousel is made, because its first frame opens on this index.
        engine::Prefs::SetInt("IScrollShips", c.start);
        InfinityScroll* scroll = MakeCarousel("Data/Shop/Ships");
        Step();
        ASSERT_EQ(scroll->currentIndex(), c.start);
        switch (c.act) {
            case Act::Next: scroll->UI_ButtonNext->Press(); break;
            case Act::Back: scroll->UI_ButtonBack->Press(); break;
            case Act::Right: PressKey(engine::KeyCode::RightArrow); Step(); break;
            case Act::Left: PressKey(engine::KeyCode::LeftArrow); Step(); break;
            case Act::BothArrows:
                // Both keys are queued before the single Step, so they arrive in the same frame.
                PressKey(engine::KeyCode::RightArrow);
                PressKey(engine::KeyCode::LeftArrow);
                Step();
                break;
            case Act::NextTwice:
                scroll->UI_ButtonNext->Press();
                // Three frames are 0.05 s, well inside the 0.2-s slide, so the second press must
                // be dropped.
                Step(3);
                scroll->UI_ButtonNext->Press();
                break;
        }
        const bool moved = c.index != c.start;
        EXPECT_EQ(scroll->currentIndex(), c.index);
        // A refused step at either end starts no slide and leaves the carousel free to move; a
        // real one blocks it until the slide is over.
        EXPECT_EQ(scroll->canMove(), !moved);
        EXPECT_EQ(Shown(scroll->previousView()), c.pre);
        EXPECT_EQ(Shown(scroll->currentView()), c.cur);
        EXPECT_EQ(Shown(scroll->nextView()), c.next);
        // The view that left the row is the spare now, still on while it slides out.
        if (moved) {
            // From 5 to 4 the item on the far side, 6, leaves the row; from 5 to 6 it is item 4.
            const int leaving = c.index < c.start ? c.start + 1 : c.start - 1;
            EXPECT_EQ(scroll->spareView()->gameObject()->activeSelf(), leaving >= 0 && leaving < c.size);
        }
        ASSERT_EQ(InfinityScroll::CurrentItemData, scroll->currentView()->currentData());
        // Holds for the refused steps too, since the first fill has already announced the centred
        // item. The list runs on over all the cases, so only its last entry counts.
        EXPECT_EQ(selected.back(), InfinityScroll::CurrentItemData);
        Step(kTweenFrames);
        EXPECT_TRUE(scroll->canMove());
        EXPECT_FLOAT_EQ(scroll->currentView()->transform()->localPosition().x, 0.0f);
        if (c.pre != -1) { EXPECT_FLOAT_EQ(scroll->previousView()->transform()->localPosition().x, -100.0f); }
        if (c.next != -1) { EXPECT_FLOAT_EQ(scroll->nextView()->transform()->localPosition().x, 100.0f); }
        // The carousel stores its index as it goes. It must be gone before the next case writes
        // its own start, which it would overwrite, and before Catalogue clears the items its views
        // point to.
        engine::DestroyImmediate(scroll->gameObject());
        EXPECT_EQ(engine::Prefs::GetInt("IScrollShips", -9), c.index);
    }
}

TEST_F(CarouselTest, ADragStepsPastTenPixelsFromItsStartOnceATween) {
    Catalogue(12);
    engine::Prefs::SetInt("IScrollShips", 6);
    InfinityScroll* scroll = MakeCarousel("Data/Shop/Ships");
    Step();
    auto start = At(200);
    scroll->OnBeginDrag(start);
    // Exactly ten pixels from the start at 200 are not enough; the eleventh makes the step.
    auto ten = At(210);
    scroll->OnDrag(ten);
    EXPECT_EQ(scroll->currentIndex(), 6);
    auto eleven = At(211);
    scroll->OnDrag(eleven);
    EXPECT_EQ(scroll->currentIndex(), 5);  // a drag to the right goes toward the start
    // Eight moves with one frame each, from 212 to 240, stay inside the 12 frames of the slide, so
    // none of them steps although all are past the limit.
    for (float x = 212; x <= 240; x += 4) {
        auto move = At(x);
        scroll->OnDrag(move);
        Step();
    }
    EXPECT_EQ(scroll->currentIndex(), 5);
    Step(kTweenFrames);
    // The distance is still measured from where the drag began, not from the last step. At 240 the
    // pointer is 40 away, so a pointer that has not moved since steps again once the slide is
    // over.
    auto forty = At(240);
    scroll->OnDrag(forty);
    EXPECT_EQ(scroll->currentIndex(), 4);
    auto end = At(150);
    scroll->OnEndDrag(end);
    // Signed and measured from the start: 150 - 200 = -50.
    EXPECT_FLOAT_EQ(scroll->dragValue, -50.0f);
    EXPECT_EQ(scroll->currentIndex(), 4);  // the end of a drag never steps
}

TEST_F(CarouselTest, TheRememberedIndexIsClampedIntoTheList) {
    // Twelve items allow 0 to 11, so 50 opens on 11 and -3 on 0, while 4 is taken as it is.
    for (const auto& [stored, opened] : {std::pair{50, 11}, {-3, 0}, {4, 4}}) {
        SCOPED_TRACE(stored);
        Catalogue(12);
        engine::Prefs::SetInt("IScrollShips", stored);
        InfinityScroll* scroll = MakeCarousel("Data/Shop/Ships");
        Step();
        EXPECT_EQ(scroll->currentIndex(), opened);
        EXPECT_EQ(Shown(scroll->currentView()), opened);
        engine::DestroyImmediate(scroll->gameObject());
    }
}

TEST_F(CarouselTest, EmptyMissingAndEarlyFillsLogOnceAndRaiseNothing) {
    Catalogue(0);
    InfinityScroll* empty = MakeCarousel("Data/Shop/Ships");
    empty->Reload(true);  // before its first frame: no list yet
    EXPECT_EQ(LoggedExactly("whuy null"), 1u);
    Step();
    // An empty list has no valid index, and -1 marks that; the three views are hidden and the two
    // clicks below must do nothing.
    EXPECT_EQ(empty->currentIndex(), -1);
    EXPECT_FALSE(empty->currentView()->gameObject()->activeSelf());
    EXPECT_FALSE(empty->previousView()->gameObject()->activeSelf());
    EXPECT_FALSE(empty->nextView()->gameObject()->activeSelf());
    empty->OnClickNextEvent();
    empty->OnClickBackEvent();
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "is empty").size(), 1u);
    InfinityScroll* missing = MakeCarousel("");
    Step();
    EXPECT_EQ(ErrorCount("no catalogue"), 1u);
    // A reload without a catalogue must return quietly as well: no item is announced.
    missing->Reload(true);
    EXPECT_TRUE(selected.empty());
}

// ---- scales, previews, two carousels

TEST_F(CarouselTest, ScalesTweenOnlyWhenSelectAndUnselectDiffer) {
    // The second pair is equal on purpose: the carousel then leaves the scales alone, so the views
    // keep 1 and do not take the 0.9 asked for.
    for (const auto& [select, unselect] : {std::pair{1.0f, 0.8f}, {0.9f, 0.9f}}) {
        SCOPED_TRACE(unselect);
        Catalogue(5);
        engine::Prefs::SetInt("IScrollShips", 2);
        InfinityScroll* scroll = MakeCarousel("Data/Shop/Ships", select, unselect);
        Step();
        scroll->OnClickNextEvent();
        Step(kTweenFrames);
        const float side = select == unselect ? 1.0f : unselect;  // untouched views keep 1
        EXPECT_FLOAT_EQ(scroll->currentView()->transform()->localScale().x, select == unselect ? 1.0f : select);
        EXPECT_FLOAT_EQ(scroll->previousView()->transform()->localScale().x, side);
        EXPECT_FLOAT_EQ(scroll->nextView()->transform()->localScale().x, side);
        engine::DestroyImmediate(scroll->gameObject());
    }
}

TEST_F(CarouselTest, OnlyTheCentredItemsPreviewIsOnAndTheLastFilledCarouselWins) {
    ShopData* ships = Catalogue(4, true);
    engine::Prefs::SetInt("IScrollShips", 1);
    engine::Prefs::SetInt("IScrollSupporters", 2);
    InfinityScroll* shipRow = MakeCarousel("Data/Shop/Ships");
    // Made second and so filled second, which is why the shared current item below is the
    // supporter at 2 and not the ship at 1.
    InfinityScroll* supporterRow = MakeCarousel("Data/Shop/Supporters");
    Step();
    ASSERT_EQ(shipRow->previewObjects.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Each catalogue item points to the copy made for it, and all the copies exist from the
        // start; moving the centre only switches them on and off.
        EXPECT_EQ(ships->itemDatas[i].inGameplayPrefab_temp.get(), shipRow->previewObjects[i].get());
        EXPECT_EQ(shipRow->previewObjects[i]->activeSelf(), i == 1) << i;
        EXPECT_EQ(ships->itemDatas[i]._currentScroll.get(), shipRow);
    }
    EXPECT_EQ(shipRow->UI_Text_infor->text(), ships->itemDatas[1].itemDesc);
    ShopData* supporters = supporterRow->shopInputData.get();
    EXPECT_EQ(InfinityScroll::CurrentItemData, &supporters->itemDatas[2]);
    EXPECT_EQ(supporters->itemDatas[2].trans.get(), supporterRow->currentView()->transform());
    // Filling the ship row again, even unforced, makes its centred item the current one and
    // announces it.
    shipRow->Reload(false);
    EXPECT_EQ(InfinityScroll::CurrentItemData, &ships->itemDatas[1]);
    EXPECT_EQ(selected.back(), &ships->itemDatas[1]);
    // From 1, next goes to 0, and the preview changes over in the same call, without waiting for
    // the slide.
    shipRow->OnClickNextEvent();
    EXPECT_TRUE(shipRow->previewObjects[0]->activeSelf());
    EXPECT_FALSE(shipRow->previewObjects[1]->activeSelf());
}

// ---- the item view

TEST_F(CarouselTest, AViewShowsItsItemByBuyType) {
    using BuyType = InfinityItemData::BuyType;
    engine::GameObject* prototype = LoadTemplate("Shop/Prefabs/ItemView");
    ASSERT_NE(prototype, nullptr);
    // The view is used without a carousel, and this one instance takes all the cases in turn, so
    // what a case leaves switched on must be undone by the next fill.
    auto* view = engine::Instantiate(prototype)->GetComponent<InfinityItemInterface>();
    const struct {
        const char* name;
        BuyType type;
        int sale;
        bool owned;
        // Power counts from 10, so 13 reads "+3" and 10 reads "+0", while 20 is the top and reads
        // "MAX".
        int stars, power;
        // The sale row serves two purposes: the old price of a money item on sale, and the unlock
        // level of a level item. Owning the item switches it off in both cases, as the two "owned"
        // rows show.
        bool saleOn, coinOn, moneyOn;
        const char* money;  // the money row's text, "" when not checked
        const char* power_text;
    } cases[] = {
        {"coin", BuyType::COIN, 0, false, 0, 10, false, true, false, "", "+0"},
        {"money sale", BuyType::MONEY, 30, false, 3, 13, true, false, true, "$4.99", "+3"},
        {"money", BuyType::MONEY, 0, false, 5, 20, false, false, true, "$4.99", "MAX"},
        {"money owned", BuyType::MONEY, 30, true, 3, 10, false, false, true, "$4.99", "+0"},
        {"pack", BuyType::ONPACK, 0, false, 5, 10, false, false, false, "INPACK ONLY", "+0"},
        {"level", BuyType::LEVEL, 0, false, 3, 10, true, false, false, "", "+0"},
        {"level owned", BuyType::LEVEL, 0, true, 3, 10, false, false, false, "", "+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InfinityItemData item;
        item.itemName = c.name;
        // This item belongs to no catalogue, so its shop name is given by hand, and before
        // SetMaxPower, which stores the power in the item's record.
        item._shopName = "T";
        item.itemDesc = "DESC";
        item.itemRank = "A";
        item.itemStar = c.stars;
        item.starSprite.SetPath("Art/Ui/Star4");
        item.buyType = c.type;
        item.valueCoin = 7000;
        item.valueMoney = "$4.99";
        item.valueMoneySale = "$9.99";
        item.valueMoney_salePercent = c.sale;
        item.levelUnlock = 6;
        item.isBuy = c.owned ? 1 : 0;
        item.SetMaxPower(c.power);
        // Forced, because `item` is a new object in each round but may well sit at the same
        // address, and the view could then take it for the one it already shows.
        view->FillData(&item, true);
        EXPECT_TRUE(view->gameObject()->activeSelf());
        EXPECT_EQ(view->UI_itemName->text(), "DESC");
        EXPECT_EQ(view->UI_textRank->text(), "A");
        EXPECT_EQ(view->UI_textPower->text(), c.power_text);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(view->image_stars[i]->sprite(),
                      (i < c.stars ? view->sprite_starActive : view->sprite_starDisactive).get())
                << i;
        // The lit star's picture comes from the item, so the view's own field must have been
        // replaced by the fill.
        EXPECT_EQ(view->sprite_starActive.get(), item.starSprite.get());
        EXPECT_EQ(view->UI_SaleValue->activeSelf(), c.saleOn);
        // The percentage belongs to money sales; a level item shows the row without it.
        EXPECT_EQ(view->UI_SalePercent->activeSelf(), c.saleOn && c.type == BuyType::MONEY);
        EXPECT_EQ(view->UI_Button_BuyByCoin->activeSelf(), c.coinOn);
        EXPECT_EQ(view->UI_Button_BuyByMoney->activeSelf(), c.moneyOn);
        if (c.type == BuyType::COIN) { EXPECT_EQ(view->UI_text_buyByCoinValue->text(), "7000"); }
        if (*c.money != '\0') { EXPECT_EQ(view->UI_text_buyByMoneyValue->text(), c.money); }
        if (c.type == BuyType::MONEY && c.sale > 0) {
            EXPECT_EQ(view->UI_text_saleValue->text(), "$9.99");
            EXPECT_EQ(view->UI_text_salePercent->text(), "SALE 30%");
        }
        if (c.type == BuyType::LEVEL) {
            // levelUnlock counts from one and the level names from zero, so an unlock at 6 asks
            // for name 5.
            const std::string unlock = "UNLOCK ON\nLEVEL " + BrackleDataManager::GetLevelName(5);
            EXPECT_EQ(view->UI_text_saleValue->text(), unlock);
            EXPECT_EQ(view->UI_text_buyByMoneyValue->text(), unlock);
            EXPECT_FALSE(view->UI_text_saleValue->transform()->GetChild(0)->gameObject()->activeSelf());
        }
        // Shown already: an unforced fill draws nothing again.
        item.itemDesc = "CHANGED";
        view->FillData(&item, false);
        EXPECT_EQ(view->UI_itemName->text(), "DESC");
    }
    // A null item hides the view and clears what it holds, which is how the carousel's ends show
    // an empty place.
    view->FillData(nullptr, false);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_EQ(view->currentData(), nullptr);
}

}  // namespace
