#include "view/parallel_map_painter.h"

#include "support/render_fixture.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"
#include "view/map_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace quenby::test {
namespace {

QImage PaintedBy(auto& painter, const Document& document, const MapView& view)
{
    QImage image(view.Width, view.Height, QImage::Format_RGB32);
    painter.Paint(image, document.Layers(), view);
    return image;
}

// The first pixel where two pictures differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

// The same at a device pixel ratio, where a marker is a larger stamp of two inks.
void ExpectSamePicturesAt(const Document& document, int width, int height, PictureStyle style, const std::string& what)
{
    ParallelMapPainter two(2);
    for (const NamedView& v : ViewsOf(document, width, height)) {
        const ScreenMapping mapping = ScreenMapping(v.view).ForPicture(style);
        QImage expected(mapping.Width, mapping.Height, QImage::Format_RGB32);
        MapPainter().Paint(expected, document.Layers(), mapping);
        QImage got(mapping.Width, mapping.Height, QImage::Format_RGB32);
        two.Paint(got, document.Layers(), mapping);
        EXPECT_TRUE(got == expected) << what << " at " << style.Ratio << ", " << v.name << ": "
                                     << FirstDifference(got, expected);
    }
}

void ExpectSamePictures(const Document& document, int width, int height, const std::string& what)
{
    MapPainter reference;
    ParallelMapPainter one(1), two(2), three(3);
    for (const NamedView& v : ViewsOf(document, width, height)) {
        const QImage expected = PaintedBy(reference, document, v.view);
        for (auto* painter : {&one, &two, &three}) {
            const QImage got = PaintedBy(*painter, document, v.view);
            EXPECT_TRUE(got == expected) << what << ", " << v.name << ": " << FirstDifference(got, expected);
        }
    }
}

TEST(ParallelMapPainter, PaintsWhatMapPainterPaintsPixelForPixel)
{
    // Overlapping shapes in runs of many records: a run drawn out of order would show.
    ExpectSamePictures(*ManyShapes(ShapeKind::Polygons, 20000), 643, 344, "polygons");
    ExpectSamePictures(*ManyShapes(ShapeKind::Polylines, 20000, 2), 643, 344, "polylines");
    ExpectSamePictures(*ManyShapes(ShapeKind::Points, 30000, 3), 643, 344, "points");
    ExpectSamePictures(*ManyShapes(ShapeKind::Polygons, 500, 4), 301, 157, "few polygons, odd box");
}

// Points piled on one another by the dozen, read as points and as multipoints: every marker
// drawn in order or only the last of each pile must give the same picture.
TEST(ParallelMapPainter, PaintsPiledMarkersAsMapPainterDoes)
{
    struct Case {
        const char* name;
        int count;
        int columns; // piles across and down, spread over 40 x 20 file units
        int rows;
        bool multipoint;
    };
    for (const Case& c : {Case{"piles", 20000, 40, 25, false}, Case{"piles in multipoints", 20000, 40, 25, true},
                          Case{"one pile", 3000, 1, 1, false}, Case{"a row of piles", 8000, 300, 1, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<XY> points;
        for (int i = 0; i < c.count; ++i) {
            const int column = i * 7919 % c.columns, row = i * 104729 % c.rows;
            points.push_back({30 + 40.0 * column / c.columns, 15 + 20.0 * row / c.rows});
        }
        MainFileBuilder file;
        if (c.multipoint) {
            for (std::size_t first = 0; first < points.size(); first += 1000)
                file.MultiPoint({points.begin() + static_cast<std::ptrdiff_t>(first),
                                 points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), first + 1000))});
        } else {
            for (const XY& p : points)
                file.Point(p);
        }
        const Document document(DataSetFromBytes(file.Bytes()));
        ExpectSamePictures(document, 643, 344, c.name);
        ExpectSamePictures(document, 37, 23, std::string(c.name) + ", tiny box");
        for (const double ratio : {1.5, 2.0, 3.0})
            ExpectSamePicturesAt(document, 160, 90, {ratio, false}, c.name);
    }
}

