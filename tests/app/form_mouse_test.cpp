/*
 * Sends mouse and wheel input to the shown window and checks which part takes it: the map, by
 * changing its view, or the grid, by moving its current row. Expected views are computed with
 * DragBy and ZoomAt from the view held before the input, so these tests check the form's routing
 * and timing rather than the arithmetic. The fixture's cursor stands for the mouse position and
 * has to be set before a wheel event is sent or a handler called. Several tests also compare
 * pixels of the box with those of the map buffer behind it.
 */
#include "support/form_fixture.h"

#include "view/map_painter.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWindow>

namespace quenby::test {
namespace {

class MouseTest : public FormTest {
protected:
    // The positive scale matters to the callers: their comparisons of views before and after say
    // something just when a file is really fitted into the box. A failed assertion here leaves
    // this helper, not the calling test.
    void LoadWithoutTable()
    {
        ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
        ASSERT_GT(form->View().Scale, 0);
    }

    // A wheel turn at pos of widget, delivered as the window system does: to the window, which
    // hands it to the widget under the cursor. The cursor is placed there too.
    void Turn(QWidget* widget, QPoint pos, int delta)
    {
        cursor = widget->mapToGlobal(pos);
        // The event goes to the form's window, so its local position is in form coordinates, not
        // in those of the widget. The pixel delta stays null and the turn is carried by the angle
        // delta, where 120 is one notch of a usual wheel.
        const QPointF local = form->mapFromGlobal(cursor);
        QWheelEvent event(local, cursor, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(form->windowHandle(), &event);
    }
};

TEST_F(MouseTest, DragWithTheLeftButtonMovesTheCentre)
{
    LoadWithoutTable();
    const MapView before = form->View();
    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(Img(), QPoint(120, 60));
    QTest::mouseMove(Img(), QPoint(150, 80));
    EXPECT_TRUE(form->Dragging());
    EXPECT_TRUE(SameView(form->View(), before)) << "the view moves at the release only";
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_FALSE(form->Dragging());
    // The move counts from press to release, here (50, 30); the stop at (120, 60) on the way must
    // not add to it.
    EXPECT_TRUE(SameView(form->View(), DragBy(before, {100, 50}, {150, 80})));
    // Guards against a pass in which neither DragBy nor the form moved anything.
    EXPECT_NE(form->View().CenterX, before.CenterX);
}

TEST_F(MouseTest, ClickOrRightButtonLeavesTheView)
{
    LoadWithoutTable();
    const MapView before = form->View();
    // Press and release at the same point make a drag of length zero, which must leave the view
    // exactly equal.
    QTest::mouseClick(Img(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_TRUE(SameView(form->View(), before));

    QTest::mousePress(Img(), Qt::RightButton, {}, QPoint(100, 50));
    QTest::mouseMove(Img(), QPoint(150, 80));
    QTest::mouseRelease(Img(), Qt::RightButton, {}, QPoint(150, 80));
    EXPECT_FALSE(form->Dragging());
    EXPECT_TRUE(SameView(form->View(), before));
}

TEST_F(MouseTest, MapIsFramedOnTheBoxAndNotInTheBuffer)
{
    LoadWithoutTable();
    const QImage shown = Img()->grab().toImage();
    const int w = shown.width(), h = shown.height();
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0)})
        EXPECT_EQ(shown.pixel(corner), 0xFF000000u) << corner.x() << "," << corner.y();
    EXPECT_EQ(shown.pixel(w / 2, h / 2), 0xFFFFFFFFu) << "the polygon";
    ASSERT_NE(Map().Buffer(), nullptr);
    EXPECT_EQ(Map().Buffer()->pixel(0, 0), MapBackgroundColor);
    // The box shows black at this very pixel, so the frame is added when the box is painted and
    // does not get into the buffer.
    EXPECT_EQ(Map().Buffer()->pixel(w / 2, 0), MapBackgroundColor);

    // While dragging, the last picture shifted on the background, without the frame.
    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Img(), QPoint(110, 100));
    const QImage preview = Img()->grab().toImage();
    EXPECT_EQ(preview.pixel(0, 0), MapBackgroundColor);
    // The drag went 10 pixels to the right, so the pixel from the middle of the box is now found
    // at w / 2 + 10.
    EXPECT_EQ(preview.pixel(w / 2 + 10, h / 2), 0xFFFFFFFFu);
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(110, 100));
}

TEST_F(MouseTest, AWheelTurnDuringADragShowsAtOnce)
{
    LoadWithoutTable();
    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Img(), QPoint(110, 100));
    // A deep copy, as the wheel turn redraws the buffer and the old picture is needed for the
    // comparison.
    const QImage before = Map().Buffer()->copy();
    const QImage previewBefore = OnScreen(Img());
    Turn(Img(), {110, 100}, 120);
    EXPECT_NE(Map().Buffer()->copy(), before) << "the buffer is drawn at the new view";
    EXPECT_NE(OnScreen(Img()), previewBefore) << "the preview shows it";

    const QImage zoomed = Map().Buffer()->copy();
    QTest::mouseMove(Img(), QPoint(130, 100));
    const QImage preview = OnScreen(Img());
    // The shift is measured from the press at x 100, not from the wheel turn at 110: 130 - 100 =
    // 30. Buffer pixel x therefore appears at x + 30, and the loop bound keeps that inside the
    // picture. Every seventh pixel in both directions is enough of a sample.
    for (int y = 0; y < zoomed.height(); y += 7)
        for (int x = 0; x + 30 < zoomed.width(); x += 7)
            ASSERT_EQ(preview.pixel(x + 30, y), zoomed.pixel(x, y)) << x << "," << y << ": the new buffer, shifted";
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(130, 100));
}

