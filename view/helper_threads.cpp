/*
 * Runs one job on a fixed set of threads that sleep between jobs. Start publishes the job under
 * the mutex and wakes them, each Serve loop runs it unlocked, and the last to finish wakes Wait.
 */
#include "helper_threads.h"

namespace quenby {

HelperThreads::~HelperThreads()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void HelperThreads::Start(const std::function<void(int)>& job)
{
    while (static_cast<int>(threads_.size()) < count_) {
        const int helper = static_cast<int>(threads_.size());
        threads_.emplace_back([this, helper] { Serve(helper); });
    }
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        // The number, not the pointer, marks a new job, as two jobs may share an address; a helper
        // arriving after the notification still sees it.
        ++jobNumber_;
        running_ = count_;
    }
    wake_.notify_all();
}

void HelperThreads::Wait()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void HelperThreads::Serve(int helper)
{
    std::uint64_t served = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || jobNumber_ != served; });
        if (quit_)
            return;
        served = jobNumber_;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(helper);
        lock.lock();
        if (--running_ == 0)
            done_.notify_all();
    }
}

} // namespace quenby
