#pragma once

#include "like_pattern.h"

#include <cstddef>
#include <cstdint>

namespace quenby {

// The records of a block that may match a LIKE pattern on one field, found by one pass over
// the block's bytes: those where the pattern's probe bytes lie at a place starting inside the
// field, and those whose field holds a byte outside ASCII (a text that is matched through its
// decoded characters). Any record left out cannot match.
// block holds count records of recordLength bytes; the field is [offset, offset + length) of
// each, within the record. Writes the indexes of the records kept to candidates (room for count
// of them), in order, and returns how many there are. Reads nothing outside the block and
// neither allocates nor calls a library, so that it may read a file's mapped bytes under
// TouchGuarded.
std::size_t LikeCandidates(const char* block, std::size_t recordLength, std::size_t count, std::size_t offset,
                           std::size_t length, const LikePattern::Probe& probe, std::uint32_t* candidates);

} // namespace quenby
