#pragma once

#include "support/fixture_files.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quenby::test {

using XY = std::pair<double, double>;

// The 100-byte header of a main file; the reader keeps it without looking at it.
inline Bytes ShpHeader(std::int32_t shapeType = 5)
{
    Bytes b;
    b.I32BE(9994).Repeat(0, 20).I32BE(0).I32LE(1000).I32LE(shapeType).Repeat(0, 64);
    return b;
}

// A record header whose content length counts the body's 16-bit words.
inline Bytes RecordHeader(std::int32_t recNo, std::size_t bodyBytes)
{
    Bytes b;
    b.I32BE(recNo).I32BE(static_cast<std::int32_t>(bodyBytes / 2));
    return b;
}

inline Bytes NullRecord(std::int32_t recNo)
{
    Bytes b = RecordHeader(recNo, 4);
    b.I32LE(0);
    return b;
}

inline Bytes PointRecord(std::int32_t recNo, XY p)
{
    Bytes b = RecordHeader(recNo, 20);
    b.I32LE(1).F64LE(p.first).F64LE(p.second);
    return b;
}

// box: Xmin, Ymin, Xmax, Ymax. shapeType 5 for a polygon, 3 for a polyline.
inline Bytes PolyRecord(std::int32_t recNo, std::int32_t shapeType, const std::vector<double>& box,
                        const std::vector<std::int32_t>& parts, const std::vector<XY>& points)
{
    Bytes b = RecordHeader(recNo, 44 + 4 * parts.size() + 16 * points.size());
    b.I32LE(shapeType);
    for (double v : box)
        b.F64LE(v);
    b.I32LE(static_cast<std::int32_t>(parts.size())).I32LE(static_cast<std::int32_t>(points.size()));
    for (std::int32_t part : parts)
        b.I32LE(part);
    for (const auto& [x, y] : points)
        b.F64LE(x).F64LE(y);
    return b;
}

inline Bytes PolygonRecord(std::int32_t recNo, const std::vector<XY>& points)
{
    return PolyRecord(recNo, 5, {0, 0, 1, 1}, {0}, points);
}

inline Bytes MultiPointRecord(std::int32_t recNo, const std::vector<XY>& points)
{
    Bytes b = RecordHeader(recNo, 40 + 16 * points.size());
    b.I32LE(8).F64LE(0).F64LE(0).F64LE(1).F64LE(1).I32LE(static_cast<std::int32_t>(points.size()));
    for (const auto& [x, y] : points)
        b.F64LE(x).F64LE(y);
    return b;
}

// A record of a shape type the reader passes over (11 PointZ, 13 PolyLineZ, 31 MultiPatch ...),
// with bodyBytes bytes after its shape type.
inline Bytes OtherRecord(std::int32_t recNo, std::int32_t shapeType, std::size_t bodyBytes)
{
    Bytes b = RecordHeader(recNo, 4 + bodyBytes);
    b.I32LE(shapeType).Repeat(0x41, bodyBytes);
    return b;
}

} // namespace quenby::test
