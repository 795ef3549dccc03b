#pragma once

#include <cstdint>
#include <functional>

namespace quenby::bench {

struct ChildResult {
    double seconds = 0;       // the work alone, timed inside the child
    double peakMiB = 0;       // the child's peak resident memory
    std::uint64_t count = 0;  // what the work returned (points read, bytes written ...)
};

// Runs work in a forked child so that each measurement gets its own peak memory figure.
// Throws std::runtime_error when the child fails.
ChildResult RunInChild(const std::function<std::uint64_t()>& work);

} // namespace quenby::bench
