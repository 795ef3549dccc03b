/*
 * The bytes go into a temporary file made by mkstemp, which is renamed over the target only after
 * setting its mode, writing and closing have all succeeded. The errno of the step that failed is
 * carried past the cleanup to Fail, which puts it into the exception.
 */
#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quenby {

namespace {

[[noreturn]] void Fail(const std::string& path)
{
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

bool WriteAll(int fd, std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take only part of the bytes, so the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void WriteFileAtomically(const std::string& path, std::span<const char> bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail(path);
    // mkstemp makes the file readable by its owner only; a new file gets what the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644.
    const bool written = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes);
    // Saved at once, because close may overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = !written ? writeError : errno;
        ::unlink(temporary.c_str());
        // unlink may have changed errno, and Fail reads it.
        errno = error;
        Fail(path);
    }
}

} // namespace quenby
