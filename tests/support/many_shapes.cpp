/*
 * Generates a repeatable main file of random shapes. One seeded generator feeds each choice in
 * turn, so adding, removing or moving a draw changes the shapes after it. Polygons and polylines
 * get the same coordinates for the same seed, because their kind matters only when the record is
 * written.
 */
#include "support/many_shapes.h"

#include <cstdint>

namespace quenby::test {

namespace {

// A small deterministic generator (SplitMix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double Uniform(double lo, double hi)
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits fit a double exactly; scaled by 2^-53 they give a fraction from 0 to
        // just below 1.
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    // Both ends are included: Int(3, 9) draws from 3 to just under 10 and cuts off the fraction.
    // The cut goes towards zero, so lo must not be negative.
    int Int(int lo, int hi) { return static_cast<int>(Uniform(lo, hi + 1 - 1e-9)); }

private:
    std::uint64_t state_;
};

void AddRing(Random& random, double cx, double cy, double radius, std::vector<XY>& points)
{
    const int count = random.Int(3, 9);
    for (int i = 0; i < count; ++i)
        points.push_back({cx + random.Uniform(-radius, radius), cy + random.Uniform(-radius, radius)});
    // Closes the ring with its own first point, counted from the end because points may already
    // hold another ring: with 6 points before and 5 new ones, index 11 - 5 = 6.
    points.push_back(points[points.size() - static_cast<std::size_t>(count)]);
}

} // namespace

MainFileBuilder ManyShapesFile(ShapeKind kind, int count, unsigned seed)
{
    Random random(seed);
    MainFileBuilder file;
    for (int n = 0; n < count; ++n) {
        const double cx = random.Uniform(0, 100), cy = random.Uniform(0, 50);
        if (kind == ShapeKind::Points) {
            file.Point({cx, cy});
            continue;
        }
        const double radius = random.Uniform(0.01, 4);
        std::vector<std::int32_t> parts{0};
        std::vector<XY> points;
        AddRing(random, cx, cy, radius, points);
        if (random.Int(0, 4) == 0) {
            // Must come before AddRing, while the size is still the index of the second part's
            // first point.
            parts.push_back(static_cast<std::int32_t>(points.size()));
            AddRing(random, cx + radius, cy, radius / 2, points);
        }
        std::optional<std::vector<double>> box;
        if (n % 50 == 49)
            box = std::vector<double>{cx, cy, cx + 0.5, cy + 0.5};
        if (kind == ShapeKind::Polygons)
            file.Polygon(parts, points, box);
        else
            file.Polyline(parts, points, box);
    }
    return file;
}

} // namespace quenby::test
