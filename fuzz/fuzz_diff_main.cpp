// libFuzzer target: a main file read by Quenby's reader and by shapelib, every record both read
// compared (differential/main_file_check.h). A disagreement that is not one of the known
// differences aborts with its description: a finding.
#include "differential/main_file_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const quenby::differential::Comparison comparison =
        quenby::differential::CompareMainFile(std::as_bytes(std::span(data, size)));
    if (!comparison.finding.empty()) {
        std::fprintf(stderr, "Quenby and shapelib disagree: %s\n", comparison.finding.c_str());
        std::abort();
    }
    return 0;
}
