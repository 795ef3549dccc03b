#pragma once

#include <string>

namespace quenby::test {

// Things a path can name that are not regular files.
enum class SpecialFile { Fifo, Directory, Socket, DeviceLink };
inline constexpr SpecialFile AllSpecialFiles[] = {SpecialFile::Fifo, SpecialFile::Directory, SpecialFile::Socket,
                                                  SpecialFile::DeviceLink};

// "fifo", "directory", "socket", "device" (a symbolic link to /dev/zero).
const char* NameOf(SpecialFile kind);
// Makes one at path; throws std::runtime_error when the system refuses.
void MakeSpecialFile(SpecialFile kind, const std::string& path);

// Ends the test program (SIGALRM) when it is still running seconds after construction, so
// that a test of something that could block for ever fails instead of hanging.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

} // namespace quenby::test
