#include "main_file_check.h"

#include "exact_map_units.h"
#include "shapelib_memory.h"

#include "dbf/byte_source.h"
#include "dbf/byte_stream.h"
#include "esri/load_errors.h"
#include "esri/map_unit_conversion.h"
#include "esri/shape_reader.h"

#include <shapefil.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace quenby::differential {

namespace {

enum class Verdict { Loaded, Damaged, InvalidCoordinate };

const char* VerdictName(Verdict v)
{
    switch (v) {
    case Verdict::Loaded: return "loaded";
    case Verdict::Damaged: return "damaged";
    case Verdict::InvalidCoordinate: return "invalid coordinate";
    }
    return "?";
}

enum class Family { Null, Point, MultiPoint, Line, Polygon, Multipatch, Other };

Family FamilyOf(std::int32_t type)
{
    switch (type) {
    case 0: return Family::Null;
    case 1: case 11: case 21: return Family::Point;
    case 8: case 18: case 28: return Family::MultiPoint;
    case 3: case 13: case 23: return Family::Line;
    case 5: case 15: case 25: return Family::Polygon;
    case 31: return Family::Multipatch;
    default: return Family::Other;
    }
}

bool HasZ(std::int32_t type) { return type == 11 || type == 13 || type == 15 || type == 18; }
bool IsPlain(std::int32_t type) { return type == 0 || type == 1 || type == 3 || type == 5 || type == 8; }

class Bytes {
public:
    explicit Bytes(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    std::uint32_t U32LE(std::int64_t at) const
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | std::to_integer<std::uint32_t>(bytes_[static_cast<std::size_t>(at + i)]);
        return v;
    }
    std::int32_t I32LE(std::int64_t at) const { return static_cast<std::int32_t>(U32LE(at)); }
    std::int32_t I32BE(std::int64_t at) const
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | std::to_integer<std::uint32_t>(bytes_[static_cast<std::size_t>(at + i)]);
        return static_cast<std::int32_t>(v);
    }
    double F64LE(std::int64_t at) const
    {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | std::to_integer<std::uint64_t>(bytes_[static_cast<std::size_t>(at + i)]);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }

private:
    std::span<const std::byte> bytes_;
};

// One record as the walk finds it.
struct WalkedRecord {
    std::int64_t offset = 0; // of its header
    std::int32_t recNo = 0;
    std::int32_t type = 0;
    std::int64_t taken = 0;      // bytes after the header that make the record: shape type and body
    std::int64_t boxAt = -1;     // the box Quenby converts (polygons and polylines)
    std::int64_t partsAt = -1;
    std::int64_t partTypesAt = -1; // of multipatches
    std::int64_t numParts = 0;
    std::int64_t pointsAt = -1;  // the X and Y pairs
    std::int64_t numPoints = 0;
    bool damaged = false;        // cannot be read in full: the file is refused here
    bool invalid = false;        // holds a coordinate that cannot become map units
};

struct Walk {
    Verdict verdict = Verdict::Loaded;
    std::vector<WalkedRecord> records; // with a shape type; a damaged or invalid one is last
    bool roundingAtBound = false;      // exact and extended products disagree on the 64-bit range
};

