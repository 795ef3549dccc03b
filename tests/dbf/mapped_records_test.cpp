// A file's records read where the page cache holds them: the same bytes a copy gives, and a
// file cut short by another program meanwhile costs the reads past its new end, never the
// process.
#include "dbf/byte_source.h"
#include "dbf/fault_guard.h"
#include "dbf/mapped_bytes.h"
#include "dbf/table_records.h"

#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quenby {
namespace {

constexpr std::size_t HeaderLength = 5;
constexpr std::size_t RecordLength = 100;
constexpr std::size_t RecordCount = 2000; // 200 kB: many pages

std::string TableBytes()
{
    std::string bytes = "HEAD!";
    for (std::size_t i = 0; i < RecordCount; ++i) {
        std::string record = " record " + std::to_string(i);
        record.resize(RecordLength, static_cast<char>('a' + i % 26));
        bytes += record;
    }
    return bytes;
}

// Reads every byte of the mapping under the guard into copy; false when a read faulted.
bool CopyGuarded(const MappedBytes& mapped, std::string& copy)
{
    copy.assign(mapped.Size(), '\0');
    const volatile std::byte* bytes = mapped.Data();
    return TouchGuarded(mapped.Data(), mapped.Size(), [&] {
        for (std::size_t i = 0; i < mapped.Size(); ++i)
            copy[i] = static_cast<char>(bytes[i]);
    });
}

void CutShort(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST(MappedRecords, AFilesRecordsMappedAreTheRecordsACopyGives)
{
    const std::string bytes = TableBytes();
    const test::TempDir dir;
    const TableRecords inFile(std::make_shared<FileByteSource>(dir.Write("t.dbf", bytes)), HeaderLength,
                              RecordLength, RecordCount + 2); // the header counts two more than there are
    struct Case {
        std::uint64_t first, count, held;
    };
    for (const Case c : {Case{0, RecordCount, RecordCount}, Case{7, 3, 3}, Case{RecordCount - 1, 10, 1},
                         Case{RecordCount, 2, 0}, Case{RecordCount + 2, 1, 0}}) {
        std::uint64_t held = 99;
        const auto mapped = inFile.MapRecords(c.first, c.count, held);
        EXPECT_EQ(held, c.held) << c.first << "+" << c.count;
        ASSERT_EQ(mapped != nullptr, c.held > 0);
        if (!mapped)
            continue;
        std::string copy;
        ASSERT_TRUE(CopyGuarded(*mapped, copy));
        EXPECT_EQ(copy, bytes.substr(HeaderLength + c.first * RecordLength, c.held * RecordLength));
    }

    // A table in memory is read where it is, without a mapping.
    const TableRecords inMemory(std::make_shared<MemoryByteSource>(std::as_bytes(std::span(bytes))), HeaderLength,
                                RecordLength, RecordCount);
    std::uint64_t held = 99;
    EXPECT_EQ(inMemory.MapRecords(0, RecordCount, held), nullptr);
    EXPECT_EQ(held, 0u);
}

// Another program cuts the file short after it was mapped: a guarded read past the new end
// reports it, again and again and on any thread, and the bytes the file still holds are read
// as before. Reads from the records afterwards give what the file holds.
TEST(MappedRecords, AFileCutShortMeanwhileFaultsOnlyTheGuardedRead)
{
    const std::string bytes = TableBytes();
    const test::TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    const TableRecords records(std::make_shared<FileByteSource>(path), HeaderLength, RecordLength, RecordCount);
    std::uint64_t held = 0;
    const auto mapped = records.MapRecords(0, RecordCount, held);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(held, RecordCount);

    const std::size_t kept = 3 * 4096; // whole pages stay readable
    CutShort(path, static_cast<off_t>(kept));
    std::string copy;
    EXPECT_FALSE(CopyGuarded(*mapped, copy));
    EXPECT_FALSE(CopyGuarded(*mapped, copy)) << "the guard holds a second time";
    bool faultedOnAnotherThread = false;
    std::thread([&] {
        std::string other;
        faultedOnAnotherThread = !CopyGuarded(*mapped, other);
    }).join();
    EXPECT_TRUE(faultedOnAnotherThread);

    const std::size_t stillHeld = kept - HeaderLength;
    EXPECT_TRUE(TouchGuarded(mapped->Data(), stillHeld, [&] {
        copy.assign(reinterpret_cast<const char*>(mapped->Data()), stillHeld);
    }));
    EXPECT_EQ(copy, bytes.substr(HeaderLength, stillHeld));

    std::vector<char> out;
    EXPECT_EQ(records.Records(0, RecordCount, out), stillHeld / RecordLength);
}

// A bus error outside a guarded read is not the guard's: the process ends as it would without it.
TEST(MappedRecordsDeathTest, AFaultOutsideTheGuardStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bytes = TableBytes();
    const test::TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const auto mapped = MappedBytes::Map(fd, 0, bytes.size());
    ::close(fd); // the mapping outlives the descriptor
    ASSERT_NE(mapped, nullptr);
    std::string copy;
    ASSERT_TRUE(CopyGuarded(*mapped, copy)); // the guard's handler is in place
    CutShort(path, 0);
    const volatile std::byte* last = mapped->Data() + mapped->Size() - 1;
    EXPECT_DEATH(static_cast<void>(*last), "");
}

} // namespace
} // namespace quenby
