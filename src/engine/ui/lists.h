#pragma once
// Long lists over a scroll rect that keep only the rows in view alive.
//
// RecyclingList asks a data source how many cells there are, how tall (or wide) each is
// and for the view of a cell; views leaving the viewport go back to the list's recycler
// (switched off, kept under the content) and GetCell hands them out again. The content is
// sized to all cells, so the scroll bar range is the whole list.
//
// LoopingList keeps a fixed set of rows (copies of a template, or the content's children)
// and moves each row that scrolls out of view to the other end, with its new index; the
// per-row callback (and a "ScrollCellIndex" message with the index) fills it. With a
// negative totalCount the list has no ends.
#include <functional>
#include <vector>

#include "engine/object/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

class RecyclingList;

// The base of a cell's behaviour.
class RecyclingListCell : public Behaviour {
    ENGINE_BEHAVIOUR(RecyclingListCell, Behaviour)

public:
    RecyclingListCell() = default;
    RecyclingListCell(const RecyclingListCell&) = default;

    // Cells taken from the recycler must match the template's identifier.
    std::string cellIdentifier;
    int dataIndex = -1;
    int cellIndex = -1;
    bool active = false;

    // Called by RecyclingList::RefreshActiveCellViews.
    virtual void RefreshCellView() {}
    void VisitFields(FieldVisitor& v) override;
};

class IRecyclingListDataSource {
public:
    virtual ~IRecyclingListDataSource() = default;
    virtual int GetNumberOfCells(RecyclingList& list) = 0;
    // Height of a vertical list's cell (width of a horizontal one), in canvas units.
    virtual float GetCellViewSize(RecyclingList& list, int dataIndex) = 0;
    // The view for a cell, usually list.GetCell(template).
    virtual RecyclingListCell* GetCellView(RecyclingList& list, int dataIndex, int cellIndex) = 0;
};

class RecyclingList : public Behaviour {
    ENGINE_BEHAVIOUR(RecyclingList, Behaviour)

public:
    RecyclingList() = default;
    // A copy has no data source or cells of its own yet.
    RecyclingList(const RecyclingList& other);

    Ref<ScrollRect> scrollRect;
    bool vertical = true;
    float spacing = 0.0f;
    float paddingStart = 0.0f;  // before the first cell (top of a vertical list)
    float paddingEnd = 0.0f;

    IRecyclingListDataSource* dataSource() const { return dataSource_; }
    void SetDataSource(IRecyclingListDataSource* source) { dataSource_ = source; }
    // Called when a cell becomes visible (active true) or is recycled (active false).
    std::function<void(RecyclingListCell&)> cellViewVisibilityChanged;

    // A recycled view made from `prefab` (same cellIdentifier), or a new copy under the
    // content.
    RecyclingListCell* GetCell(RecyclingListCell* prefab);
    // Recycles every view and builds the visible ones again from the data source.
    void ReloadData(float scrollPositionFactor = 0.0f);
    void RefreshActiveCellViews();
    const std::vector<Ref<RecyclingListCell>>& activeCells() const { return active_; }
    int numberOfCells() const { return static_cast<int>(sizes_.size()); }
    // Offset of a cell's start from the content's start.
    float GetCellOffset(int dataIndex) const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void RefreshVisible(bool force);
    void Recycle(RecyclingListCell* cell);
    IRecyclingListDataSource* dataSource_ = nullptr;
    std::vector<float> sizes_;
    std::vector<float> offsets_;
    std::vector<Ref<RecyclingListCell>> active_;
    std::vector<Ref<RecyclingListCell>> recycled_;
    int firstVisible_ = -1;
    int lastVisible_ = -2;
    bool loaded_ = false;
};

class LoopingList : public Behaviour {
    ENGINE_BEHAVIOUR(LoopingList, Behaviour)

public:
    LoopingList() = default;
    LoopingList(const LoopingList& other);

    Ref<ScrollRect> scrollRect;
    Ref<GameObject> rowTemplate;  // none: the content's children are the rows
    int rowCount = 0;             // copies of the template to make
    int totalCount = -1;          // < 0: endless
    bool vertical = true;
    float rowSize = 100.0f;  // height of a vertical list's row (width of a horizontal one)
    float spacing = 0.0f;
    // Called on each row placed, with the row and its index.
    std::function<void(GameObject*, int)> onRowPlaced;

    // Places the rows again from index `first` at the top.
    void RefillCells(int first = 0);
    // Places every row again where it is (its index kept).
    void RefreshCells();
    const std::vector<Ref<RectTransform>>& rows() const { return rows_; }
    int IndexOfRow(const RectTransform* row) const;

    void Start() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Place(std::size_t row, int index);
    void EnsureRows();
    std::vector<Ref<RectTransform>> rows_;
    std::vector<int> indices_;
    bool built_ = false;
};

}  // namespace engine
