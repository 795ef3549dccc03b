#pragma once

#include "known_differences.h"

#include <cstddef>
#include <span>

namespace quenby::differential {

// Reads a dBase table as the attribute table of a data set and with shapelib's table reader,
// and compares whether each accepts it, the fields (name, type letter, length, decimals), the
// number of records and every value both deliver. shapelib hands out a record's bytes (and
// trimmed texts); the texts Quenby should make of them are worked out here by the rendering
// rules of Quenby's table reader, and where shapelib's own text holds the whole field, that
// text is compared too, trimmed as shapelib trims.
Comparison CompareTable(std::span<const std::byte> table);

} // namespace quenby::differential
