#pragma once

#include "record_tally.h"
#include "shape_lists.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quenby {

class ByteStream;
class MapUnitConversion;

// What a main file holds: its header and its records sorted into three lists, each created only
// once a record of its kind has been read in full.
struct MainFileContents {
    std::array<std::uint8_t, 100> Header{};
    std::unique_ptr<TESRIShapeList> Shapes;
    std::unique_ptr<TESRILineList> Lines;
    std::unique_ptr<TESRIPointList> Points;
    // The records' types and extent, of this reading alone.
    RecordTally Tally;
    // Lists of an earlier reading of the same file, given before reading it again: the lists
    // made by this reading take over their memory instead of paging in fresh memory.
    std::unique_ptr<TESRIShapeList> SpareShapes;
    std::unique_ptr<TESRILineList> SpareLines;
    std::unique_ptr<TESRIPointList> SparePoints;
};

// The value with its four bytes in reverse order.
std::int32_t SwapInt32(std::int32_t value);

// Reads a main file from the start of stream into contents. Shapes with Z or M values go into
// the lists of their plain kinds, by their X and Y. False when its structure is incorrect:
// something it must read is cut short by the end of the file, a count is negative or larger
// than the rest of the file can hold, or a record with Z or M values ends past the end of the
// file or holds less than its X and Y part. Throws EInvalidOp when a coordinate cannot
// become map units and std::bad_alloc when memory runs out.
// Coordinates become map units through conversion, which notes whether any wrapped.
bool ReadMainFile(ByteStream& stream, MainFileContents& contents, MapUnitConversion& conversion);

} // namespace quenby
