/*
 * Shows long lists through a small set of views that are reused as the content scrolls. On each
 * LateUpdate both kinds of list read the scrolled window with ScrollWindow, work out which indices
 * belong in it and put views at their offsets with PlaceAlong. RecyclingList searches the per-cell
 * offsets that ReloadData builds, so it shows nothing until ReloadData has run with a data source,
 * and needs it again when the number or sizes of cells change. LoopingList has one step for all
 * rows, so it finds indices by division and re-places rows that left the window.
 */
#include "engine/ui/lists.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Scrolled distance from the content's start (top of a vertical list, left of a horizontal
// one) to the view's start, and the view's length, in content units.
void ScrollWindow(const ScrollRect* sr, bool vertical, float& start, float& length) {
    start = 0.0f;
    length = 0.0f;
    // Without a scroll rect the window is 0 to 0, so no cell at a non-negative offset counts as
    // visible.
    if (sr == nullptr) return;
    const Rect view = sr->viewBounds();
    const Rect cb = sr->contentBounds();
    if (vertical) {
        // Y grows upwards, so a vertical list measures from the top edges: content top at 300 and
        // view top at 100 give a start of 200.
        start = cb.yMax() - view.yMax();
        length = view.height;
    } else {
        start = view.xMin() - cb.xMin();
        length = view.width;
    }
}

// The element is stretched across the list and pinned to the content's start edge, so a later
// change of the content's length leaves the offset valid. The pivot term puts the start edge, not
// the pivot, at `offset`: offset 210, size 100 and pivot 0.5 give y = -260, whose top edge is at
// -210. The z is read and written back so that it survives.
void PlaceAlong(RectTransform* rt, bool vertical, float offset, float size) {
    if (vertical) {
        rt->SetAnchorMin(Vector2(0, 1));
        rt->SetAnchorMax(Vector2(1, 1));
        rt->SetSizeDelta(Vector2(0, size));
        const Vector3 p = rt->anchoredPosition3D();
        rt->SetAnchoredPosition3D(Vector3(0, -offset - (1.0f - rt->pivot().y) * size, p.z));
    } else {
        rt->SetAnchorMin(Vector2(0, 0));
        rt->SetAnchorMax(Vector2(0, 1));
        rt->SetSizeDelta(Vector2(size, 0));
        const Vector3 p = rt->anchoredPosition3D();
        rt->SetAnchoredPosition3D(Vector3(offset + rt->pivot().x * size, 0, p.z));
    }
}

void SizeContent(RectTransform* content, bool vertical, float length) {
    if (content == nullptr) return;
    content->SetSizeWithCurrentAnchors(
        vertical ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, length);
}
}  // namespace

// ---- RecyclingListCell

void RecyclingListCell::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("cellIdentifier", cellIdentifier);
}

// ---- RecyclingList

RecyclingList::RecyclingList(const RecyclingList& other)
    : Behaviour(other),
      scrollRect(other.scrollRect),
      vertical(other.vertical),
      spacing(other.spacing),
      paddingStart(other.paddingStart),
      paddingEnd(other.paddingEnd) {}

// Offsets exist from the last ReloadData on; an index outside them gives 0, which can also be the
// true offset of the first cell.
float RecyclingList::GetCellOffset(int dataIndex) const {
    if (dataIndex < 0 || dataIndex >= static_cast<int>(offsets_.size())) return 0.0f;
    return offsets_[static_cast<std::size_t>(dataIndex)];
}

RecyclingListCell* RecyclingList::GetCell(RecyclingListCell* prefab) {
    if (prefab == nullptr) return nullptr;
    for (auto it = recycled_.begin(); it != recycled_.end(); ++it) {
        // The pointer is taken before the erase, which invalidates the iterator. Entries whose
        // cell has been destroyed are passed over.
        RecyclingListCell* c = it->get();
        if (c != nullptr && c->cellIdentifier == prefab->cellIdentifier) {
            recycled_.erase(it);
            c->gameObject()->SetActive(true);
            return c;
        }
    }
    ScrollRect* sr = scrollRect.get();
    Transform* parent =
        sr && sr->content ? static_cast<Transform*>(sr->content.get()) : transform();
    return Instantiate(prefab, parent, false);
}

