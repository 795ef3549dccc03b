// The map box's picture without a box: where pictures are drawn, the previews that stand in for
// a picture drawn in the background, the drag, the highlight over pictures and previews, and
// the click-or-drag rule.
#include "view/map_display.h"

#include "support/render_fixture.h"

#include "view/highlight_painter.h"
#include "view/map_painter.h"
#include "view/map_preview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

constexpr QSize Box(643, 344);

// A display of Box's size showing document, its buffer made and its view fitted.
class MapDisplayTest : public ::testing::Test {
protected:
    void Show(std::shared_ptr<const Document> shown, MapDrawing drawing)
    {
        document = std::move(shown);
        map.SetDrawing(drawing);
        map.SetOnUpdate([this] { ++updates; });
        map.SetOnOpaqueChanged([this](bool on) { opaque = on; });
        map.SetBoxSize(Box);
        map.CreateBuffer();
        map.SetDocument(document);
        map.FitToDocument();
    }

    // A document drawn in the background from its first paint on, its first picture come.
    void ShowInBackground(int shapes = 3000)
    {
        Show(ManyShapes(ShapeKind::Polygons, shapes), MapDrawing::InBackground);
        Painted();
        ASSERT_TRUE(map.DrawsInBackground());
        EXPECT_TRUE(opaque) << "every paint covers the whole box";
        ASSERT_TRUE(WaitForExactPicture());
    }

    // What a paint of the box shows now.
    QImage Painted()
    {
        QImage box(Box, QImage::Format_RGB32);
        box.fill(Qt::magenta);
        QPainter canvas(&box);
        map.Paint(canvas);
        return box;
    }

    QImage Exact(const MapView& view) const
    {
        QImage image(view.Width, view.Height, QImage::Format_RGB32);
        MapPainter().Paint(image, document->Layers(), view);
        return image;
    }

    QImage Preview(const QImage& picture, const MapView& shown, QPoint offset = {}) const
    {
        QImage box(Box, QImage::Format_RGB32);
        QPainter painter(&box);
        DrawMapPreview(painter, picture, shown, map.View(), offset);
        return box;
    }

