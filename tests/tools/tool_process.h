#pragma once

#include "support/fixture_files.h"

#include <string>
#include <vector>

namespace quenby::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs program with args and waits for it; its standard output and error go through files in
// dir. It runs as from a session without display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// are taken out of its environment.
ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args, const TempDir& dir);

} // namespace quenby::test
