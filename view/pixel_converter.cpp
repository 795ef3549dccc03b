#include "pixel_converter.h"

#include <algorithm>

namespace quenby {

namespace {

constexpr std::int64_t Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Highest = std::numeric_limits<std::int32_t>::max();

// Map units low < high (within int32) about guess with beyond(low) false and beyond(high) true,
// widening by doubling steps; false when the units run out first.
template <class Beyond>
bool Bracket(double guess, double unitsPerPixel, const Beyond& beyond, std::int64_t& low, std::int64_t& high)
{
    const double clamped = std::clamp(guess, static_cast<double>(Lowest), static_cast<double>(Highest));
    auto step = static_cast<std::int64_t>(std::min(unitsPerPixel, 1e9)) + 2;
    low = std::max(Lowest, static_cast<std::int64_t>(clamped) - step);
    high = std::min(Highest, static_cast<std::int64_t>(clamped) + step);
    while (beyond(low)) {
        if (low == Lowest)
            return false;
        low = std::max(Lowest, low - step);
        step *= 2;
    }
    while (!beyond(high)) {
        if (high == Highest)
            return false;
        high = std::min(Highest, high + step);
        step *= 2;
    }
    return low < high;
}

} // namespace

PixelEdges PixelConverter::Edges(int columns, int rows) const
{
    PixelEdges edges;
    const double unitsPerPixel = 1 / scale_;
    for (int column = 0; column <= columns; ++column) {
        const auto onOrRight = [&](std::int64_t x) { return ColumnOf(x) >= column; };
        std::int64_t low, high;
        const bool found = Bracket(static_cast<double>(left_) + column * unitsPerPixel, unitsPerPixel, onOrRight, low, high);
        edges.FirstX.push_back(found ? FirstXOfColumn(column, static_cast<std::int32_t>(low), static_cast<std::int32_t>(high))
                                     : PixelEdges::Unfound);
    }
    for (int row = 0; row <= rows; ++row) {
        // Counted down the picture, as -Y grows: on the row or below it.
        const auto belowFromTop = [&](std::int64_t minusY) { return RowOf(-minusY) >= row; };
        std::int64_t low, high;
        const double guess = static_cast<double>(bottom_) + (height_ - row + 1) * unitsPerPixel;
        // In -Y: low lies above the row (false), high on it or below (true).
        const bool found = Bracket(-guess, unitsPerPixel, belowFromTop, low, high) && -high >= Lowest && -low <= Highest;
        edges.LastY.push_back(found ? LastYOfRow(row, static_cast<std::int32_t>(-high), static_cast<std::int32_t>(-low))
                                    : PixelEdges::Unfound);
    }
    return edges;
}

} // namespace quenby