    // Runs the event loop until the buffer holds the current view's picture (a minute at most:
    // only a hang fails it).
    bool WaitForExactPicture()
    {
        QElapsedTimer clock;
        clock.start();
        while (!(map.BufferView() == map.View())) {
            if (clock.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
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

    std::shared_ptr<const Document> document;
    MapDisplay map;
    int updates = 0;
    bool opaque = false;
};

// The first picture of a document decides where the next ones are drawn: measured against the
// budget on the display's clock, or as the mode says.
TEST_F(MapDisplayTest, TheFirstPictureChoosesWhereTheDocumentIsDrawn)
{
    struct Case {
        const char* name;
        MapDrawing drawing;
        std::chrono::milliseconds clockStep; // how far the clock moves at each reading
        bool background;
    };
    const Case cases[] = {
        {"measured, quick", MapDrawing::Measured, 0ms, false},
        {"measured, just under the budget", MapDrawing::Measured, FirstPaintBudget - 1ms, false},
        {"measured, at the budget", MapDrawing::Measured, FirstPaintBudget, true},
        {"in the handler however slow", MapDrawing::InHandler, 1000ms, false},
        {"in the background however quick", MapDrawing::InBackground, 0ms, true},
    };
    for (const Case& c : cases) {
        MapDisplay display;
        auto now = PaintStop::Clock::time_point();
        display.SetClock([&] { return now += c.clockStep; });
        display.SetDrawing(c.drawing);
        display.SetBoxSize(Box);
        display.CreateBuffer();
        document = ManyShapes(ShapeKind::Polygons, 300);
        display.SetDocument(document);
        display.FitToDocument();
        QImage box(Box, QImage::Format_RGB32);
        QPainter canvas(&box);
        ASSERT_TRUE(display.Paint(canvas)) << c.name;
        EXPECT_EQ(display.DrawsInBackground(), c.background) << c.name;
        if (!c.background) {
            EXPECT_TRUE(display.BufferView() == display.View()) << c.name;
            EXPECT_TRUE(*display.Buffer() == Exact(display.View())) << c.name;
        }
        // A new document is measured anew.
        display.SetDocument(document);
        EXPECT_FALSE(display.DrawsInBackground()) << c.name;
    }
}

// A new record mask drops the pictures drawn before: the next one, drawn in the handler or on
// the renderer's thread, shows only the records the mask keeps, and so does a new document.
TEST_F(MapDisplayTest, ARecordMaskIsDrawnWhereverThePictureIsDrawn)
{
    const MapDrawing drawings[] = {MapDrawing::InHandler, MapDrawing::InBackground};
    for (const MapDrawing drawing : drawings) {
        SCOPED_TRACE(drawing == MapDrawing::InHandler ? "in the handler" : "in the background");
        Show(ManyShapes(ShapeKind::Polygons, 3000), drawing);
        Painted();
        ASSERT_TRUE(WaitForExactPicture());
        const QImage all = *map.Buffer();

        auto half = std::make_shared<RecordMask>(static_cast<std::size_t>(document->ShownCount()));
        for (std::size_t i = 0; i < half->size(); i += 2)
            (*half)[i] = 1;
        map.SetDrawnRecords(half);
        EXPECT_FALSE(map.BufferView()) << "the old picture no longer shows the map";
        Painted();
        ASSERT_TRUE(WaitForExactPicture());
        QImage masked(Box, QImage::Format_RGB32);
        MapPainter().Paint(masked, document->Layers(), ScreenMapping(map.View(), half));
        EXPECT_TRUE(*map.Buffer() == masked);
        EXPECT_FALSE(*map.Buffer() == all);

        map.SetDocument(document);
        EXPECT_EQ(map.DrawnRecords(), nullptr) << "a document starts with every record drawn";
        map.SetDrawnRecords(nullptr);
        Painted();
        ASSERT_TRUE(WaitForExactPicture());
        EXPECT_TRUE(*map.Buffer() == all);
    }
}

TEST_F(MapDisplayTest, WheelTurnsShowTheOldPictureScaledUntilTheLastViewsPictureComes)
{
    ShowInBackground();
    for (int turn = 0; turn < 6; ++turn) {
        const QImage before = *map.Buffer();
        const MapView shown = *map.BufferView();
        ASSERT_TRUE(map.Zoom({150 + 10 * turn, 120}, turn == 4 ? -120 : 120));
        // No event is handled between the turn and this paint: the picture cannot have come.
        EXPECT_TRUE(Painted() == Preview(before, shown)) << "turn " << turn;
        EXPECT_FALSE(map.BufferView() == map.View());
    }
    ASSERT_TRUE(WaitForExactPicture());
    const MapView last = map.View();
    EXPECT_TRUE(*map.Buffer() == Exact(last));
    EXPECT_TRUE(Painted() == *map.Buffer());
}

// A reload of unchanged files lets the document go and shows it again: its last picture stands
// in until the new one comes. Another document, or the records a filter draws, never show it.
TEST_F(MapDisplayTest, TheSameDocumentShownAgainShowsItsLastPictureUntilTheNewOneComes)
{
    ShowInBackground();
    const QImage last = *map.Buffer();
    const MapView lastView = *map.BufferView();
    QImage empty(Box, QImage::Format_RGB32);
    empty.fill(MapBackgroundColor);

    map.SetDocument(nullptr);
    map.SetDocument(document);
    map.RecreateBuffer();
    map.FitToDocument();
    // No event is handled before these paints: the new picture cannot have come.
    EXPECT_TRUE(Painted() == last) << "the last picture, in the same view";
    map.Zoom({100, 100}, 120);
    EXPECT_TRUE(Painted() == Preview(last, lastView));
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*map.Buffer() == Exact(map.View()));

    const std::shared_ptr<const Document> shown = document;
    map.SetDocument(ManyShapes(ShapeKind::Polygons, 3000, 9));
    map.FitToDocument();
    EXPECT_TRUE(Painted() == empty) << "another document's map stood in";
    map.SetDocument(shown);
    map.FitToDocument();
    EXPECT_TRUE(Painted() == empty) << "a picture kept past another document";
    ASSERT_TRUE(WaitForExactPicture());

    map.SetDrawnRecords(std::make_shared<RecordMask>(static_cast<std::size_t>(shown->ShownCount()), std::uint8_t{1}));
    Painted();
    ASSERT_TRUE(WaitForExactPicture());
    map.SetDocument(nullptr);
    map.SetDocument(shown);
    map.FitToDocument();
    EXPECT_TRUE(Painted() == empty) << "a filtered picture stood in for the whole map";
}

TEST_F(MapDisplayTest, DragShiftsThePictureAndTheReleaseBringsTheNewOne)
{
    ShowInBackground();
    const QImage before = *map.Buffer();
    const MapView shown = *map.BufferView();
    const MapView fitted = map.View();
    map.Press(Qt::LeftButton, {100, 100});
    map.Move(Qt::LeftButton, {140, 90});
    EXPECT_TRUE(map.Dragging());
    QImage shifted(Box, QImage::Format_RGB32);
    shifted.fill(MapBackgroundColor);
    QPainter(&shifted).drawImage(QPoint(40, -10), before);
    EXPECT_TRUE(Painted() == shifted);
    EXPECT_TRUE(map.View() == fitted) << "the view moves at the release only";

    EXPECT_FALSE(map.Release(Qt::LeftButton, {140, 90})) << "a drag is no click";
    EXPECT_TRUE(map.View() == DragBy(fitted, {100, 100}, {140, 90}));
    EXPECT_TRUE(Painted() == Preview(before, shown));
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*map.Buffer() == Exact(map.View()));
}

TEST_F(MapDisplayTest, AWheelTurnWhileDraggingIsDrawnInTheBackgroundToo)
{
    ShowInBackground();
    map.Press(Qt::LeftButton, {100, 100});
    map.Move(Qt::LeftButton, {110, 100});
    ASSERT_TRUE(map.Zoom({100, 100}, 120));
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(map.Dragging());
    QImage shifted(Box, QImage::Format_RGB32);
    shifted.fill(MapBackgroundColor);
    QPainter(&shifted).drawImage(QPoint(10, 0), Exact(map.View()));
    EXPECT_TRUE(Painted() == shifted);
}

TEST_F(MapDisplayTest, TheHighlightLiesOverThePicturesAndPreviewsWithoutANewDrawing)
{
    ShowInBackground();
    for (int y = 40; y < Box.height() && !map.Selected(); y += 20)
        for (int x = 40; x < Box.width() && !map.Selected(); x += 20) {
            map.Press(Qt::LeftButton, {x, y});
            if (const std::optional<MapClick> click = map.Release(Qt::LeftButton, {x, y}))
                map.SetSelected(click->Record);
        }
    ASSERT_TRUE(map.Selected());
    EXPECT_TRUE(map.BufferView() == map.View()) << "the picture drawn before still stands";
    EXPECT_TRUE(*map.Buffer() == Exact(map.View())) << "the picture holds the map alone";
    EXPECT_GT(HighlightedPixels(Painted(), *map.Buffer()), 20);

    const QImage before = *map.Buffer();
    const MapView shown = *map.BufferView();
    ASSERT_TRUE(map.Zoom({150, 120}, 120));
    EXPECT_GT(HighlightedPixels(Painted(), Preview(before, shown)), 20);
    ASSERT_TRUE(WaitForExactPicture());
    EXPECT_TRUE(*map.Buffer() == Exact(map.View()));
    EXPECT_GT(HighlightedPixels(Painted(), *map.Buffer()), 20);
}

// In the handler the buffer holds the highlight; the drag preview is the buffer shifted, and a
// wheel turn during the drag draws the buffer at the new view at once.
TEST_F(MapDisplayTest, InTheHandlerTheBufferHoldsThePictureAndTheHighlight)
{
    Show(ManyShapes(ShapeKind::Polygons, 300), MapDrawing::InHandler);
    EXPECT_TRUE(Painted() == Exact(map.View()));
    EXPECT_FALSE(map.DrawsInBackground());
    EXPECT_FALSE(opaque);
    map.SetSelected(7);
    const QImage marked = Painted();
    EXPECT_GT(HighlightedPixels(marked, Exact(map.View())), 0);
    EXPECT_TRUE(*map.Buffer() == marked);

    map.Press(Qt::LeftButton, {100, 100});
    map.Move(Qt::LeftButton, {110, 100});
    ASSERT_TRUE(map.Zoom({110, 100}, 120));
    EXPECT_TRUE(map.BufferView() == map.View()) << "drawn at the turn";
    QImage shifted(Box, QImage::Format_RGB32);
    shifted.fill(MapBackgroundColor);
    QPainter(&shifted).drawImage(QPoint(10, 0), *map.Buffer());
    EXPECT_TRUE(Painted() == shifted);
}

// A left press and release within two pixels is a click, and selects what lay under the press;
// anything else is none. Only a left drag moves the map.
TEST_F(MapDisplayTest, ClickOrDrag)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint release;
        bool click;
        bool moves;
    };
    const Case cases[] = {
        {"still", Qt::LeftButton, {0, 0}, true, false},
        {"two pixels off", Qt::LeftButton, {2, -2}, true, true},
        {"three pixels off", Qt::LeftButton, {3, 0}, false, true},
        {"right button", Qt::RightButton, {30, 0}, false, false},
    };
    Show(ManyShapes(ShapeKind::Polygons, 300), MapDrawing::InHandler);
    for (const Case& c : cases) {
        map.FitToDocument();
        const MapView before = map.View();
        const QPoint press(320, 170);
        map.Press(c.button, press);
        if (c.release != QPoint())
            map.Move(c.button, press + c.release);
        const std::optional<MapClick> click = map.Release(c.button, press + c.release);
        EXPECT_EQ(click.has_value(), c.click) << c.name;
        EXPECT_EQ(!(map.View() == before), c.moves) << c.name;
        EXPECT_FALSE(map.Dragging()) << c.name;
    }
}

