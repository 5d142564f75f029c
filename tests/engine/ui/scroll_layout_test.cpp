// Scroll views, layout groups with rows made at run time, and the long lists on top of them.
#include "ui_fixture.h"

namespace engine::testing {
namespace {

class ScrollLayoutTest : public UIFixture {
protected:
    // A 100 x 100 viewport at the canvas centre with a content 100 wide and `height` tall,
    // anchored to the viewport's top.
    ScrollRect* MakeScrollView(float height) {
        // The frame is both the viewport and the object that carries the ScrollRect, so tests
        // reach the scroll view's other components through the returned pointer.
        Image* frame =
            MakeImage("Scroll View", canvas(), {0, 0}, {100, 100}, Color(0.2f, 0.2f, 0.2f, 1));
        frame->gameObject()->AddComponent<RectMask2D>();
        ScrollRect* sr = frame->gameObject()->AddComponent<ScrollRect>();
        RectTransform* content = MakeRect("Content", frame, {0, 0}, {0, height});
        // Anchored across the viewport's width with a size delta of 0, the content is as wide as
        // the viewport. With anchors and pivot at the top, its anchored y is the distance
        // scrolled: 0 at the top and growing as the content moves up.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        sr->content = content;
        sr->horizontal = false;
        // Clamping and no inertia make the content stop where the pointer leaves it, so tests can
        // compare positions right after a drag. Tests that need other movement change this
        // afterwards.
        sr->movementType = MovementType::Clamped;
        sr->inertia = false;
        return sr;
    }
};

TEST_F(ScrollLayoutTest, DragMovesTheContentAndStopsAtItsEnds) {
    ScrollRect* sr = MakeScrollView(300);
    std::vector<Vector2> heard;
    sr->onValueChanged.AddListener([&](Vector2 p) { heard.push_back(p); });
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4f) << "starts at the top";

    // 300 units of content in a viewport of 100 leave 200 to scroll. Moving 50 of them gives 1 -
    // 50 / 200 = 0.75, where 1 is the top and 0 the bottom.
    Drag(Screen({0, -20}), Screen({0, 30}));  // pull the content up by 50
    EXPECT_NEAR(sr->content->anchoredPosition().y, 50.0f, 0.5f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.75f, 0.01f);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back().y, 0.75f, 0.01f);

    // Each drag asks for 85 more, which would add up to 50 + 3 * 85 = 305, well past the limit of
    // 200. The start and end points stay inside the viewport, which reaches from -50 to 50.
    Drag(Screen({0, -40}), Screen({0, 45}));
    Drag(Screen({0, -40}), Screen({0, 45}));
    Drag(Screen({0, -40}), Screen({0, 45}));
    EXPECT_NEAR(sr->content->anchoredPosition().y, 200.0f, 0.5f) << "clamped at the bottom";
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.0f, 1e-3f);

    // Setting the position from code runs the same relation backwards: (1 - 0.5) * 200 = 100.
    sr->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(sr->content->anchoredPosition().y, 100.0f, 0.5f);
}