TEST_F(MouseTest, WheelOverTheMapZoomsAboutTheCursor)
{
    LoadWithoutTable();
    const MapView before = form->View();
    Turn(Img(), {100, 50}, 120);
    EXPECT_TRUE(SameView(form->View(), *ZoomAt(before, {100, 50}, 120)));
    Turn(Img(), {100, 50}, -120);
    // The two turns are not exact inverses, so the scale is checked to be smaller and not to be
    // equal.
    EXPECT_LT(form->View().Scale, before.Scale) << "in and out leaves it about 0.1 % smaller";
}

TEST_F(MouseTest, WheelOverTheGridMovesItsRowAndNotTheMap)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    const MapView before = form->View();
    ASSERT_EQ(Grid()->Row(), 1);
    // The turn is placed over the viewport, the part of the grid that shows the cells. One notch
    // down takes the row from 1 to 2, and the notch up below brings it back.
    Turn(Grid()->viewport(), {20, 20}, -120);
    EXPECT_EQ(Grid()->Row(), 2);
    EXPECT_TRUE(SameView(form->View(), before));
    Turn(Grid()->viewport(), {20, 20}, 120);
    EXPECT_EQ(Grid()->Row(), 1);
}

TEST_F(MouseTest, TurnsTheGridReceivesAboveItZoomTheMap)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    const MapView before = form->View();

    // The cursor over the map, the turn delivered to the grid (as with the focus there).
    cursor = Img()->mapToGlobal(QPoint(100, 50));
    bool handled = false;
    // This handler is given no amount, just the direction, so the expected zoom is computed with
    // -1 and not with -120.
    form->grdMouseWheelDown({}, cursor, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(SameView(form->View(), *ZoomAt(before, {100, 50}, -1)));

    const MapView zoomedOut = form->View();
    // The local position (5, 5) lies in the grid while the global one is over the map. The zoom is
    // expected about (100, 50), the cursor's place in the map, so the local position must not be
    // used.
    QWheelEvent up(QPointF(5, 5), cursor, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid(), &up);
    EXPECT_TRUE(SameView(form->View(), *ZoomAt(zoomedOut, {100, 50}, +1)));
    EXPECT_EQ(Grid()->Row(), 1) << "a handled turn leaves the row";

    // Over the grid the turn stays with it.
    cursor = Grid()->mapToGlobal(QPoint(5, 5));
    // Still true from the first call; without the reset the check below would not show what this
    // call decided.
    handled = false;
    form->grdMouseWheelUp({}, cursor, handled);
    EXPECT_FALSE(handled);
}

TEST_F(MouseTest, WithoutDocumentTheWheelLeavesTheMapAndMovesTheRow)
{
    cursor = Img()->mapToGlobal(QPoint(100, 50));
    bool handled = false;
    form->grdMouseWheelDown({}, cursor, handled);
    EXPECT_FALSE(handled);
    // The form's own wheel handler declines as well, so with no document neither path claims the
    // turn.
    form->FormMouseWheel(form.get(), {}, 120, cursor, handled);
    EXPECT_FALSE(handled);

    QWheelEvent down(QPointF(5, 5), cursor, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid(), &down);
    EXPECT_EQ(Grid()->Row(), 2);
}

// Turns over the map that the map does not take go to the grid when it has the focus, as the
// focused control gets the wheel; with a document the map takes them.
TEST_F(MouseTest, ATurnOverTheMapThatTheMapDoesNotTakeGoesToTheFocusedGrid)
{
    struct Case {
        const char* name;
        bool document;
        bool gridFocused;
        int rowAfter;
        bool zooms;
    };
    const Case cases[] = {
        {"no document, grid focused", false, true, 2, false},
        {"no document, grid not focused", false, false, 1, false},
        {"document, grid focused", true, true, 1, true},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no document or row is carried over from the one before.
        Open({});
        if (c.document) {
            ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
        }
        // Focus is set or cleared explicitly in both cases, so the result does not hang on where
        // it lands when a window opens.
        if (c.gridFocused)
            Grid()->setFocus();
        else
            Grid()->clearFocus();
        // All cases start from row 1, so a row of 2 afterwards means that the grid took the turn
        // down.
        Grid()->SetCurrent(0, 1);
        const MapView before = form->View();
        // The turn is over the map in all three cases; what differs is whether there is a document
        // to zoom and, if not, whether the grid has the focus to receive it.
        Turn(Img(), {100, 50}, -120);
        EXPECT_EQ(Grid()->Row(), c.rowAfter) << c.name;
        EXPECT_EQ(!SameView(form->View(), before), c.zooms) << c.name;
    }
}

} // namespace
} // namespace quenby::test