// Records too small to leave a mark from far away are passed over by their bounds; a record
// whose file box is smaller than its points (the box is read unchecked) is still drawn. Short
// polylines of a few pixels, many of one shape, some across the box's edges, are stamped.
TEST(ParallelMapPainter, PaintsSpecksAndRecordsWithWrongBoxesAsMapPainterDoes)
{
    struct Case {
        const char* name;
        bool polygons;
        double size;   // of each record's points, in file units, over a map of 40 x 20
        bool wrongBox; // each box is a point: the record's first one
        bool walks = false; // each record a walk of 2 to 9 random steps of up to size
    };
    for (const Case& c : {Case{"specks", false, 0.002, false}, Case{"polygon specks", true, 0.002, false},
                          Case{"small lines", false, 0.3, false}, Case{"wrong boxes", false, 2, true},
                          Case{"wrong polygon boxes", true, 0.5, true}, Case{"short walks", false, 0.15, false, true},
                          Case{"longer walks", false, 1.5, false, true}}) {
        SCOPED_TRACE(c.name);
        MainFileBuilder file;
        for (int i = 0; i < 6000; ++i) {
            const double x = 40.0 * (i * 7919 % 6000) / 6000, y = 20.0 * (i * 104729 % 6007) / 6007;
            std::vector<XY> points{{x, y}, {x + c.size, y + c.size / 3}, {x + c.size / 2, y + c.size}, {x, y}};
            if (c.walks) {
                points.resize(1);
                unsigned step = static_cast<unsigned>(i) * 2654435761u;
                for (int k = 2 + i % 8; k > 0; --k) {
                    step = step * 1103515245u + 12345u;
                    const double dx = c.size * ((step >> 8) % 201 - 100) / 100, dy = c.size * ((step >> 16) % 201 - 100) / 100;
                    points.push_back({points.back().X + dx, points.back().Y + dy});
                }
            }
            std::optional<std::vector<double>> box;
            if (c.wrongBox)
                box = std::vector<double>{x, y, x, y};
            if (c.polygons)
                file.Polygon({0}, points, box);
            else
                file.Polyline({0}, points, box);
        }
        const Document document(DataSetFromBytes(file.Bytes()));
        ExpectSamePictures(document, 643, 344, c.name);
        if (c.wrongBox) {
            ParallelMapPainter two(2);
            const MapView fitted = ViewsOf(document, 643, 344).front().view;
            QImage background(fitted.Width, fitted.Height, QImage::Format_RGB32);
            background.fill(MapBackgroundColor);
            EXPECT_FALSE(PaintedBy(two, document, fitted) == background) << "records with a point for a box vanished";
        }
    }
}

