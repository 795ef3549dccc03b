/*
 * Drives the window with mouse and keyboard events and checks that map, grid and selection agree.
 * A selection starts from a click on the map or a row chosen in the grid; it is held as a record
 * number, moves the grid's current row and is drawn into the map's buffer. Records count from 0
 * and grid row 0 is the header, so record 2 is row 3. Tests turn records into pixels through the
 * present view, and judge the highlight by comparing the buffer with a separate painting that has
 * none.
 */
#include "support/form_fixture.h"

#include "view/highlight_painter.h"
#include "view/map_painter.h"
#include "view/record_zoom.h"

#include <QApplication>
#include <QClipboard>
#include <QWheelEvent>

namespace quenby::test {
namespace {

// The three squares with their table: record i covers map units i..i+1 by 0..1 (in millions).
class SelectTest : public FormTest {
protected:
    void SetUp() override
    {
        // The base class has to make the window first; the load then puts the same three records
        // into map and grid for each test.
        FormTest::SetUp();
        ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    }

    // The box pixel of the middle of square record.
    QPoint MiddleOf(int record) const
    {
        const MapView view = form->View();
        // Record 2 has its middle at 2500000, 500000 in map units. The present view is used, so a
        // point taken before a pan or zoom no longer fits afterwards and has to be asked for
        // again.
        const TPoint s = MapToScreen({record * 1000000 + 500000, 500000}, GetViewRect(view), view.Scale, view.Height);
        return {s.X, s.Y};
    }
    // A pixel of the box where no square is: the fitted squares leave room above them.
    QPoint EmptyMap() const { return {Img()->width() / 2, 5}; }

    void Click(QPoint at) { QTest::mouseClick(Img(), Qt::LeftButton, {}, at); }

    // The buffer as painted now.
    QImage Buffer()
    {
        // A changed selection may only have asked for a paint. repaint() draws at once, and the
        // copy keeps the result apart from later paints.
        Img()->repaint();
        return Map().Buffer()->copy();
    }
    QImage PlainPaint() const
    {
        // Takes its size from the box's buffer, so the box must have been painted before. It uses
        // the same layers and view but knows nothing of the selection.
        QImage image(Map().Buffer()->size(), QImage::Format_RGB32);
        MapPainter().Paint(image, form->OpenDocument()->Layers(), form->View());
        return image;
    }

