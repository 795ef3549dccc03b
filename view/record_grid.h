#pragma once

#include "paint_stop.h"

#include "esri/geometry.h"
#include "esri/shape_lists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace quenby {

// Where the records of a polygon or polyline list lie, so that a view of a small part of the
// map looks at the records near it instead of at every record's box. Over the list's extent
// lies a stack of grids of 1, 2 x 2, 4 x 4, ... cells; each record is filed under the cell of
// its box's lower left corner in the finest grid whose cells are at least as wide and as high
// as the box, so that the box reaches no further than the next cell right and up. A box's
// edges may come in either order.
class RecordGrid {
public:
    // Files every record of list; nullopt when stop came first.
    static std::optional<RecordGrid> Of(const TESRIPolyList& list, const PaintStop& stop = {});

    // Records in the list filed.
    int Count() const { return count_; }
    // How many records Near(view) gives, told from the cells' counts without listing them.
    std::size_t CountNear(const TRect& view) const;
    // Into out, ascending and each once: every record whose Bounds meet view (RectInView), with
    // some others near it. marks is room for the search, kept by the caller between searches.
    void Near(const TRect& view, std::vector<int>& out, std::vector<std::uint64_t>& marks) const;

private:
    // The cell a record of bounds is filed under, among the cells of all grids.
    std::size_t CellOf(const TRect& bounds) const;
    // Calls visit(begin, end) for each run of records_ filed in cells a record meeting view may
    // be filed under.
    template <class Visit>
    void VisitCells(const TRect& view, Visit visit) const;
    // Cells are powers of two map units wide and high, so that a coordinate's cell is a shift.
    int ColumnShift(int grid) const { return std::max(0, widthShift_ - grid); }
    int RowShift(int grid) const { return std::max(0, heightShift_ - grid); }

    int count_ = 0;
    int grids_ = 0;              // grid k has 2^k x 2^k cells, k < grids_
    std::int64_t left_ = 0;      // the extent's lower left corner
    std::int64_t bottom_ = 0;
    int widthShift_ = 0;         // 2^widthShift_ map units reach across the extent, both edges counted
    int heightShift_ = 0;
    std::vector<std::uint32_t> starts_; // where each cell's records begin in records_, the cells
                                        // of grid 0, 1, ... in turn, by rows from the bottom;
                                        // one entry more for the end
    std::vector<std::int32_t> records_; // by cell, in list order within a cell
};

// The grid of one list, filed by the first paint that asks for it. Safe to ask from any thread.
class LazyRecordGrid {
public:
    // list may be nullptr: then there is never a grid. extent: list's, as ExtentOf gives it.
    LazyRecordGrid(const TESRIPolyList* list, const TRect& extent) : list_(list), extent_(extent) {}

    const TESRIPolyList* List() const { return list_; }
    // Into out, ascending, the records whose boxes may meet view, when view shows a small part
    // of the extent and these are few enough to be worth listing (the grid is filed at the
    // first such view): true then. False when every record had better be looked at, or stop
    // came while the grid was being filed.
    bool Near(const TRect& view, const PaintStop& stop, std::vector<int>& out, std::vector<std::uint64_t>& marks) const;

private:
    const TESRIPolyList* list_;
    TRect extent_;
    mutable std::mutex mutex_;
    mutable std::optional<RecordGrid> grid_;
};

} // namespace quenby
