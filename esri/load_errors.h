#pragma once

#include "dbf/file_errors.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace quenby {

// A coordinate that cannot become map units (NaN, infinite, or beyond the 64-bit range).
class EInvalidOp : public std::runtime_error {
public:
    EInvalidOp() : std::runtime_error("Invalid floating point operation") {}
};

// A main file whose records cannot be read in full.
class EStructureError : public std::runtime_error {
public:
    explicit EStructureError(const std::string& path)
        : std::runtime_error(path + " has an incorrect structure") {}
};

// A zip archive or one of its members that cannot be read: damaged, encrypted, compressed in
// a way not read here, or not matching its checksum or its declared size. The message names
// the archive and, where there is one, the member.
class EArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text an error is reported with: its message, and "Out of memory" for an allocation
// that failed.
std::string ErrorText(const std::exception& error);

} // namespace quenby
