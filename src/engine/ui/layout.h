#pragma once
// Layout: groups that place their active children in a row, a column or a grid, and the
// content-size fitter that sizes an element to what its layout group or text wants (rows
// made at run time). The UI lays out every canvas before events and before drawing, so a
// row added in one frame is in place for that frame's picture and the next frame's clicks.
//
// Children are placed from the group's top-left inside its padding; a group that controls
// a child's size along an axis gives it its preferred size (LayoutElement, the text's or
// image's own, else its current size), stretched with childForceExpand to share the free
// space. childAlignment places the whole block when it is smaller than the group.
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    void VisitFields(FieldVisitor& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

// Sizes an element asks of the layout group it is in (-1: no say).
class LayoutElement : public Behaviour {
    ENGINE_BEHAVIOUR(LayoutElement, Behaviour)

public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    void VisitFields(FieldVisitor& v) override;
};

class LayoutGroup : public Behaviour {
    ENGINE_BEHAVIOUR(LayoutGroup, Behaviour)

public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The children the group places, in sibling order.
    std::vector<RectTransform*> rectChildren() const;
    // Preferred size of the whole group along an axis (0 x, 1 y).
    virtual float PreferredSize(int axis) const { return 0.0f; }
    // Places the children inside the group's current rectangle.
    virtual void Arrange() {}
    void VisitFields(FieldVisitor& v) override;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    // Offset of a block of `size` along `axis` inside the free space (alignment).
    float AlignmentOffset(int axis, float blockSize) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENGINE_BEHAVIOUR(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    float PreferredSize(int axis) const override;
    void Arrange() override;
    void VisitFields(FieldVisitor& v) override;

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;
    virtual int mainAxis() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_BEHAVIOUR(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

protected:
    int mainAxis() const override { return 0; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_BEHAVIOUR(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

protected:
    int mainAxis() const override { return 1; }
};

enum class GridCorner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis : std::uint8_t { Horizontal, Vertical };
enum class GridConstraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };
template <>
struct EnumText<GridCorner> {
    static constexpr EnumEntry<GridCorner> entries[] = {{GridCorner::UpperLeft, "UpperLeft"},
                                                        {GridCorner::UpperRight, "UpperRight"},
                                                        {GridCorner::LowerLeft, "LowerLeft"},
                                                        {GridCorner::LowerRight, "LowerRight"}};
};
template <>
struct EnumText<GridAxis> {
    static constexpr EnumEntry<GridAxis> entries[] = {{GridAxis::Horizontal, "Horizontal"},
                                                      {GridAxis::Vertical, "Vertical"}};
};
template <>
struct EnumText<GridConstraint> {
    static constexpr EnumEntry<GridConstraint> entries[] = {
        {GridConstraint::Flexible, "Flexible"},
        {GridConstraint::FixedColumnCount, "FixedColumnCount"},
        {GridConstraint::FixedRowCount, "FixedRowCount"}};
};

// Cells of cellSize, filled along startAxis from startCorner.
class GridLayoutGroup : public LayoutGroup {
    ENGINE_BEHAVIOUR(GridLayoutGroup, LayoutGroup)

public:
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    float PreferredSize(int axis) const override;
    void Arrange() override;
    void VisitFields(FieldVisitor& v) override;

private:
    // Columns and rows for `count` cells in the current width.
    void GridShape(int count, int& columns, int& rows) const;
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };
template <>
struct EnumText<FitMode> {
    static constexpr EnumEntry<FitMode> entries[] = {{FitMode::Unconstrained, "Unconstrained"},
                                                     {FitMode::MinSize, "MinSize"},
                                                     {FitMode::PreferredSize, "PreferredSize"}};
};

class ContentSizeFitter : public Behaviour {
    ENGINE_BEHAVIOUR(ContentSizeFitter, Behaviour)

public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void VisitFields(FieldVisitor& v) override;
};

namespace ui {
// The preferred size along an axis (0 x, 1 y) of an element as a layout sees it.
float PreferredSize(const RectTransform* element, int axis);
float MinSize(const RectTransform* element, int axis);
float FlexibleSize(const RectTransform* element, int axis);
// Lays out the tree under `root` (fitters, then groups, parents before children).
void LayoutTree(RectTransform* root);
}  // namespace ui

}  // namespace engine
