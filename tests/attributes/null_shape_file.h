#pragma once

#include "support/fixture_files.h"

#include <string>

namespace quenby::test {

// Writes a main file holding one null shape (100 header bytes and one record) and returns its path.
inline std::string WriteNullShapeFile(const TempDir& dir, const std::string& name)
{
    Bytes bytes;
    bytes.I32BE(9994).Repeat(0, 20).I32BE(56).I32LE(1000).I32LE(0).Repeat(0, 64);
    bytes.I32BE(1).I32BE(2).I32LE(0);
    return dir.Write(name, bytes.Data());
}

} // namespace quenby::test
