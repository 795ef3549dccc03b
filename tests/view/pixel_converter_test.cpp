#include "view/pixel_converter.h"

#include "view/screen_part.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace quenby {
namespace {

ScreenMapping MappingOf(TRect view, double scale, int height)
{
    ScreenMapping mapping;
    mapping.View = view;
    mapping.Scale = scale;
    mapping.Width = 643;
    mapping.Height = height;
    return mapping;
}

QPoint Expected(const ScreenMapping& mapping, TPoint p)
{
    const TPoint s = mapping.ToScreen(p);
    return QPoint(s.X, s.Y);
}

TEST(PixelConverter, PlacesEveryPointWhereTheExtendedProductDoes)
{
    // Scales whose products come out whole or a hair beside whole numbers: 0.3 times 10 is
    // 2.9999999999999998890 exactly, which double precision rounds up to 3 and the extended
    // product keeps below it.
    const double scales[] = {0.3, 0.1, 0.7, 1.0 / 3, 2.0 / 3, 0.5, 1, 2, 0.000643, 0.000643 * 1.25, 0.000643 * 2,
                             1e-6, 2.5e-6, 0.099, 0.1 * 1.75};
    const TRect views[] = {{0, 1000, 1000, 0}, {-777, 517496, 999222, -17496}, {123456, -50, 130000, -7000}};
    for (const double scale : scales)
        for (const TRect& view : views) {
            const ScreenMapping mapping = MappingOf(view, scale, 688);
            const PixelConverter pixels(mapping);
            // Three walks in steps of whole map units, as parts too: a step onto a product a
            // hair past a whole number leaves the pixel of the step before.
            std::vector<TPoint> parts[3];
            for (std::int32_t d = -3000; d <= 3000; ++d) {
                parts[0].push_back({view.Left + d, view.Bottom + 7 * d});
                parts[1].push_back({view.Left + 10 * d, view.Top - d});
                parts[2].push_back({view.Left + 1000 * d, view.Bottom + 999 * d});
            }
            for (const std::vector<TPoint>& part : parts) {
                for (const TPoint p : part)
                    ASSERT_EQ(pixels(p), Expected(mapping, p))
                        << "scale " << scale << ", point " << p.X << "," << p.Y << ", view left " << view.Left;
                std::vector<QPoint> expected;
                ScreenPart(part, mapping, expected);
                std::vector<QPoint> got(part.size());
                got.resize(pixels.ConvertPart(part, got.data()));
                ASSERT_EQ(got, expected) << "scale " << scale << ", view left " << view.Left;
            }
        }
    EXPECT_EQ(PixelConverter(MappingOf({0, 1000, 1000, 0}, 0.3, 100))({10, 10}), QPoint(2, 98));
}

TEST(PixelConverter, FarPointsAreClampedAsTheExtendedProductClampsThem)
{
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    const ScreenMapping mappings[] = {MappingOf({Min, Max, Max, Min}, 1e-6, 344),
                                      MappingOf({-10, 10, 10, -10}, 0.099, 344),
                                      MappingOf({-10, 10, 10, -10}, 200.0, 344)};
    const std::int32_t coordinates[] = {Min, Min + 1, -16777216, -16777215, -169467, -1, 0, 1, 84733, 84734,
                                        16777215, 16777216, 169467000, Max - 1, Max};
    for (const ScreenMapping& mapping : mappings) {
        const PixelConverter pixels(mapping);
        for (const std::int32_t x : coordinates)
            for (const std::int32_t y : coordinates)
                EXPECT_EQ(pixels({x, y}), Expected(mapping, {x, y})) << "scale " << mapping.Scale << ", " << x << "," << y;
    }
}

TEST(PixelConverter, RandomViewsAndPointsAgreeAndPartsDropTheSameRepeats)
{
    std::mt19937_64 random(24);
    std::uniform_int_distribution<std::int32_t> coordinate(-2000000000, 2000000000);
    std::uniform_real_distribution<double> exponent(-9, 0);
    std::uniform_int_distribution<int> step(-40, 40);
    for (int round = 0; round < 300; ++round) {
        const std::int32_t left = coordinate(random);
        const std::int32_t bottom = coordinate(random);
        const double scale = std::pow(10.0, exponent(random));
        const ScreenMapping mapping = MappingOf({left, bottom + 1000, left + 1000, bottom}, scale, 344);
        const PixelConverter pixels(mapping);
        // A walk in small steps: many points on the pixel of the one before.
        std::vector<TPoint> part;
        TPoint p{left + step(random) * 1000, bottom + step(random) * 1000};
        for (int i = 0; i < 2000; ++i) {
            const auto unit = static_cast<std::int32_t>(1 / scale / 4) + 1;
            p.X = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{p.X} + step(random) * std::int64_t{unit} / 8,
                                                                    -2100000000, 2100000000));
            p.Y = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{p.Y} + step(random) * std::int64_t{unit} / 8,
                                                                    -2100000000, 2100000000));
            part.push_back(p);
            ASSERT_EQ(pixels(p), Expected(mapping, p)) << "scale " << scale << ", point " << p.X << "," << p.Y;
        }
        std::vector<QPoint> expected;
        ScreenPart(part, mapping, expected);
        std::vector<QPoint> got(part.size());
        got.resize(pixels.ConvertPart(part, got.data()));
        ASSERT_EQ(got, expected) << "scale " << scale;
        ASSERT_LT(got.size(), part.size()) << "the walk should repeat pixels";
    }
}

