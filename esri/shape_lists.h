#pragma once

#include "chunked_storage.h"
#include "geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// One point of the main file.
struct TPointRec {
    std::int32_t RecNo = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// One polygon or polyline. Parts and Points are kept as the file gives them: nothing checks
// that part starts lie inside Points or ascend, so users must bound every part themselves.
struct TPolyRec {
    TRect Bounds;            // from the file's box: Left = Xmin, Top = Ymax, Right = Xmax, Bottom = Ymin
    std::int32_t RecNo = 0;
    std::span<const std::int32_t> Parts; // index in Points of each part's first vertex
    std::span<const TPoint> Points;      // all vertices in map units, in file order
};

// Room in a list's storage for one record's arrays, filled by the caller before Append.
struct TPolyRecSpace {
    std::span<std::int32_t> Parts;
    std::span<TPoint> Points;
};

// Records of one kind, in file order; the list owns them. Records never move once added.
class TESRIPolyList {
public:
    int Count() const { return static_cast<int>(records_.Size()); }

    // box: Xmin, Ymin, Xmax, Ymax; parts: numParts values; points: numPoints (x, y) pairs.
    // Converts every coordinate to map units (EInvalidOp when one cannot be).
    void Add(std::int32_t recNo, std::int32_t numParts, std::int32_t numPoints, const double box[4],
             const std::int32_t* parts, const double* points);

    // The way the main-file reader adds a record without copying it twice: Reserve room for
    // the arrays, fill it (points already in map units), then Append. Room reserved but never
    // appended stays unused until the list is cleared. Reserve throws std::bad_alloc.
    TPolyRecSpace Reserve(std::size_t numParts, std::size_t numPoints);
    // box as for Add; throws EInvalidOp when a box value cannot become map units.
    void Append(std::int32_t recNo, const double box[4], const TPolyRecSpace& space);

    // The record at index, or nullptr when index is outside 0..Count()-1.
    const TPolyRec* Get(int index) const
    {
        return index >= 0 && index < Count() ? &records_[static_cast<std::size_t>(index)] : nullptr;
    }

    void Clear();

protected:
    TESRIPolyList() = default;

private:
    ChunkedArray<TPolyRec> records_;
    ChunkedStorage<TPoint> points_;
    ChunkedStorage<std::int32_t> parts_;
};

// Polygons.
class TESRIShapeList : public TESRIPolyList {
public:
    void AddShape(std::int32_t recNo, std::int32_t numParts, std::int32_t numPoints, const double box[4],
                  const std::int32_t* parts, const double* points)
    {
        Add(recNo, numParts, numPoints, box, parts, points);
    }
    const TPolyRec* GetShape(int index) const { return Get(index); }
};

// Polylines.
class TESRILineList : public TESRIPolyList {
public:
    void AddLine(std::int32_t recNo, std::int32_t numParts, std::int32_t numPoints, const double box[4],
                 const std::int32_t* parts, const double* points)
    {
        Add(recNo, numParts, numPoints, box, parts, points);
    }
    const TPolyRec* GetLine(int index) const { return Get(index); }
};

// Points, one record per point (a multipoint record gives one per point, all with its RecNo).
class TESRIPointList {
public:
    int Count() const { return static_cast<int>(records_.Size()); }
    void AddPoint(std::int32_t recNo, double x, double y);
    // xy: count (x, y) pairs; nothing when count <= 0.
    void AddPoints(std::int32_t recNo, std::int32_t count, const double* xy);
    // xy: count (x, y) pairs of little-endian doubles as the main file stores them.
    void AddPointsRaw(std::int32_t recNo, const std::byte* xy, std::size_t count);
    const TPointRec* GetPoint(int index) const
    {
        return index >= 0 && index < Count() ? &records_[static_cast<std::size_t>(index)] : nullptr;
    }
    void Clear() { records_.Clear(); }

private:
    ChunkedArray<TPointRec> records_;
};

} // namespace quenby
