#pragma once

#include <cstdint>

namespace quenby::differential {

// A file coordinate in map units, worked out in exact integer arithmetic rather than in floating
// point, as an oracle for the reader: valid is false for NaN, infinities and values whose rounded
// product lies outside the 64-bit range.
struct ExactMapUnit {
    bool valid = false;
    std::int32_t value = 0;
    friend bool operator==(const ExactMapUnit&, const ExactMapUnit&) = default;
};

// x * 1,000,000 exactly, rounded once to the nearest integer (ties to even), low 32 bits.
ExactMapUnit ExactMapUnits(double x);

// The same with the product first rounded to a 64-bit significand (ties to even), as the x87
// extended format holds it; differs from ExactMapUnits only where that rounding moves the
// product onto or across a tie or the 64-bit bound.
ExactMapUnit ExtendedMapUnits(double x);

} // namespace quenby::differential
