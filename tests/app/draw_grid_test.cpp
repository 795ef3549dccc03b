/*
 * Tests the grid in two layers. The DrawGridState tests check the arithmetic without a widget:
 * counts, the current cell, scrolling in whole rows, columns from their widths. The DrawGrid tests
 * send keys, clicks and wheel turns to a real widget and read the outcome from State(), the scroll
 * bars, painted pixels or the cells the grid asked for; they need a QApplication to exist before
 * they run. Expected numbers that are written out assume rows of 18 pixels and columns of 64.
 */
#include "app/draw_grid.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

namespace quenby {
namespace {

constexpr int H = DrawGridState::RowHeight;
constexpr int W = DrawGridState::DefaultColWidth;
constexpr int IntMax = std::numeric_limits<int>::max();

// A text that differs for every cell, so that swapped or shifted indexes show.
QString Cell(int col, int row)
{
    return QStringLiteral("%1:%2").arg(col).arg(row);
}

struct Counts {
    int cols, rows, fixed;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts CountsOf(const DrawGridState& s)
{
    return {s.ColCount(), s.RowCount(), s.FixedRows()};
}

// ---- the arithmetic ----

TEST(DrawGridState, CountsFollowTheGridsRulesAndTheCurrentCellStaysInside)
{
    DrawGridState state;
    EXPECT_EQ(CountsOf(state), (Counts{5, 5, 1})) << "before the first load";
    EXPECT_EQ(state.Current(), (GridCell{0, 1})) << "the first cell below the fixed row";

    // Starts from the last cell, so that shrinking both counts has to pull it back.
    state.SetCurrent(4, 4);
    state.SetColCount(0);
    state.SetRowCount(-3);
    EXPECT_EQ(CountsOf(state), (Counts{1, 1, 0})) << "counts below 1 taken as 1; the fixed row drops";
    EXPECT_EQ(state.Current(), (GridCell{0, 0}));
    // Fixed rows must be fewer than the rows, so 1 is refused while there is a single row.
    EXPECT_THROW(state.SetFixedRows(1), std::invalid_argument);
    EXPECT_THROW(state.SetFixedRows(-1), std::invalid_argument);

    state.SetColCount(3);
    state.SetRowCount(4);
    // Must follow SetRowCount: with the single row left from above, 1 would throw.
    state.SetFixedRows(1);
    EXPECT_EQ(CountsOf(state), (Counts{3, 4, 1}));
    EXPECT_EQ(state.Current(), (GridCell{0, 1})) << "out of the new fixed row";
    state.SetCurrent(-5, 0);
    EXPECT_EQ(state.Current(), (GridCell{0, 1})) << "never into the fixed row";
    // LL makes the sum 64-bit; in int it would overflow before any clamp is reached.
    state.SetCurrent(IntMax + 10LL, IntMax + 10LL);
    EXPECT_EQ(state.Current(), (GridCell{2, 3}));
    state.SetRowCount(2);
    EXPECT_EQ(state.Current(), (GridCell{2, 1}));
    state.SetRowCount(1);
    EXPECT_EQ(CountsOf(state), (Counts{3, 1, 0}));
    EXPECT_EQ(state.Current(), (GridCell{2, 0}));
}

TEST(DrawGridState, HugeCountsScrollInWholeRowsAndReachTheLastRow)
{
    DrawGridState state;
    state.SetViewportSize(600, 200); // the fixed row and 10 whole rows, 2 pixels of an 11th
    state.SetRowCount(IntMax);
    EXPECT_EQ(state.PageRows(), 10);
    EXPECT_EQ(state.MaxTopRow(), IntMax - 10);
    EXPECT_EQ(state.TopRow(), 1);
    EXPECT_EQ(state.LastShownRow(), 11) << "the partly shown row counts";

    state.SetCurrent(0, IntMax - 1);
    EXPECT_EQ(state.TopRow(), IntMax - 10) << "the last row at the bottom";
    EXPECT_EQ(state.LastShownRow(), IntMax - 1);
    // The top row is drawn right below the fixed row, at H, and the last row is nine rows further
    // down.
    EXPECT_EQ(state.CellRect(0, IntMax - 1), QRect(0, 10 * H, W, H));
    EXPECT_EQ(state.CellRect(0, 0), QRect(0, 0, W, H)) << "the fixed row stays";
    EXPECT_EQ(state.CellRect(0, 5), QRect()) << "scrolled away";
    EXPECT_EQ(state.RowAt(10 * H + 5), IntMax - 1);
    // Still inside the 200 pixels (11 * 18 + 1 is 199), but there is no row left to show there.
    EXPECT_EQ(state.RowAt(11 * H + 1), -1) << "below the last row";
    EXPECT_EQ(state.RowAt(H - 1), 0);

    state.SetTopRow(-7);
    EXPECT_EQ(state.TopRow(), 1);
    state.SetTopRow(static_cast<std::int64_t>(IntMax) * 4);
    EXPECT_EQ(state.TopRow(), IntMax - 10);

    state.SetViewportSize(600, 10); // smaller than the fixed row
    EXPECT_EQ(state.PageRows(), 1);
    EXPECT_LT(state.LastShownRow(), state.TopRow()) << "no scrolling row shown";
}

TEST(DrawGridState, ColumnsFromTheirWidths)
{
    DrawGridState state;
    state.SetViewportSize(150, 200);
    state.SetColWidth(1, 100);
    state.SetColWidth(2, -4);
    state.SetColWidth(9, 50); // no such column
    EXPECT_EQ(state.ColWidth(1), 100);
    EXPECT_EQ(state.ColWidth(2), DrawGridState::MinColWidth);
    // The left edge of a column is the sum of the widths before it, so index 5, one past the last,
    // gives the whole content width of 293.
    EXPECT_EQ(state.ColLeft(5), 64 + 100 + 1 + 64 + 64);
    EXPECT_EQ(state.MaxLeftOffset(), 293 - 150);

    // Expected column and border for a pixel, with a reach of 3 to either side. A column's border
    // is its last pixel: column 0 ends at 63, so 60 and 66 hit it and 67 misses. Columns 1 and 2
    // end at 163 and 164; where both are in reach the right one wins, as at 163. Beyond the
    // content, 295 has no column but still reaches column 4's border at 292.
    struct Case {
        int x, col, border;
    } const cases[] = {
        {0, 0, -1},    {60, 0, 0},     {63, 0, 0},   {66, 1, 0},   {67, 1, -1},
        {163, 1, 2},   {164, 2, 2},    {165, 3, 2},  {170, 3, -1}, {292, 4, 4},
        {295, -1, 4},  {297, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.ColAt(c.x), c.col) << "x " << c.x;
        EXPECT_EQ(state.ColBorderAt(c.x, 3), c.border) << "x " << c.x;
    }

    // The view now covers content pixels 100 to 249. Column 1 starts at 64, hence the -36, and
    // column 4 at 229, so it is partly shown.
    state.SetLeftOffset(100);
    EXPECT_EQ(state.ColAt(0), 1);
    EXPECT_EQ(state.CellRect(1, 1), QRect(-36, H, 100, H));
    EXPECT_EQ(state.FirstShownCol(), 1);
    EXPECT_EQ(state.LastShownCol(), 4);

    state.SetCurrent(0, 1);
    EXPECT_EQ(state.LeftOffset(), 0) << "the current column scrolled into view";
    state.SetCurrent(4, 1);
    EXPECT_EQ(state.LeftOffset(), 293 - 150);

    // Two columns make 164 pixels, so the offset falls to 14, and growing back to four columns
    // leaves it there, as it leaves the current column at 1.
    state.SetColCount(2);
    state.SetColCount(4);
    EXPECT_EQ(state.ColWidth(1), 100) << "kept";
    EXPECT_EQ(state.ColWidth(3), W) << "new";
    EXPECT_EQ(state.Current().Col, 1);
    EXPECT_EQ(state.LeftOffset(), 64 + 100 - 150) << "clamped when the content narrowed";
}

// ---- the widget ----

// A shown grid of cols x rows below one fixed row whose texts say where they are and which
// records the cells asked for.
struct ShownGrid {
    ShownGrid(int cols, int rows, QSize size = {300, 200})
    {
        grid.SetCellText([this](int col, int row) {
            asked.insert({col, row});
            return Cell(col, row);
        });
        grid.SetColCount(cols);
        grid.SetRowCount(rows);
        grid.SetFixedRows(1);
        grid.resize(size);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QImage Paint()
    {
        // Cleared first, so that afterwards asked holds the cells of this one paint; grab()
        // renders before it returns.
        asked.clear();
        return grid.viewport()->grab().toImage();
    }

    DrawGrid grid;
    std::set<std::pair<int, int>> asked;
};

TEST(DrawGrid, PaintAsksForTheShownCellsOnly)
{
    ShownGrid shown(40, 10'000'000);
    const DrawGridState& state = shown.grid.State();
    // Compares whole sets, so a cell asked for needlessly fails as much as one left out. The
    // expected set comes from the state itself, and the bound of 100 catches a state that claims
    // far too many: at 300 by 200 pixels at most 6 columns of 12 rows can show.
    const auto expectShownOnly = [&] {
        std::set<std::pair<int, int>> expected;
        for (int col = state.FirstShownCol(); col <= state.LastShownCol(); ++col) {
            expected.insert({col, 0});
            for (int row = state.TopRow(); row <= state.LastShownRow(); ++row)
                expected.insert({col, row});
        }
        EXPECT_EQ(shown.asked, expected);
        EXPECT_LT(expected.size(), 100u);
    };
    shown.Paint();
    expectShownOnly();

    QScrollBar& bar = *shown.grid.verticalScrollBar();
    EXPECT_EQ(bar.maximum(), state.MaxTopRow() - 1) << "one step per row";
    EXPECT_EQ(state.MaxTopRow(), 10'000'000 - state.PageRows());
    bar.setValue(bar.maximum() / 2);
    shown.grid.horizontalScrollBar()->setValue(150);
    shown.Paint();
    EXPECT_EQ(state.TopRow(), 1 + bar.maximum() / 2);
    EXPECT_EQ(state.FirstShownCol(), 2);
    expectShownOnly();
    EXPECT_TRUE(shown.asked.contains({2, 0})) << "the fixed row stays in view";

    bar.setValue(bar.maximum());
    shown.Paint();
    EXPECT_TRUE(shown.asked.contains({2, 9'999'999})) << "the last row";

    QApplication::processEvents(); // the updates still pending
    shown.asked.clear();
    // Horizontally, 128 plus the offset of 150 is 278, inside column 4 (256 to 319), so the 5
    // pixels stay within one cell.
    shown.grid.viewport()->repaint(QRect(W * 2, H * 2, 5, 5));
    EXPECT_EQ(shown.asked.size(), 1u) << "a small repaint asks for the one cell under it";
}

TEST(DrawGrid, KeysMoveTheCurrentCellWithinTheGrid)
{
    // 200 px of viewport: the fixed row and 10 whole rows.
    struct Case {
        GridCell from;
        int key;
        Qt::KeyboardModifiers modifiers;
        GridCell to;
        // The top row after the key. Down from 11 scrolls until 12 is the last of 10 whole rows,
        // giving 3. Page keys move the view and the cell by 10 alike: row 25 is reached with top
        // row 16, and Page Up leads to 15 and 6.
        int topRow;
    } const cases[] = {
        {{0, 1}, Qt::Key_Down, {}, {0, 2}, 1},
        {{0, 1}, Qt::Key_Up, {}, {0, 1}, 1},
        {{0, 11}, Qt::Key_Down, {}, {0, 12}, 3},
        {{0, 1}, Qt::Key_PageDown, {}, {0, 11}, 11},
        {{1, 995}, Qt::Key_PageDown, {}, {1, 999}, 990},
        {{0, 25}, Qt::Key_PageUp, {}, {0, 15}, 6},
        {{0, 5}, Qt::Key_PageUp, {}, {0, 1}, 1},
        {{2, 7}, Qt::Key_Left, {}, {1, 7}, 1},
        {{0, 7}, Qt::Key_Left, {}, {0, 7}, 1},
        {{6, 7}, Qt::Key_Right, {}, {6, 7}, 1},
        {{3, 7}, Qt::Key_Home, {}, {0, 7}, 1},
        {{3, 7}, Qt::Key_End, {}, {6, 7}, 1},
        {{3, 7}, Qt::Key_End, Qt::ControlModifier, {6, 999}, 990},
        {{3, 500}, Qt::Key_Home, Qt::ControlModifier, {0, 1}, 1},
    };
    ShownGrid shown(7, 1000);
    // Neither the horizontal bar nor the frame may take height from the 200 pixels, or the top
    // rows in the table no longer hold.
    shown.grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown.grid.resize(300, 200 + 2 * shown.grid.frameWidth());
    ASSERT_EQ(shown.grid.State().PageRows(), 10);
    for (const Case& c : cases) {
        // Shrinking to one row resets the scroll position and the current row but also drops the
        // fixed row, so that is set anew, which puts the current cell in row 1. Home then returns
        // to column 0.
        shown.grid.SetRowCount(1); // back to the top
        shown.grid.SetRowCount(1000);
        shown.grid.SetFixedRows(1);
        QTest::keyClick(&shown.grid, Qt::Key_Home);
        for (int i = 0; i < c.from.Row - 1; ++i)
            QTest::keyClick(&shown.grid, Qt::Key_Down);
        for (int i = 0; i < c.from.Col; ++i)
            QTest::keyClick(&shown.grid, Qt::Key_Right);
        ASSERT_EQ(shown.grid.State().Current(), c.from);
        QTest::keyClick(&shown.grid, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(shown.grid.State().Current(), c.to) << "key " << c.key << " from row " << c.from.Row;
        EXPECT_EQ(shown.grid.State().TopRow(), c.topRow) << "key " << c.key << " from row " << c.from.Row;
        EXPECT_EQ(shown.grid.verticalScrollBar()->value(), c.topRow - 1);
    }
}

TEST(DrawGrid, ClickSelectsACellAndBordersInTheFixedRowSizeColumns)
{
    ShownGrid shown(4, 50);
    QWidget* viewport = shown.grid.viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(W + 10, 3 * H + 5));
    EXPECT_EQ(shown.grid.State().Current(), (GridCell{1, 3}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(shown.grid.State().Current(), (GridCell{1, 3})) << "the fixed row is no current cell";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(W - 1, 2 * H + 5));
    EXPECT_EQ(shown.grid.State().Current(), (GridCell{0, 2})) << "borders below the fixed row just select";
    EXPECT_EQ(shown.grid.State().ColWidth(0), W);

    QTest::mouseMove(viewport, QPoint(W - 1, 5));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(viewport, QPoint(W / 2, 5));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // Pressed 2 pixels right of column 1's last pixel, within reach of its border. Moving on by 30
    // adds 30: the width follows the distance from the press, not the cursor's position, and the
    // drag goes on outside the fixed row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(2 * W + 1, 5));
    QTest::mouseMove(viewport, QPoint(2 * W + 31, 40));
    EXPECT_EQ(shown.grid.State().ColWidth(1), W + 30) << "the column left of the border, while dragging";
    // 129 pixels left of the press, more than the column is wide, so the least width is taken.
    QTest::mouseMove(viewport, QPoint(0, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(0, 40));
    EXPECT_EQ(shown.grid.State().ColWidth(1), DrawGridState::MinColWidth);
    EXPECT_EQ(shown.grid.State().ColWidth(0), W);
    EXPECT_EQ(shown.grid.State().Current(), (GridCell{0, 2})) << "sizing selects nothing";
}

TEST(DrawGrid, DoubleClickOnAHeaderBorderFitsThatColumnToTheShownTexts)
{
    ShownGrid shown(4, 1000);
    shown.grid.SetCellText([](int col, int row) {
        if (row == 0)
            return QStringLiteral("H");
        return col == 1 && row == 3 ? QStringLiteral("a rather long text in column one") : QStringLiteral("x");
    });
    // Repeats the point size and the 6 extra pixels the grid is expected to measure with; a change
    // there has to be made here too.
    QFont font = shown.grid.font();
    font.setPointSize(10);
    const int fitted = QFontMetrics(font).horizontalAdvance(QStringLiteral("a rather long text in column one")) + 6;
    ASSERT_GT(fitted, W);
    QWidget* viewport = shown.grid.viewport();

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(W + W / 2, 5));
    EXPECT_EQ(shown.grid.State().ColWidth(1), W) << "inside the header cell: no fit";
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(2 * W - 1, 5));
    EXPECT_EQ(shown.grid.State().ColWidth(1), fitted) << "the right border of column 1";
    EXPECT_EQ(shown.grid.State().ColWidth(0), W);
    EXPECT_EQ(shown.grid.State().ColWidth(2), W);

    // Only the rows in view count: scrolled away from row 3, the column fits the short texts.
    shown.grid.verticalScrollBar()->setValue(500);
    shown.grid.FitAllColumns();
    const int narrow = std::max(QFontMetrics(font).horizontalAdvance(QStringLiteral("H")),
                                QFontMetrics(font).horizontalAdvance(QStringLiteral("x"))) + 6;
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(shown.grid.State().ColWidth(col), std::max(narrow, DrawGridState::MinColWidth)) << col;
}

TEST(DrawGrid, FixedRowHeaderCurrentCellHighlightedAndGridLines)
{
    ShownGrid shown(3, 100);
    // Scrolls to top row 41, so the click in the second row below the header lands on 42.
    shown.grid.verticalScrollBar()->setValue(40);
    QTest::mouseClick(shown.grid.viewport(), Qt::LeftButton, {}, QPoint(W + 10, 2 * H + 5));
    ASSERT_EQ(shown.grid.Row(), 42);
    const QImage image = shown.Paint();
    const QPalette& palette = shown.grid.palette();
    const QRgb base = palette.color(QPalette::Base).rgb();

    EXPECT_EQ(image.pixel(W + 40, 2 * H + 12), palette.color(QPalette::Highlight).rgb()) << "current cell";
    EXPECT_EQ(image.pixel(40, 2 * H + 12), base) << "ordinary cell";
    EXPECT_NE(image.pixel(40, H / 2), base) << "fixed row in header colours";
    // Grid lines take the last pixels of a cell on its right and lower sides; row 43 is sampled,
    // clear of the highlighted cell.
    EXPECT_NE(image.pixel(W - 1, 3 * H + 12), base) << "vertical grid line";
    EXPECT_NE(image.pixel(40, 4 * H - 1), base) << "horizontal grid line";
    EXPECT_EQ(image.pixel(3 * W + 20, 3 * H + 12), base) << "right of the last column";
    EXPECT_TRUE(shown.asked.contains({1, 42}));
    EXPECT_TRUE(shown.asked.contains({1, 0}));
}

TEST(DrawGrid, CellTextIsAskedOnlyInsideTheGrid)
{
    DrawGrid grid;
    EXPECT_EQ(grid.CellText(0, 0), QString()) << "no source";
    grid.SetCellText(Cell);
    grid.SetRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.CellText(0, 0), QStringLiteral("0:0")) << "the names as an ordinary row";
    EXPECT_EQ(grid.CellText(4, 0), QStringLiteral("4:0"));
    EXPECT_EQ(grid.CellText(5, 0), QString());
    EXPECT_EQ(grid.CellText(0, 1), QString());
    EXPECT_THROW(grid.SetFixedRows(1), std::invalid_argument);
}

// Sends one wheel event straight to target. delta is in Qt's units, 120 to a notch, negative for a
// turn down. sendEvent delivers before it returns, so the grid can be checked at once.
void Turn(QWidget& target, int delta)
{
    const QPointF pos(10, 30);
    QWheelEvent event(pos, target.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
}

TEST(DrawGrid, OneNotchMovesTheCurrentRowByOne)
{
    DrawGrid grid;
    grid.resize(300, 200);
    grid.SetRowCount(100);
    grid.SetFixedRows(1);
    grid.show();
    EXPECT_EQ(grid.Row(), 1) << "the first row below the fixed one";

    Turn(grid, -120);
    EXPECT_EQ(grid.Row(), 2);
    Turn(*grid.viewport(), -60);
    EXPECT_EQ(grid.Row(), 2) << "half a notch waits for the other half";
    // The halves go to two different widgets, so both have to count towards the same notch.
    Turn(*grid.verticalScrollBar(), -60);
    EXPECT_EQ(grid.Row(), 3) << "turns over the scroll bar count too";
    Turn(grid, 240);
    EXPECT_EQ(grid.Row(), 1);
    Turn(grid, 120);
    EXPECT_EQ(grid.Row(), 1) << "not into the fixed row";

    // 98 notches reach row 99; the other 22 must change nothing.
    for (int i = 0; i < 120; ++i)
        Turn(grid, -120);
    EXPECT_EQ(grid.Row(), 99) << "stops at the last row";
    EXPECT_TRUE(grid.State().CellRect(0, 99).intersects(grid.viewport()->rect())) << "the view follows";
}

TEST(DrawGrid, AHandledNotchLeavesTheRowAlone)
{
    DrawGrid grid;
    int downs = 0, ups = 0;
    grid.SetOnMouseWheelDown([&](Qt::KeyboardModifiers, QPoint, bool& handled) {
        ++downs;
        // Marking the notch as handled keeps the row where it is; three notches in one event call
        // the handler three times.
        handled = true;
    });
    // Leaves handled as it was given; the row stays 1 either way, being the first below the fixed
    // one.
    grid.SetOnMouseWheelUp([&](Qt::KeyboardModifiers, QPoint, bool&) { ++ups; });
    grid.show();

    Turn(grid, -360);
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(grid.Row(), 1);
    Turn(grid, 120);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(grid.Row(), 1);
}

} // namespace
} // namespace quenby