// Leaves active_ alone: the callers rebuild or clear that list themselves. The callback runs while
// the cell is still switched on but already marked inactive, and it may destroy the cell, hence
// the check before pooling it.
void RecyclingList::Recycle(RecyclingListCell* cell) {
    if (cell == nullptr) return;
    cell->active = false;
    if (cellViewVisibilityChanged) {
        SafeCall(this, "cell visibility", [&] { cellViewVisibilityChanged(*cell); });
    }
    if (Object::IsAlive(cell)) {
        cell->gameObject()->SetActive(false);
        recycled_.emplace_back(cell);
    }
}

void RecyclingList::ReloadData(float scrollPositionFactor) {
    // Loops over a copy, because Recycle runs a user callback that may come back into this list
    // and change active_.
    for (const Ref<RecyclingListCell>& r : std::vector<Ref<RecyclingListCell>>(active_))
        Recycle(r.get());
    active_.clear();
    sizes_.clear();
    offsets_.clear();
    loaded_ = true;
    // n stays 0 without a data source, and a negative count is raised to 0, so the content shrinks
    // to its padding.
    int n = 0;
    if (dataSource_ != nullptr) {
        SafeCall(this, "GetNumberOfCells",
                 [&] { n = std::max(0, dataSource_->GetNumberOfCells(*this)); });
    }
    float at = paddingStart;
    for (int i = 0; i < n; ++i) {
        float s = 0.0f;
        SafeCall(this, "GetCellViewSize",
                 [&] { s = std::max(0.0f, dataSource_->GetCellViewSize(*this, i)); });
        // Spacing goes between cells, not before the first or after the last. With padding 10 at
        // both ends, spacing 5 and sizes 100 and 50, the offsets are 10 and 115 and the content is
        // 175 long.
        if (i > 0) at += spacing;
        offsets_.push_back(at);
        sizes_.push_back(s);
        at += s;
    }
    at += paddingEnd;
    ScrollRect* sr = scrollRect.get();
    if (sr != nullptr) {
        SizeContent(sr->content.get(), vertical, at);
        // Factor 0 means the start of the list. The vertical normalized position is 1 at the top,
        // so it is reversed there. The content has to have its new size first, since a normalized
        // position depends on the scrollable range.
        const float f = Mathf::Clamp01(scrollPositionFactor);
        if (vertical)
            sr->SetVerticalNormalizedPosition(1.0f - f);
        else
            sr->SetHorizontalNormalizedPosition(f);
    }
    // The same empty range that RefreshVisible finds when nothing is in view. It has to be reset
    // here because RefreshVisible returns early when there is no data source.
    firstVisible_ = -1;
    lastVisible_ = -2;
    RefreshVisible(true);
}

void RecyclingList::RefreshVisible(bool force) {
    if (!loaded_ || dataSource_ == nullptr) return;
    float start = 0.0f, length = 0.0f;
    ScrollWindow(scrollRect.get(), vertical, start, length);
    const float end = start + length;
    int first = -1, last = -2;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const float a = offsets_[i], b = a + sizes_[i];
        // Strict comparisons leave out a cell that only touches the window's edge. With cells of
        // 50, no spacing and a window from 120 to 220, cells 2 (100 to 150) to 4 (200 to 250) are
        // visible, and cell 5 at 250 ends the search.
        if (b > start && a < end) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        } else if (a > end) {
            break;
        }
    }
    // An unchanged range costs no further work. It also means that an index for which the source
    // gave no view is not asked for again until the range changes or ReloadData runs.
    if (!force && first == firstVisible_ && last == lastVisible_) return;
    firstVisible_ = first;
    lastVisible_ = last;
    std::vector<Ref<RecyclingListCell>> keep;
    // Views that left the range are recycled before new ones are requested, so GetCell can hand
    // them straight out again. With nothing in view the range is -1 to -2 and every live cell is
    // recycled.
    for (const Ref<RecyclingListCell>& r : std::vector<Ref<RecyclingListCell>>(active_)) {
        RecyclingListCell* c = r.get();
        if (c == nullptr) continue;
        if (c->dataIndex < first || c->dataIndex > last)
            Recycle(c);
        else
            keep.push_back(r);
    }
    active_ = keep;
    // New cells go to the back of active_, so it is not in index order: moving from cells 2-4 to
    // 1-3 leaves 2, 3, 1.
    for (int i = first; i >= 0 && i <= last; ++i) {
        const bool shown =
            std::any_of(active_.begin(), active_.end(), [i](const Ref<RecyclingListCell>& r) {
                return r.get() != nullptr && r->dataIndex == i;
            });
        if (shown) continue;
        RecyclingListCell* cell = nullptr;
        const int cellIndex = i;
        SafeCall(this, "GetCellView",
                 [&] { cell = dataSource_->GetCellView(*this, i, cellIndex); });
        if (cell == nullptr) continue;
        // Indices, flag and position are set before the visibility callback, so the callback sees
        // the cell in its final state.
        cell->dataIndex = i;
        cell->cellIndex = cellIndex;
        cell->active = true;
        if (auto* rt = dynamic_cast<RectTransform*>(cell->transform())) {
            PlaceAlong(rt, vertical, offsets_[static_cast<std::size_t>(i)],
                       sizes_[static_cast<std::size_t>(i)]);
        }
        active_.emplace_back(cell);
        if (cellViewVisibilityChanged) {
            SafeCall(this, "cell visibility", [&] { cellViewVisibilityChanged(*cell); });
        }
    }
}

