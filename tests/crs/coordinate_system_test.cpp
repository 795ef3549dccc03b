// .prj texts as ArcGIS and GDAL write them; names, codes and units cross-checked with
// gdalsrsinfo (-e and -o wkt_esri).
#include "crs/coordinate_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quenby {
namespace {

using Kind = CoordinateSystemKind;

// In ESRI's form there is no AUTHORITY entry, so the code 4326 expected below cannot be read off
// the text; the system has to be recognized by what it describes.
constexpr const char* Wgs84 =
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
// Nearly the ellipsoid of WGS 84: the inverse flattening differs from the sixth decimal on
// (298.257222 against 298.257223), yet the code expected is 4269, not 4326.
constexpr const char* Nad83 =
    R"(GEOGCS["GCS_North_American_1983",DATUM["D_North_American_1983",SPHEROID["GRS_1980",6378137.0,)"
    R"(298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
// sf's nc.prj
constexpr const char* Nad27 =
    R"(GEOGCS["GCS_North_American_1927",DATUM["D_North_American_1927",SPHEROID["Clarke_1866",6378206.4,)"
    R"(294.9786982]],PRIMEM["Greenwich",0],UNIT["Degree",0.017453292519943295]])";
// sf's olinda1.prj: a datum of no name, which fits many systems and none for sure
constexpr const char* UnnamedGrs80 =
    R"w(GEOGCS["GRS 1980(IUGG, 1980)",DATUM["D_unknown",SPHEROID["GRS80",6378137,298.257222101]],)w"
    R"(PRIMEM["Greenwich",0],UNIT["Degree",0.017453292519943295]])";
// The central meridian of a UTM zone is zone * 6 - 183, here 33 * 6 - 183 = 15. A false northing
// of 0 marks the northern half, code 32600 + 33.
constexpr const char* Utm33N =
    R"(PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",)"
    R"(6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],)"
    R"(UNIT["Meter",1.0]])";
// The southern counterpart: 55 * 6 - 183 = 147, and the false northing of 10,000,000 keeps
// northings positive south of the equator. It leads to 32700 + 55 rather than 32600 + 55.
constexpr const char* Utm55S =
    R"(PROJCS["WGS_1984_UTM_Zone_55S",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",)"
    R"(6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],)"
    R"(PARAMETER["False_Northing",10000000.0],PARAMETER["Central_Meridian",147.0],)"
    R"(PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
// Its projection has the form of the WGS 84 zones, with 17 * 6 - 183 = -81, so the datum is what
// must lead to 26917.
constexpr const char* Nad83Utm17N =
    R"(PROJCS["NAD_1983_UTM_Zone_17N",GEOGCS["GCS_North_American_1983",DATUM["D_North_American_1983",)"
    R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
    R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",-81.0],PARAMETER["Scale_Factor",0.9996],)"
    R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
constexpr const char* NorthCarolinaFeet =
    R"(PROJCS["NAD_1983_StatePlane_North_Carolina_FIPS_3200_Feet",GEOGCS["GCS_North_American_1983",)"
    R"(DATUM["D_North_American_1983",SPHEROID["GRS_1980",6378137.0,298.257222101]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Lambert_Conformal_Conic"],)"
    R"(PARAMETER["False_Easting",2000000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",-79.0],PARAMETER["Standard_Parallel_1",36.1666666666667],)"
    R"(PARAMETER["Standard_Parallel_2",34.3333333333333],PARAMETER["Latitude_Of_Origin",33.75],)"
    R"(UNIT["US survey foot",0.304800609601219]])";
constexpr const char* BritishNationalGrid =
    R"(PROJCS["British_National_Grid",GEOGCS["GCS_OSGB_1936",DATUM["D_OSGB_1936",SPHEROID["Airy_1830",)"
    R"(6377563.396,299.3249646]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",400000.0],)"
    R"(PARAMETER["False_Northing",-100000.0],PARAMETER["Central_Meridian",-2.0],)"
    R"(PARAMETER["Scale_Factor",0.9996012717],PARAMETER["Latitude_Of_Origin",49.0],UNIT["Meter",1.0]])";
// The projection goes by a name of ESRI's own; the EPSG name and the code expected for it, 3857,
// appear nowhere in the text.
constexpr const char* WebMercator =
    R"(PROJCS["WGS_1984_Web_Mercator_Auxiliary_Sphere",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
    R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Mercator_Auxiliary_Sphere"],)"
    R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",0.0],)"
    R"(PARAMETER["Standard_Parallel_1",0.0],PARAMETER["Auxiliary_Sphere_Type",0.0],UNIT["Meter",1.0]])";
// ESRI:54030, which EPSG does not have
constexpr const char* WorldRobinson =
    R"(PROJCS["World_Robinson",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,)"
    R"(298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Robinson"],PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",0.0],UNIT["Meter",1.0]])";
// The same system as OGC's WKT 1 with its authority, as GDAL writes it in .prj files it is asked for
constexpr const char* OgcWgs84 =
    R"(GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,AUTHORITY["EPSG","7030"]],)"
    R"(AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433],)"
    R"(AUTHORITY["EPSG","4326"]])";

