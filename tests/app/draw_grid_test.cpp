#include "app/draw_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quenby {
namespace {

QString Cell(int col, int row)
{
    return QStringLiteral("%1:%2").arg(col).arg(row);
}

struct Counts {
    int cols, rows, fixed;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts CountsOf(const DrawGridModel& m)
{
    return {m.ColCount(), m.RowCount(), m.FixedRows()};
}

TEST(DrawGridModel, CountsFollowTheGridsRules)
{
    DrawGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetCellText(Cell);
    EXPECT_EQ(CountsOf(model), (Counts{5, 5, 1})) << "before the first load";

    model.SetColCount(0);
    model.SetRowCount(-3);
    EXPECT_EQ(CountsOf(model), (Counts{1, 1, 0})) << "counts below 1 taken as 1; the fixed row drops";
    EXPECT_THROW(model.SetFixedRows(1), std::invalid_argument);

    model.SetColCount(3);
    model.SetRowCount(4);
    model.SetFixedRows(1);
    EXPECT_EQ(CountsOf(model), (Counts{3, 4, 1}));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("2:1"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("1:0"));

    model.SetRowCount(1);
    EXPECT_EQ(CountsOf(model), (Counts{3, 1, 0}));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1:0")) << "the names as an ordinary row";
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.data(model.index(0, 3)).isValid());
}

TEST(DrawGrid, HeaderRowIsFixedOnlyWithMoreThanOneRow)
{
    DrawGrid grid;
    grid.SetCellText(Cell);
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), DrawGrid::DefaultRowHeight);
    EXPECT_EQ(grid.horizontalHeader()->defaultSectionSize(), DrawGrid::DefaultColWidth);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());

    grid.SetRowCount(1);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.CellText(0, 0), QStringLiteral("0:0"));
    grid.SetRowCount(3);
    grid.SetFixedRows(1);
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.CellText(0, 0), QStringLiteral("0:0"));
    EXPECT_EQ(grid.CellText(0, 2), QStringLiteral("0:2"));
}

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
    Turn(grid, -60);
    EXPECT_EQ(grid.Row(), 2) << "half a notch waits for the other half";
    Turn(grid, -60);
    EXPECT_EQ(grid.Row(), 3);
    Turn(grid, 240);
    EXPECT_EQ(grid.Row(), 1);
    Turn(grid, 120);
    EXPECT_EQ(grid.Row(), 1) << "not into the fixed row";

    for (int i = 0; i < 120; ++i)
        Turn(grid, -120);
    EXPECT_EQ(grid.Row(), 99) << "stops at the last row";
    EXPECT_TRUE(grid.visualRect(grid.currentIndex()).intersects(grid.viewport()->rect())) << "the view follows";
}

TEST(DrawGrid, AHandledNotchLeavesTheRowAlone)
{
    DrawGrid grid;
    int downs = 0, ups = 0;
    grid.SetOnMouseWheelDown([&](Qt::KeyboardModifiers, QPoint, bool& handled) {
        ++downs;
        handled = true;
    });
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
