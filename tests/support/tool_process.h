#pragma once

#include "support/program_run.h"

#include <string>
#include <vector>

namespace quenby::test {

// Runs program with args and waits for it, as from a session without display: DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM are taken out of its environment.
inline ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args, const TempDir& dir)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
}

} // namespace quenby::test
