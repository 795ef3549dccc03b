#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quenby {

// Threads kept waiting between the jobs of their owner: starting a thread takes about a tenth
// of a millisecond, as long as all the converting of a zoomed paint. The threads are started
// with the first job. One owner thread starts a job and waits for it before the next.
class HelperThreads {
public:
    explicit HelperThreads(int count) : count_(count > 0 ? count : 0) {}
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    int Count() const { return count_; }
    // Calls job(t) on helper t, for every helper, and returns at once. job must catch what it
    // throws (as a thread's own function must) and stay alive until Wait returns.
    void Start(const std::function<void(int)>& job);
    // Returns once every helper has returned from the job started last.
    void Wait();

private:
    void Serve(int helper);

    int count_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t jobNumber_ = 0;
    int running_ = 0;
    bool quit_ = false;
};

} // namespace quenby