TEST_F(ScrollLayoutTest, ElasticContentSpringsBackAndButtonsInsideDoNotClickWhenDragged) {
    ScrollRect* sr = MakeScrollView(300);
    sr->movementType = MovementType::Elastic;
    int clicks = 0;
    Button* row = MakeButton("Row", sr->content.get(), {0, 0}, {80, 40}, &clicks);
    row->GetComponent<RectTransform>()->SetAnchorMin({0.5f, 1});
    row->GetComponent<RectTransform>()->SetAnchorMax({0.5f, 1});
    row->GetComponent<RectTransform>()->SetAnchoredPosition({0, -25});  // canvas y 5 to 45

    // The content is already at its top, so pulling it down by 40 takes it out of range. Elastic
    // movement allows that while dragging, hence the negative y, and the press that became a drag
    // must not count as a click.
    Drag(Screen({0, 25}), Screen({0, -15}));  // from the button, past the top
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(sr->content->anchoredPosition().y, 0.0f);
    // The spring needs frames to bring the content back. Only then is the row under the point
    // clicked next.
    Step(120);
    EXPECT_NEAR(sr->content->anchoredPosition().y, 0.0f, 0.5f);

    Click(Screen({0, 25}));  // no drag: the row's button clicks
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollLayoutTest, VerticalGroupPlacesRowsMadeAtRunTimeAndTheFitterSizesIt) {
    RectTransform* list = MakeRect("List", canvas(), {0, 0}, {120, 10});
    // With the pivot on the top edge the list's own y starts at 0 there and the list grows
    // downwards when the fitter changes its height.
    list->SetPivot({0.5f, 1});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding.top = 10;
    group->padding.bottom = 4;
    group->padding.left = 6;
    group->spacing = 5;
    group->childControlWidth = true;
    group->childControlHeight = true;
    // Without forced expansion each row gets its preferred height instead of a share of spare
    // space.
    group->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = FitMode::PreferredSize;
    // A frame passes with the list still empty, so the rows below join a group that has already
    // been laid out.
    Step();

    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        RectTransform* row = MakeRect("Row " + std::to_string(i), list, {0, 0}, {10, 10});
        // The group controls the row sizes, so this preferred height wins over the 10 x 10 the row
        // was made with.
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 30.0f;
        rows.push_back(row);
    }
    Step();
    // Top padding 10, three rows of 30, two gaps of 5 and bottom padding 4 make 114.
    EXPECT_NEAR(list->rect().height, 10 + 3 * 30 + 2 * 5 + 4, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        // Top edges in the list's space (its top is at y = 0).
        const auto corners = rows[i]->GetWorldCorners();
        const Vector3 top = list->InverseTransformPoint(corners[1]);
        // A row and its gap take 35, so the tops are at -10, -45 and -80. The left edge is half
        // the list's width out plus the padding, -60 + 6 = -54, and the width is what the padding
        // leaves, 120 - 6 = 114.
        EXPECT_NEAR(top.y, -(10.0f + 35.0f * float(i)), 1e-3f) << "row " << i;
        EXPECT_NEAR(top.x, -60.0f + 6.0f, 1e-3f);
        EXPECT_NEAR(rows[i]->rect().width, 114.0f, 1e-3f);
        EXPECT_NEAR(rows[i]->rect().height, 30.0f, 1e-3f);
    }

    // A row switched off leaves the layout.
    rows[1]->gameObject()->SetActive(false);
    Step();
    EXPECT_NEAR(list->rect().height, 10 + 2 * 30 + 5 + 4, 1e-3f);
    const Vector3 top = list->InverseTransformPoint(rows[2]->GetWorldCorners()[1]);
    EXPECT_NEAR(top.y, -45.0f, 1e-3f);
}

TEST_F(ScrollLayoutTest, GridFillsRowsFromTheTopLeft) {
    RectTransform* grid = MakeRect("Grid", canvas(), {0, 0}, {100, 100});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {30, 20};
    g->spacing = {10, 5};
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 2;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell", grid, {0, 0}, {1, 1}));
    Step();
    struct Case {
        int cell;
        float left, top;
    };
    // The grid's top-left corner is (-50, 50), and each cell with its gap takes 40 across and 25
    // down. With two columns, cell 4 is the first of the third row: x = -50 and y = 50 - 2 * 25 =
    // 0.
    for (const Case& c : {Case{0, -50, 50}, Case{1, -10, 50}, Case{2, -50, 25}, Case{4, -50, 0}}) {
        const Vector3 tl = grid->InverseTransformPoint(cells[c.cell]->GetWorldCorners()[1]);
        EXPECT_NEAR(tl.x, c.left, 1e-3f) << "cell " << c.cell;
        EXPECT_NEAR(tl.y, c.top, 1e-3f) << "cell " << c.cell;
    }
    // Axis 1 is the vertical one. Five cells in two columns need three rows, though the last is
    // half full, so 60 for cells and 10 for gaps.
    EXPECT_NEAR(g->PreferredSize(1), 3 * 20 + 2 * 5, 1e-3f);
}

// A data source of `count` cells of 40 units.
class Rows : public Behaviour, public IRecyclingListDataSource {
    ENGINE_BEHAVIOUR(Rows, Behaviour)
public:
    int count = 50;
    RecyclingListCell* prefab = nullptr;
    int made = 0;
    int GetNumberOfCells(RecyclingList&) override { return count; }
    float GetCellViewSize(RecyclingList&, int) override { return 40.0f; }
    RecyclingListCell* GetCellView(RecyclingList& list, int dataIndex, int) override {
        // The list may hand back a view that showed another row before, so the name is written on
        // every call.
        RecyclingListCell* cell = list.GetCell(prefab);
        cell->gameObject()->SetName("Cell " + std::to_string(dataIndex));
        return cell;
    }
};

