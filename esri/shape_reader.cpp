#include "shape_reader.h"

#include "map_unit_conversion.h"
#include "dbf/byte_stream.h"

#include <algorithm>
#include <initializer_list>
#include <vector>
#include <cstring>

namespace quenby {

namespace {

constexpr std::int32_t NullShape = 0;
constexpr std::int32_t PointShape = 1;
constexpr std::int32_t PolyLineShape = 3;
constexpr std::int32_t PolygonShape = 5;
constexpr std::int32_t MultiPointShape = 8;
// The same shapes with Z values (and optional M values) or with M values after their X and Y.
constexpr std::int32_t PointZShape = 11;
constexpr std::int32_t PolyLineZShape = 13;
constexpr std::int32_t PolygonZShape = 15;
constexpr std::int32_t MultiPointZShape = 18;
constexpr std::int32_t PointMShape = 21;
constexpr std::int32_t PolyLineMShape = 23;
constexpr std::int32_t PolygonMShape = 25;
constexpr std::int32_t MultiPointMShape = 28;
constexpr std::int32_t MultiPatchShape = 31;

constexpr std::size_t PointBytes = 16; // x and y, two doubles
constexpr std::size_t PointRecordBytes = 8 + 4 + PointBytes; // record header, shape type, point

std::int32_t Int32LE(const std::byte* p)
{
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::int32_t Int32BE(const std::byte* p)
{
    return SwapInt32(Int32LE(p));
}

// Hands the next count points to take(xy, first, n) straight out of the stream's buffer, a
// buffer's worth at a time, so that even a record larger than the buffer needs no copy of its own.
template <class Take>
bool ReadPointBlocks(ByteStream& stream, std::size_t count, Take take)
{
    const std::size_t perBlock = stream.BufferSize() / PointBytes;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(perBlock, count - done);
        const std::byte* xy = stream.ReadInPlace(n * PointBytes);
        if (!xy)
            return false;
        take(xy, done, n);
        done += n;
    }
    return true;
}

// Each body reader reads only what lies before the stream position end: the end of the file for
// the plain types, the end of the record's content for those with Z or M values.

// The next n bytes in place when they lie before end; else nullptr, and nothing is consumed.
const std::byte* ReadBefore(ByteStream& stream, std::size_t n, std::int64_t end)
{
    return end - stream.Position() >= static_cast<std::int64_t>(n) ? stream.ReadInPlace(n) : nullptr;
}

// A new list, made of the spare one when there is one. Out of line: point files add every
// record through a path that must stay small.
template <class List>
[[gnu::noinline]] std::unique_ptr<List> NewList(std::unique_ptr<List>& spare)
{
    if (!spare)
        return std::make_unique<List>();
    spare->Rewind();
    return std::move(spare);
}

// A polygon or polyline body. The list is created only once its first record is read in full.
template <class List>
bool ReadPolyBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<List>& list, std::unique_ptr<List>& spare,
                  std::int64_t end, MapUnitConversion& conversion, RecordTally& tally)
{
    constexpr std::size_t HeadBytes = 40; // box, NumParts, NumPoints
    const std::byte* head = ReadBefore(stream, HeadBytes, end);
    if (!head)
        return false;
    double box[4];
    std::memcpy(box, head, sizeof box);
    const std::int32_t numParts = Int32LE(head + 32);
    const std::int32_t numPoints = Int32LE(head + 36);
    // Counts come from the file: refuse any that the rest of the body cannot hold before
    // allocating for them.
    if (numParts < 0 || numPoints < 0)
        return false;
    const std::int64_t partBytes = std::int64_t{4} * numParts;
    const std::int64_t pointBytes = std::int64_t{PointBytes} * numPoints;
    if (partBytes + pointBytes > end - stream.Position())
        return false;

    std::unique_ptr<List> created;
    List* target = list.get();
    if (!target) {
        created = NewList(spare);
        target = created.get();
    }
    const TPolyRecSpace space = target->Reserve(static_cast<std::size_t>(numParts), static_cast<std::size_t>(numPoints));
    if (stream.Read(space.Parts.data(), static_cast<std::size_t>(partBytes)) != static_cast<std::size_t>(partBytes))
        return false;
    const auto convert = [&](const std::byte* xy, std::size_t first, std::size_t n) {
        conversion.ConvertPoints(xy, n, space.Points.data() + first);
    };
    const bool pointsRead = ReadPointBlocks(stream, space.Points.size(), convert);
    if (!pointsRead)
        return false;
    target->Append(recNo, box, space, conversion);
    if (created)
        list = std::move(created);
    if (numPoints > 0)
        tally.AddBox(box); // writers leave the box of an empty record at zero
    return true;
}

void AddPointRecord(std::unique_ptr<TESRIPointList>& list, std::unique_ptr<TESRIPointList>& spare, std::int32_t recNo,
                    const std::byte* xy, MapUnitConversion& conversion, RecordTally& tally)
{
    if (!list) [[unlikely]]
        list = NewList(spare);
    list->AddPoints(recNo, xy, 1, conversion);
    tally.AddPoint(xy);
}

bool ReadPointBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<TESRIPointList>& list,
                   std::unique_ptr<TESRIPointList>& spare, std::int64_t end, MapUnitConversion& conversion,
                   RecordTally& tally)
{
    const std::byte* xy = ReadBefore(stream, PointBytes, end);
    if (!xy)
        return false;
    AddPointRecord(list, spare, recNo, xy, conversion, tally);
    return true;
}

