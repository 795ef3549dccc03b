#pragma once

#include <stdexcept>
#include <string>

namespace quenby {

// A file could not be opened; the message names the file and the system's reason.
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input/output error while reading an opened file.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dBase table whose header the reader refuses ("Incorrect header length", "Record is too long").
class EDBFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quenby