TEST_F(ScrollLayoutTest, RecyclingListKeepsOnlyVisibleCellsAlive) {
    ScrollRect* sr = MakeScrollView(100);
    RecyclingList* list = sr->gameObject()->AddComponent<RecyclingList>();
    list->scrollRect = sr;
    Rows* rows = MakeWith<Rows>("Rows");
    GameObject* prefabObject = MakeObject("CellTemplate", canvas()->gameObject());
    prefabObject->AddComponent<RectTransform>();
    prefabObject->AddComponent<Image>();
    rows->prefab = prefabObject->AddComponent<RecyclingListCell>();
    // The template is only copied from. It hangs under the canvas, not the content, so it does not
    // enter the child count checked below.
    prefabObject->SetActive(false);
    std::vector<int> shown, hidden;
    // Set before ReloadData, or the first cells would appear unheard.
    list->cellViewVisibilityChanged = [&](RecyclingListCell& c) {
        (c.active ? shown : hidden).push_back(c.dataIndex);
    };
    list->SetDataSource(rows);
    list->ReloadData();

    EXPECT_NEAR(sr->content->rect().height, 50 * 40.0f, 1e-3f);
    // The viewport of 100 covers rows 0 and 1 and the first 20 units of row 2, so three cells are
    // needed.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->activeCells().size(), 3u);

    // 1000 / 40 = 25 is the first row in view, and the view ends at 1100, inside row 27. The jump
    // shares no row with the old view, so all three earlier cells must be reported hidden.
    sr->content->SetAnchoredPosition({0, 1000});  // rows 25 to 27 in view
    Step();
    std::vector<int> now;
    for (const auto& c : list->activeCells()) now.push_back(c->dataIndex);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, (std::vector<int>{25, 26, 27}));
    EXPECT_EQ(hidden.size(), 3u);
    // Three views serve the whole list.
    EXPECT_EQ(sr->content->childCount(), 3);
    const Vector3 top = sr->content->InverseTransformPoint(
        dynamic_cast<RectTransform*>(list->activeCells()[0]->transform())->GetWorldCorners()[1]);
    // Whichever row the first active view shows, its top must be a whole multiple of 40 below the
    // content's top.
    EXPECT_NEAR(std::fmod(-top.y, 40.0f), 0.0f, 1e-3f);
}

// Stands for a row script of the game. The list knows nothing of this type, so the index can reach
// it only through the method name registered here.
class RowFiller : public Behaviour {
    ENGINE_BEHAVIOUR(RowFiller, Behaviour)
public:
    static void DeclareMethods(MethodRegistrar<RowFiller>& m) {
        m("ScrollCellIndex", &RowFiller::ScrollCellIndex);
    }
    // Stays at -1 until the list calls ScrollCellIndex, so a row that was never told its index
    // would show in the test.
    int index = -1;
    void ScrollCellIndex(int i) { index = i; }
};

TEST_F(ScrollLayoutTest, LoopingListHandsEachRowItsIndexAsItScrolls) {
    ScrollRect* sr = MakeScrollView(100);
    // Without limits the scroll view does not pull the content back from the offset set below.
    sr->movementType = MovementType::Unrestricted;
    GameObject* row = MakeObject("Row", canvas()->gameObject());
    row->AddComponent<RectTransform>();
    row->AddComponent<RowFiller>();
    row->SetActive(false);
    LoopingList* list = sr->gameObject()->AddComponent<LoopingList>();
    list->scrollRect = sr;
    list->rowTemplate = row;
    list->rowCount = 4;
    list->rowSize = 30;
    std::vector<int> placed;
    // The callback is in place before the first frame, because the rows are placed during it.
    list->onRowPlaced = [&](GameObject*, int i) { placed.push_back(i); };
    Step();
    EXPECT_EQ(placed, (std::vector<int>{0, 1, 2, 3}));

    placed.clear();
    // Two whole rows, 60 of the 65 units, have left at the top. Their objects move to the end as
    // rows 4 and 5, while rows 2 and 3 stay put and are not reported again.
    sr->content->SetAnchoredPosition({0, 65});  // rows from index 2 on are in view
    Step();
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<int>{4, 5}));
    std::vector<int> indices;
    for (const auto& r : list->rows()) indices.push_back(r->GetComponent<RowFiller>()->index);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace engine::testing