bool ReadMultiPointBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<TESRIPointList>& list,
                        std::unique_ptr<TESRIPointList>& spare, std::int64_t end, MapUnitConversion& conversion,
                        RecordTally& tally)
{
    constexpr std::size_t HeadBytes = 36; // box (not used), NumPoints
    const std::byte* head = ReadBefore(stream, HeadBytes, end);
    if (!head)
        return false;
    const std::int32_t numPoints = Int32LE(head + 32);
    if (numPoints < 0 || std::int64_t{PointBytes} * numPoints > end - stream.Position())
        return false;

    std::unique_ptr<TESRIPointList> created;
    TESRIPointList* target = list.get();
    if (!target) {
        created = NewList(spare);
        target = created.get();
    }
    const auto add = [&](const std::byte* xy, std::size_t, std::size_t n) {
        target->AddPoints(recNo, xy, n, conversion);
    };
    const bool pointsRead = ReadPointBlocks(stream, static_cast<std::size_t>(numPoints), add);
    if (!pointsRead)
        return false;
    if (created)
        list = std::move(created);
    if (numPoints > 0) {
        double box[4];
        std::memcpy(box, head, sizeof box);
        tally.AddBox(box);
    }
    return true;
}

// A shape with Z or M values: its X and Y part, laid out as the body of its plain kind, is read
// by readBody(end) within the record's content, and the rest (the Z range and values, the M
// range and values) is stepped over. recordEnd is where the content ends.
template <class ReadBody>
bool ReadFlatPart(ByteStream& stream, std::int64_t recordEnd, ReadBody readBody)
{
    if (recordEnd > stream.Size() || !readBody(recordEnd))
        return false;
    stream.Seek(recordEnd);
    return true;
}

