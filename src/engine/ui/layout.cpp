/*
 * Lays out a tree of rectangles from the top down: an element is first fitted to its content, then
 * its layout group places the direct children, then each child is visited with the rectangle it
 * was given. Size requests travel the other way: a group asks its children through
 * ui::PreferredSize, which may ask a nested group in turn. Results are not stored between calls,
 * so nested groups are measured again at each level. Axis 0 is horizontal and axis 1 vertical, and
 * groups compute positions from their top-left corner with y down until PlaceChild converts them
 * to anchored positions.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// Accepts null and then returns null, so callers need only test the result.
LayoutElement* ElementOf(const RectTransform* rt) {
    return rt == nullptr ? nullptr : ui::detail::FirstEnabled<LayoutElement>(rt->gameObject());
}

LayoutGroup* GroupOf(const RectTransform* rt) {
    return rt == nullptr ? nullptr : ui::detail::FirstEnabled<LayoutGroup>(rt->gameObject());
}

// What the element's own components would like: its layout group, else its graphics.
float OwnPreferred(const RectTransform* rt, int axis) {
    // A layout group decides alone: graphics on the same object are not consulted, even if they
    // would like more room.
    if (LayoutGroup* g = GroupOf(rt)) return g->PreferredSize(axis);
    // Stays -1 when no enabled graphic has a preference, which PreferredSize then raises to the
    // minimum size.
    float best = -1.0f;
    const GameObject* go = rt->gameObject();
    for (std::size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!ui::detail::IsA<Graphic>(c)) continue;
        const auto* gr = static_cast<const Graphic*>(c);
        if (!gr->isActiveAndEnabled()) continue;
        best = std::max(best, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
    }
    return best;
}

// Places a child at `pos` (from the group's top-left, x right, y down) with `size`.
void PlaceChild(RectTransform* child, const Rect& parentRect, int axis, float pos, float size,
                bool setSize) {
    // Works on one axis at a time and leaves the other axis of every vector as it was, so a group
    // calls it once per axis.
    Vector2 aMin = child->anchorMin(), aMax = child->anchorMax();
    // Anchored to the top-left corner on this axis.
    aMin[axis] = aMax[axis] = axis == 0 ? 0.0f : 1.0f;
    if (!aMin.Equals(child->anchorMin())) child->SetAnchorMin(aMin);
    if (!aMax.Equals(child->anchorMax())) child->SetAnchorMax(aMax);
    Vector2 sd = child->sizeDelta();
    // Once both anchors meet, sizeDelta is the size itself on this axis. Without setSize the
    // passed size is ignored and the child's own sizeDelta feeds the pivot offset below.
    if (setSize)
        sd[axis] = size;
    else
        size = sd[axis];
    if (!sd.Equals(child->sizeDelta())) child->SetSizeDelta(sd);
    Vector2 ap = child->anchoredPosition();
    const float pivot = child->pivot()[axis];
    // Moves from the child's near edge to its pivot, flipping y because anchored positions grow
    // upwards. With pos 10, size 40 and pivot 0.5, x becomes 10 + 20 = 30 and y becomes -10 - 20 =
    // -30.
    ap[axis] = axis == 0 ? pos + pivot * size : -pos - (1.0f - pivot) * size;
    (void)parentRect;
    if (!ap.Equals(child->anchoredPosition())) child->SetAnchoredPosition(ap);
}

}  // namespace

void LayoutElement::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth);
    v("minHeight", minHeight);
    v("preferredWidth", preferredWidth);
    v("preferredHeight", preferredHeight);
    v("flexibleWidth", flexibleWidth);
    v("flexibleHeight", flexibleHeight);
}

void ContentSizeFitter::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("horizontalFit", horizontalFit);
    v("verticalFit", verticalFit);
}

namespace ui {

// A negative minimum counts as unset and gives 0, so the result is never negative.
float MinSize(const RectTransform* rt, int axis) {
    if (LayoutElement* e = ElementOf(rt)) {
        const float m = axis == 0 ? e->minWidth : e->minHeight;
        if (m >= 0.0f) return m;
    }
    return 0.0f;
}

// The layout element's value wins if it is not negative, otherwise the content decides, and the
// minimum is a floor under both. With no preferred width set, a graphic wanting 80 and a minWidth
// of 100, the result is 100.
float PreferredSize(const RectTransform* rt, int axis) {
    if (rt == nullptr) return 0.0f;
    float p = -1.0f;
    if (LayoutElement* e = ElementOf(rt)) p = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (p < 0.0f) p = OwnPreferred(rt, axis);
    return std::max(p, MinSize(rt, axis));
}

// The weight with which an element shares spare room; 0, also used for unset negative values,
// means it takes no share by itself.
float FlexibleSize(const RectTransform* rt, int axis) {
    if (LayoutElement* e = ElementOf(rt)) {
        const float f = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (f >= 0.0f) return f;
    }
    return 0.0f;
}

void LayoutTree(RectTransform* root) {
    // An inactive element ends the descent, so nothing below it is laid out.
    if (root == nullptr || !root->gameObject()->activeInHierarchy()) return;
    // Fitting must come before Arrange, which reads this element's rectangle to align and stretch
    // the children.
    if (ContentSizeFitter* f = ui::detail::FirstEnabled<ContentSizeFitter>(root->gameObject())) {
        // Width goes first because the preferred height may depend on it: a grid without a fixed
        // count that fills row by row derives its rows from the current width.
        for (int axis = 0; axis < 2; ++axis) {
            const FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
            if (mode == FitMode::Unconstrained) continue;
            const float size =
                mode == FitMode::MinSize ? MinSize(root, axis) : PreferredSize(root, axis);
            // The tolerance avoids writing the size again when only rounding noise separates it
            // from the current one.
            if (std::fabs(root->rect().size()[axis] - size) > 1e-4f) {
                root->SetSizeWithCurrentAnchors(
                    axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                    size);
            }
        }
    }
    if (LayoutGroup* g = GroupOf(root)) g->Arrange();
    // Runs after Arrange so that nested groups see their final slot. A child without a
    // RectTransform is skipped together with everything beneath it.
    for (Transform* child : root->children()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child)) LayoutTree(rt);
    }
}

}  // namespace ui

// ---- LayoutGroup

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    if (transform() == nullptr) return out;
    for (Transform* child : transform()->children()) {
        auto* rt = dynamic_cast<RectTransform*>(child);
        // Inactive children are left out entirely, so they take neither a slot nor spacing.
        if (rt == nullptr || !rt->gameObject()->activeInHierarchy()) continue;
        // Such a child keeps its own position and size here, but LayoutTree still visits it and
        // lays out its contents.
        if (LayoutElement* e = ElementOf(rt); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Returns where a block of blockSize starts, measured from the group's left or top edge. With an
// inner width of 180, left padding 10 and a block of 100, the offsets are 10, 50 and 90 for left,
// centre and right. A block larger than the inner size gives negative free space, so centred
// content spills out on both sides.
float LayoutGroup::AlignmentOffset(int axis, float blockSize) const {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    if (rt == nullptr) return 0.0f;
    const Rect r = rt->rect();
    const float inner =
        axis == 0 ? r.width - float(padding.horizontal()) : r.height - float(padding.vertical());
    const int a = static_cast<int>(childAlignment);
    // Relies on the alignment values running row by row from the upper left: LowerCenter is 7,
    // giving 7 % 3 = 1 across and 7 / 3 = 2 down.
    const int place = axis == 0 ? a % 3 : a / 3;  // 0 start (left/top), 1 middle, 2 end
    const float free = inner - blockSize;
    const float start = float(axis == 0 ? padding.left : padding.top);
    return start + free * 0.5f * float(place);
}

void LayoutGroup::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("padding", padding);
    v("childAlignment", childAlignment);
}

// ---- horizontal and vertical

float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) const {
    // Adds sizes along the main axis and takes the largest across it. Children of 50 and 70 with
    // spacing 10 give 130 along and 70 across, before padding.
    const std::vector<RectTransform*> children = rectChildren();
    const bool main = axis == mainAxis();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    float total = 0.0f;
    for (RectTransform* c : children) {
        // A child whose size the group does not control counts with its present rectangle, not
        // with its preferred size.
        const float s = control ? ui::PreferredSize(c, axis) : c->rect().size()[axis];
        total = main ? total + s : std::max(total, s);
    }
    // The size check also keeps the unsigned subtraction from wrapping round when there are no
    // children.
    if (main && children.size() > 1) total += spacing * float(children.size() - 1);
    return total + float(axis == 0 ? padding.horizontal() : padding.vertical());
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    if (rt == nullptr) return;
    std::vector<RectTransform*> children = rectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const Rect r = rt->rect();
    // The horizontal pass finishes before vertical sizes are measured, so preferred heights are
    // taken with the new widths in place.
    for (int axis = 0; axis < 2; ++axis) {
        const bool control = axis == 0 ? childControlWidth : childControlHeight;
        const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
        const float inner = (axis == 0 ? r.width - float(padding.horizontal())
                                       : r.height - float(padding.vertical()));
        std::vector<float> sizes;
        for (RectTransform* c : children) {
            sizes.push_back(control ? ui::PreferredSize(c, axis) : c->rect().size()[axis]);
        }
        if (axis == mainAxis()) {
            float used = 0.0f;
            for (float s : sizes) used += s;
            if (children.size() > 1) used += spacing * float(children.size() - 1);
            float freeSpace = inner - used;
            // Flexible children share the free space; with force-expand, every child does.
            float flexTotal = 0.0f;
            std::vector<float> flex;
            for (RectTransform* c : children) {
                float f = ui::FlexibleSize(c, axis);
                // Force-expand gives a weight of at least 1, while a larger flexible size keeps
                // its greater share.
                if (expand) f = std::max(f, 1.0f);
                flex.push_back(f);
                flexTotal += f;
            }
            // When the slots absorb the free space they fill the whole inner size, so the block
            // starts at the padding; otherwise the alignment shifts the block as a whole.
            float pos = AlignmentOffset(axis, flexTotal > 0 && freeSpace > 0 ? inner : used);
            for (std::size_t i = 0; i < children.size(); ++i) {
                float size = sizes[i];
                float slot = size;
                // With 100 units free and weights 1 and 3, the slots grow by 25 and 75. Without
                // free space nothing shrinks: children keep their sizes and run past the edge.
                if (freeSpace > 0 && flexTotal > 0) {
                    slot += freeSpace * flex[i] / flexTotal;
                    if (control) size = slot;
                }
                // An uncontrolled child sits in the middle of its slot.
                const float inset = control ? 0.0f : (slot - size) * 0.5f;
                PlaceChild(children[i], r, axis, pos + inset, size, control);
                // Advances by the slot rather than the child's size, so a smaller uncontrolled
                // child does not pull the next one closer.
                pos += slot + spacing;
            }
        } else {
            for (std::size_t i = 0; i < children.size(); ++i) {
                float size = sizes[i];
                // Stretching only enlarges: a child already bigger than the inner size keeps its
                // size and overflows.
                if (control && expand) size = std::max(size, inner);
                if (control && ui::FlexibleSize(children[i], axis) > 0)
                    size = std::max(size, inner);
                // Across the main axis each child is aligned by its own size, independently of its
                // siblings.
                PlaceChild(children[i], r, axis, AlignmentOffset(axis, size), size, control);
            }
        }
    }
}

void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v("spacing", spacing);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
    v("reverseArrangement", reverseArrangement);
}

// ---- grid

void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
    // An empty grid still reports one column and one row, which keeps the divisors in Arrange from
    // being zero.
    columns = rows = 1;
    if (count <= 0) return;
    const int k = std::max(1, constraintCount);
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = std::min(k, count);
        // Division rounded up, so a partly filled last row counts: 7 children in 3 columns give (7
        // + 2) / 3 = 3 rows.
        rows = (count + columns - 1) / columns;
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = std::min(k, count);
        columns = (count + rows - 1) / rows;
    } else {
        const auto* rt = dynamic_cast<const RectTransform*>(transform());
        const float width = rt ? rt->rect().width - float(padding.horizontal()) : 0.0f;
        const float height = rt ? rt->rect().height - float(padding.vertical()) : 0.0f;
        if (startAxis == GridAxis::Horizontal) {
            // n cells have n - 1 gaps, so adding one spacing to the width lets a plain division
            // count them: width 320, cell 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps
            // rounding from losing a column that fits exactly. A step of zero or less puts all
            // children in one row.
            columns = cellSize.x + spacing.x > 0
                          ? std::max(1, int(std::floor((width + spacing.x + 0.001f) /
                                                       (cellSize.x + spacing.x))))
                          : count;
            columns = std::min(columns, count);
            rows = (count + columns - 1) / columns;
        } else {
            rows = cellSize.y + spacing.y > 0
                       ? std::max(1, int(std::floor((height + spacing.y + 0.001f) /
                                                    (cellSize.y + spacing.y))))
                       : count;
            rows = std::min(rows, count);
            columns = (count + rows - 1) / rows;
        }
    }
}

float GridLayoutGroup::PreferredSize(int axis) const {
    const int count = static_cast<int>(rectChildren().size());
    int columns = 1, rows = 1;
    // The width is worked out without GridShape, whose unconstrained case depends on the current
    // rectangle; the wish must not follow from the width already given.
    if (axis == 0) {
        // Without a column constraint the grid would like one row.
        if (constraint == GridConstraint::FixedColumnCount)
            columns = std::min(std::max(1, constraintCount), std::max(count, 1));
        else if (constraint == GridConstraint::FixedRowCount)
            columns = (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
        else
            columns = std::max(count, 1);
        if (count == 0) columns = 0;
        return float(padding.horizontal()) + cellSize.x * float(columns) +
               spacing.x * float(std::max(0, columns - 1));
    }
    // The height does use the current rectangle when no count is fixed, so the width should be
    // settled before this is asked.
    GridShape(count, columns, rows);
    // Undoes the one-row minimum of GridShape, so an empty grid asks for its padding alone.
    if (count == 0) rows = 0;
    return float(padding.vertical()) + cellSize.y * float(rows) +
           spacing.y * float(std::max(0, rows - 1));
}

void GridLayoutGroup::Arrange() {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    if (rt == nullptr) return;
    const std::vector<RectTransform*> children = rectChildren();
    const int count = static_cast<int>(children.size());
    int columns = 1, rows = 1;
    GridShape(count, columns, rows);
    // The block covers the full grid, including unused cells of an incomplete last line, so
    // alignment does not depend on how full that line is.
    const float blockW = cellSize.x * float(columns) + spacing.x * float(std::max(0, columns - 1));
    const float blockH = cellSize.y * float(rows) + spacing.y * float(std::max(0, rows - 1));
    const float x0 = AlignmentOffset(0, blockW);
    const float y0 = AlignmentOffset(1, blockH);
    const Rect r = rt->rect();
    const bool fromRight =
        startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
    const bool fromBottom =
        startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
    for (int i = 0; i < count; ++i) {
        int col = 0, row = 0;
        if (startAxis == GridAxis::Horizontal) {
            col = i % columns;
            row = i / columns;
        } else {
            row = i % rows;
            col = i / rows;
        }
        // Mirrors within the full grid, so an incomplete row starts at the right edge: with 3
        // columns, index 6 moves from column 0 to column 2.
        if (fromRight) col = columns - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        // Every child gets exactly the cell size; its own minimum, preferred and flexible sizes
        // play no part in a grid.
        PlaceChild(children[i], r, 0, x0 + float(col) * (cellSize.x + spacing.x), cellSize.x, true);
        PlaceChild(children[i], r, 1, y0 + float(row) * (cellSize.y + spacing.y), cellSize.y, true);
    }
}

void GridLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("startCorner", startCorner);
    v("startAxis", startAxis);
    v("constraint", constraint);
    v("constraintCount", constraintCount);
}

}  // namespace engine
