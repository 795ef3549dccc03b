#pragma once

#include <atomic>
#include <chrono>

namespace quenby {

// When a paint is to give up before it is done: when a flag another thread sets is up, or once
// a moment has passed. Painters ask between records.
struct PaintStop {
    using Clock = std::chrono::steady_clock;

    const std::atomic<bool>* Flag = nullptr;
    Clock::time_point Deadline = Clock::time_point::max();

    bool FlagRaised() const { return Flag != nullptr && Flag->load(std::memory_order_relaxed); }
    bool DeadlinePassed() const { return Deadline != Clock::time_point::max() && Clock::now() >= Deadline; }
};

} // namespace quenby
