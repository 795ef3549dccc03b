/*
 * Computes where the cells of a grid lie in a viewport and which cell lies under a point, from
 * counts, column widths and a scroll position. Widths are summed into the edges in lefts_, which
 * the column lookups search by bisection, while rows need only a division by RowHeight. The
 * setters of counts, widths and viewport size end in ClampScroll(), and the order inside them
 * matters: edges are rebuilt before offsets are clamped, and fixed rows are settled before the
 * current row.
 */
#include "draw_grid_state.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quenby {

namespace {

constexpr int DefaultCount = 5;
constexpr std::int64_t IntMax = std::numeric_limits<int>::max();

int Clamped(std::int64_t value, std::int64_t low, std::int64_t high)
{
    // std::clamp is undefined when low exceeds high, so the upper bound is raised and low wins in
    // that case.
    return static_cast<int>(std::clamp(value, low, std::max(low, high)));
}

} // namespace

DrawGridState::DrawGridState() : widths_(DefaultCount, DefaultColWidth)
{
    Relayout();
}

void DrawGridState::SetColCount(int count)
{
    widths_.resize(static_cast<std::size_t>(std::max(count, 1)), DefaultColWidth);
    Relayout();
    current_.Col = std::min(current_.Col, ColCount() - 1);
    ClampScroll();
}

void DrawGridState::SetRowCount(int count)
{
    rowCount_ = std::max(count, 1);
    // The current row needs the new fixedRows_ as its lower bound: going from 5 rows with 1 fixed
    // to a single row gives 0 fixed rows and current row 0.
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    current_.Row = Clamped(current_.Row, fixedRows_, rowCount_ - 1);
    ClampScroll();
}

void DrawGridState::SetFixedRows(int count)
{
    if (count < 0 || count >= rowCount_)
        throw std::invalid_argument("Fixed row count must be less than row count");
    fixedRows_ = count;
    current_.Row = std::max(current_.Row, fixedRows_);
    ClampScroll();
}

int DrawGridState::ColWidth(int col) const
{
    return col >= 0 && col < ColCount() ? widths_[static_cast<std::size_t>(col)] : 0;
}

void DrawGridState::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    widths_[static_cast<std::size_t>(col)] = std::max(width, MinColWidth);
    Relayout();
    ClampScroll();
}

void DrawGridState::Relayout()
{
    lefts_.resize(widths_.size() + 1);
    // Widths 64 and 64 give edges 0, 64 and 128. As widths are at least 1, the edges rise strictly
    // and a content x belongs to one column only.
    lefts_[0] = 0;
    for (std::size_t col = 0; col < widths_.size(); ++col)
        lefts_[col + 1] = lefts_[col] + widths_[col];
}

void DrawGridState::SetViewportSize(int width, int height)
{
    viewportWidth_ = std::max(width, 0);
    viewportHeight_ = std::max(height, 0);
    ClampScroll();
}

int DrawGridState::PageRows() const
{
    // A viewport 100 high with 1 fixed row leaves 82 pixels, so 4 whole rows. The floor of 1 keeps
    // MaxTopRow() on an existing row when nothing fits.
    return std::max(1, (viewportHeight_ - fixedRows_ * RowHeight) / RowHeight);
}

int DrawGridState::MaxTopRow() const
{
    return std::max(fixedRows_, rowCount_ - PageRows());
}

void DrawGridState::SetTopRow(std::int64_t row)
{
    topRow_ = Clamped(row, fixedRows_, MaxTopRow());
}

int DrawGridState::MaxLeftOffset() const
{
    return Clamped(ColLeft(ColCount()) - viewportWidth_, 0, IntMax);
}

void DrawGridState::SetLeftOffset(std::int64_t offset)
{
    leftOffset_ = Clamped(offset, 0, MaxLeftOffset());
}

void DrawGridState::ClampScroll()
{
    SetTopRow(topRow_);
    SetLeftOffset(leftOffset_);
}

