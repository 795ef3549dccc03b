/*
 * Checks the lookup of a file whose name may differ in case from the one asked for. Each test lays
 * out real files in a temporary folder and compares the returned path as text. The expected
 * results need a file system that tells case apart, since exact.DBF and exact.dbf must exist side
 * by side.
 */
#include "esri/companion_files.h"

#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quenby {
namespace {

using test::TempDir;

TEST(FindCompanionFile, ExactNameElseTheFirstNameMatchingIgnoringCase)
{
    const TempDir dir;
    dir.Write("exact.DBF", "x");
    dir.Write("exact.dbf", "x");
    dir.Write("lower.dbf", "x");
    dir.Write("two.dbf", "x");
    dir.Write("two.Dbf", "x");
    std::filesystem::create_directory(dir.Path() / "folder.dbf");
    // A miss gives back the path as asked, not an empty one.
    const std::pair<std::string, std::string> cases[] = {
        {"exact.DBF", "exact.DBF"},
        {"lower.DBF", "lower.dbf"},
        {"LOWER.DBF", "lower.dbf"},
        {"two.DBF", "two.Dbf"}, // "D" sorts before "d"
        {"folder.DBF", "folder.DBF"}, // a folder is no file
        {"none.DBF", "none.DBF"},
    };
    for (const auto& [asked, found] : cases)
        EXPECT_EQ(FindCompanionFile(dir.File(asked)), dir.File(found)) << asked;
}

TEST(FindCompanionFile, KeepsARelativeFolderAsWritten)
{
    const TempDir dir;
    std::filesystem::create_directory(dir.Path() / "maps");
    dir.Write("maps/roads.dbf", "x");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::string inFolder = FindCompanionFile("maps/roads.DBF");
    std::filesystem::current_path(dir.Path() / "maps");
    // With no folder in the request, the result must not gain one.
    const std::string here = FindCompanionFile("roads.DBF");
    std::filesystem::current_path(previous);
    EXPECT_EQ(inFolder, "maps/roads.dbf");
    EXPECT_EQ(here, "roads.dbf");
}

} // namespace
} // namespace quenby
