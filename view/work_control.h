#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <thread>

namespace quenby {

// Thrown by long table work (sort, filter, statistics) when its control was cancelled.
class WorkCancelled : public std::runtime_error {
public:
    WorkCancelled() : std::runtime_error("Cancelled") {}
};

// Shared between a long piece of table work and whoever waits for it: the waiter may cancel,
// the work counts the steps it has done out of the steps it announced.
class WorkControl {
public:
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Throws WorkCancelled once Cancel() was called.
    void ThrowIfCancelled() const
    {
        if (Cancelled())
            throw WorkCancelled();
    }

    void AddTotal(std::uint64_t steps) { total_.fetch_add(steps, std::memory_order_relaxed); }
    void AddDone(std::uint64_t steps)
    {
        if (done_.fetch_add(steps, std::memory_order_relaxed) + steps >= cancelAt_.load(std::memory_order_relaxed))
            Cancel();
    }
    // Cancels itself once steps are done, as if asked to then (tests stop work half-way so).
    void CancelAfter(std::uint64_t steps) { cancelAt_.store(steps, std::memory_order_relaxed); }
    // Share of the announced steps done, from 0 to 1.
    double Progress() const
    {
        const std::uint64_t total = total_.load(std::memory_order_relaxed);
        const std::uint64_t done = done_.load(std::memory_order_relaxed);
        return total == 0 ? 0.0 : done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> cancelAt_{UINT64_MAX};
};

// Runs work(part, first, last) over [0, count) split in two halves, the second half on a thread
// of its own, and returns when both are done; an exception of either half is thrown here.
template <class Work>
void RunInTwoHalves(std::uint64_t count, Work&& work)
{
    const std::uint64_t middle = count / 2;
    if (count < 4096) {
        work(0, std::uint64_t{0}, middle);
        work(1, middle, count);
        return;
    }
    std::exception_ptr secondError;
    std::thread second([&] {
        try {
            work(1, middle, count);
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    std::exception_ptr firstError;
    try {
        work(0, std::uint64_t{0}, middle);
    } catch (...) {
        firstError = std::current_exception();
    }
    second.join();
    if (firstError)
        std::rethrow_exception(firstError);
    if (secondError)
        std::rethrow_exception(secondError);
}

} // namespace quenby
