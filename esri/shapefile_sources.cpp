/*
 * Opens a data set's main file, table and code-page file, either from disk or from copies held in
 * memory. The disk variant keeps only paths and looks for a companion anew at each open, while the
 * memory variant copies its bytes once, in the constructor. Either way an absent companion comes
 * out as a null source.
 */
#include "shapefile_sources.h"

#include "companion_files.h"

#include <vector>

namespace quenby {

namespace {

// A companion that is not a regular file (missing, a folder, a FIFO, a device) counts as absent.
std::unique_ptr<ByteSource> OpenCompanion(const std::string& path)
{
    return FileByteSource::OpenIfRegular(FindCompanionFile(path));
}

MemoryByteSource::Bytes Copy(std::optional<std::span<const std::byte>> bytes)
{
    // An empty span still yields a non-null, empty vector: only nullopt means absent, and SourceOf
    // tells the two apart by the null pointer.
    if (!bytes)
        return nullptr;
    return std::make_shared<const std::vector<std::byte>>(bytes->begin(), bytes->end());
}

std::unique_ptr<ByteSource> SourceOf(const MemoryByteSource::Bytes& bytes)
{
    return bytes ? std::make_unique<MemoryByteSource>(bytes) : nullptr;
}

} // namespace

ShapefileFiles::ShapefileFiles(std::string mainPath, std::string tablePath, std::string codePagePath)
    : mainPath_(std::move(mainPath)), tablePath_(std::move(tablePath)), codePagePath_(std::move(codePagePath))
{
}

// The main path is used as given, without the search that the companions go through.
std::unique_ptr<ByteSource> ShapefileFiles::OpenMain() const { return std::make_unique<FileByteSource>(mainPath_); }
std::unique_ptr<ByteSource> ShapefileFiles::OpenTable() const { return OpenCompanion(tablePath_); }
std::unique_ptr<ByteSource> ShapefileFiles::OpenCodePage() const { return OpenCompanion(codePagePath_); }

ShapefileBytes::ShapefileBytes(std::span<const std::byte> main, std::optional<std::span<const std::byte>> table,
                               std::optional<std::span<const std::byte>> codePage)
    : main_(Copy(main)), table_(Copy(table)), codePage_(Copy(codePage))
{
}

std::unique_ptr<ByteSource> ShapefileBytes::OpenMain() const { return SourceOf(main_); }
std::unique_ptr<ByteSource> ShapefileBytes::OpenTable() const { return SourceOf(table_); }
std::unique_ptr<ByteSource> ShapefileBytes::OpenCodePage() const { return SourceOf(codePage_); }

} // namespace quenby
