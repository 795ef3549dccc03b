#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace quenby {

// Faults in fresh memory on a thread of its own, ahead of a loading thread that fills it: the
// first touch of a new page is the dearest part of a load, and a large page may first need
// the kernel to compact memory. With a PrefaultScope alive on the loading thread, the loaders'
// storages ask for the memory just ahead of where they write (PrefaultAhead); without one they
// fault their pages in themselves as they write.
class PrefaultScope {
public:
    PrefaultScope();
    // Drops what is still asked for and ends the thread.
    ~PrefaultScope();
    PrefaultScope(const PrefaultScope&) = delete;
    PrefaultScope& operator=(const PrefaultScope&) = delete;

    // The scope alive on the calling thread, or nullptr.
    static PrefaultScope* Current();
    // Asks for the pages of [begin, end) to be faulted in writable, without
    // changing their contents. Returns at once. Memory released meanwhile is no fault: the
    // kernel refuses to fault in what is no longer mapped.
    void Request(std::byte* begin, std::byte* end);

private:
    void Run();

    PrefaultScope* outer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::byte*, std::byte*>> requests_;
    bool quit_ = false;
    std::thread thread_;
};

// Keeps the memory of one block faulted in some way ahead of a writer that fills it from its
// start, through the current PrefaultScope, in steps of large pages.
class PrefaultAhead {
public:
    static constexpr std::size_t Step = std::size_t{2} << 20;
    static constexpr std::size_t Distance = std::size_t{32} << 20; // kept faulted in ahead of the writer

    // A block [begin, end) that the writer now starts filling at begin. Returns the address at
    // which to call Reached next: end when there is no scope, so no further call is needed.
    std::byte* Start(std::byte* begin, std::byte* end);
    // The writer has got to position; returns the address at which to call again.
    std::byte* Reached(std::byte* position);

private:
    PrefaultScope* scope_ = nullptr;
    std::byte* requested_ = nullptr; // faulted in or asked for up to here
    std::byte* end_ = nullptr;
};

} // namespace quenby