// Refreshes the views in place without asking the data source, so counts, sizes and offsets stay
// as they were. The copy keeps the loop valid if a cell's refresh reloads the list.
void RecyclingList::RefreshActiveCellViews() {
    for (const Ref<RecyclingListCell>& r : std::vector<Ref<RecyclingListCell>>(active_)) {
        if (RecyclingListCell* c = r.get())
            SafeCall(c, "RefreshCellView", [&] { c->RefreshCellView(); });
    }
}

void RecyclingList::Start() {
    if (!scrollRect) scrollRect = GetComponent<ScrollRect>();
}

void RecyclingList::LateUpdate() {
    RefreshVisible(false);
}

// The data source is a plain pointer the list does not own. Clearing it also turns any later
// RefreshVisible into a no-op.
void RecyclingList::OnDestroy() {
    dataSource_ = nullptr;
    cellViewVisibilityChanged = nullptr;
}

void RecyclingList::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("scrollRect", scrollRect);
    v("vertical", vertical);
    v("spacing", spacing);
    v("paddingStart", paddingStart);
    v("paddingEnd", paddingEnd);
}

// ---- LoopingList

LoopingList::LoopingList(const LoopingList& other)
    : Behaviour(other),
      scrollRect(other.scrollRect),
      rowTemplate(other.rowTemplate),
      rowCount(other.rowCount),
      totalCount(other.totalCount),
      vertical(other.vertical),
      rowSize(other.rowSize),
      spacing(other.spacing) {}

// A row that has not been placed yet returns the -1000000 marker from EnsureRows; -1 is the answer
// for a row that is not in the list.
int LoopingList::IndexOfRow(const RectTransform* row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].get() == row) return indices_[i];
    }
    return -1;
}

void LoopingList::EnsureRows() {
    if (built_) return;
    // Set before the content is checked, so this runs once. The scroll rect, template, rowCount,
    // totalCount, rowSize and spacing must therefore be in place before the first Start,
    // LateUpdate or RefillCells.
    built_ = true;
    ScrollRect* sr = scrollRect.get();
    RectTransform* content = sr ? sr->content.get() : nullptr;
    if (content == nullptr) return;
    if (GameObject* t = rowTemplate.get()) {
        for (int i = 0; i < rowCount; ++i) {
            GameObject* row = Instantiate(t, content, false);
            row->SetActive(true);
            if (auto* rt = dynamic_cast<RectTransform*>(row->transform())) rows_.emplace_back(rt);
        }
    } else {
        for (Transform* child : content->children()) {
            if (auto* rt = dynamic_cast<RectTransform*>(child)) rows_.emplace_back(rt);
        }
    }
    // The marker lies far from any normal index, so the first Place of a row counts as a change
    // and fires its callback.
    indices_.assign(rows_.size(), -1000000);
    if (totalCount >= 0) {
        const float step = rowSize + spacing;
        // No spacing follows the last row: 10 rows of 100 with spacing 5 give 1045. The max covers
        // totalCount 0, which would give -5.
        SizeContent(content, vertical, std::max(0.0f, float(totalCount) * step - spacing));
    } else if (sr->movementType != MovementType::Unrestricted) {
        // An endless list has no edges to hold it.
        sr->movementType = MovementType::Unrestricted;
    }
}

