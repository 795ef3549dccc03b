/*
 * Checks that pictures drawn on the renderer's own thread equal those MapPainter draws directly,
 * and that requests can be replaced, cancelled or cut short. Request returns a number that
 * WaitFinished and the delivered Picture carry on, which ties a picture to its view. A document is
 * shared with the drawing thread, so its use count tells whether that thread has let go of it.
 */
#include "view/map_renderer.h"

#include "support/render_fixture.h"

#include "view/map_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

// Polls condition for up to a minute.
bool WaitUntil(const auto& condition)
{
    for (int i = 0; i < 60000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Draws on the calling thread with a new MapPainter. The tests compare whole images with ==, so a
// single differing pixel fails them.
QImage Reference(const Document& document, const MapView& view)
{
    QImage image(view.Width, view.Height, QImage::Format_RGB32);
    MapPainter painter;
    painter.Paint(image, document.Layers(), view);
    return image;
}

TEST(MapRenderer, PicturesEqualTheOnesDrawnInTheHandler)
{
    const auto document = ManyShapes(ShapeKind::Polygons, 20000);
    // One renderer serves all the views, so that later pictures can be drawn into recycled images.
    MapRenderer renderer;
    for (const NamedView& v : ViewsOf(*document, 643, 344)) {
        const std::uint64_t request = renderer.Request(document, v.view);
        const auto picture = renderer.WaitFinished(request, 60s);
        ASSERT_TRUE(picture) << v.name;
        EXPECT_EQ(picture->Request, request);
        EXPECT_EQ(picture->View, v.view);
        EXPECT_FALSE(picture->Error);
        // This comparison has to come before the recycling, which moves the image out of the
        // picture.
        EXPECT_TRUE(picture->Image == Reference(*document, v.view)) << v.name;
        // The next pictures are painted over this one's pixels: they must cover them all.
        renderer.Recycle(std::move(picture->Image));
    }
}

TEST(MapRenderer, AfterABurstOfRequestsOnlyTheLastOnesPictureComes)
{
    const auto document = ManyShapes(ShapeKind::Polylines, 30000, 5);
    MapRenderer renderer;
    // Guards delivered, which the drawing thread appends to while the test thread reads it.
    std::mutex mutex;
    std::vector<MapRenderer::Picture> delivered;
    // Taken on the drawing thread as each picture is finished, so none can be missed.
    QObject::connect(&renderer, &MapRenderer::Finished, &renderer, [&] {
        if (auto picture = renderer.TakeFinished()) {
            const std::lock_guard lock(mutex);
            delivered.push_back(std::move(*picture));
        }
    }, Qt::DirectConnection);

    MapView view = ViewsOf(*document, 643, 344).front().view;
    std::vector<MapView> views;
    std::uint64_t last = 0;
    for (int turn = 0; turn < 12; ++turn) {
        // Three steps in, then one out, with the cursor moving right from x 100 to 320, so
        // consecutive requests ask for different views.
        view = *ZoomAt(view, {100 + 20 * turn, 80}, turn % 4 == 3 ? -120 : 120);
        views.push_back(view);
        last = renderer.Request(document, view);
    }
    // The drawing thread hands a picture over just after it stops counting as busy: waiting
    // for the end of the drawing alone may look before the last picture has come.
    ASSERT_TRUE(WaitUntil([&] {
        const std::lock_guard lock(mutex);
        return !renderer.Busy() && !delivered.empty() && delivered.back().Request == last;
    }));
    const std::lock_guard lock(mutex);
    EXPECT_EQ(delivered.back().View, views.back());
    EXPECT_TRUE(delivered.back().Image == Reference(*document, views.back()));
    // How many earlier pictures get finished depends on timing, so only their order is checked:
    // request numbers must strictly rise. With a single picture the loop does not run.
    for (std::size_t i = 1; i < delivered.size(); ++i)
        EXPECT_LT(delivered[i - 1].Request, delivered[i].Request) << "an older picture after a newer one";
}

TEST(MapRenderer, CancelLetsGoOfTheDocumentAndDeliversNothing)
{
    std::shared_ptr<const Document> document = ManyShapes(ShapeKind::Polygons, 40000, 6);
    const MapView fitted = ViewsOf(*document, 643, 344).front().view;
    MapRenderer renderer;
    renderer.Request(document, fitted);
    renderer.Request(document, *ZoomAt(fitted, {10, 10}, 120));
    renderer.Cancel();
    // The count is read right after Cancel returns, so Cancel itself must wait until both the
    // running and the waiting request have dropped the document. The 1 left is this test's own
    // pointer.
    EXPECT_EQ(document.use_count(), 1) << "the drawing thread still holds the document";
    EXPECT_FALSE(renderer.TakeFinished());
    EXPECT_FALSE(renderer.Busy());

    // The document may go now; the renderer works on.
    document.reset();
    const auto other = ManyShapes(ShapeKind::Points, 100, 7);
    const MapView view = ViewsOf(*other, 200, 100).front().view;
    const auto picture = renderer.WaitFinished(renderer.Request(other, view), 60s);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->Image == Reference(*other, view));
}

TEST(MapRenderer, EndsWhileDrawingAndGivesAnEmptyBoxANullPicture)
{
    auto document = ManyShapes(ShapeKind::Polygons, 40000, 8);
    {
        // The inner scope destroys the renderer straight after the request, probably in
        // mid-drawing. Its destructor must release the document before it returns, or the count
        // below would be 2 or more.
        MapRenderer renderer;
        renderer.Request(document, ViewsOf(*document, 643, 344).front().view);
    }
    EXPECT_EQ(document.use_count(), 1);

    MapRenderer renderer;
    // A box of width 0 still gets an answer, a picture with a null image, so a caller waiting for
    // this request is not left to time out.
    const auto picture = renderer.WaitFinished(renderer.Request(document, {1.0, 0, 0, 0, 344}), 60s);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->Image.isNull());
}

} // namespace
} // namespace quenby::test
