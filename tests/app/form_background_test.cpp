// The map drawn in the background: previews while the picture is drawn, the picture of the
// last view at the end, and the document's lifetime while the drawing thread works.
#include "support/form_fixture.h"

#include "support/many_shapes.h"

#include "view/highlight_painter.h"
#include "view/map_painter.h"
#include "view/map_preview.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace quenby::test {
namespace {

class BackgroundTest : public FormTest {
protected:
    // A map of polygons drawn in the background from its second paint on.
    void LoadInBackground(int shapes = 3000)
    {
        form->SetHandlerPaintBudget(std::chrono::milliseconds(0));
        ASSERT_TRUE(form->LoadFile(Write("many", ManyShapesFile(ShapeKind::Polygons, shapes))));
        // The first paint, in the handler, is given up at once: the picture comes from the renderer.
        Img()->grab();
        ASSERT_TRUE(form->PaintsInBackground());
        ASSERT_FALSE(form->BufferView());
        // Every paint covers the whole box now: Qt need not paint what lies behind it.
        EXPECT_TRUE(Img()->testAttribute(Qt::WA_OpaquePaintEvent));
        ASSERT_TRUE(WaitForExactPicture());
    }

    void Turn(QPoint pos, int delta)
    {
        cursor = Img()->mapToGlobal(pos);
        QWheelEvent event(pos, cursor, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Img(), &event);
    }

    // What the box shows inside its frame.
    QImage Shown() { return Img()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(Inside()); }
    QRect Inside() const { return Img()->rect().adjusted(1, 1, -1, -1); }

    QImage ExpectedPreview(const QImage& picture, const MapView& shown, QPoint offset = {})
    {
        QImage box(Img()->size(), QImage::Format_RGB32);
        QPainter painter(&box);
        DrawMapPreview(painter, picture, shown, form->View(), offset);
        painter.end();
        return box.copy(Inside());
    }

    QImage Exact(const MapView& view)
    {
        QImage image(view.Width, view.Height, QImage::Format_RGB32);
        MapPainter painter;
        painter.Paint(image, form->OpenDocument()->Layers(), view);
        return image;
    }

    // The pixels in which shown differs from plain, all of them the highlight's colour; -1 when
    // another colour differs.
    static int HighlightedPixels(const QImage& shown, const QImage& plain)
    {
        int count = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (shown.pixel(x, y) != plain.pixel(x, y)) {
                    if (shown.pixel(x, y) != HighlightColor)
                        return -1;
                    ++count;
                }
        return count;
    }

    bool WaitForExactPicture()
    {
        return QTest::qWaitFor([this] { return form->BufferView() == form->View(); }, 60000);
    }
};

TEST_F(BackgroundTest, SmallMapsStayInTheHandler)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    Img()->grab();
    EXPECT_FALSE(form->PaintsInBackground());
    EXPECT_TRUE(form->BufferView() == form->View());
    EXPECT_FALSE(Img()->testAttribute(Qt::WA_OpaquePaintEvent)) << "the box paints as it always did";
}

TEST_F(BackgroundTest, WheelTurnsShowTheOldPictureScaledUntilTheLastViewsPictureComes)
{
    LoadInBackground();
    for (int turn = 0; turn < 6; ++turn) {
        const QImage before = *form->Buffer();
        const MapView shown = *form->BufferView();
        Turn({150 + 10 * turn, 120}, turn == 4 ? -120 : 120);
        // No event is handled between the turn and this paint: the picture cannot have come.
        EXPECT_TRUE(Shown() == ExpectedPreview(before, shown)) << "turn " << turn;
        EXPECT_FALSE(form->BufferView() == form->View());
    }
    ASSERT_TRUE(WaitForExactPicture());
    const MapView last = form->View();
    EXPECT_TRUE(*form->Buffer() == Exact(last));
    EXPECT_TRUE(Shown() == form->Buffer()->copy(Inside()));
    QTest::qWait(200); // no older picture comes after the last one
    EXPECT_TRUE(form->BufferView() == last);
}

