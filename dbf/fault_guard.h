#pragma once

#include <atomic>
#include <csetjmp>
#include <cstddef>

namespace quenby {

namespace fault_guard_detail {

// Where a guarded touch goes back to, and the bytes it guards.
struct Frame {
    sigjmp_buf back;
    const void* begin = nullptr;
    const void* end = nullptr;
};

// This thread's guarded touch, nullptr outside one.
Frame*& CurrentFrame();
// Installs the SIGBUS handler, once per process.
void InstallHandler();

} // namespace fault_guard_detail

// Runs touch(), which reads the mapped bytes [begin, begin + size) of a file, and returns true;
// returns false when one of those reads raised SIGBUS (the file was cut short since it was
// mapped), touch() then having stopped at that read with whatever it wrote before kept. A bus
// error anywhere else goes on to the handler that was there before.
// touch() must be a leaf: no allocation, no lock, no object with a destructor, no call into a
// library that keeps state, since a fault leaves it in the middle. Not nested on one thread.
template <class Touch>
bool TouchGuarded(const void* begin, std::size_t size, Touch&& touch)
{
    fault_guard_detail::InstallHandler();
    fault_guard_detail::Frame frame;
    frame.begin = begin;
    frame.end = static_cast<const char*>(begin) + size;
    fault_guard_detail::Frame*& current = fault_guard_detail::CurrentFrame();
    // The signal mask is saved so that the jump back unblocks SIGBUS again.
    if (sigsetjmp(frame.back, 1) != 0) {
        fault_guard_detail::CurrentFrame() = nullptr;
        return false;
    }
    // The fences keep the compiler from moving the reads of touch() out from between the two
    // stores, or from dropping the first store: only the handler reads it.
    current = &frame;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    touch();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    current = nullptr;
    return true;
}

} // namespace quenby