// The owner hears of every change of the view, whatever made it, and of the view it changed to
// (the window's accessible description follows it); a click or a refused turn changes nothing.
TEST_F(MapDisplayTest, EveryChangeOfTheViewIsTold)
{
    struct Case {
        const char* name;
        std::function<void(MapDisplay&)> act;
        bool told;
    };
    const Case cases[] = {
        {"fit", [](MapDisplay& m) { m.SetView({1, 0, 0, Box.width(), Box.height()}); m.FitToDocument(); }, true},
        {"wheel", [](MapDisplay& m) { m.Zoom({100, 100}, 120); }, true},
        {"drag", [](MapDisplay& m) { m.Press(Qt::LeftButton, {100, 100}); m.Move(Qt::LeftButton, {140, 90}); m.Release(Qt::LeftButton, {140, 90}); }, true},
        {"click", [](MapDisplay& m) { m.Press(Qt::LeftButton, {100, 100}); m.Release(Qt::LeftButton, {100, 100}); }, false},
        {"right-button drag", [](MapDisplay& m) { m.Press(Qt::RightButton, {100, 100}); m.Move(Qt::RightButton, {140, 90}); m.Release(Qt::RightButton, {140, 90}); }, false},
    };
    Show(ManyShapes(ShapeKind::Polygons, 300), MapDrawing::InHandler);
    for (const Case& c : cases) {
        std::optional<MapView> told;
        map.SetOnViewChanged([&] { told = map.View(); });
        c.act(map);
        EXPECT_EQ(told.has_value(), c.told) << c.name;
        if (told) {
            EXPECT_TRUE(*told == map.View()) << c.name << ": the last one told is the view now";
        }
    }
    map.SetOnViewChanged({});
}

