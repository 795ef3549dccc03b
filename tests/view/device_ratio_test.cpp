// Pictures drawn at a device pixel ratio: the same map as at ratio 1, on finer pixels, with
// outlines and markers as wide and large as one box pixel, sharp or smoothed.
#include "support/map_file.h"
#include "support/render_fixture.h"

#include "view/highlight_painter.h"
#include "view/map_painter.h"
#include "view/map_picture.h"
#include "view/parallel_map_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace quenby::test {
namespace {

constexpr QRgb Black = 0xFF000000;

QImage Painted(const MapLayers& layers, const MapView& view, PictureStyle style)
{
    const ScreenMapping mapping = ScreenMapping(view).ForPicture(style);
    QImage image(mapping.Width, mapping.Height, QImage::Format_RGB32);
    image.setDevicePixelRatio(style.Ratio);
    image.fill(Qt::red); // anything the painter leaves shows up
    ParallelMapPainter(2).Paint(image, layers, mapping);
    return image;
}

double Darkness(QRgb c)
{
    return 1 - (qRed(c) + qGreen(c) + qBlue(c)) / (3 * 255.0);
}

TEST(DeviceRatio, TheMappingPlacesPointsOnTheFinerPixelsOfTheSameView)
{
    const MapView view{0.0013, 500000, 250000, 643, 344};
    const ScreenMapping box(view);
    EXPECT_EQ(box.ForPicture({1, true}).Width, 643);
    for (const double ratio : {1.25, 1.5, 1.75, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const ScreenMapping device = box.ForPicture({ratio, false});
        EXPECT_EQ(device.Width, std::lround(643 * ratio));
        EXPECT_EQ(device.Height, std::lround(344 * ratio));
        EXPECT_EQ(device.View, box.View) << "the same part of the map";
        for (const TPoint p : {TPoint{box.View.Left, box.View.Top}, TPoint{500000, 250000}, TPoint{123456, 300001},
                               TPoint{box.View.Right, box.View.Bottom}}) {
            const TPoint s = box.ToScreen(p);
            const TPoint d = device.ToScreen(p);
            // Each box pixel covers ratio device pixels; the cut toward zero lands within them.
            EXPECT_LE(std::abs(d.X - s.X * ratio), ratio + 1) << p.X;
            EXPECT_LE(std::abs(d.Y - s.Y * ratio), ratio + 1) << p.Y;
        }
    }
    // At ratio 1 the mapping is the box's own, and so is every picture drawn with it.
    const ScreenMapping same = box.ForPicture({});
    EXPECT_EQ(same.Scale, box.Scale);
    EXPECT_EQ(same.Height, box.Height);
}

// Pixels of a ratio-1 picture with a black pixel within a pixel of them.
std::vector<bool> NearBlack(const QImage& image)
{
    std::vector<bool> near(static_cast<std::size_t>(image.width() * image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    if (image.rect().contains(p) && image.pixel(p) == Black)
                        near[static_cast<std::size_t>(y * image.width() + x)] = true;
                }
    return near;
}

// The picture at ratio 2, each 2 x 2 block averaged to one pixel (a box filter), has its outlines
// where the ratio-1 picture has them, within a pixel, and the ratio-1 outlines all show in it.
void ExpectOutlinesWhereRatioOneHasThem(const Document& document, const std::string& what)
{
    for (const NamedView& v : ViewsOf(document, 301, 157)) {
        SCOPED_TRACE(what + ", " + v.name);
        const QImage one = Painted(document.Layers(), v.view, {1, false});
        const QImage two = Painted(document.Layers(), v.view, {2, false});
        ASSERT_EQ(two.size(), one.size() * 2);
        QImage down(one.size(), QImage::Format_RGB32);
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                double dark = 0;
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    dark += Darkness(two.pixel(2 * x + d.x(), 2 * y + d.y())) / 4;
                down.setPixel(x, y, dark >= 0.5 ? Black : qRgb(255, 255, 255));
            }
        const std::vector<bool> nearOne = NearBlack(one);
        const std::vector<bool> nearDown = NearBlack(down);
        // Away from the box's edges: there, points just outside the view land on the edge pixel
        // at ratio 1 (the cut toward zero) and on no device pixel at ratio 2, and the half box
        // pixel below the last row shows at ratio 2 only.
        int strays = 0, missing = 0, outline = 0;
        for (int y = 1; y + 1 < one.height(); ++y)
            for (int x = 1; x + 1 < one.width(); ++x) {
                const auto i = static_cast<std::size_t>(y * one.width() + x);
                outline += one.pixel(x, y) == Black;
                strays += down.pixel(x, y) == Black && !nearOne[i];
                missing += one.pixel(x, y) == Black && !nearDown[i];
            }
        // A part whose points fall within one box pixel but two device pixels is drawn at ratio 2
        // only, and overlapping polygons cover one another's outlines pixel by pixel: among
        // thousands of small random shapes a few pixels, no more than one in a thousand.
        EXPECT_LE(strays, outline / 1000) << "outline pixels at ratio 2 away from every ratio-1 outline";
        EXPECT_LE(missing, outline / 1000) << "ratio-1 outline pixels with no ratio-2 outline near";
    }
}

TEST(DeviceRatio, AtRatioTwoTheOutlinesLieWhereRatioOneHasThem)
{
    ExpectOutlinesWhereRatioOneHasThem(*ManyShapes(ShapeKind::Polygons, 400, 7), "polygons");
    ExpectOutlinesWhereRatioOneHasThem(*ManyShapes(ShapeKind::Polylines, 300, 8), "polylines");
    const std::string nc = std::string(QUENBY_REALDATA) + "/sf/nc.shp";
    if (std::filesystem::exists(nc))
        ExpectOutlinesWhereRatioOneHasThem(Document(nc), "nc.shp");
}

// The most pixels a cut across a line of angle degrees (a column for a level line, a row for an
// upright one) finds touched, at most and in the middle of the line.
int WidestCut(const QImage& image, double degrees, bool smooth)
{
    const QRgb background = MapBackgroundColor;
    const double radians = degrees * std::numbers::pi / 180;
    const bool level = std::abs(std::cos(radians)) >= std::abs(std::sin(radians));
    const int cuts = level ? image.width() : image.height();
    int widest = 0;
    // The middle half of the line: away from its ends.
    for (int c = cuts * 3 / 8; c < cuts * 5 / 8; ++c) {
        int touched = 0;
        const int along = level ? image.height() : image.width();
        for (int a = 0; a < along; ++a) {
            const QRgb pixel = level ? image.pixel(c, a) : image.pixel(a, c);
            touched += smooth ? pixel != background : pixel == Black;
        }
        widest = std::max(widest, touched);
    }
    return widest;
}

TEST(DeviceRatio, OutlinesAreOneBoxPixelWideAtEveryRatio)
{
    // One straight polyline, and one polygon's edge, through the middle of the box at each
    // angle; a cut across a band of width w at that angle crosses at most w / cos + 1 pixels.
    struct Case {
        double ratio;
        bool smooth;
        double width; // device pixels
    };
    const Case cases[] = {{1, false, 1}, {1.25, false, 1}, {1.5, false, 2}, {2, false, 2},
                          {3, false, 3}, {1, true, 2},     {2, true, 4},    {1.5, true, 4}};
    for (const double degrees : {0.0, 10.0, 30.0, 45.0, 60.0, 80.0, 90.0}) {
        const double radians = degrees * std::numbers::pi / 180;
        const auto end = [&](double sign) {
            return MapXY{50 + std::llround(sign * 45 * std::cos(radians)),
                         50 + std::llround(sign * 45 * std::sin(radians))};
        };
        MapFile line;
        line.Polyline({0}, {end(-1), end(1)});
        // A polygon with the line as one edge, reaching far away from the box across it: down
        // from a level line, left of an upright one, so that no other edge crosses the cuts.
        const MapXY a = end(-1), b = end(1);
        const bool level = std::abs(std::cos(radians)) >= std::abs(std::sin(radians));
        MapFile polygon;
        if (level)
            polygon.Polygon({0}, {a, b, {b.X, -100000}, {a.X, -100000}, a});
        else
            polygon.Polygon({0}, {a, b, {-100000, b.Y}, {-100000, a.Y}, a});
        const double cross = std::max(std::abs(std::cos(radians)), std::abs(std::sin(radians)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, ratio " + std::to_string(c.ratio) +
                         (c.smooth ? ", smooth" : ""));
            const int most = static_cast<int>(std::floor(c.width / cross + 1e-9)) + 1;
            const QImage lineImage = Painted(line.Layers(), OneToOne(), {c.ratio, c.smooth});
            const int widest = WidestCut(lineImage, degrees, c.smooth);
            EXPECT_GE(widest, 1) << "the line is drawn";
            EXPECT_LE(widest, most) << "polyline";
            if (!c.smooth && c.ratio >= 1.5) {
                EXPECT_GE(widest, 2) << "a box pixel is more than one device pixel here";
            }
            // The polygon's edge: only its black (the white inside would count as touched).
            if (!c.smooth) {
                const QImage polygonImage = Painted(polygon.Layers(), OneToOne(), {c.ratio, c.smooth});
                EXPECT_LE(WidestCut(polygonImage, degrees, false), most) << "polygon edge";
            }
        }
    }
}

// A polyline of one part within 2 × 2 device pixels, reaching every side of its box, is drawn as
// its box's outline in every picture but the sharp one of ratio 1, whatever its points do
// inside: sharp at ratio 2 that is the box widened to 3 × 3 pixels, every one of them black. The
// sharp picture of ratio 1 still draws the points (Qt's pen leaves pixels of an L out), and a
// record of two parts is drawn from its points everywhere.
TEST(DeviceRatio, PolylinesWithinTwoByTwoPixelsAreDrawnAsTheirBox)
{
    const std::vector<std::vector<MapXY>> courses = {
        {{20, 20}, {21, 20}, {21, 21}},                     // an L
        {{20, 21}, {21, 21}, {20, 20}, {21, 20}},           // a Z
        {{20, 20}, {21, 21}, {20, 20}, {21, 21}, {21, 20}}, // to and fro on the diagonal
        {{21, 21}, {20, 21}, {20, 20}, {21, 20}, {21, 21}}, // the outline itself, the other way round
    };
    const auto black = [](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == Black;
        return n;
    };
    // Map units one device pixel apart.
    const auto viewAt = [](double ratio) { return MapView{1 / ratio, 20, 20, 40, 40}; };
    for (const PictureStyle style : {PictureStyle{1.25, false}, PictureStyle{2, false}, PictureStyle{1, true},
                                     PictureStyle{2, true}}) {
        SCOPED_TRACE("ratio " + std::to_string(style.Ratio) + (style.Smooth ? ", smooth" : ""));
        std::vector<QImage> pictures;
        for (const std::vector<MapXY>& course : courses) {
            MapFile file;
            file.Polyline({0}, course);
            pictures.push_back(Painted(file.Layers(), viewAt(style.Ratio), style));
            const ScreenMapping mapping = ScreenMapping(viewAt(style.Ratio)).ForPicture(style);
            QImage reference(mapping.Width, mapping.Height, QImage::Format_RGB32);
            MapPainter().Paint(reference, file.Layers(), mapping);
            EXPECT_TRUE(reference == pictures.back()) << "the reference painter draws it alike";
        }
        for (std::size_t i = 1; i < pictures.size(); ++i)
            EXPECT_TRUE(pictures[i] == pictures[0]) << "course " << i << " is drawn as the first";
        if (style.Ratio == 2 && !style.Smooth) {
            const ScreenMapping mapping = ScreenMapping(viewAt(2)).ForPicture(style);
            const TPoint corner = mapping.ToScreen({20, 21});
            const QRect box(corner.X - 1, corner.Y - 1, 3, 3);
            EXPECT_EQ(black(pictures[0], box), 9);
            EXPECT_EQ(black(pictures[0], pictures[0].rect()), 9);

            MapFile twoParts;
            twoParts.Polyline({0, 2}, courses[0]);
            EXPECT_LT(black(Painted(twoParts.Layers(), viewAt(2), style), box), 9) << "two parts";
        }
    }
    MapFile l;
    l.Polyline({0}, courses[0]);
    const int drawn = black(Painted(l.Layers(), viewAt(1), {1, false}), QRect(0, 0, 40, 40));
    EXPECT_GE(drawn, 1) << "Qt's L at ratio 1";
    EXPECT_LT(drawn, 4) << "Qt's L at ratio 1";
}

TEST(DeviceRatio, MarkersHighlightAndFrameGrowWithTheRatio)
{
    MapFile points;
    points.Point({50, 50});
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const ScreenMapping mapping = ScreenMapping(OneToOne()).ForPicture({ratio, false});
        QImage image = Painted(points.Layers(), OneToOne(), {ratio, false});
        // The marker covers about the 4 x 4 box pixels about its point, its rim included.
        QRect marker;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != MapBackgroundColor)
                    marker |= QRect(x, y, 1, 1);
        EXPECT_NEAR(marker.width(), 4 * ratio + 1, 1);
        EXPECT_NEAR(marker.height(), 4 * ratio + 1, 1);
        DrawHighlight(image, points.Layers(), mapping, 0);
        QRect highlight;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == HighlightColor)
                    highlight |= QRect(x, y, 1, 1);
        EXPECT_NEAR(highlight.width(), 8 * ratio + 1, 1);

