#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenby {

enum class CoordinateSystemKind { Geographic, Projected, Other };

// What a .prj file says about the coordinates of its shapefile.
struct CoordinateSystem {
    std::string Name;              // as PROJ names it ("WGS 84 / UTM zone 33N", "World_Robinson")
    std::optional<int> EpsgCode;   // only for a confident match
    CoordinateSystemKind Kind = CoordinateSystemKind::Other;
    std::string UnitName;          // of the first axis: "degree", "metre", "US survey foot" ...
    double UnitFactor = 0;         // the unit in metres (radians for an angular unit); 0 when unknown
    friend bool operator==(const CoordinateSystem&, const CoordinateSystem&) = default;
};

// The coordinate system that the WKT text (ESRI's dialect or OGC's) describes; nullopt when
// PROJ makes none of it. Never throws for any text. PROJ runs with a context of its own,
// without network access, its grid cache and its log.
std::optional<CoordinateSystem> CoordinateSystemFromWkt(std::string_view text);

// "geographic", "projected", "other".
std::string_view KindName(CoordinateSystemKind kind);

} // namespace quenby