// A record whose box falls on two neighbouring pixels, or 2 × 2 of them where the picture draws
// those as their box, is drawn from its box alone when its one part reaches the box's sides; a
// record of two parts, or whose box is larger than its points, is not. Every kind in each picture,
// some of each on one pixel, two or more, going back and forth up to hundreds of points apart, at
// the ratios whose polylines take the one-pixel pen and at those that do not.
TEST(ParallelMapPainter, PaintsRecordsBetweenTwoPixelsAsMapPainterDoes)
{
    enum class Kind { BackAndForth, TwoParts, LargerBox, OnePoint };
    // Points of a record, and how many of them in a row lie at one end before it goes to the other.
    struct Course {
        int points;
        int run;
    };
    const Course courses[] = {{2, 1},  {3, 1},  {4, 1},  {5, 1},   {6, 1},    {7, 1},    {8, 1},    {9, 1},
                              {10, 1}, {11, 1}, {13, 1}, {16, 2},  {17, 3},   {500, 97}, {500, 101}, {1001, 99}};
    MainFileBuilder file;
    for (int i = 0; i < 8000; ++i) {
        const double x = 40.0 * (i * 7919 % 8000) / 8000, y = 20.0 * (i * 104729 % 8009) / 8009;
        // Across, up and down, or both; about half a pixel of the fitted view to a few.
        const double size = 0.01 + 0.01 * (i % 7);
        const double dx = i % 3 == 1 ? 0.0 : size, dy = i % 3 == 0 ? 0.0 : size * 0.7;
        const Kind kind = static_cast<Kind>(i % 4);
        Course course = courses[i / 4 % 16];
        if (kind != Kind::BackAndForth && course.points > 20)
            course = {2 + i % 6, 1};
        std::vector<XY> points;
        for (int k = 0; k < course.points; ++k)
            points.push_back(k / course.run % 2 ? XY{x + dx, y + dy} : XY{x + 0.001 * (k % 3) * dx, y + 0.001 * (k % 3) * dy});
        switch (kind) {
        case Kind::BackAndForth:
            file.Polyline({0}, points);
            break;
        case Kind::TwoParts: {
            // Each part keeps to one end of the box.
            const auto far = std::stable_partition(points.begin(), points.end(), [&](const XY& p) {
                return p.X < x + dx / 2 && p.Y < y + dy / 2;
            });
            file.Polyline({0, static_cast<std::int32_t>(far - points.begin())}, points);
            break;
        }
        case Kind::LargerBox:
            file.Polyline({0}, points, std::vector<double>{x - size, y - size, x + 2 * size, y + 2 * size});
            break;
        case Kind::OnePoint:
            file.Polyline({0}, {points.front()});
            break;
        }
    }
    const Document document(DataSetFromBytes(file.Bytes()));
    for (const PictureStyle style : {PictureStyle{1, false}, PictureStyle{1.25, false}, PictureStyle{2, false},
                                     PictureStyle{3, false}, PictureStyle{1, true}, PictureStyle{2, true}})
        for (const NamedView& v : ViewsOf(document, 643, 344)) {
            const ScreenMapping mapping = ScreenMapping(v.view).ForPicture(style);
            QImage expected(mapping.Width, mapping.Height, QImage::Format_RGB32);
            MapPainter().Paint(expected, document.Layers(), mapping);
            for (const int threads : {1, 2}) {
                QImage got(mapping.Width, mapping.Height, QImage::Format_RGB32);
                ParallelMapPainter(threads).Paint(got, document.Layers(), mapping);
                EXPECT_TRUE(got == expected) << "at " << style.Ratio << (style.Smooth ? " smooth, " : ", ") << v.name
                                             << ", " << threads << " threads: " << FirstDifference(got, expected);
            }
        }
}