// The X and Y part of a body that starts at body and must end by limit: box, counts, parts and
// points laid out as the plain kind's. False when it does not fit or a count is negative.
bool ReadXYPart(const Bytes& b, Family family, std::int64_t body, std::int64_t limit, WalkedRecord& r)
{
    switch (family) {
    case Family::Point:
        r.pointsAt = body;
        r.numPoints = 1;
        return limit - body >= 16;
    case Family::MultiPoint:
        if (limit - body < 36)
            return false;
        r.numPoints = b.I32LE(body + 32);
        r.pointsAt = body + 36;
        return r.numPoints >= 0 && 16 * r.numPoints <= limit - r.pointsAt;
    case Family::Line:
    case Family::Polygon:
        if (limit - body < 40)
            return false;
        r.boxAt = body;
        r.numParts = b.I32LE(body + 32);
        r.numPoints = b.I32LE(body + 36);
        r.partsAt = body + 40;
        r.pointsAt = r.partsAt + 4 * r.numParts;
        return r.numParts >= 0 && r.numPoints >= 0 && 4 * r.numParts + 16 * r.numPoints <= limit - r.partsAt;
    case Family::Multipatch: // a part type follows each part start
        if (limit - body < 40)
            return false;
        r.boxAt = body;
        r.numParts = b.I32LE(body + 32);
        r.numPoints = b.I32LE(body + 36);
        r.partsAt = body + 40;
        r.partTypesAt = r.partsAt + 4 * r.numParts;
        r.pointsAt = r.partTypesAt + 4 * r.numParts;
        return r.numParts >= 0 && r.numPoints >= 0 && 8 * r.numParts + 16 * r.numPoints <= limit - r.partsAt;
    default:
        return true;
    }
}

// A multipatch seen from above: its rings, each a run of point indices, as polygon parts.
struct PlanRings {
    std::vector<std::int32_t> starts; // of each ring in visits
    std::vector<std::int32_t> visits; // point indices
};

// Part i holds the points from its start up to the next part's start (the last one up to the
// point count). A part that does not lie within the points that way adds nothing. A triangle
// strip (type 0) gives the triangles (k, k+1, k+2), a fan (type 1) the triangles (first, k, k+1),
// each closed on its first point; a part of any other type is one ring of its points.
PlanRings RingsOfMultipatch(std::span<const std::int32_t> starts, std::span<const std::int32_t> types,
                            std::int64_t numPoints)
{
    PlanRings rings;
    const auto add = [&](std::initializer_list<std::int64_t> points) {
        rings.starts.push_back(static_cast<std::int32_t>(rings.visits.size()));
        for (const std::int64_t p : points)
            rings.visits.push_back(static_cast<std::int32_t>(p));
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int64_t from = starts[i];
        const std::int64_t to = i + 1 < starts.size() ? std::int64_t{starts[i + 1]} : numPoints;
        if (!(0 <= from && from <= to && to <= numPoints))
            continue;
        switch (types[i]) {
        case 0:
            for (std::int64_t a = from, b = from + 1, c = from + 2; c < to; ++a, ++b, ++c)
                add({a, b, c, a});
            break;
        case 1:
            for (std::int64_t b = from + 1, c = from + 2; c < to; ++b, ++c)
                add({from, b, c, from});
            break;
        default:
            if (to == from)
                break;
            rings.starts.push_back(static_cast<std::int32_t>(rings.visits.size()));
            for (std::int64_t p = from; p < to; ++p)
                rings.visits.push_back(static_cast<std::int32_t>(p));
        }
    }
    return rings;
}

// The part starts and types of a multipatch the walk found, as the file gives them.
void PartsInFile(const Bytes& b, const WalkedRecord& r, std::vector<std::int32_t>& starts,
                 std::vector<std::int32_t>& types)
{
    starts.resize(static_cast<std::size_t>(r.numParts));
    types.resize(static_cast<std::size_t>(r.numParts));
    for (std::int64_t i = 0; i < r.numParts; ++i) {
        starts[static_cast<std::size_t>(i)] = b.I32LE(r.partsAt + 4 * i);
        types[static_cast<std::size_t>(i)] = b.I32LE(r.partTypesAt + 4 * i);
    }
}

