/*
 * Starts a program with posix_spawn, waits for it to end and returns its exit code with all it
 * wrote. Output goes to two files in the caller's folder, which are read only after the wait, so a
 * later run in that folder overwrites them.
 */
#include "tool_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace quenby::test {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool NamesADisplay(std::string_view entry)
{
    // The equals sign belongs to the prefix, so a variable whose name merely starts with DISPLAY
    // is kept.
    for (std::string_view name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
        if (entry.starts_with(name))
            return true;
    return false;
}

} // namespace

ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args, const TempDir& dir)
{
    const std::string outPath = dir.File("stdout.txt");
    const std::string errPath = dir.File("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files cannot fill up as a pipe would, so waiting before reading does not block the child.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not change or go away before the
    // spawn.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!NamesADisplay(*e))
            env.push_back(*e);
    env.push_back(nullptr);

    pid_t pid = 0;
    ProgramRun run;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

} // namespace quenby::test