TEST_F(MapDisplayTest, WithoutADocumentTheMouseAndTheWheelDoNothing)
{
    Show(nullptr, MapDrawing::InHandler);
    const MapView before = map.View();
    EXPECT_FALSE(map.Zoom({10, 10}, 120));
    map.Press(Qt::LeftButton, {10, 10});
    map.Move(Qt::LeftButton, {40, 10});
    EXPECT_FALSE(map.Release(Qt::LeftButton, {40, 10}));
    EXPECT_FALSE(map.Dragging());
    EXPECT_TRUE(map.View() == before);
    QImage background(Box, QImage::Format_RGB32);
    background.fill(MapBackgroundColor);
    EXPECT_TRUE(Painted() == background);
}

// While the window is moved or sized the box shows nothing new and no picture is asked for.
TEST_F(MapDisplayTest, NothingIsPaintedWhileSizing)
{
    ShowInBackground();
    map.SetSizing(true);
    EXPECT_FALSE(opaque);
    QImage box(Box, QImage::Format_RGB32);
    QPainter canvas(&box);
    EXPECT_FALSE(map.Paint(canvas));
    map.SetSizing(false);
    EXPECT_TRUE(opaque);
}

// A paint of the box as a screen of ratio device pixels per pixel has it painted.
QImage PaintedAt(MapDisplay& map, double ratio)
{
    QImage box(DeviceLength(Box.width(), ratio), DeviceLength(Box.height(), ratio), QImage::Format_RGB32);
    box.setDevicePixelRatio(ratio);
    box.fill(Qt::magenta);
    QPainter canvas(&box);
    map.SetDevicePixelRatio(ratio);
    map.Paint(canvas);
    return box;
}

