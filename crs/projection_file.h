#pragma once

#include "coordinate_system.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quenby {

class ByteSource;

// No coordinate system needs more text than this; a longer .prj file is not read further and
// is not understood.
inline constexpr std::size_t ProjectionFileLimit = 64 * 1024;

// What a shapefile's .prj file says.
struct ProjectionFileReading {
    // nullopt: the file is not understood (empty, binary, too long, unreadable, or nothing PROJ
    // makes a coordinate system of).
    std::optional<CoordinateSystem> System;
    // The file's first line as UTF-8, at most 200 characters, with U+FFFD for bytes and
    // control characters that are no text, without surrounding blanks: what to show of a file
    // that is not understood.
    std::string FirstLine;
};

// The reading of the coordinate system in source: never throws for what the bytes hold, and
// reads at most ProjectionFileLimit + 1 of them.
ProjectionFileReading ReadProjectionFile(const ByteSource& source);

// The reading of the .prj file beside the main file at shpPath (found as the other companions
// are, ignoring case; for a shapefile inside a zip archive, "data.zip/inner/roads.shp", the
// member beside it in the archive); nullopt when there is none. Never throws: a file that
// cannot be read is not understood.
std::optional<ProjectionFileReading> ReadProjectionFileOf(const std::string& shpPath);

// "not understood"
std::string NotUnderstoodText();

} // namespace quenby
