/*
 * Loads three unit squares with their attribute table into the real form, drives it with simulated
 * clicks and keys, and compares what the grid, map, filter bar, clipboard and statistics dialog
 * then show. Sorting, filtering and statistics finish outside the call that starts them, so the
 * helpers wait for the work before anything is read, while the cancelling tests avoid that wait on
 * purpose. Records keep their file index from 0, whereas grid rows follow the displayed order and
 * count the header as row 0, and many expectations turn on that difference.
 */
#include "support/form_fixture.h"

#include "app/filter_bar.h"
#include "app/statistics_dialog.h"
#include "app/table_tools.h"

#include "view/map_painter.h"
#include "view/record_zoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace quenby::test {
namespace {

// The three squares with their table (NAME Alpha, Beta, Gamma; NUM 1, 22, 333), sorted and
// filtered through the grid.
class TableTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    }

    // Squares are 1000000 map units wide and lie side by side, so record 2 has its middle at
    // (2500000, 500000). The point is converted through the view in force at the call, so a
    // position kept from before a zoom would be stale.
    QPoint MiddleOf(int record) const
    {
        const MapView view = form->View();
        const TPoint s = MapToScreen({record * 1000000 + 500000, 500000}, GetViewRect(view), view.Scale, view.Height);
        return {s.X, s.Y};
    }
    QPoint CellCentre(int col, int row) const { return Grid()->State().CellRect(col, row).center(); }
    // Waits until the sort is done, so callers can read the new order at once. A test that needs
    // the sort still running has to click the header itself.
    void ClickHeader(int col)
    {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(col, 0));
        form->Table().WaitForWork();
    }
    QStringList Names() const
    {
        QStringList names;
        // Starts at 1 because row 0 holds the header.
        for (int row = 1; row < Grid()->RowCount(); ++row)
            names << Grid()->CellText(0, row);
        return names;
    }
    FilterBar* Bar() const { return Part<FilterBar>("FilterBar1"); }
    void ApplyFilter(const QString& condition)
    {
        Part<QAction>("Filter1")->trigger();
        auto* edit = Bar()->findChild<QLineEdit*>(QStringLiteral("FilterText"));
        edit->setText(condition);
        QTest::keyClick(edit, Qt::Key_Return);
        form->Table().WaitForWork();
    }
    // Repaints synchronously before reading the buffer, so the pixel reflects the latest filter
    // and not an earlier drawing.
    QRgb MapPixel(QPoint at)
    {
        Img()->repaint();
        return Map().Buffer()->pixel(at);
    }
};

TEST_F(TableTest, HeaderClicksSortUpDownAndBackWithTheMapLinkedToTheRowsRecords)
{
    // Kept from before the clicks because the zoom expected at the end is computed from this
    // starting view.
    const MapView fitted = form->View();
    struct Step {
        const char* what;
        QStringList names;
        QString header;
    };
    const Step steps[] = {
        {"first click: ascending", {"Alpha", "Beta", "Gamma"}, QStringLiteral("NAME \u25B2")},
        {"second click: descending", {"Gamma", "Beta", "Alpha"}, QStringLiteral("NAME \u25BC")},
        {"third click: file order", {"Alpha", "Beta", "Gamma"}, QStringLiteral("NAME")},
    };
    // The steps depend on each other: each click moves on from the order the previous one left,
    // and only the third removes the arrow from the header.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClickHeader(0);
        EXPECT_EQ(Names(), step.names);
        EXPECT_EQ(Grid()->CellText(0, 0), step.header);
    }

    // The loop ended in file order, so two more clicks are needed to reach descending order.
    ClickHeader(0);
    ClickHeader(0); // descending again: Gamma, Beta, Alpha
    QTest::mouseClick(Img(), Qt::LeftButton, {}, MiddleOf(0));
    EXPECT_EQ(form->Selected(), 0);
    EXPECT_EQ(Grid()->Row(), 3) << "Alpha's row";
    // With Shift the whole row is copied, its cells joined by a tab; without Shift, further down,
    // only the current cell is.
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alpha\t1"));

    // Column 1 of the first data row is Gamma's NUM, so the click must select record 2 and the
    // copy must give 333.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    EXPECT_EQ(form->Selected(), 2) << "the first row shows Gamma";
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("333"));
    QTest::keyClick(Grid(), Qt::Key_Return);
    // Return zooms to the selected record: Gamma's square spans 2000000 to 3000000 across and 0 to
    // 1000000 up.
    EXPECT_TRUE(SameView(form->View(), ZoomToBounds(fitted, {2000000, 1000000, 3000000, 0})));
}