// A multipatch body, seen from above as polygons: a triangle strip or fan becomes its triangles,
// each a closed ring of its own; the rings of any kind stay rings. Its X and Y must lie before
// end; its Z and M values are not read. Parts whose starts are out of order or outside the
// points add nothing: the record's other parts are shown all the same.
bool ReadMultiPatchBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<TESRIShapeList>& list,
                        std::unique_ptr<TESRIShapeList>& spare, std::int64_t end, MapUnitConversion& conversion,
                        RecordTally& tally)
{
    constexpr std::int32_t TriangleStrip = 0;
    constexpr std::int32_t TriangleFan = 1;
    constexpr std::size_t HeadBytes = 40; // box, NumParts, NumPoints
    const std::byte* head = ReadBefore(stream, HeadBytes, end);
    if (!head)
        return false;
    double box[4];
    std::memcpy(box, head, sizeof box);
    const std::int32_t numParts = Int32LE(head + 32);
    const std::int32_t numPoints = Int32LE(head + 36);
    if (numParts < 0 || numPoints < 0)
        return false;
    const std::int64_t partBytes = std::int64_t{8} * numParts; // starts and types
    const std::int64_t pointBytes = std::int64_t{PointBytes} * numPoints;
    if (partBytes + pointBytes > end - stream.Position())
        return false;
    std::vector<std::int32_t> starts(static_cast<std::size_t>(numParts));
    std::vector<std::int32_t> types(static_cast<std::size_t>(numParts));
    std::vector<std::byte> xy(static_cast<std::size_t>(pointBytes));
    if (stream.Read(starts.data(), 4 * starts.size()) != 4 * starts.size() ||
        stream.Read(types.data(), 4 * types.size()) != 4 * types.size() ||
        stream.Read(xy.data(), xy.size()) != xy.size())
        return false;

    // The rings as the points they visit, in file order.
    std::vector<std::int32_t> ringStarts;
    std::vector<std::int32_t> visits;
    const auto ring = [&](std::initializer_list<std::int32_t> points) {
        ringStarts.push_back(static_cast<std::int32_t>(visits.size()));
        visits.insert(visits.end(), points);
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int32_t first = starts[i];
        const std::int32_t last = i + 1 < starts.size() ? starts[i + 1] : numPoints; // one past
        if (first < 0 || first > last || last > numPoints)
            continue;
        if (types[i] == TriangleStrip) {
            for (std::int32_t k = first; k + 2 < last; ++k)
                ring({k, k + 1, k + 2, k});
        } else if (types[i] == TriangleFan) {
            for (std::int32_t k = first + 1; k + 1 < last; ++k)
                ring({first, k, k + 1, first});
        } else if (first < last) {
            ringStarts.push_back(static_cast<std::int32_t>(visits.size()));
            for (std::int32_t k = first; k < last; ++k)
                visits.push_back(k);
        }
    }

    std::unique_ptr<TESRIShapeList> created;
    TESRIShapeList* target = list.get();
    if (!target) {
        created = NewList(spare);
        target = created.get();
    }
    const TPolyRecSpace space = target->Reserve(ringStarts.size(), visits.size());
    std::copy(ringStarts.begin(), ringStarts.end(), space.Parts.begin());
    std::vector<std::byte> visited(visits.size() * PointBytes);
    for (std::size_t v = 0; v < visits.size(); ++v)
        std::memcpy(visited.data() + v * PointBytes, xy.data() + static_cast<std::size_t>(visits[v]) * PointBytes, PointBytes);
    conversion.ConvertPoints(visited.data(), visits.size(), space.Points.data());
    target->Append(recNo, box, space, conversion);
    if (created)
        list = std::move(created);
    if (numPoints > 0)
        tally.AddBox(box);
    return true;
}

// Unknown types are passed over by the content length, which counts 16-bit words including
// the shape type already read.
bool SkipBody(ByteStream& stream, std::int32_t contentLength)
{
    const std::int64_t rest = std::max<std::int64_t>(std::int64_t{2} * contentLength - 4, 0);
    if (rest > stream.Remaining())
        return false;
    stream.Seek(stream.Position() + rest);
    return true;
}

} // namespace

std::int32_t SwapInt32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

