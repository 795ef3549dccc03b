/*
 * Drives the find box by keyboard as a user would, and checks the grid's row, the selected shape
 * and the map's view after each search. A search starts after the current record and wraps at the
 * end, and a match moves the grid, the selection and, if need be, the view together. Grid rows are
 * one ahead of shape numbers because row 0 is the heading. Long searches run in slices of the
 * event loop, so they can be cancelled by Escape or by closing the document.
 */
#include "support/form_fixture.h"

#include "app/find_bar.h"

#include <QLineEdit>

namespace quenby::test {
namespace {

class FindTest : public FormTest {
protected:
    FindBar* Bar() const { return Part<FindBar>("FindBar1"); }
    // Taken from the grid's own layout, in the coordinates of its viewport, where the mouse events
    // are sent.
    QPoint CellCentre(int col, int row) const { return Grid()->State().CellRect(col, row).center(); }

    // Ctrl+F, the text typed, Enter.
    void Find(const QString& text)
    {
        QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
        auto* edit = Bar()->findChild<QLineEdit*>(QStringLiteral("FindText"));
        ASSERT_TRUE(edit->hasFocus());
        // Selects what an earlier search left in the field, so that the typing replaces it instead
        // of adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(FindTest, NextRecordContainingTheTextThenF3WrappingAround)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    const int mapHeight = form->MapAreaHeight();
    const int tableHeight = AttributeArea()->height();
    // Alpha in row 1 is current and contains the letter too, but the search begins with the record
    // after it.
    Find(QStringLiteral("A"));
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(form->MapAreaHeight(), mapHeight) << "the box floats over the window";
    EXPECT_EQ(AttributeArea()->height(), tableHeight);
    EXPECT_EQ(Grid()->Row(), 2) << "Beta: the record after the current one, whatever the case";
    EXPECT_EQ(form->Selected(), 1);

    QTest::keyClick(Grid(), Qt::Key_F3);
    EXPECT_EQ(Grid()->Row(), 3);
    QTest::keyClick(Grid(), Qt::Key_F3);
    EXPECT_EQ(Grid()->Row(), 1) << "wrapped to Alpha";
    EXPECT_EQ(form->Selected(), 0);

    Find(QStringLiteral("33"));
    EXPECT_EQ(Grid()->Row(), 3) << "any column";

    Find(QStringLiteral("Oslo"));
    EXPECT_EQ(Grid()->Row(), 3) << "no match: the row stays";
    EXPECT_EQ(Bar()->Status(), QStringLiteral("Not found"));
}

TEST_F(FindTest, AFoundRecordOutsideTheMapsViewIsPannedToWithTheScaleKept)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 1)); // zoomed to Alpha
    const MapView zoomed = form->View();
    // View centres are whole numbers, a million to the map unit: Alpha spans x 0 to 1, so its
    // centre 0.5 becomes 500000, and Gamma's 2.5 becomes 2500000.
    ASSERT_EQ(zoomed.CenterX, 500000);

    Find(QStringLiteral("Gamma")); // the square from x 2 to 3, outside the view
    EXPECT_EQ(form->Selected(), 2);
    EXPECT_EQ(form->View().CenterX, 2500000);
    EXPECT_EQ(form->View().CenterY, 500000);
    EXPECT_EQ(form->View().Scale, zoomed.Scale);

    const MapView panned = form->View();
    // A different text that matches the same record, so any change of view would come from
    // needless panning and not from a new selection.
    Find(QStringLiteral("333")); // Gamma again, now wholly in view: nothing moves
    EXPECT_EQ(form->Selected(), 2);
    EXPECT_TRUE(SameView(form->View(), panned));
}

TEST_F(FindTest, EscapeCancelsALongSearchThenClosesTheBox)
{
    // Enough records that a search takes several turns of the event loop.
    MainFileBuilder points;
    DbfTable table({{"NAME", 'C', 8}, {"CODE", 'C', 8}});
    for (int i = 0; i < 400000; ++i) {
        // Points fill rows of 1000, so record 1234 lies at (234, 1). Each point gets one table
        // row, keeping shapes and records in step.
        points.Point({static_cast<double>(i % 1000), static_cast<double>(i / 1000)});
        table.records.push_back(table.Row({"name", "code"}));
    }
    ASSERT_TRUE(form->LoadFile(Write("many", points, table.Bytes())));
    const int row = Grid()->Row();
    Find(QStringLiteral("nowhere"));
    // Enter has returned with the search still running. If it had already finished, the Escape
    // below would close the box instead of cancelling.
    ASSERT_TRUE(Bar()->Searching());
    QTest::keyClick(Bar()->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->Searching());
    EXPECT_EQ(Bar()->Status(), QStringLiteral("Cancelled"));
    EXPECT_EQ(Grid()->Row(), row);
    EXPECT_TRUE(Bar()->isVisible());
    QTest::keyClick(Bar()->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible()) << "a second Escape closes the box";

    // A search under way stops with the document it reads.
    Find(QStringLiteral("nowhere"));
    ASSERT_TRUE(Bar()->Searching());
    form->Close1Click();
    EXPECT_FALSE(Bar()->Searching());
}

} // namespace
} // namespace quenby::test
