// libFuzzer target: a dBase table read by Quenby (as the attribute table of a data set) and by
// shapelib's table reader, the fields and every value both read compared
// (differential/table_check.h). A disagreement that is not one of the known differences aborts
// with its description: a finding.
#include "differential/table_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const quenby::differential::Comparison comparison =
        quenby::differential::CompareTable(std::as_bytes(std::span(data, size)));
    if (!comparison.finding.empty()) {
        std::fprintf(stderr, "Quenby and shapelib disagree: %s\n", comparison.finding.c_str());
        std::abort();
    }
    return 0;
}