TEST_F(TableTest, AFilterShowsAndDrawsOnlyTheMatchingRecords)
{
    const QRgb white = qRgb(255, 255, 255);
    const QRgb background = MapBackgroundColor;
    // Establishes that the square is drawn white to begin with; otherwise finding the background
    // there later would prove nothing.
    ASSERT_EQ(MapPixel(MiddleOf(0)), white);

    ApplyFilter(QStringLiteral("\"NUM\" > 10"));
    EXPECT_EQ(Names(), (QStringList{"Beta", "Gamma"}));
    EXPECT_EQ(Bar()->Status(), QStringLiteral("2 of 3 records"));
    // The mask drops the alpha byte, leaving only red, green and blue to compare.
    EXPECT_EQ(MapPixel(MiddleOf(0)) & 0xFFFFFF, background & 0xFFFFFF) << "a record left out is not drawn";
    EXPECT_EQ(MapPixel(MiddleOf(1)), white);
    QTest::mouseClick(Img(), Qt::LeftButton, {}, MiddleOf(0));
    EXPECT_EQ(form->Selected(), std::nullopt) << "nor found by a click";
    QTest::mouseClick(Img(), Qt::LeftButton, {}, MiddleOf(2));
    EXPECT_EQ(form->Selected(), 2);
    // Gamma is still record 2, but with Alpha filtered out it stands in the second data row, after
    // Beta.
    EXPECT_EQ(Grid()->Row(), 2);

    ClickHeader(1);
    ClickHeader(1); // sort and filter combine
    EXPECT_EQ(Names(), (QStringList{"Gamma", "Beta"}));

    // A bad condition says what is wrong and changes nothing.
    ApplyFilter(QStringLiteral("NUM >"));
    // The condition has five characters and positions count from 1, so its end is character 6.
    EXPECT_EQ(Bar()->Status(), QStringLiteral("Expected a field or a value at the end at character 6"));
    EXPECT_EQ(Names(), (QStringList{"Gamma", "Beta"}));

    // Escape in the bar shows everything again, still sorted.
    QTest::keyClick(Bar()->findChild<QLineEdit*>(QStringLiteral("FilterText")), Qt::Key_Escape);
    EXPECT_TRUE(Bar()->isHidden());
    EXPECT_EQ(Names(), (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(MapPixel(MiddleOf(0)), white);
    QTest::mouseClick(Img(), Qt::LeftButton, {}, MiddleOf(0));
    EXPECT_EQ(form->Selected(), 0);
    // NUM descending gives 333, 22, 1, which puts Alpha in the last of the three data rows.
    EXPECT_EQ(Grid()->Row(), 3) << "Alpha's row in the sorted order";
}

TEST_F(TableTest, CancelledWorkLeavesTheOrderAsItWas)
{
    // This sort is waited for and becomes the order to be kept; the next one is started directly
    // so that it can be cancelled before its result is applied.
    ClickHeader(1); // ascending by NUM: file order by value
    form->Table().Sort(0, SortDirection::Descending);
    form->Table().Cancel(); // before its result reaches the event loop
    // Gives a result that was already queued its chance to arrive. Had it been applied, the names
    // would read Gamma, Beta, Alpha.
    QApplication::processEvents();
    EXPECT_EQ(Names(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form->Table().SortColumn(), 1);
}

TEST_F(TableTest, EscapeStopsASortAFilterOrStatisticsUnderWayAndKeepsWhatWasShown)
{
    // Enough records that the work takes a while; whether Escape comes half-way or after the
    // threads ended, their result never reaches the grid.
    MainFileBuilder points;
    std::vector<std::vector<std::string>> rows;
    // Lays the points out 1000 across and 200 up. NUM repeats 0 to 999 in every block of 1000,
    // which makes the filtered count below exact.
    for (int i = 0; i < 200000; ++i) {
        points.Point({static_cast<double>(i % 1000), static_cast<double>(i / 1000)});
        rows.push_back({"name " + std::to_string(i % 7919), std::to_string(i % 1000)});
    }
    ASSERT_TRUE(form->LoadFile(Write("many", points, DbfFile({{"NAME", 'C', 12}, {"NUM", 'N', 5}}, rows))));
    ApplyFilter(QStringLiteral("NUM < 500"));
    ClickHeader(1);
    const QStringList before = Names();
    const int rowCount = Grid()->RowCount();
    // NUM < 500 keeps 500 of each 1000 records, so 100000 of 200000, and the header adds one row.
    ASSERT_EQ(rowCount, 100001);
    // Later compared as a pointer, so replacing the shown rows would be noticed even if the new
    // ones had equal content.
    const auto shown = form->Table().Shown();
    ASSERT_NE(shown, nullptr);

    const auto expectAsBefore = [&](const char* what) {
        SCOPED_TRACE(what);
        // Checked before events are processed: Escape itself must end the working state, without
        // help from the event loop.
        EXPECT_FALSE(form->Table().Working());
        QApplication::processEvents(); // a result posted before the Escape is dropped
        EXPECT_EQ(form->Table().SortColumn(), 1);
        EXPECT_EQ(form->Table().SortOrder(), SortDirection::Ascending);
        EXPECT_EQ(form->Table().Shown(), shown);
        EXPECT_EQ(Grid()->RowCount(), rowCount);
        EXPECT_EQ(Names(), before);
        EXPECT_EQ(Bar()->findChild<QLabel*>(QStringLiteral("FilterStatus"))->text(),
                  QStringLiteral("100000 of 200000 records"));
    };
    // A plain click and not ClickHeader, which would wait for the sort to finish and leave nothing
    // to cancel.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 0)); // sort by NAME
    ASSERT_TRUE(form->Table().Working());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+ %: NAME$"))
                    .match(form->Table().HeaderText(0, QStringLiteral("NAME")))
                    .hasMatch())
        << "the share done, where a narrow column still shows it";
    QTest::keyClick(Grid(), Qt::Key_Escape);
    expectAsBefore("sort");

    auto* edit = Bar()->findChild<QLineEdit*>(QStringLiteral("FilterText"));
    edit->setText(QStringLiteral("NAME LIKE '%7%'"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(form->Table().Working());
    // The same key hides the bar when no work is running, so here it must be taken as a cancel
    // first.
    QTest::keyClick(edit, Qt::Key_Escape);
    expectAsBefore("filter");
    EXPECT_TRUE(Bar()->isVisible()) << "the first Escape stops the work only";

    form->Table().ShowStatistics(0);
    ASSERT_TRUE(form->Table().Working());
    QTest::keyClick(Grid(), Qt::Key_Escape);
    expectAsBefore("statistics");
    auto* dialog = form->findChild<StatisticsDialog*>(QStringLiteral("StatisticsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Text(), QStringLiteral("Cancelled"));
    dialog->close();
}

TEST_F(TableTest, StatisticsOfAColumnOverTheFilteredRows)
{
    // Leaves NUM 1 and 333, hence count 2, sum 334 and mean 167; with Beta's 22 the sum would be
    // 356.
    ApplyFilter(QStringLiteral("NAME <> 'Beta'"));
    form->Table().ShowStatistics(1);
    form->Table().WaitForWork();
    auto* dialog = form->findChild<StatisticsDialog*>(QStringLiteral("StatisticsDialog"));
    ASSERT_NE(dialog, nullptr);
    const QString text = dialog->Text();
    // The line break in the searched text keeps a longer number, such as 20, from passing as 2.
    EXPECT_TRUE(text.contains(QStringLiteral("Count: 2\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sum: 334\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Mean: 167\n"))) << text.toStdString();
    dialog->close();
}

} // namespace
} // namespace quenby::test