        // The frame of a box-pixel line, drawn in box pixels on a picture of that ratio.
        QPainter canvas(&image);
        DrawMapFrame(canvas, 100, 100);
        canvas.end();
        const int frame = static_cast<int>(std::lround(ratio));
        for (int i = 0; i < image.width(); ++i) {
            EXPECT_EQ(image.pixel(i, frame - 1), Black) << i;
            EXPECT_NE(image.pixel(image.width() / 3, frame + 1), Black);
        }
    }
}

TEST(DeviceRatio, TheReferencePainterPaintsWhatTheTwoThreadOneDoes)
{
    for (const auto& [kind, count] :
         {std::pair{ShapeKind::Polygons, 3000}, {ShapeKind::Polylines, 3000}, {ShapeKind::Points, 20000}}) {
        const std::shared_ptr<const Document> document = ManyShapes(kind, count, 9);
        for (const PictureStyle style :
             {PictureStyle{1.5, false}, PictureStyle{2, false}, PictureStyle{2, true}, PictureStyle{3, false},
              PictureStyle{1, true}, PictureStyle{1.25, true}}) {
            const MapView view = FitToExtent(*document->Extent(), 301, 157, 0);
            const ScreenMapping mapping = ScreenMapping(view).ForPicture(style);
            QImage reference(mapping.Width, mapping.Height, QImage::Format_RGB32);
            MapPainter().Paint(reference, document->Layers(), mapping);
            EXPECT_TRUE(reference == Painted(document->Layers(), view, style))
                << static_cast<int>(kind) << " at " << style.Ratio << (style.Smooth ? " smooth" : "");
        }
    }
}

} // namespace
} // namespace quenby::test
