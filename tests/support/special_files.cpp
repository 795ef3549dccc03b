/*
 * Puts a FIFO, folder, bound Unix socket or link to /dev/zero at a path, with one helper that
 * turns a failed creating call into an exception, and arms a process-wide alarm for tests that may
 * block.
 */
#include "special_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quenby::test {

namespace {

void Check(bool done, const std::string& what, const std::string& path)
{
    if (!done)
        throw std::runtime_error("cannot make " + what + " " + path + ": " + std::strerror(errno));
}

void MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    Check(path.size() < sizeof address.sun_path, "a socket (path too long)", path);
    // The check above is strict because the copy includes the closing zero: with the 108 bytes of
    // sun_path on Linux, a path of 107 still fits.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    Check(fd >= 0, "a socket", path);
    // The bound name stays in the folder after the socket is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // Tested after the close, so that a failed bind leaves no descriptor open.
    Check(bound, "a socket", path);
}

} // namespace

const char* NameOf(SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::Fifo: return "fifo";
    case SpecialFile::Directory: return "directory";
    case SpecialFile::Socket: return "socket";
    case SpecialFile::DeviceLink: return "device";
    }
    return "?";
}

void MakeSpecialFile(SpecialFile kind, const std::string& path)
{
    switch (kind) {
    case SpecialFile::Fifo: Check(::mkfifo(path.c_str(), 0600) == 0, "a FIFO", path); break;
    case SpecialFile::Directory: Check(::mkdir(path.c_str(), 0700) == 0, "a folder", path); break;
    case SpecialFile::Socket: MakeSocket(path); break;
    case SpecialFile::DeviceLink: Check(::symlink("/dev/zero", path.c_str()) == 0, "a link", path); break;
    }
}

// A process has one alarm, so a second Watchdog replaces the first one's time, and destroying
// either cancels it for both.
Watchdog::Watchdog(unsigned seconds)
{
    ::alarm(seconds);
}

Watchdog::~Watchdog()
{
    ::alarm(0);
}

} // namespace quenby::test
