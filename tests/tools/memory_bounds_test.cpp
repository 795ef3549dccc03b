// Memory for a file is bounded by what the file holds, never by what its headers claim:
// quenby-dump is run on such files with its memory capped at 256 MiB.
#include "support/program_run.h"
#include "support/shapefile_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace quenby {
namespace {

using test::Bytes;

constexpr std::int64_t CapBytes = std::int64_t{256} << 20;
constexpr std::int32_t Largest = 0x7FFFFFFF;

// quenby-dump --summary on path, its address space capped by prlimit. Under AddressSanitizer,
// which reserves terabytes of address space for itself, the sanitizer's own cap on a single
// allocation stands in for it.
test::ProgramRun CappedDump(const std::string& path, const test::TempDir& scratch)
{
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    return test::RunProgram({QUENBY_DUMP, "--summary", path}, scratch,
                            {std::string("ASAN_OPTIONS=") + (options ? options : "") +
                             ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(CapBytes >> 20)});
#else
    return test::RunProgram({"/usr/bin/prlimit", "--as=" + std::to_string(CapBytes), QUENBY_DUMP, "--summary", path},
                            scratch);
#endif
}

// text without the lines the sanitizer adds ("==pid==WARNING: ...").
std::string WithoutSanitizerNotes(const std::string& text)
{
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        if (text.compare(start, 2, "==") != 0)
            kept += text.substr(start, end - start);
        start = end;
    }
    return kept;
}

// Makes path size bytes long, the part past what it holds a hole that takes no disk space.
void Extend(const std::string& path, std::int64_t size)
{
    ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
}

TEST(MemoryBounds, CountsBeyondTheFileAreRefusedOrIgnored)
{
    const test::TempDir dir;
    const auto body = [](std::int32_t type, std::vector<std::int32_t> counts) {
        Bytes b;
        b.I32BE(1).I32BE(Largest).I32LE(type).Repeat(0, 32);
        for (const std::int32_t count : counts)
            b.I32LE(count);
        b.Repeat(0, 64);
        Bytes file = test::ShpHeader(type);
        return file.Append(b);
    };
    const std::string parts = dir.Write("parts.shp", body(5, {Largest, 4}));
    const std::string points = dir.Write("points.shp", body(3, {1, Largest}));
    const std::string multi = dir.Write("multi.shp", body(8, {Largest}));
    for (const std::string& path : {parts, points, multi}) {
        const test::ProgramRun run = CappedDump(path, dir);
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.err, path + " has an incorrect structure\n");
    }

    // A table that claims 4 billion records of 10,000 bytes and holds three: they are shown.
    test::DbfTable table({{"NAME", 'C', 10}});
    table.recordCount = 0xFFFFFFFFu;
    table.recordLength = 10000;
    for (const char* name : {"a", "b", "c"})
        table.records.push_back(table.Row({name}) + std::string(10000 - 11, ' '));
    Bytes shp = test::ShpHeader(1);
    for (int i = 1; i <= 3; ++i)
        shp.Append(test::PointRecord(i, {1.0 * i, 2}));
    const std::string claims = dir.Write("claims.shp", shp);
    dir.Write("claims.dbf", table.Bytes());
    const test::ProgramRun shown = CappedDump(claims, dir);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("{\"name\":\"NAME\",\"type\":\"C\",\"count\":3}"), std::string::npos) << shown.out;

    // A code-page file of 1 GiB without a line end: only its start is read.
    const std::string huge = dir.Write("hugecpg.shp", shp);
    const std::string cpg = dir.Write("hugecpg.cpg", "1251");
    Extend(cpg, std::int64_t{1} << 30);
    const test::ProgramRun withCodePage = CappedDump(huge, dir);
    EXPECT_EQ(withCodePage.exitCode, 0) << withCodePage.err;
    EXPECT_NE(withCodePage.out.find("\"charset\":0"), std::string::npos) << withCodePage.out;
}

// A main file of 1 GiB that really holds a polygon of 67 million points needs more memory
// than the cap: that is said as "Out of memory", and nothing else is written.
TEST(MemoryBounds, FileThatNeedsMoreThanThereIsReadsOutOfMemory)
{
    const test::TempDir dir;
    constexpr std::int64_t FileBytes = std::int64_t{1} << 30;
    constexpr std::int64_t Points = (FileBytes - 100 - 8 - 44 - 4) / 16;
    Bytes shp = test::ShpHeader(5);
    shp.I32BE(1).I32BE(static_cast<std::int32_t>((FileBytes - 108) / 2)).I32LE(5).Repeat(0, 32);
    shp.I32LE(1).I32LE(static_cast<std::int32_t>(Points)).I32LE(0);
    const std::string path = dir.Write("large.shp", shp);
    Extend(path, FileBytes);
    const test::ProgramRun run = CappedDump(path, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSanitizerNotes(run.err), "Out of memory\n");
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace quenby
