/*
 * Starts a program, waits for it with a time limit and collects its exit code and output. The
 * output goes to two files that are read after the program has ended, so it cannot block on a full
 * pipe that nobody empties. Failures to start or to end in time are recorded in the running test,
 * and a result is still returned.
 */
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace quenby::test {

ProgramRun RunProgram(const std::vector<std::string>& argv, const TempDir& scratch,
                      const std::vector<std::string>& environment, int timeoutSeconds,
                      const std::string& workingDirectory)
{
    ProgramRun run;
    const std::string outPath = scratch.File("program-stdout.txt");
    const std::string errPath = scratch.File("program-stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so the output files are opened before the
    // folder changes, and a relative scratch path means the same file here and in ReadFile below.
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    // posix_spawn wants writable, null-terminated arrays of char pointers; this copy owns the text
    // and must outlive the call.
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (auto& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<std::string> entries;
    for (const auto& mine : environment)
        if (mine.find('=') != std::string::npos)
            entries.push_back(mine);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        // Compares names only: "HOME=/x" and plain "HOME" both keep the inherited HOME out, but
        // just the first was added above.
        for (const auto& mine : environment)
            changed = changed || mine.substr(0, mine.find('=')) == name;
        if (!changed)
            entries.push_back(entry);
    }
    // Pointers are taken only once entries is complete, since a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<char*> env;
    for (auto& e : entries)
        env.push_back(e.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    // The path is used as given, without a search through PATH, so argv needs at least its first
    // entry.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait ends soon; it reaps the child and sets status
            // to killed, which makes the exit code -1.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << argv[0] << " did not end within " << timeoutSeconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

} // namespace quenby::test
