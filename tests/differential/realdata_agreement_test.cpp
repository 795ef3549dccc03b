// Every real shapefile beside the checkout, read by Quenby and by shapelib: they agree on
// every record and every value, without even a known difference.
#include "differential/main_file_check.h"
#include "differential/table_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace quenby::differential {
namespace {

std::vector<char> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RealDataAgreement, EveryMainFileAndTableReadsAsShapelibReadsIt)
{
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    int mainFiles = 0, tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUENBY_REALDATA)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".shp" && extension != ".dbf")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<char> bytes = ReadFile(entry.path());
        const auto span = std::as_bytes(std::span(bytes));
        const Comparison result = extension == ".shp" ? CompareMainFile(span) : CompareTable(span);
        EXPECT_EQ(result.finding, "");
        EXPECT_FALSE(result.skipped);
        EXPECT_TRUE(result.known.empty());
        // Two tables of the storm tracks hold no field.
        if (!entry.path().stem().string().starts_with("storms_xyz") || extension == ".shp" ||
            entry.path().stem().string().ends_with("_feature")) {
            EXPECT_GT(result.compared, 0);
        }
        ++(extension == ".shp" ? mainFiles : tables);
    }
    EXPECT_GE(mainFiles, 19);
    EXPECT_GE(tables, 19);
}

} // namespace
} // namespace quenby::differential
