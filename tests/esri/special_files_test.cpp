// Paths that name no regular file: a FIFO, a folder, a socket, a device. Opening one must
// never block (a FIFO waits for a writer): each test runs under a watchdog.
#include "support/shapefile_writer.h"
#include "support/special_files.h"

#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "esri/dataset.h"
#include "esri/load_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace quenby {
namespace {

using test::AllSpecialFiles;
using test::NameOf;

std::string NotRegularMessage(const std::string& path)
{
    return "Cannot open file \"" + path + "\". Not a regular file";
}

TEST(SpecialFiles, MainFileOrTableThatIsNoRegularFileIsRefused)
{
    const test::TempDir dir;
    const test::Watchdog watchdog(30);
    for (const test::SpecialFile kind : AllSpecialFiles) {
        SCOPED_TRACE(NameOf(kind));
        const std::string path = dir.File(std::string(NameOf(kind)) + ".shp");
        test::MakeSpecialFile(kind, path);
        try {
            TESRIDataSet dataSet(path);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), NotRegularMessage(path));
        }
        try {
            TDBF table(path);
            ADD_FAILURE() << "opened as a table";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), NotRegularMessage(path));
        }
        EXPECT_EQ(FileByteSource::OpenIfRegular(path), nullptr);
    }
    EXPECT_EQ(FileByteSource::OpenIfRegular(dir.File("missing.dbf")), nullptr);
    EXPECT_EQ(FileByteSource::OpenIfRegular(dir.File("missing/in/folder.dbf")), nullptr);
    const std::string regular = dir.Write("regular.dbf", "abc");
    const std::unique_ptr<FileByteSource> source = FileByteSource::OpenIfRegular(regular);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Size(), 3);
}

// The companions are named exactly as the data set forms their names, so that the search
// ignoring case passes them on and the open itself has to refuse them.
TEST(SpecialFiles, CompanionThatIsNoRegularFileCountsAsAbsent)
{
    const test::TempDir dir;
    const test::Watchdog watchdog(30);
    const auto points = test::MainFileBuilder().Point({1, 2}).Point({3, 4}).Bytes();
    const auto cyrillicTable = test::DbfFile({{"NAME", 'C', 4}}, {{"a"}, {"b"}}, 201);
    for (const test::SpecialFile kind : AllSpecialFiles) {
        SCOPED_TRACE(NameOf(kind));
        const std::string name = NameOf(kind);

        // A special table and code-page file: neither is there.
        const std::string both = dir.Write(name + "-both.shp", points);
        test::MakeSpecialFile(kind, dir.File(name + "-both.DBF"));
        test::MakeSpecialFile(kind, dir.File(name + "-both.CPG"));
        const TESRIDataSet withoutCompanions(both);
        EXPECT_FALSE(withoutCompanions.HasAttributes());
        EXPECT_EQ(withoutCompanions.Attributes(), nullptr);
        EXPECT_EQ(withoutCompanions.Charset(), 0);

        // A real table and a special code-page file: the table's language driver decides, as
        // when there is no code-page file (one naming 1252 would give 0).
        const std::string table = dir.Write(name + "-table.shp", points);
        dir.Write(name + "-table.DBF", cyrillicTable);
        test::MakeSpecialFile(kind, dir.File(name + "-table.CPG"));
        const TESRIDataSet withTable(table);
        EXPECT_TRUE(withTable.HasAttributes());
        EXPECT_EQ(withTable.Charset(), 204);
    }
}

} // namespace
} // namespace quenby
