#pragma once

#include <cstdint>

namespace quenby {

// A point in map units (or in pixels, where a caller says so).
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// In map units Top is the larger Y and Bottom the smaller (map Y grows upward).
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace quenby
