#pragma once

#include "support/fixture_files.h"

#include <string>
#include <vector>

namespace quenby::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs the program argv[0] (a path) with the rest of argv as its arguments and the test's
// environment changed by the entries of environment: "NAME=value" added or replaced, "NAME"
// taken out. Its output goes through files in scratch. A program still running after timeoutSeconds is killed, and
// the test fails. It runs in workingDirectory when one is given, else in the test's.
ProgramRun RunProgram(const std::vector<std::string>& argv, const TempDir& scratch,
                      const std::vector<std::string>& environment = {}, int timeoutSeconds = 60,
                      const std::string& workingDirectory = {});

} // namespace quenby::test