// The file header is kept as read but not interpreted: its file code, length, shape type and
// box are often wrong in files that readers accept, and the records say all that is used.
//
// Records of the plain types (null, point, polyline, polygon, multipoint) are read by what their
// bodies' counts say, and their content lengths only tell whether a shape type follows. That is
// how this reader has always stepped through them, so a file whose content lengths disagree with
// its bodies loads as it always did. Records with Z or M values cannot be stepped through that
// way: after their X and Y come Z and M arrays, the M part is optional, and only the content
// length says where the record ends. So their X and Y part is read like the plain kind's body,
// must lie inside the content, and the reader goes on at the content's end. Multipatches are read
// so too, as polygons seen from above. Unknown types are passed over by their content length.
bool ReadMainFile(ByteStream& stream, MainFileContents& contents, MapUnitConversion& conversion)
{
    RecordTally& tally = contents.Tally;
    tally = RecordTally();
    if (stream.Read(contents.Header.data(), contents.Header.size()) != contents.Header.size())
        return false;
    do {
        // Point files are long runs of 28-byte point records: take each in one piece, and
        // step back to read anything else field by field.
        if (const std::byte* whole = stream.ReadInPlace(PointRecordBytes)) {
            if (Int32BE(whole + 4) > 0 && Int32LE(whole + 8) == PointShape) {
                AddPointRecord(contents.Points, contents.SparePoints, Int32BE(whole), whole + 12, conversion, tally);
                ++tally.ByType[PointShape];
                continue;
            }
            stream.Seek(stream.Position() - static_cast<std::int64_t>(PointRecordBytes));
        }
        const std::byte* header = stream.ReadInPlace(8);
        if (!header)
            return false;
        const std::int32_t recNo = Int32BE(header);
        const std::int32_t contentLength = Int32BE(header + 4);
        if (contentLength <= 0) {
            ++tally.HeaderOnly;
            continue; // a record header alone
        }
        const std::int64_t recordEnd = stream.Position() + std::int64_t{2} * contentLength;
        const std::byte* type = stream.ReadInPlace(4);
        if (!type)
            return false;
        const std::int64_t fileEnd = stream.Size();
        bool complete = true;
        tally.AddType(Int32LE(type));
        switch (Int32LE(type)) {
        case NullShape:
            break;
        case PointShape:
            complete = ReadPointBody(stream, recNo, contents.Points, contents.SparePoints, fileEnd, conversion, tally);
            break;
        case PolyLineShape:
            complete = ReadPolyBody(stream, recNo, contents.Lines, contents.SpareLines, fileEnd, conversion, tally);
            break;
        case PolygonShape:
            complete = ReadPolyBody(stream, recNo, contents.Shapes, contents.SpareShapes, fileEnd, conversion, tally);
            break;
        case MultiPointShape:
            complete = ReadMultiPointBody(stream, recNo, contents.Points, contents.SparePoints, fileEnd, conversion, tally);
            break;
        case PointZShape:
        case PointMShape:
            complete = ReadFlatPart(stream, recordEnd, [&](std::int64_t end) {
                return ReadPointBody(stream, recNo, contents.Points, contents.SparePoints, end, conversion, tally);
            });
            break;
        case PolyLineZShape:
        case PolyLineMShape:
            complete = ReadFlatPart(stream, recordEnd, [&](std::int64_t end) {
                return ReadPolyBody(stream, recNo, contents.Lines, contents.SpareLines, end, conversion, tally);
            });
            break;
        case PolygonZShape:
        case PolygonMShape:
            complete = ReadFlatPart(stream, recordEnd, [&](std::int64_t end) {
                return ReadPolyBody(stream, recNo, contents.Shapes, contents.SpareShapes, end, conversion, tally);
            });
            break;
        case MultiPointZShape:
        case MultiPointMShape:
            complete = ReadFlatPart(stream, recordEnd, [&](std::int64_t end) {
                return ReadMultiPointBody(stream, recNo, contents.Points, contents.SparePoints, end, conversion, tally);
            });
            break;
        case MultiPatchShape:
            complete = ReadFlatPart(stream, recordEnd, [&](std::int64_t end) {
                return ReadMultiPatchBody(stream, recNo, contents.Shapes, contents.SpareShapes, end, conversion, tally);
            });
            break;
        default:
            complete = SkipBody(stream, contentLength);
            break;
        }
        if (!complete)
            return false;
    } while (stream.Position() < stream.Size());
    return true;
}

} // namespace quenby
