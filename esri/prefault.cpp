#include "prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace quenby {

namespace {

thread_local PrefaultScope* currentScope = nullptr;

} // namespace

PrefaultScope::PrefaultScope() : outer_(currentScope), thread_([this] { Run(); })
{
    currentScope = this;
}

PrefaultScope::~PrefaultScope()
{
    currentScope = outer_;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        requests_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

PrefaultScope* PrefaultScope::Current()
{
    return currentScope;
}

void PrefaultScope::Request(std::byte* begin, std::byte* end)
{
    {
        const std::lock_guard lock(mutex_);
        requests_.emplace_back(begin, end);
    }
    wake_.notify_one();
}

void PrefaultScope::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !requests_.empty(); });
        if (quit_)
            return;
        const auto [begin, end] = requests_.front();
        requests_.pop_front();
        lock.unlock();
        // Only advice: a kernel without it, or a range unmapped meanwhile, is refused harmlessly.
        // The range starts at its page (heap blocks, as under the sanitizers, need not).
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        auto* const first = reinterpret_cast<std::byte*>(reinterpret_cast<std::uintptr_t>(begin) / page * page);
        ::madvise(first, static_cast<std::size_t>(end - first), MADV_POPULATE_WRITE);
        lock.lock();
    }
}

std::byte* PrefaultAhead::Start(std::byte* begin, std::byte* end)
{
    scope_ = PrefaultScope::Current();
    requested_ = begin;
    end_ = end;
    return scope_ ? Reached(begin) : end;
}

std::byte* PrefaultAhead::Reached(std::byte* position)
{
    if (!scope_)
        return end_;
    while (requested_ < end_ && requested_ < position + Distance) {
        std::byte* const next = requested_ + std::min<std::size_t>(Step, static_cast<std::size_t>(end_ - requested_));
        scope_->Request(requested_, next);
        requested_ = next;
    }
    // Called again once the writer is a step further, or at the end of the block.
    return requested_ < end_ ? std::min(end_, requested_ - Distance + Step) : end_;
}

} // namespace quenby
