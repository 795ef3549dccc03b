/*
 * Checks two helpers on fixed values: the one that derives a companion file's path from the main
 * file's path, and the one that reverses the byte order of a 32-bit integer.
 */
#include "esri/companion_files.h"
#include "esri/shape_reader.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

TEST(ReplaceExtension, FormsCompanionNames)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // The extension is passed without its dot, and what follows the last dot of the file name is
    // replaced. With no such dot it is appended as it is, so "maps/roads" gives "maps/roadsDBF".
    const Case cases[] = {
        {"maps/roads.shp", "DBF", "maps/roads.DBF"},
        {"maps/roads.old.shp", "DBF", "maps/roads.old.DBF"},
        {"maps/roads.", "DBF", "maps/roads.DBF"},
        {"maps/roads", "DBF", "maps/roadsDBF"},
        {"old.maps/roads", "DBF", "old.maps/roadsDBF"}, // a "." in a folder name does not count
        {"maps/roads.shp", "CPG", "maps/roads.CPG"},
        {"/data/v1.2/roads.SHP", "CPG", "/data/v1.2/roads.CPG"},
        {"roads.shp", "DBF", "roads.DBF"},
        {"", "DBF", "DBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.expected) << c.path;
}

TEST(SwapInt32, ReversesTheFourBytes)
{
    EXPECT_EQ(SwapInt32(0x01020304), 0x04030201);
    EXPECT_EQ(SwapInt32(0x0000270A), 0x0A270000);
    EXPECT_EQ(SwapInt32(static_cast<std::int32_t>(0xFF000000u)), 0x000000FF);
    EXPECT_EQ(SwapInt32(0x000000FF), static_cast<std::int32_t>(0xFF000000u));
    // Swapping twice must give the value back, also where the sign bit is set before or after the
    // swap.
    for (std::int32_t v : {0, -1, 1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u), 0x12345678})
        EXPECT_EQ(SwapInt32(SwapInt32(v)), v);
}

} // namespace
} // namespace quenby