void DrawGridState::SetCurrent(std::int64_t col, std::int64_t row)
{
    current_ = {Clamped(col, 0, ColCount() - 1), Clamped(row, fixedRows_, rowCount_ - 1)};
    ScrollIntoView(current_);
}

void DrawGridState::ScrollIntoView(GridCell cell)
{
    // Scrolls no further than needed: with 4 page rows and row 1 on top, asking for row 6 puts row
    // 3 on top, and row 6 becomes the last whole row.
    if (cell.Row >= fixedRows_) {
        if (cell.Row < topRow_)
            SetTopRow(cell.Row);
        else if (cell.Row - topRow_ >= PageRows())
            SetTopRow(static_cast<std::int64_t>(cell.Row) - PageRows() + 1);
    }
    // The right edge first, so that a column wider than the viewport shows its left part.
    if (ColLeft(cell.Col + 1) - leftOffset_ > viewportWidth_)
        SetLeftOffset(ColLeft(cell.Col + 1) - viewportWidth_);
    if (ColLeft(cell.Col) < leftOffset_)
        SetLeftOffset(ColLeft(cell.Col));
}

int DrawGridState::LastShownRow() const
{
    const int below = viewportHeight_ - fixedRows_ * RowHeight;
    // Rounds up to count a partly shown row: 82 pixels make 5 rows. With no room below the fixed
    // rows the result is topRow_ - 1, an empty range.
    const int rows = below > 0 ? (below + RowHeight - 1) / RowHeight : 0;
    return Clamped(static_cast<std::int64_t>(topRow_) + rows - 1, topRow_ - 1, rowCount_ - 1);
}

int DrawGridState::FirstShownCol() const
{
    const int col = ColAt(0);
    return col >= 0 ? col : ColCount();
}

int DrawGridState::LastShownCol() const
{
    if (viewportWidth_ == 0)
        return -1;
    const int col = ColAt(viewportWidth_ - 1);
    return col >= 0 ? col : ColCount() - 1;
}

QRect DrawGridState::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_)
        return {};
    int y = 0;
    if (row < fixedRows_)
        y = row * RowHeight;
    else if (row >= topRow_ && row <= LastShownRow())
        y = (fixedRows_ + row - topRow_) * RowHeight;
    else
        return {};
    // Only rows are tested for being in view; a column scrolled away still gets a rectangle,
    // outside the viewport.
    const std::int64_t x = ColLeft(col) - leftOffset_;
    return {Clamped(x, -IntMax, IntMax), y, ColWidth(col), RowHeight};
}

int DrawGridState::RowAt(int y) const
{
    if (y < 0)
        return -1;
    const int line = y / RowHeight;
    if (line < fixedRows_)
        return line;
    const std::int64_t row = static_cast<std::int64_t>(topRow_) + line - fixedRows_;
    return row < rowCount_ ? static_cast<int>(row) : -1;
}

int DrawGridState::ColAt(int x) const
{
    const std::int64_t contentX = static_cast<std::int64_t>(x) + leftOffset_;
    if (contentX < 0 || contentX >= ColLeft(ColCount()))
        return -1;
    // The last left edge at or before contentX.
    const auto edge = std::upper_bound(lefts_.begin(), lefts_.end(), contentX);
    return static_cast<int>(edge - lefts_.begin()) - 1;
}

int DrawGridState::ColBorderAt(int x, int margin) const
{
    // Column col's border is its grid line, the pixel before the edge lefts_[col + 1]: compare
    // edges with the pixel after x.
    const std::int64_t contentX = static_cast<std::int64_t>(x) + leftOffset_ + 1;
    // Edge 0 is skipped because no column ends there. With edges 64 and 128, no scrolling and
    // margin 2, x from 61 to 65 gives column 0, while 60 and 66 give -1.
    const auto after = std::upper_bound(lefts_.begin() + 1, lefts_.end(), contentX + margin);
    if (after == lefts_.begin() + 1)
        return -1;
    const auto border = after - 1;
    if (*border < contentX - margin)
        return -1;
    return static_cast<int>(border - lefts_.begin()) - 1;
}

} // namespace quenby