struct Understood {
    const char* what;
    const char* text;
    const char* name;
    // Empty where the system is understood but has no sure EPSG code. That differs from a text
    // that is not understood at all, which gives no CoordinateSystem.
    std::optional<int> epsg;
    Kind kind;
    const char* unit;
    // Radians per unit for a geographic system, metres per unit for a projected one.
    double unitFactor;
};

TEST(CoordinateSystem, RealPrjTextsGiveNameCodeKindAndUnit)
{
    // Where a code is expected, the name is the EPSG one and not the text's, as with WGS 84 for
    // GCS_WGS_1984. The two rows without a code keep the name written in the text. Likewise Meter
    // becomes metre, while the spelling of Degree or degree is kept.
    const Understood cases[] = {
        {"WGS 84", Wgs84, "WGS 84", 4326, Kind::Geographic, "Degree", 0.0174532925199433},
        {"WGS 84, OGC's WKT", OgcWgs84, "WGS 84", 4326, Kind::Geographic, "degree", 0.0174532925199433},
        {"NAD83", Nad83, "NAD83", 4269, Kind::Geographic, "Degree", 0.0174532925199433},
        {"NAD27 (nc.prj)", Nad27, "NAD27", 4267, Kind::Geographic, "Degree", 0.017453292519943295},
        {"unnamed datum (olinda1.prj)", UnnamedGrs80, "GRS 1980(IUGG, 1980)", std::nullopt, Kind::Geographic,
         "Degree", 0.017453292519943295},
        {"UTM 33N", Utm33N, "WGS 84 / UTM zone 33N", 32633, Kind::Projected, "metre", 1.0},
        {"UTM 55S", Utm55S, "WGS 84 / UTM zone 55S", 32755, Kind::Projected, "metre", 1.0},
        {"NAD83 UTM 17N", Nad83Utm17N, "NAD83 / UTM zone 17N", 26917, Kind::Projected, "metre", 1.0},
        {"state plane in US feet", NorthCarolinaFeet, "NAD83 / North Carolina (ftUS)", 2264, Kind::Projected,
         "US survey foot", 0.304800609601219},
        {"national grid", BritishNationalGrid, "OSGB36 / British National Grid", 27700, Kind::Projected, "metre",
         1.0},
        {"web mercator", WebMercator, "WGS 84 / Pseudo-Mercator", 3857, Kind::Projected, "metre", 1.0},
        {"ESRI-only", WorldRobinson, "World_Robinson", std::nullopt, Kind::Projected, "metre", 1.0},
    };
    for (const Understood& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CoordinateSystem> system = CoordinateSystemFromWkt(c.text);
        ASSERT_TRUE(system.has_value());
        EXPECT_EQ(system->Name, c.name);
        EXPECT_EQ(system->EpsgCode, c.epsg);
        EXPECT_EQ(system->Kind, c.kind);
        EXPECT_EQ(system->UnitName, c.unit);
        // Tight enough to tell the US survey foot from the international foot of 0.3048, which is
        // about 6.1e-7 smaller.
        EXPECT_NEAR(system->UnitFactor, c.unitFactor, 1e-12);
    }
}

TEST(CoordinateSystem, TextsThatAreNoCoordinateSystemAreNotUnderstood)
{
    // A parser that calls itself for each bracket would go 20,000 calls deep here; the text must
    // be turned down without exhausting the stack.
    const std::string nested = std::string(20000, '[') + std::string(20000, ']');
    // Nesting again, but with a real keyword at each of the 3,000 levels, so a check for known
    // keywords does not stop it early.
    const std::string deepWkt = [] {
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += "GEOGCS[\"a\",";
        return text + std::string(3000, ']');
    }();
    // The part before the zero byte is a valid text. Code that took the string as a C string would
    // stop there and accept it, so the whole length has to count. The zero is added as a
    // std::string of length 1 because a literal holding just a zero byte would append nothing.
    const std::string withZero = std::string(Wgs84) + std::string(1, '\0') + "tail";
    // 131 is odd, so 256 steps in a row give each byte value once and 4096 give each 16 times, the
    // same on every run. The bytes begin 7, 138, 13.
    const std::string binary = [] {
        std::string bytes;
        for (int i = 0; i < 4096; ++i)
            bytes += static_cast<char>((i * 131 + 7) & 0xFF);
        return bytes;
    }();
    // The PROJ string and the authority code do name a system, but in other notations. The datum
    // alone describes something that is no coordinate system. The cut after 120 characters leaves
    // PROJCS and GEOGCS without their closing brackets.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blanks", "  \n\t "},
        {"garbage", "this is not a coordinate system"},
        {"a PROJ string, not WKT", "+proj=longlat +datum=WGS84 +no_defs"},
        {"an authority code, not WKT", "EPSG:4326"},
        {"cut short", std::string(Utm33N).substr(0, 120)},
        {"unknown keyword", R"(FOOCS["x",UNIT["Meter",1.0]])"},
        {"brackets only, deeply nested", nested},
        {"coordinate systems nested in each other", deepWkt},
        {"a zero byte inside", withZero},
        {"binary", binary},
        {"a datum alone", R"(DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(CoordinateSystemFromWkt(c.text).has_value());
    }
}

} // namespace
} // namespace quenby
