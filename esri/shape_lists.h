#pragma once

#include "chunked_storage.h"
#include "geometry.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace quenby {

class MapUnitConversion;

// One point of the main file.
struct TPointRec {
    std::int32_t RecNo = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// The parts of a polygon or polyline that can be drawn: each as the run of points from its start
// up to the next part's start (the last to the end of the points). Part starts come from the
// file unchecked, so a part starting outside the points or before the part ahead of it is left
// out, one reaching past the end is cut there, and an empty one is left out.
class PartRange {
public:
    PartRange(std::span<const std::int32_t> parts, std::span<const TPoint> points) : parts_(parts), points_(points) {}

    class Iterator {
    public:
        using value_type = std::span<const TPoint>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(const PartRange* owner, std::size_t index) : owner_(owner), index_(index) { SkipInvalid(); }

        std::span<const TPoint> operator*() const { return owner_->points_.subspan(start_, end_ - start_); }
        Iterator& operator++()
        {
            ++index_;
            SkipInvalid();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

    private:
        void SkipInvalid();

        const PartRange* owner_ = nullptr;
        std::size_t index_ = 0;
        std::size_t start_ = 0;
        std::size_t end_ = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, parts_.size()); }

private:
    std::span<const std::int32_t> parts_;
    std::span<const TPoint> points_;
};

// One polygon or polyline. Parts and Points are kept as the file gives them; users take the
// parts through ValidParts(), which bounds them.
struct TPolyRec {
    TRect Bounds;            // from the file's box: Left = Xmin, Top = Ymax, Right = Xmax, Bottom = Ymin
    std::int32_t RecNo = 0;
    bool PointsWithinBounds = false;      // every point lies in Bounds, edges included
    bool PointsReachLeftAndRight = false; // some point lies on Bounds' left edge, some on its right one
    bool PointsReachBottomAndTop = false; // some point lies on Bounds' bottom edge, some on its top one
    std::span<const std::int32_t> Parts; // index in Points of each part's first vertex, as read
    std::span<const TPoint> Points;      // all vertices in map units, in file order

    PartRange ValidParts() const { return {Parts, Points}; }
};

// Room in a list's storage for one record's arrays, filled by the caller before Append.
struct TPolyRecSpace {
    std::span<std::int32_t> Parts;
    std::span<TPoint> Points;
};

// Records of one kind, in file order; the list owns them. Records never move once added.
// A record is added without copying its arrays twice: Reserve room for them, fill it (points
// already in map units), then Append.
class TESRIPolyList {
public:
    int Count() const { return static_cast<int>(records_.Size()); }

    // Room reserved but never appended stays unused until the list is cleared. Throws std::bad_alloc.
    TPolyRecSpace Reserve(std::size_t numParts, std::size_t numPoints);
    // box: Xmin, Ymin, Xmax, Ymax as the file gives them, converted by conversion; throws
    // EInvalidOp when a value cannot become map units.
    void Append(std::int32_t recNo, const double box[4], const TPolyRecSpace& space, MapUnitConversion& conversion);

    // Empties the list but keeps its memory for the records added next (a second reading of
    // the same file takes it over, already paged in).
    void Rewind();

    // The record at index, or nullptr when index is outside 0..Count()-1.
    const TPolyRec* Get(int index) const
    {
        return index >= 0 && index < Count() ? &records_[static_cast<std::size_t>(index)] : nullptr;
    }
    // The records from index on that lie next to it in memory: at least one. For walks over
    // many records. index must lie in 0..Count()-1.
    std::span<const TPolyRec> RecordsFrom(int index) const { return records_.RunFrom(static_cast<std::size_t>(index)); }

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
    const TPolyRec* GetShape(int index) const { return Get(index); }
};

// Polylines.
class TESRILineList : public TESRIPolyList {
public:
    const TPolyRec* GetLine(int index) const { return Get(index); }
};

// Points, one record per point (a multipoint record gives one per point, all with its RecNo).
class TESRIPointList {
public:
    int Count() const { return static_cast<int>(records_.Size()); }
    // xy: count (x, y) pairs of little-endian doubles as the main file stores them, converted by
    // conversion. Throws EInvalidOp when a value cannot become map units.
    void AddPoints(std::int32_t recNo, const std::byte* xy, std::size_t count, MapUnitConversion& conversion);
    // Empties the list but keeps its memory for the records added next.
    void Rewind() { records_.Rewind(); }
    const TPointRec* GetPoint(int index) const
    {
        return index >= 0 && index < Count() ? &records_[static_cast<std::size_t>(index)] : nullptr;
    }
    // As TESRIPolyList::RecordsFrom.
    std::span<const TPointRec> PointsFrom(int index) const { return records_.RunFrom(static_cast<std::size_t>(index)); }

private:
    ChunkedArray<TPointRec> records_;
};

} // namespace quenby