QImage ExactAt(const Document& document, const MapView& view, double ratio)
{
    const ScreenMapping mapping = ScreenMapping(view).ForPicture({ratio, false});
    QImage image(mapping.Width, mapping.Height, QImage::Format_RGB32);
    MapPainter().Paint(image, document.Layers(), mapping);
    return image;
}

// The screen's ratio changes, as when the window moves to another screen: the next paint draws at
// the new ratio, in the handler and in the background alike, the view staying in box pixels.
TEST_F(MapDisplayTest, ARatioChangeRedrawsAtTheNewRatio)
{
    Show(ManyShapes(ShapeKind::Polygons, 300), MapDrawing::InHandler);
    Painted();
    const MapView view = map.View();
    for (const double ratio : {2.0, 1.5, 1.0}) {
        SCOPED_TRACE(ratio);
        const QImage box = PaintedAt(map, ratio);
        EXPECT_EQ(map.View(), view);
        ASSERT_TRUE(map.Buffer() != nullptr);
        EXPECT_EQ(map.Buffer()->size(), box.size());
        EXPECT_EQ(map.Buffer()->devicePixelRatio(), ratio);
        EXPECT_EQ(map.BufferStyle().Ratio, ratio);
        QImage shown = box;
        shown.setDevicePixelRatio(1);
        EXPECT_TRUE(shown == ExactAt(*document, view, ratio)) << "the box shows the buffer pixel for pixel";
    }
}

TEST_F(MapDisplayTest, InTheBackgroundARatioChangeShowsThePreviewUntilThePictureAtTheNewRatioComes)
{
    ShowInBackground();
    map.SetSelected(0);
    const QImage before = *map.Buffer();
    PaintedAt(map, 2);
    EXPECT_EQ(map.BufferStyle().Ratio, 1) << "the old picture stands in, scaled";
    QElapsedTimer clock;
    clock.start();
    while (map.BufferStyle().Ratio != 2 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(map.BufferStyle().Ratio, 2);
    EXPECT_EQ(*map.BufferView(), map.View());
    EXPECT_EQ(map.Buffer()->size(), before.size() * 2);
    EXPECT_EQ(map.Buffer()->devicePixelRatio(), 2);
    QImage picture = *map.Buffer();
    picture.setDevicePixelRatio(1);
    EXPECT_TRUE(picture == ExactAt(*document, map.View(), 2));
    // The box shows it with the selection's highlight over it, in device pixels.
    QImage shown = PaintedAt(map, 2);
    shown.setDevicePixelRatio(1);
    QImage highlighted = ExactAt(*document, map.View(), 2);
    DrawHighlight(highlighted, document->Layers(), ScreenMapping(map.View()).ForPicture({2, false}), 0);
    EXPECT_TRUE(shown == highlighted);
}

} // namespace
} // namespace quenby::test
