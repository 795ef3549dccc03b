// Writes the deterministic synthetic shapefiles the benchmarks read:
//   polylines.shp/.dbf  random walks, about 1 GiB of main file
//   polygons.shp/.dbf   small polygons, some of two parts, about 300 MB
//   points.shp/.dbf     10 million points
// all in geographic coordinates with a table of a few C and N fields.
#include "shapefile_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using quenby::bench::ShapefileWriter;

// SplitMix64: the same numbers on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

private:
    std::uint64_t state_;
};

std::vector<ShapefileWriter::Field> Fields()
{
    return {{"NAME", 'C', 24, 0}, {"ID", 'N', 10, 0}, {"VALUE", 'N', 12, 3}, {"CODE", 'C', 8, 0}};
}

void AddRow(ShapefileWriter& writer, Random& random, std::uint64_t index)
{
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", random.Uniform(-100000, 100000));
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", random.Int(0, 99999));
    writer.AddRow({"Feature " + std::to_string(index), std::to_string(index), value, code});
}

void Polylines(const std::string& base, std::uint64_t targetBytes)
{
    ShapefileWriter writer(base, 3, Fields());
    Random random(1);
    std::vector<std::int32_t> parts{0};
    std::vector<double> points;
    for (std::uint64_t n = 0; writer.ShpBytes() < targetBytes; ++n) {
        const int count = random.Int(10, 78);
        double x = random.Uniform(-170, 170), y = random.Uniform(-80, 80);
        points.clear();
        for (int i = 0; i < count; ++i) {
            x += random.Uniform(-0.01, 0.01);
            y += random.Uniform(-0.01, 0.01);
            points.push_back(x);
            points.push_back(y);
        }
        writer.AddPoly(parts, points);
        AddRow(writer, random, n);
    }
    writer.Finish();
}

void Ring(Random& random, double cx, double cy, double radius, std::vector<double>& points)
{
    const int count = random.Int(4, 12);
    const std::size_t first = points.size();
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * M_PI * i / count;
        const double r = radius * random.Uniform(0.7, 1.0);
        points.push_back(cx + r * std::cos(angle));
        points.push_back(cy + r * std::sin(angle));
    }
    points.push_back(points[first]);
    points.push_back(points[first + 1]);
}

void Polygons(const std::string& base, std::uint64_t targetBytes)
{
    ShapefileWriter writer(base, 5, Fields());
    Random random(2);
    std::vector<std::int32_t> parts;
    std::vector<double> points;
    for (std::uint64_t n = 0; writer.ShpBytes() < targetBytes; ++n) {
        const double cx = random.Uniform(-170, 170), cy = random.Uniform(-80, 80);
        const double radius = random.Uniform(0.001, 0.05);
        parts.assign(1, 0);
        points.clear();
        Ring(random, cx, cy, radius, points);
        if (random.Int(0, 9) == 0) { // every tenth has a second part
            parts.push_back(static_cast<std::int32_t>(points.size() / 2));
            Ring(random, cx + 3 * radius, cy, radius / 2, points);
        }
        writer.AddPoly(parts, points);
        AddRow(writer, random, n);
    }
    writer.Finish();
}

void Points(const std::string& base, std::uint64_t count)
{
    ShapefileWriter writer(base, 1, Fields());
    Random random(3);
    for (std::uint64_t n = 0; n < count; ++n) {
        writer.AddPoint(random.Uniform(-180, 180), random.Uniform(-90, 90));
        AddRow(writer, random, n);
    }
    writer.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quenby-bench-gen FOLDER [SCALE]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const double scale = argc == 3 ? std::atof(argv[2]) : 1.0;
    if (!(scale > 0)) {
        std::fprintf(stderr, "SCALE must be a positive number\n");
        return 2;
    }
    std::filesystem::create_directories(folder);
    Polylines((folder / "polylines").string(), static_cast<std::uint64_t>(scale * (1ull << 30)));
    Polygons((folder / "polygons").string(), static_cast<std::uint64_t>(scale * 300e6));
    Points((folder / "points").string(), static_cast<std::uint64_t>(scale * 10e6));
    return 0;
}