TEST_F(BackgroundTest, DragShiftsThePictureAndTheReleaseBringsTheNewOne)
{
    LoadInBackground();
    const QImage before = *form->Buffer();
    const MapView shown = *form->BufferView();
    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Img(), QPoint(140, 90));
    // The preview while dragging is the buffer shifted, as in the handler.
    QImage box(Img()->size(), QImage::Format_RGB32);
    box.fill(MapBackgroundColor);
    QPainter(&box).drawImage(QPoint(40, -10), before);
    EXPECT_TRUE(Img()->grab().toImage().convertToFormat(QImage::Format_RGB32) == box);

    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(140, 90));
    EXPECT_TRUE(Shown() == ExpectedPreview(before, shown));
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*form->Buffer() == Exact(form->View()));
}

TEST_F(BackgroundTest, AWheelTurnWhileDraggingIsDrawnInTheBackgroundToo)
{
    LoadInBackground();
    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(Img(), QPoint(110, 100));
    Turn({100, 100}, 120);
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(form->Dragging());
    QImage box(Img()->size(), QImage::Format_RGB32);
    box.fill(MapBackgroundColor);
    QPainter(&box).drawImage(QPoint(10, 0), Exact(form->View()));
    EXPECT_TRUE(Img()->grab().toImage().convertToFormat(QImage::Format_RGB32) == box);
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(110, 100));
}

TEST_F(BackgroundTest, TheHighlightLiesOverThePicturesAndPreviewsWithoutANewDrawing)
{
    LoadInBackground();
    for (int y = 40; y < Img()->height() && !form->Selected(); y += 20)
        for (int x = 40; x < Img()->width() && !form->Selected(); x += 20) {
            form->imgMouseDown(Qt::LeftButton, x, y);
            form->imgMouseUp(Qt::LeftButton, x, y);
        }
    ASSERT_TRUE(form->Selected());
    EXPECT_TRUE(form->BufferView() == form->View()) << "the picture drawn before still stands";
    EXPECT_TRUE(*form->Buffer() == Exact(form->View())) << "the picture holds the map alone";
    EXPECT_GT(HighlightedPixels(Shown(), form->Buffer()->copy(Inside())), 20);

    const QImage before = *form->Buffer();
    const MapView shown = *form->BufferView();
    Turn({150, 120}, 120);
    EXPECT_GT(HighlightedPixels(Shown(), ExpectedPreview(before, shown)), 20);
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*form->Buffer() == Exact(form->View()));
    EXPECT_GT(HighlightedPixels(Shown(), form->Buffer()->copy(Inside())), 20);
}

TEST_F(BackgroundTest, ClosingOrLoadingWhileThePictureIsDrawnIsSafe)
{
    LoadInBackground(30000);
    for (int round = 0; round < 3; ++round) {
        Turn({200, 100}, 120);
        Shown(); // the request is made by the paint
        if (round == 1) {
            form->Close1Click();
            EXPECT_EQ(form->OpenDocument(), nullptr);
            EXPECT_FALSE(Img()->testAttribute(Qt::WA_OpaquePaintEvent));
            EXPECT_EQ(Shown().pixel(10, 10), MapBackgroundColor);
        }
        ASSERT_TRUE(form->LoadFile(Write("many" + std::to_string(round), ManyShapesFile(ShapeKind::Polylines, 30000, round))));
        Img()->grab();
        EXPECT_TRUE(form->PaintsInBackground());
        EXPECT_FALSE(form->BufferView()) << "no picture of the earlier map stands in for the new one";
    }
    Turn({200, 100}, 120);
    Shown();
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*form->Buffer() == Exact(form->View()));
}

TEST_F(BackgroundTest, TheWaitCursorGoesWithTheLoad)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    MainFileBuilder broken;
    broken.Polygon({0}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    std::vector<std::uint8_t> bytes = broken.Bytes();
    bytes.resize(bytes.size() - 7);
    EXPECT_ANY_THROW(form->LoadFile(QString::fromStdString(dir.Write("cut.shp", bytes))));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace quenby::test