void LoopingList::Place(std::size_t row, int index) {
    RectTransform* rt = rows_[row].get();
    if (rt == nullptr) return;
    // The position is written again on each call, but the callback and message go out only for a
    // new index. The index is stored first, so IndexOfRow is already right inside the callback.
    const bool changed = indices_[row] != index;
    indices_[row] = index;
    PlaceAlong(rt, vertical, float(index) * (rowSize + spacing), rowSize);
    if (!changed) return;
    GameObject* go = rt->gameObject();
    if (onRowPlaced) SafeCall(this, "row placed", [&] { onRowPlaced(go, index); });
    if (Object::IsAlive(go)) go->SendMessage("ScrollCellIndex", index);
}

void LoopingList::RefillCells(int first) {
    EnsureRows();
    // Forgetting the old indices makes each row report again, even one that gets the index it had.
    for (std::size_t i = 0; i < rows_.size(); ++i) indices_[i] = -1000000;
    ScrollRect* sr = scrollRect.get();
    if (sr != nullptr && sr->content) {
        RectTransform* c = sr->content.get();
        const float step = rowSize + spacing;
        // Moves the content so that row `first` meets the view's start: first 3 with a step of 105
        // gives y = 315, or x = -315 in a horizontal list.
        Vector2 p = c->anchoredPosition();
        if (vertical)
            p.y = float(first) * step;
        else
            p.x = -float(first) * step;
        c->SetAnchoredPosition(p);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) Place(i, first + static_cast<int>(i));
}

void LoopingList::RefreshCells() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int index = indices_[i];
        // Makes Place see a change, so the row is filled again at its old index. A row never
        // placed holds the marker already and gets no callback.
        indices_[i] = -1000000;
        Place(i, index);
    }
}

void LoopingList::Start() {
    if (!scrollRect) scrollRect = GetComponent<ScrollRect>();
    EnsureRows();
    LateUpdate();
}

void LoopingList::LateUpdate() {
    EnsureRows();
    if (rows_.empty()) return;
    float start = 0.0f, length = 0.0f;
    ScrollWindow(scrollRect.get(), vertical, start, length);
    const float step = rowSize + spacing;
    if (step <= 0.0f) return;
    // Floor, not truncation, because an endless list scrolls to negative starts: -30 with a step
    // of 105 must give row -1, not 0.
    int first = static_cast<int>(std::floor(start / step));
    // The window is as many indices as there are rows; the view's length is not used. The rows
    // must cover the view plus one partly scrolled row: a view of 500 with a step of 100 needs 6.
    const int n = static_cast<int>(rows_.size());
    // Stops at the last full set of rows: 20 items on 6 rows allow a first index of 14 at most,
    // and fewer items than rows keep it at 0.
    if (totalCount >= 0) first = std::clamp(first, 0, std::max(0, totalCount - n));
    // Rows already showing an index in the window keep it; the others take the gaps.
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // With rows at 0 to 5 and first now 2, rows 0 and 1 get k of -2 and -1 and are free; they
        // take the empty slots 4 and 5 as indices 6 and 7. A second row with the same index is
        // freed too.
        const int k = indices_[i] - first;
        if (k >= 0 && k < n && !taken[static_cast<std::size_t>(k)])
            taken[static_cast<std::size_t>(k)] = true;
        else
            free.push_back(i);
    }
    std::size_t next = 0;
    for (int k = 0; k < n && next < free.size(); ++k) {
        if (taken[static_cast<std::size_t>(k)]) continue;
        const int index = first + k;
        // With fewer items than rows, the spare rows are not placed.
        if (totalCount >= 0 && index >= totalCount) break;
        Place(free[next++], index);
    }
}

void LoopingList::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("scrollRect", scrollRect);
    v("rowTemplate", rowTemplate);
    v("rowCount", rowCount);
    v("totalCount", totalCount);
    v("vertical", vertical);
    v("rowSize", rowSize);
    v("spacing", spacing);
}

}  // namespace engine
