/*
 * Exercises the lookup of the .prj that belongs to a .shp, on disk and inside a ZIP archive. The
 * tests put their files into a temporary folder, pass the path of the main file to
 * ReadProjectionFileOf and tell three outcomes apart: no reading when there is no .prj, a reading
 * with a System when its text is understood, and a reading without one when it is not. They also
 * cover what must not happen: reading past ProjectionFileLimit, blocking on a FIFO, and leaving
 * files in the user's folders.
 */
#include "crs/projection_file.h"

#include "support/fixture_files.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace quenby {
namespace {

using test::TempDir;

constexpr const char* Wgs84 =
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

TEST(ProjectionFile, IsFoundBesideTheMainFileIgnoringCaseAndReadWithinItsBound)
{
    // Exactly ProjectionFileLimit bytes long, the longest text still understood; the row with one
    // more blank is refused. The subtraction needs the limit to be no smaller than the text, or it
    // would wrap around.
    const std::string padded = std::string(Wgs84) + std::string(ProjectionFileLimit - std::string(Wgs84).size(), ' ');
    const struct {
        const char* what;
        const char* name;   // nullptr: no .prj
        // The binary row gives its length, 7, since the literal holds a zero byte. Its control
        // characters and its 0xFF each come out as U+FFFD in the first line.
        std::string bytes;
        bool understood;
        const char* firstLine;
    } cases[] = {
        {"none", nullptr, "", false, ""},
        {"as GDAL writes it", "roads.prj", Wgs84, true, Wgs84},
        {"capital extension", "roads.PRJ", Wgs84, true, Wgs84},
        {"byte order mark and a line end", "roads.prj", "\xEF\xBB\xBF" + std::string(Wgs84) + "\r\n", true, Wgs84},
        {"blanks up to the bound", "roads.prj", padded, true, Wgs84},
        {"one byte over the bound", "roads.prj", padded + " ", false, Wgs84},
        {"empty", "roads.prj", "", false, ""},
        {"garbage on two lines", "roads.prj", "hello\nworld", false, "hello"},
        {"binary", "roads.prj", std::string("\x01\xFF\x7F" "ab\x00" "c", 7), false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "ab\xEF\xBF\xBD" "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each row keeps roads.prj and roads.PRJ apart. No row writes a roads.shp:
        // its name is enough to find the .prj.
        const TempDir dir;
        const std::string shp = dir.File("roads.shp");
        if (c.name)
            dir.Write(c.name, c.bytes);
        const std::optional<ProjectionFileReading> reading = ReadProjectionFileOf(shp);
        ASSERT_EQ(reading.has_value(), c.name != nullptr);
        if (!reading)
            continue;
        EXPECT_EQ(reading->System.has_value(), c.understood);
        EXPECT_EQ(reading->FirstLine, c.firstLine);
    }
}

TEST(ProjectionFile, AHugeFileIsNotReadBeyondTheBound)
{
    const TempDir dir;
    {
        // A sparse file of 8 GiB: reading it whole would take long and need the memory.
        const std::string path = dir.Write("big.prj", std::string(Wgs84) + "\n");
        // Growing the file fills it up with zero bytes. The braces give the 8 a wide type, as 8 <<
        // 30 does not fit an int.
        std::filesystem::resize_file(path, std::uintmax_t{8} << 30);
    }
    const std::optional<ProjectionFileReading> reading = ReadProjectionFileOf(dir.File("big.shp"));
    ASSERT_TRUE(reading.has_value());
    // The first line is a complete text, but a file longer than the bound is not understood even
    // so.
    EXPECT_FALSE(reading->System.has_value());
    EXPECT_EQ(reading->FirstLine, Wgs84);
}

std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(ProjectionFile, InsideAZipArchiveIsReadLikeOneOnDisk)
{
    const TempDir dir;
    const std::string big = std::string(Wgs84) + "\n" + std::string(ProjectionFileLimit, ' ');
    const std::string archive = dir.Write(
        "maps.zip",
        test::ZipArchiveBytes({test::Stored("inner/roads.shp", {}), test::Deflated("inner/ROADS.PRJ", BytesOf(Wgs84)),
                               test::Stored("lakes.shp", {}), test::Stored("lakes.prj", BytesOf("hello\nworld")),
                               test::Stored("towns.shp", {}), test::Stored("inner/towns.prj", BytesOf(Wgs84)),
                               test::Deflated("big.shp", {}), test::Deflated("big.prj", BytesOf(big)),
                               test::Stored("bad.shp", {}), [] {
                                   // Its bytes are the valid text, so it is the wrong checksum
                                   // alone that empties the reading.
                                   test::ZipEntry bad = test::Stored("bad.prj", BytesOf(Wgs84));
                                   bad.crc = 1;
                                   return bad;
                               }()}));
    const struct {
        const char* member;
        bool there;
        bool understood;
        std::string firstLine;
    } cases[] = {
        {"inner/roads.shp", true, true, Wgs84},      // deflated, its name in other case
        {"lakes.shp", true, false, "hello"},          // not understood, as on disk
        {"towns.shp", false, false, ""},              // the .prj of another folder is not its own
        {"big.shp", true, false, Wgs84},              // too long: read only as far as its bound
        {"bad.shp", true, false, ""},                 // damaged: there, but not understood
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // The archive stands in the path like a folder, with the member's path after it.
        const std::optional<ProjectionFileReading> reading = ReadProjectionFileOf(archive + "/" + c.member);
        ASSERT_EQ(reading.has_value(), c.there);
        if (!reading)
            continue;
        EXPECT_EQ(reading->System.has_value(), c.understood);
        EXPECT_EQ(reading->FirstLine, c.firstLine);
    }
    EXPECT_EQ(ReadProjectionFileOf(archive + "/gone.shp"), std::nullopt);
    // A missing archive counts as no .prj, not as an error.
    EXPECT_EQ(ReadProjectionFileOf(dir.File("gone.zip") + "/roads.shp"), std::nullopt);
}

TEST(ProjectionFile, WhatIsNoRegularFileCountsAsAbsent)
{
    const TempDir dir;
    // Must succeed: without the FIFO the check below would pass merely because there is no such
    // file.
    ASSERT_EQ(::mkfifo(dir.File("pipe.prj").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Path() / "folder.prj");
    // A FIFO nobody writes to would block a reader that opened it.
    EXPECT_FALSE(ReadProjectionFileOf(dir.File("pipe.shp")).has_value());
    EXPECT_FALSE(ReadProjectionFileOf(dir.File("folder.shp")).has_value());
}

TEST(ProjectionFile, ReadingWritesNothingToTheUsersFolders)
{
    const TempDir home;
    const std::string data = home.File("data");
    const std::string cache = home.File("cache");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(cache);
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        // Tells an unset variable from an empty one, so that it can be unset again afterwards.
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
    }
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    const TempDir dir;
    dir.Write("roads.prj", Wgs84);
    const std::optional<ProjectionFileReading> reading = ReadProjectionFileOf(dir.File("roads.shp"));

    // Put back before the first assertion: a failing ASSERT returns from the test and would leave
    // later tests with folders that are gone.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            ::setenv(names[i], saved[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
    // If no system had been recognized, the empty folders below would prove little.
    ASSERT_TRUE(reading && reading->System);
    EXPECT_EQ(reading->System->EpsgCode, 4326);
    EXPECT_TRUE(std::filesystem::is_empty(data));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_TRUE(entry.path().filename() == "data" || entry.path().filename() == "cache") << entry.path();
}

} // namespace
} // namespace quenby