// A filter's record mask: records left out leave no mark with either painter, and both painters
// agree on what is left.
TEST(ParallelMapPainter, DrawsOnlyTheRecordsTheMaskKeeps)
{
    struct Case {
        const char* what;
        std::shared_ptr<const Document> document;
    };
    const Case cases[] = {
        {"polygons", ManyShapes(ShapeKind::Polygons, 3000)},
        {"polylines", ManyShapes(ShapeKind::Polylines, 3000, 2)},
        {"points", ManyShapes(ShapeKind::Points, 3000, 3)},
        // Enough runs for the helper threads' marker layers, which read the mask on their own.
        {"many points", ManyShapes(ShapeKind::Points, 20000, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Document& document = *c.document;
        const auto count = static_cast<std::size_t>(document.ShownCount());
        const MapView view = ViewsOf(document, 301, 157).front().view;
        const auto paint = [&](auto& painter, std::shared_ptr<const RecordMask> mask) {
            QImage image(view.Width, view.Height, QImage::Format_RGB32);
            painter.Paint(image, document.Layers(), ScreenMapping(view, std::move(mask)));
            return image;
        };
        MapPainter reference;
        ParallelMapPainter two(2);
        const QImage all = paint(reference, nullptr);

        auto thirds = std::make_shared<RecordMask>(count);
        for (std::size_t i = 0; i < count; i += 3)
            (*thirds)[i] = 1;
        const QImage kept = paint(reference, thirds);
        EXPECT_FALSE(kept == all) << "the mask left nothing out";
        const QImage parallel = paint(two, thirds);
        EXPECT_TRUE(parallel == kept) << FirstDifference(parallel, kept);

        const QImage none = paint(two, std::make_shared<RecordMask>(count, std::uint8_t{0}));
        QImage background(view.Width, view.Height, QImage::Format_RGB32);
        background.fill(MapBackgroundColor);
        EXPECT_TRUE(none == background) << "a record left out was drawn: " << FirstDifference(none, background);

        // A mask shorter than the list draws none of the records past its end.
        const QImage cut = paint(two, std::make_shared<RecordMask>(count / 2, std::uint8_t{0}));
        EXPECT_TRUE(cut == background) << FirstDifference(cut, background);

        const QImage every = paint(two, std::make_shared<RecordMask>(count, std::uint8_t{1}));
        EXPECT_TRUE(every == all) << FirstDifference(every, all);
    }
}

TEST(ParallelMapPainter, PaintsRealFilesAsMapPainterDoes)
{
    const std::filesystem::path folder(QUENBY_REALDATA);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no real data at " << folder;
    for (const char* name : {"sf/nc.shp", "sf/olinda1.shp", "goshp/polygon.shp", "goshp/polyline.shp",
                             "goshp/point.shp", "goshp/multipoint.shp"}) {
        const Document document((folder / name).string());
        if (document.Extent())
            ExpectSamePictures(document, 643, 344, name);
    }
}

TEST(ParallelMapPainter, PaintsRealPolylinesSmoothedAsMapPainterDoes)
{
    // Smoothed polylines blend over one another: every pixel must get Qt's blends in Qt's order.
    const std::filesystem::path folder(QUENBY_REALDATA);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no real data at " << folder;
    for (const char* name : {"sf/storms_xyz.shp", "goshp/polyline.shp", "goshp/polylinez.shp"}) {
        const Document document((folder / name).string());
        if (!document.Extent())
            continue;
        for (const PictureStyle style : {PictureStyle{1, true}, PictureStyle{1.25, true}, PictureStyle{2, true}})
            for (const NamedView& v : ViewsOf(document, 643, 344)) {
                const ScreenMapping mapping = ScreenMapping(v.view).ForPicture(style);
                QImage expected(mapping.Width, mapping.Height, QImage::Format_RGB32);
                MapPainter().Paint(expected, document.Layers(), mapping);
                QImage got(mapping.Width, mapping.Height, QImage::Format_RGB32);
                ParallelMapPainter(2).Paint(got, document.Layers(), mapping);
                EXPECT_TRUE(got == expected) << name << " at " << style.Ratio << ", " << v.name << ": "
                                             << FirstDifference(got, expected);
            }
    }
}

TEST(ParallelMapPainter, GivesUpWhenTheFlagIsRaisedOrTheDeadlineHasPassed)
{
    QImage image(643, 344, QImage::Format_RGB32);
    for (const ShapeKind kind : {ShapeKind::Polygons, ShapeKind::Polylines, ShapeKind::Points}) {
        for (int threads : {1, 2}) {
            const auto document = ManyShapes(kind, 20000);
            const MapView fitted = ViewsOf(*document, 643, 344).front().view;
            ParallelMapPainter painter(threads);
            const std::atomic<bool> raised{true};
            EXPECT_FALSE(painter.Paint(image, document->Layers(), fitted, PaintStop{&raised}));
            EXPECT_FALSE(painter.Paint(image, document->Layers(), fitted,
                                       PaintStop{nullptr, PaintStop::Clock::now() - std::chrono::seconds(1)}));
            // Given up or not, the painter paints the next picture whole.
            const std::atomic<bool> lowered{false};
            EXPECT_TRUE(painter.Paint(image, document->Layers(), fitted, PaintStop{&lowered}));
            MapPainter reference;
            EXPECT_TRUE(image == PaintedBy(reference, *document, fitted));
        }
    }
    // A small map is never given up for the clock: it asks only after a thousand records.
    const auto small = ManyShapes(ShapeKind::Polygons, 100);
    ParallelMapPainter painter(2);
    EXPECT_TRUE(painter.Paint(image, small->Layers(), ViewsOf(*small, 643, 344).front().view,
                              PaintStop{nullptr, PaintStop::Clock::now() - std::chrono::seconds(1)}));
}

} // namespace
} // namespace quenby::test
