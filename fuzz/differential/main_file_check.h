#pragma once

#include "known_differences.h"

#include <cstddef>
#include <span>

namespace quenby::differential {

// Reads a main file with Quenby's reader and with shapelib and compares what each makes of
// every record: the verdict on the file (loaded, damaged, a coordinate that cannot become map
// units), and for each record both accept its kind, record number, box, part starts and points.
//
// Quenby walks the main file record after record; shapelib follows an index (.shx). The index
// given to shapelib is built here from a walk of the file written from the format's rules as
// Quenby applies them (plain shapes stepped through by their bodies' counts, shapes with Z or
// M values and all others by their content length), so that both read the same bytes as each
// record. shapelib's doubles become map units by an exact formula worked out here.
Comparison CompareMainFile(std::span<const std::byte> main);

} // namespace quenby::differential
