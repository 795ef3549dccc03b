#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

namespace quenby {

// A cell of a draw grid by grid column and grid row; row 0 is the top row, fixed or not.
struct GridCell {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Everything a draw grid knows apart from its texts: counts, column widths, the current cell
// and the scroll position over a viewport, each place computed from counts so that a row costs
// nothing until it is shown. Row r of the content lies at r * RowHeight; the FixedRows top rows
// stay at the top of the viewport and the others scroll below them in whole rows, TopRow being
// the first one shown. Columns scroll by pixels. A cell's rectangle includes its grid lines,
// the last pixel column and row of it.
class DrawGridState {
public:
    static constexpr int RowHeight = 18;
    static constexpr int DefaultColWidth = 64;
    static constexpr int MinColWidth = 1;

    // 5 columns and 5 rows, the first one fixed; the current cell is the first below it.
    DrawGridState();

    int ColCount() const { return static_cast<int>(widths_.size()); }
    int RowCount() const { return rowCount_; }
    int FixedRows() const { return fixedRows_; }
    // A count below 1 is taken as 1. Columns that remain keep their widths.
    void SetColCount(int count);
    // A count below 1 is taken as 1; fixed rows that would not stay below it drop to count - 1.
    void SetRowCount(int count);
    // Throws std::invalid_argument unless 0 <= count < RowCount().
    void SetFixedRows(int count);

    // 0 outside 0..ColCount()-1.
    int ColWidth(int col) const;
    // Widths below MinColWidth are taken as MinColWidth; columns outside the grid are ignored.
    void SetColWidth(int col, int width);
    // Content x of the left edge of col, for 0 <= col <= ColCount() (ColCount(): the total width).
    std::int64_t ColLeft(int col) const { return lefts_[static_cast<std::size_t>(col)]; }

    int ViewportWidth() const { return viewportWidth_; }
    int ViewportHeight() const { return viewportHeight_; }
    void SetViewportSize(int width, int height);

    // Scrolling rows wholly in view below the fixed ones; at least 1.
    int PageRows() const;
    int TopRow() const { return topRow_; }
    // The largest TopRow(): the one that shows the last row at the bottom of the viewport.
    int MaxTopRow() const;
    // Clamped to FixedRows()..MaxTopRow().
    void SetTopRow(std::int64_t row);
    int LeftOffset() const { return leftOffset_; }
    int MaxLeftOffset() const;
    // Clamped to 0..MaxLeftOffset().
    void SetLeftOffset(std::int64_t offset);

    GridCell Current() const { return current_; }
    // Clamped to the columns and to the rows below the fixed ones; then scrolled into view.
    void SetCurrent(std::int64_t col, std::int64_t row);

    // The last row shown, at least in part; every fixed row and TopRow()..LastShownRow() are.
    int LastShownRow() const;
    // The first and last column shown at least in part; last < first when none is.
    int FirstShownCol() const;
    int LastShownCol() const;
    // Viewport rectangle of a fixed row or a row from TopRow() on (its grid lines included).
    QRect CellRect(int col, int row) const;
    // Row and column under a viewport point; -1 where there is none.
    int RowAt(int y) const;
    int ColAt(int x) const;
    // The column whose right border lies within margin pixels of viewport x; -1 for none.
    // Of two borders in reach, the right one, so that a column dragged narrow can be widened.
    int ColBorderAt(int x, int margin) const;

private:
    void ClampScroll();
    void ScrollIntoView(GridCell cell);
    void Relayout();

    std::vector<int> widths_;
    std::vector<std::int64_t> lefts_; // ColCount() + 1 edges
    int rowCount_ = 5;
    int fixedRows_ = 1;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    int topRow_ = 1;
    int leftOffset_ = 0;
    GridCell current_{0, 1};
};

} // namespace quenby
