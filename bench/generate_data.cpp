// Writes the deterministic synthetic shapefiles the benchmarks read:
//   polylines.shp/.dbf            random walks, about 1 GiB of main file
//   polygons.shp/.dbf             small polygons, some of two parts, about 300 MB
//   points.shp/.dbf               10 million points
//   polylinez.shp/.dbf            the walks of polylines.shp as PolyLineZ, with Z and M values
//   polylines_projected.shp/.dbf  the walks of polylines.shp in metres (the map wraps)
// all but the last in geographic coordinates, each with a table of a few C and N fields and
// polylinez and polylines_projected with the same table as polylines.
#include "shapefile_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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

// The forms of the polyline file: the same walks and table in each.
enum class Walks { Plain, WithZM, Projected };

void Polylines(const std::string& base, std::uint64_t targetBytes, Walks form)
{
    ShapefileWriter writer(base, form == Walks::WithZM ? 13 : 3, Fields());
    Random random(1);
    std::vector<std::int32_t> parts{0};
    std::vector<double> points, z, m;
    // Every form has as many records as the plain file, which stops at targetBytes.
    std::uint64_t plainBytes = 100;
    for (std::uint64_t n = 0; plainBytes < targetBytes; ++n) {
        const int count = random.Int(10, 78);
        double x = random.Uniform(-170, 170), y = random.Uniform(-80, 80);
        points.clear();
        z.clear();
        m.clear();
        for (int i = 0; i < count; ++i) {
            x += random.Uniform(-0.01, 0.01);
            y += random.Uniform(-0.01, 0.01);
            if (form == Walks::Projected) {
                // Metres of a transverse-Mercator-like grid: eastings 330 km to 670 km,
                // northings to ±8,900 km.
                points.push_back(500000 + 1000 * x);
                points.push_back(111000 * y);
            } else {
                points.push_back(x);
                points.push_back(y);
            }
            z.push_back(100 + 0.5 * i); // drawn from no random numbers: the walks stay the same
            m.push_back(i);
        }
        if (form == Walks::WithZM)
            writer.AddPolyZM(parts, points, z, m);
        else
            writer.AddPoly(parts, points);
        plainBytes += 8 + 44 + 4 * parts.size() + 16 * points.size() / 2;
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
    constexpr const char* Usage =
        "usage: quenby-bench-gen FOLDER [SCALE [NAME...]]\n"
        "  NAME: polylines, polygons, points, polylinez, polylines_projected (default: all)\n";
    if (argc < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const double scale = argc >= 3 ? std::atof(argv[2]) : 1.0;
    if (!(scale > 0)) {
        std::fprintf(stderr, "SCALE must be a positive number\n");
        return 2;
    }
    const auto polylineBytes = static_cast<std::uint64_t>(scale * (1ull << 30));
    const std::map<std::string, std::function<void(const std::string&)>> writers = {
        {"polylines", [&](const std::string& base) { Polylines(base, polylineBytes, Walks::Plain); }},
        {"polygons", [&](const std::string& base) { Polygons(base, static_cast<std::uint64_t>(scale * 300e6)); }},
        {"points", [&](const std::string& base) { Points(base, static_cast<std::uint64_t>(scale * 10e6)); }},
        {"polylinez", [&](const std::string& base) { Polylines(base, polylineBytes, Walks::WithZM); }},
        {"polylines_projected", [&](const std::string& base) { Polylines(base, polylineBytes, Walks::Projected); }},
    };
    std::vector<std::string> names(argv + std::min(argc, 3), argv + argc);
    if (names.empty())
        for (const auto& [name, write] : writers)
            names.push_back(name);
    for (const std::string& name : names) {
        if (!writers.contains(name)) {
            std::fprintf(stderr, "unknown data set %s\n%s", name.c_str(), Usage);
            return 2;
        }
    }
    std::filesystem::create_directories(folder);
    for (const std::string& name : names)
        writers.at(name)((folder / name).string());
    return 0;
}
