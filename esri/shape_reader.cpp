#include "shape_reader.h"

#include "map_units.h"
#include "dbf/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace quenby {

namespace {

constexpr std::int32_t NullShape = 0;
constexpr std::int32_t PointShape = 1;
constexpr std::int32_t PolyLineShape = 3;
constexpr std::int32_t PolygonShape = 5;
constexpr std::int32_t MultiPointShape = 8;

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

// A polygon or polyline body. The list is created only once its first record is read in full.
template <class List>
bool ReadPolyBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<List>& list)
{
    const std::byte* head = stream.ReadInPlace(40); // box, NumParts, NumPoints
    if (!head)
        return false;
    double box[4];
    std::memcpy(box, head, sizeof box);
    const std::int32_t numParts = Int32LE(head + 32);
    const std::int32_t numPoints = Int32LE(head + 36);
    // Counts come from the file: refuse any that the rest of the file cannot hold before
    // allocating for them.
    if (numParts < 0 || numPoints < 0)
        return false;
    const std::int64_t partBytes = std::int64_t{4} * numParts;
    const std::int64_t pointBytes = std::int64_t{PointBytes} * numPoints;
    if (partBytes + pointBytes > stream.Remaining())
        return false;

    std::unique_ptr<List> created;
    List* target = list.get();
    if (!target) {
        created = std::make_unique<List>();
        target = created.get();
    }
    const TPolyRecSpace space = target->Reserve(static_cast<std::size_t>(numParts), static_cast<std::size_t>(numPoints));
    if (stream.Read(space.Parts.data(), static_cast<std::size_t>(partBytes)) != static_cast<std::size_t>(partBytes))
        return false;
    const auto convert = [&](const std::byte* xy, std::size_t first, std::size_t n) {
        PointsToMapUnits(xy, n, space.Points.data() + first);
    };
    const bool pointsRead = ReadPointBlocks(stream, space.Points.size(), convert);
    if (!pointsRead)
        return false;
    target->Append(recNo, box, space);
    if (created)
        list = std::move(created);
    return true;
}

void AddPointRecord(std::unique_ptr<TESRIPointList>& list, std::int32_t recNo, const std::byte* xy)
{
    if (!list)
        list = std::make_unique<TESRIPointList>();
    list->AddPoints(recNo, xy, 1);
}

bool ReadPointBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<TESRIPointList>& list)
{
    const std::byte* xy = stream.ReadInPlace(PointBytes);
    if (!xy)
        return false;
    AddPointRecord(list, recNo, xy);
    return true;
}

bool ReadMultiPointBody(ByteStream& stream, std::int32_t recNo, std::unique_ptr<TESRIPointList>& list)
{
    const std::byte* head = stream.ReadInPlace(36); // box (not used), NumPoints
    if (!head)
        return false;
    const std::int32_t numPoints = Int32LE(head + 32);
    if (numPoints < 0 || std::int64_t{PointBytes} * numPoints > stream.Remaining())
        return false;

    std::unique_ptr<TESRIPointList> created;
    TESRIPointList* target = list.get();
    if (!target) {
        created = std::make_unique<TESRIPointList>();
        target = created.get();
    }
    const auto add = [&](const std::byte* xy, std::size_t, std::size_t n) { target->AddPoints(recNo, xy, n); };
    const bool pointsRead = ReadPointBlocks(stream, static_cast<std::size_t>(numPoints), add);
    if (!pointsRead)
        return false;
    if (created)
        list = std::move(created);
    return true;
}

// Shapes with Z or M values and multipatches are passed over by the content length, which
// counts 16-bit words including the shape type already read.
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
// Records of the known types are read by what their bodies' counts say; their content lengths
// only tell whether a shape type follows. Other types are passed over by their content length.
bool ReadMainFile(ByteStream& stream, MainFileContents& contents)
{
    if (stream.Read(contents.Header.data(), contents.Header.size()) != contents.Header.size())
        return false;
    do {
        // Point files are long runs of 28-byte point records: take each in one piece, and
        // step back to read anything else field by field.
        if (const std::byte* whole = stream.ReadInPlace(PointRecordBytes)) {
            if (Int32BE(whole + 4) > 0 && Int32LE(whole + 8) == PointShape) {
                AddPointRecord(contents.Points, Int32BE(whole), whole + 12);
                continue;
            }
            stream.Seek(stream.Position() - static_cast<std::int64_t>(PointRecordBytes));
        }
        const std::byte* header = stream.ReadInPlace(8);
        if (!header)
            return false;
        const std::int32_t recNo = Int32BE(header);
        const std::int32_t contentLength = Int32BE(header + 4);
        if (contentLength <= 0)
            continue; // a record header alone
        const std::byte* type = stream.ReadInPlace(4);
        if (!type)
            return false;
        bool complete = true;
        switch (Int32LE(type)) {
        case NullShape:
            break;
        case PointShape:
            complete = ReadPointBody(stream, recNo, contents.Points);
            break;
        case PolyLineShape:
            complete = ReadPolyBody(stream, recNo, contents.Lines);
            break;
        case PolygonShape:
            complete = ReadPolyBody(stream, recNo, contents.Shapes);
            break;
        case MultiPointShape:
            complete = ReadMultiPointBody(stream, recNo, contents.Points);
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