// Walks the main file as its format's rules say Quenby reads it.
Walk WalkMainFile(const Bytes& b)
{
    Walk walk;
    const std::int64_t size = b.Size();
    if (size < 100) {
        walk.verdict = Verdict::Damaged;
        return walk;
    }
    std::int64_t pos = 100;
    do {
        if (size - pos < 8) {
            walk.verdict = Verdict::Damaged; // no whole record header
            return walk;
        }
        WalkedRecord r;
        r.offset = pos;
        r.recNo = b.I32BE(pos);
        const std::int32_t contentLength = b.I32BE(pos + 4);
        pos += 8;
        if (contentLength <= 0)
            continue; // a record header alone
        if (size - pos < 4) {
            walk.verdict = Verdict::Damaged; // no shape type
            return walk;
        }
        r.type = b.I32LE(pos);
        const Family family = FamilyOf(r.type);
        const std::int64_t body = pos + 4;
        const std::int64_t contentEnd = pos + 2 * std::int64_t{contentLength};
        if (family == Family::Null) {
            r.taken = 4;
        } else if (IsPlain(r.type)) {
            r.damaged = !ReadXYPart(b, family, body, size, r);
            // What the body's counts say it holds; with a negative count, its head alone.
            std::int64_t bodyBytes = family == Family::Point ? 16 : family == Family::MultiPoint ? 36 : 40;
            if (r.numParts >= 0 && r.numPoints >= 0 && family != Family::Point)
                bodyBytes += 4 * r.numParts + 16 * r.numPoints;
            r.taken = 4 + bodyBytes;
        } else if (family == Family::Other) {
            const std::int64_t rest = std::max<std::int64_t>(2 * std::int64_t{contentLength} - 4, 0);
            r.taken = 4 + rest;
            r.damaged = rest > size - body;
        } else {
            r.taken = 2 * std::int64_t{contentLength};
            r.damaged = contentEnd > size || !ReadXYPart(b, family, body, contentEnd, r);
        }
        if (r.damaged) {
            walk.verdict = Verdict::Damaged;
            walk.records.push_back(r);
            return walk;
        }
        // Every coordinate Quenby converts: the points and, of polygons and polylines, the box.
        const auto check = [&](double v) {
            const ExactMapUnit exact = ExactMapUnits(v);
            if (exact.valid != ExtendedMapUnits(v).valid)
                walk.roundingAtBound = true;
            return exact.valid;
        };
        bool valid = true;
        for (std::int64_t i = 0; i < 4 && r.boxAt >= 0; ++i)
            valid = check(b.F64LE(r.boxAt + 8 * i)) && valid;
        if (family == Family::Multipatch) {
            // Only the points its rings visit.
            std::vector<std::int32_t> starts, types;
            PartsInFile(b, r, starts, types);
            std::vector<bool> visited(static_cast<std::size_t>(r.numPoints));
            for (const std::int32_t p : RingsOfMultipatch(starts, types, r.numPoints).visits)
                visited[static_cast<std::size_t>(p)] = true;
            for (std::int64_t p = 0; p < r.numPoints; ++p)
                if (visited[static_cast<std::size_t>(p)])
                    valid = check(b.F64LE(r.pointsAt + 16 * p)) && check(b.F64LE(r.pointsAt + 16 * p + 8)) && valid;
        } else {
            for (std::int64_t i = 0; i < 2 * r.numPoints && r.pointsAt >= 0; ++i)
                valid = check(b.F64LE(r.pointsAt + 8 * i)) && valid;
        }
        if (!valid) {
            r.invalid = true;
            walk.verdict = Verdict::InvalidCoordinate;
            walk.records.push_back(r);
            return walk;
        }
        walk.records.push_back(r);
        pos += r.taken;
    } while (pos < size);
    return walk;
}

void PutU32BE(std::vector<std::byte>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(v >> (24 - 8 * i));
}

// An index of the walked records that shapelib can take; entry[i] is the walk's record of
// index record i.
std::vector<std::byte> MakeIndex(const Bytes& b, const Walk& walk, std::vector<std::size_t>& entries)
{
    for (std::size_t i = 0; i < walk.records.size(); ++i)
        if (walk.records[i].taken > 0 && walk.records[i].taken / 2 <= INT_MAX / 2 - 4)
            entries.push_back(i);
    std::vector<std::byte> index(100 + 8 * entries.size());
    index[2] = std::byte{0x27};
    index[3] = std::byte{0x0a};
    PutU32BE(index, 24, static_cast<std::uint32_t>(index.size() / 2));
    index[28] = std::byte{0xe8}; // version 1000, little-endian
    index[29] = std::byte{0x03};
    if (b.Size() >= 36)
        index[32] = static_cast<std::byte>(b.U32LE(32) & 0xff);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const WalkedRecord& r = walk.records[entries[e]];
        PutU32BE(index, 100 + 8 * e, static_cast<std::uint32_t>(r.offset / 2));
        PutU32BE(index, 104 + 8 * e, static_cast<std::uint32_t>(r.taken / 2));
    }
    return index;
}

