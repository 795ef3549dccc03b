#pragma once

#include "dbf/dbf.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quenby {

// What the header of a data set's table said when it was loaded.
struct TableFacts {
    std::uint32_t RecordCount = 0;
    std::uint16_t RecordLength = 0;
    std::uint16_t HeaderLength = 0;
    std::array<std::uint8_t, 3> LastUpdate{}; // years since 1900, month, day, as stored
    std::vector<TDBFFieldInfo> Fields;
};

} // namespace quenby
