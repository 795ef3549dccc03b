#pragma once

#include <shapefil.h>

#include <cstddef>
#include <map>
#include <span>
#include <string>

namespace quenby::differential {

// Files held in memory that shapelib opens through its I/O hooks, by name, for reading only:
// an open for writing fails, and so does an open of any other name. One set is in use at a
// time (shapelib's hooks carry no context); the bytes must outlive it.
class ShapelibMemoryFiles {
public:
    explicit ShapelibMemoryFiles(std::map<std::string, std::span<const std::byte>> files);
    ~ShapelibMemoryFiles();
    ShapelibMemoryFiles(const ShapelibMemoryFiles&) = delete;
    ShapelibMemoryFiles& operator=(const ShapelibMemoryFiles&) = delete;

    SAHooks* Hooks() { return &hooks_; }
    // Adds a file, or puts bytes in the place of the file of that name.
    void Add(const std::string& name, std::span<const std::byte> bytes) { files_[name] = bytes; }
    // The last error shapelib reported through the hooks, or empty text.
    std::string LastError() const;

private:
    std::map<std::string, std::span<const std::byte>> files_;
    SAHooks hooks_{};
};

} // namespace quenby::differential
