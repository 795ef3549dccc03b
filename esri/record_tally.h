#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quenby {

// What the records of a main file were, noted as they are read: how many of each shape type,
// and the least and greatest X and Y they reach in the file's own units (not map units, which
// may wrap): the points of point records and the boxes of the others, as the file gives them.
struct RecordTally {
    static constexpr int TypeCount = 32; // shape types 0 (null) to 31 (multipatch)

    std::array<std::int64_t, TypeCount> ByType{};
    std::int64_t OtherTypes = 0; // shape types outside 0..31
    std::int64_t HeaderOnly = 0; // record headers with no content
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();

    bool HasExtent() const { return MinX <= MaxX && MinY <= MaxY; }

    void AddType(std::int32_t type)
    {
        if (type >= 0 && type < TypeCount)
            ++ByType[static_cast<std::size_t>(type)];
        else
            ++OtherTypes;
    }
    // One (x, y) pair of little-endian doubles as the file stores it. NaN is passed over.
    void AddPoint(const std::byte* xy)
    {
        double p[2];
        std::memcpy(p, xy, sizeof p);
        Widen(p[0], p[1], p[0], p[1]);
    }
    // Xmin, Ymin, Xmax, Ymax as the file gives them.
    void AddBox(const double box[4]) { Widen(box[0], box[1], box[2], box[3]); }

private:
    void Widen(double minX, double minY, double maxX, double maxY)
    {
        MinX = minX < MinX ? minX : MinX;
        MinY = minY < MinY ? minY : MinY;
        MaxX = maxX > MaxX ? maxX : MaxX;
        MaxY = maxY > MaxY ? maxY : MaxY;
    }
};

} // namespace quenby