// Where neighbouring columns and rows part, against a walk over every map unit between: at
// scales whose products land on whole numbers or a hair beside them, where a pixel is a few map
// units wide (no guess is needed) or millions (the guess must be right to the unit).
TEST(PixelConverter, FindsWhereNeighbouringColumnsAndRowsPart)
{
    std::mt19937_64 random(7);
    const double scales[] = {0.3, 0.1, 1.0 / 3, 0.5, 0.25, 0.000643, 0.000643 * 1.25, 0.099, 1e-6, 2.5e-6};
    const TRect views[] = {{0, 1000, 1000, 0}, {-777, 517496, 999222, -17496}, {123456, -50, 130000, -7000}};
    for (const double scale : scales)
        for (const TRect& view : views) {
            const ScreenMapping mapping = MappingOf(view, scale, 344);
            const PixelConverter pixels(mapping);
            const auto unitsPerPixel = static_cast<std::int32_t>(1 / scale);
            std::uniform_int_distribution<std::int32_t> offset(-3 * unitsPerPixel, 3 * unitsPerPixel);
            for (int round = 0; round < 20; ++round) {
                // A range over two neighbouring columns (rows), its ends up to a pixel from where
                // they part.
                const std::int32_t x = view.Left + offset(random);
                const int column = pixels({x, 0}).x() + 1;
                std::int32_t expectedX = x;
                while (pixels({expectedX, 0}).x() < column)
                    ++expectedX;
                const std::int32_t lowX = expectedX - 1 - round % 4 * unitsPerPixel / 4;
                const std::int32_t highX = expectedX + round % 3 * unitsPerPixel / 3;
                ASSERT_EQ(pixels.FirstXOfColumn(column, lowX, highX), expectedX)
                    << "scale " << scale << ", column " << column << " between " << lowX << " and " << highX;

                const std::int32_t y = view.Bottom + offset(random);
                const int row = pixels({0, y}).y() + 1;
                std::int32_t expectedY = y;
                while (pixels({0, expectedY}).y() < row)
                    --expectedY;
                const std::int32_t lowY = expectedY - round % 3 * unitsPerPixel / 3;
                const std::int32_t highY = expectedY + 1 + round % 4 * unitsPerPixel / 4;
                ASSERT_EQ(pixels.LastYOfRow(row, lowY, highY), expectedY)
                    << "scale " << scale << ", row " << row << " between " << lowY << " and " << highY;
            }
        }
}

// Where every column and row of a picture begins, found once for a paint: each edge's unit on
// its column (row) and the unit before it on the one before, at the scales above and where a map
// unit spans several pixels (some columns then begin at the same unit).
TEST(PixelConverter, FindsWhereEveryColumnAndRowOfThePictureBegins)
{
    const double scales[] = {0.3, 1.0 / 3, 0.25, 0.000643, 0.000643 * 1.25, 1e-6, 2.5, 7.0};
    const TRect views[] = {{0, 1000, 1000, 0}, {-777, 517496, 999222, -17496}, {123456, -50, 130000, -7000}};
    for (const double scale : scales)
        for (const TRect& view : views) {
            const ScreenMapping mapping = MappingOf(view, scale, 344);
            const PixelConverter pixels(mapping);
            const PixelEdges edges = pixels.Edges(643, 344);
            ASSERT_EQ(edges.FirstX.size(), 644u);
            ASSERT_EQ(edges.LastY.size(), 345u);
            const auto at = [&](std::int64_t x, std::int64_t y) {
                return Expected(mapping, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
            };
            for (int column = 0; column <= 643; ++column) {
                const std::int64_t x = edges.FirstX[static_cast<std::size_t>(column)];
                ASSERT_GE(at(x, view.Bottom).x(), column) << "scale " << scale << ", column " << column;
                ASSERT_LT(at(x - 1, view.Bottom).x(), column) << "scale " << scale << ", column " << column;
            }
            for (int row = 0; row <= 344; ++row) {
                const std::int64_t y = edges.LastY[static_cast<std::size_t>(row)];
                ASSERT_GE(at(view.Left, y).y(), row) << "scale " << scale << ", row " << row;
                ASSERT_LT(at(view.Left, y + 1).y(), row) << "scale " << scale << ", row " << row;
            }
        }
}

} // namespace
} // namespace quenby