struct ObjectDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Object = std::unique_ptr<SHPObject, ObjectDeleter>;
struct HandleCloser {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
using Handle = std::unique_ptr<SHPInfo, HandleCloser>;

// What Quenby made of the file: its verdict and, read by the reader itself, the records it
// appended before any failure.
struct QuenbyReading {
    Verdict verdict = Verdict::Loaded;
    MainFileContents contents;
};

QuenbyReading ReadWithQuenby(std::span<const std::byte> main)
{
    QuenbyReading reading;
    const MemoryByteSource source(main);
    ByteStream stream(source);
    MapUnitConversion conversion;
    try {
        reading.verdict = ReadMainFile(stream, reading.contents, conversion) ? Verdict::Loaded : Verdict::Damaged;
    } catch (const EInvalidOp&) {
        reading.verdict = Verdict::InvalidCoordinate;
    }
    return reading;
}

class Comparer {
public:
    Comparer(const Bytes& b, Comparison& result) : b_(b), result_(result) {}

    // Quenby's map units of x against the exact ones.
    bool SameUnits(std::int32_t quenby, double x, const char* what)
    {
        const ExactMapUnit exact = ExactMapUnits(x);
        if (exact.valid && quenby == exact.value)
            return true;
        const ExactMapUnit extended = ExtendedMapUnits(x);
        if (extended.valid && quenby == extended.value) {
            result_.known.insert(KnownDifference::ExtendedPrecisionProduct);
            return true;
        }
        Fail() << what << ": Quenby " << quenby << " map units, shapelib " << x << " is "
               << (exact.valid ? std::to_string(exact.value) : std::string("not convertible"));
        return false;
    }

    std::ostringstream& Fail()
    {
        if (!failed_)
            message_ << "record at offset " << record_->offset << " (type " << record_->type << ", number "
                     << record_->recNo << "): ";
        failed_ = true;
        return message_;
    }
    bool Failed() const { return failed_; }
    std::string Message() const { return message_.str(); }
    void At(const WalkedRecord& r) { record_ = &r; }

    // Why shapelib may refuse a record Quenby reads; nullopt for no known reason.
    std::optional<KnownDifference> RefusalReason(const WalkedRecord& r) const
    {
        const Family family = FamilyOf(r.type);
        const std::int64_t entity = r.taken + 8;
        if (family == Family::Multipatch) {
            if (r.numParts > 10'000'000 || r.numPoints > 50'000'000)
                return KnownDifference::ShapelibCountLimits;
            if (52 + 8 * r.numParts + 16 * r.numPoints + 16 + 8 * r.numPoints > entity)
                return KnownDifference::ZValuesNotNeeded;
            if (!StartsShapelibTakes(r))
                return KnownDifference::MultipatchPartsSkipped;
        } else if (family == Family::Line || family == Family::Polygon) {
            if (r.numParts > 10'000'000 || r.numPoints > 50'000'000)
                return KnownDifference::ShapelibCountLimits;
            if (!StartsShapelibTakes(r))
                return KnownDifference::PartStartsKept;
            if (HasZ(r.type) && 52 + 4 * r.numParts + 16 * r.numPoints + 16 + 8 * r.numPoints > entity)
                return KnownDifference::ZValuesNotNeeded;
        } else if (family == Family::MultiPoint) {
            if (r.numPoints > 50'000'000)
                return KnownDifference::ShapelibCountLimits;
            if (HasZ(r.type) && 48 + 16 * r.numPoints + 16 + 8 * r.numPoints > entity)
                return KnownDifference::ZValuesNotNeeded;
        } else if (family == Family::Point) {
            if (HasZ(r.type) && 36 > entity)
                return KnownDifference::ZValuesNotNeeded;
        }
        return std::nullopt;
    }

private:
    // shapelib takes part starts in increasing order, each naming one of the points (or 0 when
    // there are none).
    bool StartsShapelibTakes(const WalkedRecord& r) const
    {
        for (std::int64_t i = 0; i < r.numParts; ++i) {
            const std::int32_t start = b_.I32LE(r.partsAt + 4 * i);
            if (start < 0 || (start >= r.numPoints && r.numPoints > 0) || (start > 0 && r.numPoints == 0) ||
                (i > 0 && start <= b_.I32LE(r.partsAt + 4 * (i - 1))))
                return false;
        }
        return true;
    }

