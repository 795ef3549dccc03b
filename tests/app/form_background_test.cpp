// The window with its map drawn in the background: the box's opacity, the picture reaching the
// box, and the document's lifetime while the drawing thread works. The previews, the drag and
// the highlight over background pictures are the map display's own (tests/view).
#include "support/form_fixture.h"

#include "support/many_shapes.h"

#include "view/map_painter.h"
#include "view/map_preview.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>

namespace quenby::test {
namespace {

class BackgroundTest : public FormTest {
protected:
    // A map of polygons drawn in the background from its first paint on.
    void LoadInBackground(int shapes = 3000)
    {
        Map().SetDrawing(MapDrawing::InBackground);
        ASSERT_TRUE(form->LoadFile(Write("many", ManyShapesFile(ShapeKind::Polygons, shapes))));
        Img()->grab();
        ASSERT_TRUE(Map().DrawsInBackground());
        ASSERT_FALSE(Map().BufferView());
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

    QImage Exact(const MapView& view)
    {
        QImage image(view.Width, view.Height, QImage::Format_RGB32);
        MapPainter().Paint(image, form->OpenDocument()->Layers(), view);
        return image;
    }

    bool WaitForExactPicture()
    {
        return QTest::qWaitFor([this] { return Map().BufferView() == form->View(); }, 60000);
    }
};

TEST_F(BackgroundTest, SmallMapsInTheHandlerPaintAsTheyAlwaysDid)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    Img()->grab();
    EXPECT_FALSE(Map().DrawsInBackground());
    EXPECT_TRUE(Map().BufferView() == form->View());
    EXPECT_FALSE(Img()->testAttribute(Qt::WA_OpaquePaintEvent)) << "the box paints as it always did";
}

TEST_F(BackgroundTest, TheBoxShowsThePreviewAtATurnAndThePictureWhenItComes)
{
    LoadInBackground();
    const QImage before = *Map().Buffer();
    const MapView shown = *Map().BufferView();
    Turn({150, 120}, 120);
    QImage preview(Img()->size(), QImage::Format_RGB32);
    QPainter painter(&preview);
    DrawMapPreview(painter, before, shown, form->View());
    painter.end();
    EXPECT_TRUE(Shown() == preview.copy(Inside()));
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*Map().Buffer() == Exact(form->View()));
    EXPECT_TRUE(OnScreen(Img()).copy(Inside()) == Map().Buffer()->copy(Inside())) << "repainted at once";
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
        EXPECT_TRUE(Map().DrawsInBackground());
        EXPECT_FALSE(Map().BufferView()) << "no picture of the earlier map stands in for the new one";
    }
    Turn({200, 100}, 120);
    Shown();
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*Map().Buffer() == Exact(form->View()));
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
