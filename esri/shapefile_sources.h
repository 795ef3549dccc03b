#pragma once

#include "dbf/byte_source.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quenby {

// Where a data set reads its main file, its table and its code-page file from.
class ShapefileSources {
public:
    virtual ~ShapefileSources() = default;

    // Throws EFOpenError when the main file cannot be opened.
    virtual std::unique_ptr<ByteSource> OpenMain() const = 0;
    // nullptr when there is no table (code-page file); throws EFOpenError when there is one
    // that cannot be opened.
    virtual std::unique_ptr<ByteSource> OpenTable() const = 0;
    virtual std::unique_ptr<ByteSource> OpenCodePage() const = 0;
};

// Files on disk: the main file at its path, the companions at theirs or, where no file has
// exactly that name, at the one that matches it ignoring case.
class ShapefileFiles final : public ShapefileSources {
public:
    ShapefileFiles(std::string mainPath, std::string tablePath, std::string codePagePath);

    std::unique_ptr<ByteSource> OpenMain() const override;
    std::unique_ptr<ByteSource> OpenTable() const override;
    std::unique_ptr<ByteSource> OpenCodePage() const override;

private:
    std::string mainPath_;
    std::string tablePath_;
    std::string codePagePath_;
};

// Files held in memory; a companion given as nullopt is absent.
class ShapefileBytes final : public ShapefileSources {
public:
    explicit ShapefileBytes(std::span<const std::byte> main,
                            std::optional<std::span<const std::byte>> table = std::nullopt,
                            std::optional<std::span<const std::byte>> codePage = std::nullopt);

    std::unique_ptr<ByteSource> OpenMain() const override;
    std::unique_ptr<ByteSource> OpenTable() const override;
    std::unique_ptr<ByteSource> OpenCodePage() const override;

private:
    MemoryByteSource::Bytes main_;
    MemoryByteSource::Bytes table_;    // nullptr when absent
    MemoryByteSource::Bytes codePage_; // nullptr when absent
};

} // namespace quenby