    const Bytes& b_;
    Comparison& result_;
    const WalkedRecord* record_ = nullptr;
    bool failed_ = false;
    std::ostringstream message_;
};

// Quenby's polygon of a multipatch against the rings worked out from shapelib's reading of it:
// its part types and points, and its part starts (the file's where shapelib read a copy with
// other starts).
void CompareMultipatch(const Bytes& b, const WalkedRecord& r, const SHPObject& object, bool partsPatched,
                       const MainFileContents& contents, int shape, Comparer& compare)
{
    const TPolyRec* q = contents.Shapes ? contents.Shapes->GetShape(shape) : nullptr;
    if (!q) {
        compare.Fail() << "Quenby has no polygon for the multipatch";
        return;
    }
    if (q->RecNo != r.recNo)
        compare.Fail() << "Quenby's record number " << q->RecNo;
    const std::size_t parts = static_cast<std::size_t>(object.nParts);
    std::vector<std::int32_t> starts(object.panPartStart, object.panPartStart + parts);
    std::vector<std::int32_t> types(object.panPartType, object.panPartType + parts);
    if (partsPatched) {
        std::vector<std::int32_t> fileTypes;
        PartsInFile(b, r, starts, fileTypes);
    }
    const PlanRings rings = RingsOfMultipatch(starts, types, object.nVertices);
    if (q->Parts.size() != rings.starts.size() || q->Points.size() != rings.visits.size()) {
        compare.Fail() << "Quenby reads " << q->Parts.size() << " rings of " << q->Points.size()
                       << " points, shapelib's parts make " << rings.starts.size() << " of " << rings.visits.size();
        return;
    }
    for (std::size_t i = 0; i < rings.starts.size(); ++i)
        if (q->Parts[i] != rings.starts[i]) {
            compare.Fail() << "ring " << i << " starts at " << q->Parts[i] << " in Quenby, at " << rings.starts[i]
                           << " by shapelib's parts";
            return;
        }
    if (!compare.SameUnits(q->Bounds.Left, object.dfXMin, "box x min") ||
        !compare.SameUnits(q->Bounds.Bottom, object.dfYMin, "box y min") ||
        !compare.SameUnits(q->Bounds.Right, object.dfXMax, "box x max") ||
        !compare.SameUnits(q->Bounds.Top, object.dfYMax, "box y max"))
        return;
    for (std::size_t v = 0; v < rings.visits.size(); ++v) {
        const TPoint& p = q->Points[v];
        const std::int32_t at = rings.visits[v];
        if (!compare.SameUnits(p.X, object.padfX[at], "point x") || !compare.SameUnits(p.Y, object.padfY[at], "point y"))
            return;
    }
}

template <class List>
int CountOf(const std::unique_ptr<List>& list)
{
    return list ? list->Count() : 0;
}

} // namespace

