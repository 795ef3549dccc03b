#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace quenby {

// When a paint is to give up before it is done: when a flag another thread sets is up, or once
// a moment has passed. Painters ask between records, and every few thousand points within a
// record of many.
struct PaintStop {
    using Clock = std::chrono::steady_clock;

    const std::atomic<bool>* Flag = nullptr;
    Clock::time_point Deadline = Clock::time_point::max();
    // The clock the deadline is read on; the steady clock when empty.
    std::function<Clock::time_point()> Now = {};

    bool FlagRaised() const { return Flag != nullptr && Flag->load(std::memory_order_relaxed); }
    bool DeadlinePassed() const
    {
        return Deadline != Clock::time_point::max() && (Now ? Now() : Clock::now()) >= Deadline;
    }
    bool Due() const { return FlagRaised() || DeadlinePassed(); }
};

// Points of one part a painter goes through between two looks at its stop.
inline constexpr std::size_t PointsPerLook = 4096;

} // namespace quenby
