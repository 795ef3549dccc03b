/*
 * Forks, runs the work in the child and carries its result to the parent as the raw bytes of one
 * struct through a pipe, while the peak memory comes from the kernel's figures at the wait. Both
 * ends are the same program, so the struct's layout matches.
 */
#include "child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace quenby::bench {

ChildResult RunInChild(const std::function<std::uint64_t()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        ChildResult result;
        int status = 0;
        try {
            const auto start = std::chrono::steady_clock::now();
            result.count = work();
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "benchmark child failed: %s\n", error.what());
            status = 1;
        }
        if (::write(fds[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
            status = 1;
        ::_exit(status);
    }
    ::close(fds[1]);
    ChildResult result;
    // The parent's copy of the write end is closed by now, so a child that dies before writing
    // gives end of file here, not an endless wait.
    const bool complete = ::read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("benchmark child failed");
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
    return result;
}

} // namespace quenby::bench