Comparison CompareMainFile(std::span<const std::byte> main)
{
    Comparison result;
    const Bytes b(main);
    const Walk walk = WalkMainFile(b);
    if (walk.roundingAtBound) {
        // The exact product and the extended one fall on either side of the 64-bit bound: whether
        // Quenby refuses the file depends on which it forms.
        result.known.insert(KnownDifference::ExtendedPrecisionProduct);
        result.skipped = true;
        return result;
    }

    QuenbyReading quenby = ReadWithQuenby(main);
    if (walk.verdict != quenby.verdict) {
        std::ostringstream out;
        out << "the file's walk says " << VerdictName(walk.verdict) << ", Quenby says " << VerdictName(quenby.verdict);
        if (!walk.records.empty())
            out << " (last record walked at offset " << walk.records.back().offset << ", type "
                << walk.records.back().type << ")";
        result.finding = out.str();
        return result;
    }
    if (walk.verdict == Verdict::Damaged)
        result.known.insert(KnownDifference::WholeFileRefused);

    std::vector<std::size_t> entries;
    const std::vector<std::byte> index = MakeIndex(b, walk, entries);
    ShapelibMemoryFiles files({{"input.shp", main}, {"input.shx", index}});
    const Handle shapelib(SHPOpenLL("input.shp", "rb", files.Hooks()));
    if (!shapelib) {
        if (b.Size() >= 100)
            result.finding = "shapelib cannot open a main file of 100 bytes or more: " + files.LastError();
        return result;
    }
    if (b.Size() < 100) {
        result.finding = "shapelib opens a main file of fewer than 100 bytes";
        return result;
    }

    Comparer compare(b, result);
    int shapes = 0, lines = 0, points = 0; // records of Quenby's lists compared so far
    std::vector<std::byte> patched;        // the file with one record's part starts replaced
    for (std::size_t e = 0; e < entries.size() && !compare.Failed(); ++e) {
        const WalkedRecord& r = walk.records[entries[e]];
        compare.At(r);
        Object object(SHPReadObject(shapelib.get(), static_cast<int>(e)));
        const Family family = FamilyOf(r.type);
        bool partsPatched = false;
        if (r.damaged || r.invalid) {
            if (r.invalid || !object)
                continue; // shapelib does not convert coordinates; a damaged record it refuses too
            const std::int64_t available = b.Size() - r.offset;
            const std::int32_t contentLength = b.I32BE(r.offset + 4);
            if (available == r.taken && 2 * std::int64_t{contentLength} + 8 == available) {
                result.known.insert(KnownDifference::ShapelibShortIndexRead);
                continue;
            }
            compare.Fail() << "shapelib reads a record Quenby finds damaged";
            break;
        }
        const int expected = family == Family::Point ? 1
                           : family == Family::MultiPoint ? static_cast<int>(r.numPoints)
                           : family == Family::Line || family == Family::Polygon || family == Family::Multipatch ? 1
                                                                                                                : 0;
        if (!object) {
            if (expected == 0 && family != Family::Null)
                continue;
            const std::optional<KnownDifference> reason = compare.RefusalReason(r);
            if (!reason) {
                compare.Fail() << "shapelib refuses a record Quenby reads";
                break;
            }
            result.known.insert(*reason);
            // Part starts shapelib refuses: the rest of the record is compared as shapelib reads
            // it from a copy of the file with starts it takes, the starts against the file's.
            if ((*reason == KnownDifference::PartStartsKept || *reason == KnownDifference::MultipatchPartsSkipped) &&
                r.numParts <= std::max<std::int64_t>(r.numPoints, 1)) {
                patched.assign(main.begin(), main.end());
                for (std::int64_t i = 0; i < r.numParts; ++i)
                    for (int k = 0; k < 4; ++k)
                        patched[static_cast<std::size_t>(r.partsAt + 4 * i + k)] = static_cast<std::byte>(i >> (8 * k));
                files.Add("patched.shp", patched);
                files.Add("patched.shx", index);
                const Handle patchedFile(SHPOpenLL("patched.shp", "rb", files.Hooks()));
                if (patchedFile)
                    object.reset(SHPReadObject(patchedFile.get(), static_cast<int>(e)));
                partsPatched = object != nullptr;
            }
            if (!object) {
                (family == Family::Polygon || family == Family::Multipatch ? shapes
                 : family == Family::Line                                  ? lines
                                                                           : points) += expected;
                continue;
            }
        }
        if (object->nSHPType != r.type) {
            compare.Fail() << "shapelib reads shape type " << object->nSHPType;
            break;
        }
        if (expected == 0)
            continue;
        ++result.compared;
        if (family == Family::Point || family == Family::MultiPoint) {
            if (object->nVertices != expected) {
                compare.Fail() << "shapelib reads " << object->nVertices << " points, the walk " << expected;
                break;
            }
            for (int v = 0; v < expected; ++v, ++points) {
                const TPointRec* q = quenby.contents.Points ? quenby.contents.Points->GetPoint(points) : nullptr;
                if (!q) {
                    compare.Fail() << "Quenby has no point " << points;
                    break;
                }
                if (q->RecNo != r.recNo)
                    compare.Fail() << "point " << v << ": Quenby's record number " << q->RecNo;
                if (!compare.SameUnits(q->X, object->padfX[v], "x") || !compare.SameUnits(q->Y, object->padfY[v], "y"))
                    break;
            }
            continue;
        }
        if (family == Family::Multipatch) {
            CompareMultipatch(b, r, *object, partsPatched, quenby.contents, shapes++, compare);
            continue;
        }
        const TPolyRec* q = family == Family::Polygon
                                ? (quenby.contents.Shapes ? quenby.contents.Shapes->GetShape(shapes++) : nullptr)
                                : (quenby.contents.Lines ? quenby.contents.Lines->GetLine(lines++) : nullptr);
        if (!q) {
            compare.Fail() << "Quenby has no such " << (family == Family::Polygon ? "polygon" : "polyline");
            break;
        }
        if (q->RecNo != r.recNo)
            compare.Fail() << "Quenby's record number " << q->RecNo;
        if (q->Parts.size() != static_cast<std::size_t>(object->nParts) ||
            q->Points.size() != static_cast<std::size_t>(object->nVertices)) {
            compare.Fail() << "Quenby reads " << q->Parts.size() << " parts and " << q->Points.size()
                           << " points, shapelib " << object->nParts << " and " << object->nVertices;
            break;
        }
        for (int i = 0; i < object->nParts; ++i) {
            const std::int32_t start = partsPatched ? b.I32LE(r.partsAt + 4 * i) : object->panPartStart[i];
            if (q->Parts[static_cast<std::size_t>(i)] != start) {
                compare.Fail() << "part " << i << " starts at " << q->Parts[static_cast<std::size_t>(i)]
                               << " in Quenby, at " << start << (partsPatched ? " in the file" : " in shapelib");
                break;
            }
        }
        if (compare.Failed())
            break;
        if (!compare.SameUnits(q->Bounds.Left, object->dfXMin, "box x min") ||
            !compare.SameUnits(q->Bounds.Bottom, object->dfYMin, "box y min") ||
            !compare.SameUnits(q->Bounds.Right, object->dfXMax, "box x max") ||
            !compare.SameUnits(q->Bounds.Top, object->dfYMax, "box y max"))
            break;
        for (int v = 0; v < object->nVertices; ++v) {
            const TPoint& p = q->Points[static_cast<std::size_t>(v)];
            if (!compare.SameUnits(p.X, object->padfX[v], "point x") ||
                !compare.SameUnits(p.Y, object->padfY[v], "point y"))
                break;
        }
    }
    if (compare.Failed()) {
        result.finding = compare.Message();
        return result;
    }

    // Nothing more in Quenby's lists than what shapelib read or was let pass; after an invalid
    // coordinate the points of the multipoint being read may have been added in part.
    const int quenbyPoints = CountOf(quenby.contents.Points);
    if (CountOf(quenby.contents.Shapes) != shapes || CountOf(quenby.contents.Lines) != lines ||
        (walk.verdict == Verdict::InvalidCoordinate ? quenbyPoints < points : quenbyPoints != points)) {
        std::ostringstream out;
        out << "Quenby has " << CountOf(quenby.contents.Shapes) << " polygons, " << CountOf(quenby.contents.Lines)
            << " polylines and " << quenbyPoints << " points, the walk " << shapes << ", " << lines << " and " << points;
        result.finding = out.str();
    }
    return result;
}

} // namespace quenby::differential
