/*
 * Reads the grid and the map through Qt's accessibility interfaces, as a screen reader would,
 * while the form loads, closes and takes keys. The table interface numbers data rows from 0 and
 * leaves the header out, unlike the grid's own rows, but the header cells still count as children
 * of the table. Interfaces are queried from the live widgets, so each answer has to follow the
 * document and the current cell.
 */
#include "support/form_fixture.h"

#include <QAccessible>

namespace quenby::test {
namespace {

class AccessibilityTest : public FormTest {
protected:
    QAccessibleInterface* Table() const { return QAccessible::queryAccessibleInterface(Grid()); }

    // (table row, column) of the one selected cell.
    std::pair<int, int> SelectedCell() const
    {
        const QList<QAccessibleInterface*> cells = Table()->tableInterface()->selectedCells();
        // No cell has a negative index, so with none or several selected the comparison fails
        // plainly, and front() is never called on an empty list.
        if (cells.size() != 1)
            return {-2, -2};
        const QAccessibleTableCellInterface* cell = cells.front()->tableCellInterface();
        return {cell->rowIndex(), cell->columnIndex()};
    }
};

TEST_F(AccessibilityTest, TheGridReadsAsATableWithHeadersAndCells)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    QAccessibleInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Attributes"));
    QAccessibleTableInterface* rows = table->tableInterface();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->columnCount(), 2);
    EXPECT_EQ(rows->columnDescription(1), QStringLiteral("NUM"));
    EXPECT_EQ(table->childCount(), 4 * 2) << "a row of headers and three of cells";

    QAccessibleInterface* cell = rows->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Beta"));
    EXPECT_EQ(cell->parent(), table);
    // Children run row by row with the headers first, two to a row: Beta is in data row 1, so (1 +
    // 1) * 2 + 0 = 4.
    EXPECT_EQ(table->indexOfChild(cell), 4);
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.front()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(headers.front()->text(QAccessible::Name), QStringLiteral("NAME"));
    EXPECT_EQ(rows->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("22"));
    // The three data rows are 0 to 2, so row 3 is just past the end and gives null.
    EXPECT_EQ(rows->cellAt(3, 0), nullptr);

    // Both the rectangle and childAt use screen coordinates, so the centre of a visible cell must
    // lead back to the same interface.
    const QRect shown = cell->rect();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(table->childAt(shown.center().x(), shown.center().y()), cell);
}

TEST_F(AccessibilityTest, TheCurrentCellIsTheSelectedOneAndFollowsTheKeys)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    Grid()->setFocus();
    // Focus arrives through the event loop, and the focused state checked below depends on it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->hasFocus(); }));
    EXPECT_EQ(SelectedCell(), std::make_pair(0, 0));
    QTest::keyClick(Grid(), Qt::Key_Down);
    QTest::keyClick(Grid(), Qt::Key_Right);
    // From (0, 0), Down and Right lead to data row 1, column 1, which is Beta's NUM.
    EXPECT_EQ(SelectedCell(), std::make_pair(1, 1));
    QAccessibleInterface* current = Table()->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), QStringLiteral("22"));
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(Table()->tableInterface()->cellAt(0, 1)->state().selected);
}

TEST_F(AccessibilityTest, CountsFollowTheDocument)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // Requested before closing, so that the document goes away while an interface for one of its
    // cells has been handed out.
    QAccessibleInterface* beta = Table()->tableInterface()->cellAt(1, 0);
    ASSERT_NE(beta, nullptr);
    form->Close1Click();
    QAccessibleTableInterface* rows = Table()->tableInterface();
    // Without a document the grid still reports a single blank cell, and that cell counts as a
    // data row.
    EXPECT_EQ(rows->columnCount(), 1);
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->columnDescription(0), QString()) << "no header row without a document";
    EXPECT_EQ(rows->cellAt(0, 0)->text(QAccessible::Name), QString());
}

TEST_F(AccessibilityTest, TheMapSaysWhatItShows)
{
    QAccessibleInterface* map = QAccessible::queryAccessibleInterface(Img());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->text(QAccessible::Name), QStringLiteral("Map"));
    EXPECT_EQ(map->text(QAccessible::Description), QStringLiteral("Empty map"));
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    EXPECT_EQ(map->text(QAccessible::Description), QStringLiteral("Map of 3 polygons"));
    // Loading alone selects no record for the map. Down moves from data row 0 to 1, which the
    // description counts from 1 as row 2.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(map->text(QAccessible::Description), QStringLiteral("Map of 3 polygons, row 2 selected"));
    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    // A new document drops the old selection from the text, and a count of one takes the singular.
    EXPECT_EQ(map->text(QAccessible::Description), QStringLiteral("Map of 1 polygon"));
}

} // namespace
} // namespace quenby::test