    QPoint CellCentre(int col, int row) const { return Grid()->State().CellRect(col, row).center(); }
};

TEST_F(SelectTest, AClickSelectsTheRecordUnderItAndItsGridRow)
{
    const MapView before = form->View();
    Click(MiddleOf(2));
    EXPECT_EQ(form->Selected(), 2);
    EXPECT_EQ(Grid()->Row(), 3);
    Click(MiddleOf(0));
    EXPECT_EQ(form->Selected(), 0);
    EXPECT_EQ(Grid()->Row(), 1);
    EXPECT_TRUE(SameView(form->View(), before)) << "a click moves nothing";

    Click(EmptyMap());
    EXPECT_EQ(form->Selected(), std::nullopt);
    EXPECT_EQ(Grid()->Row(), 1) << "the grid stays where it was";
}

TEST_F(SelectTest, TheDragStaysAsItWas)
{
    struct Case {
        const char* what;
        QPoint offset;
        bool selects;
    };
    const Case cases[] = {
        {"released two pixels away: a click that also pans by two", {2, -2}, true},
        {"released one pixel away", {0, 1}, true},
        {"released three pixels away: a drag only", {3, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Escape1Click();
        // Taken anew in each case, because the drags before it have moved the map.
        const QPoint press = MiddleOf(1);
        const MapView before = form->View();
        QTest::mousePress(Img(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Img(), press + c.offset);
        QTest::mouseRelease(Img(), Qt::LeftButton, {}, press + c.offset);
        EXPECT_TRUE(SameView(form->View(), DragBy(before, {press.x(), press.y()}, {press.x() + c.offset.x(), press.y() + c.offset.y()})));
        // Two pixels on both axes still count as a click and three on one axis do not, while the
        // map pans by the offset in each case.
        EXPECT_EQ(form->Selected(), c.selects ? std::optional(1) : std::nullopt);
    }
}

TEST_F(SelectTest, TheHighlightIsDrawnIntoTheBufferOverTodaysPicture)
{
    EXPECT_EQ(Buffer(), PlainPaint()) << "nothing selected: today's pixels";

    Click(MiddleOf(1));
    const QImage marked = Buffer();
    const QImage plain = PlainPaint();
    int highlighted = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                // A pixel may differ from the plain painting only by having the highlight colour,
                // so the highlight disturbs nothing else. The count checked afterwards rules out a
                // highlight that is missing or a few stray dots.
                ASSERT_EQ(marked.pixel(x, y), HighlightColor) << x << "," << y;
                ++highlighted;
            }
    EXPECT_GT(highlighted, 100);
    EXPECT_EQ(marked.pixel(MiddleOf(1)), 0xFFFFFFFFu) << "the inside stays white";

    // The drag preview shows the buffer, highlight and all.
    QTest::mousePress(Img(), Qt::LeftButton, {}, {100, 100});
    // With the button still down the buffer must stay as it was: the preview may shift what is
    // shown but not repaint it. The release then changes the view, so the last comparison paints
    // both pictures anew.
    QTest::mouseMove(Img(), {110, 100});
    EXPECT_EQ(Map().Buffer()->copy(), marked);
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, {110, 100});

    QTest::keyClick(Grid(), Qt::Key_Escape);
    EXPECT_EQ(form->Selected(), std::nullopt);
    EXPECT_EQ(Buffer(), PlainPaint());
}

TEST_F(SelectTest, ARowTheUserChoosesInTheGridSelectsItsRecord)
{
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    EXPECT_EQ(form->Selected(), 1);
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(form->Selected(), 2);
    QTest::keyClick(Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->Selected(), 0);

    cursor = Grid()->viewport()->mapToGlobal(QPoint(20, 20));
    // An angle of -120 is one notch of a usual wheel, turned towards the user. It moves the
    // current row from 1 to 2, and the selection follows to record 1.
    QWheelEvent down(QPointF(20, 20), cursor, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid()->viewport(), &down);
    EXPECT_EQ(Grid()->Row(), 2);
    EXPECT_EQ(form->Selected(), 1);

    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(form->Selected(), 1) << "the header row is no record";
}

TEST_F(SelectTest, EscapeCloseAndALoadClearTheSelection)
{
    Click(MiddleOf(1));
    ASSERT_EQ(form->Selected(), 1);
    QTest::keyClick(Grid(), Qt::Key_Escape);
    EXPECT_EQ(form->Selected(), std::nullopt);

    Click(MiddleOf(1));
    form->Close1Click();
    EXPECT_EQ(form->Selected(), std::nullopt);
    // The window keeps a view after closing, so a pixel can still be worked out, but there is no
    // record left to find under it.
    Click(MiddleOf(1));
    EXPECT_EQ(form->Selected(), std::nullopt) << "no document, nothing to select";

    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    Click(MiddleOf(2));
    ASSERT_EQ(form->Selected(), 2);
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    EXPECT_EQ(form->Selected(), std::nullopt);
    EXPECT_EQ(Buffer(), PlainPaint());
}

TEST_F(SelectTest, DoubleClickOrEnterZoomsToTheRecord)
{
    const MapView fitted = form->View();
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(form->Selected(), 1);
    // The bounds are those of record 1: x from 1000000 to 2000000 and y from 0 to 1000000, hence
    // the centre at 1500000.
    const MapView zoomed = ZoomToBounds(fitted, {1000000, 1000000, 2000000, 0});
    EXPECT_TRUE(SameView(form->View(), zoomed));
    EXPECT_EQ(zoomed.CenterX, 1500000);
    EXPECT_GT(zoomed.Scale, fitted.Scale);

    QTest::keyClick(Grid(), Qt::Key_Down);
    QTest::keyClick(Grid(), Qt::Key_Return);
    // The second zoom starts from the first one's view, not from the fitted view.
    EXPECT_TRUE(SameView(form->View(), ZoomToBounds(zoomed, {2000000, 1000000, 3000000, 0})));
    EXPECT_EQ(form->Selected(), 2);
}

TEST_F(SelectTest, CopyPutsTheCurrentCellOrRecordOnTheClipboard)
{
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("22"));
    // With Shift the whole record is copied, its cells parted by tabs; without it just the current
    // cell, here column 1 of record 1.
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Beta\t22"));
}

} // namespace
} // namespace quenby::test
