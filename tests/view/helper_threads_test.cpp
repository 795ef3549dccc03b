#include "view/helper_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace quenby {
namespace {

// Every helper runs every job once, jobs after one another, and Wait returns only after the
// slowest helper is done; a set of no helpers runs nothing, and helpers never started end
// with their owner.
TEST(HelperThreads, RunEachJobOnEveryHelperOnceAndAreWaitedFor)
{
    for (const int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        HelperThreads helpers(count);
        EXPECT_EQ(helpers.Count(), count);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        for (int job = 1; job <= 40; ++job) {
            const std::function<void(int)> work = [&](int helper) {
                if (helper == job % (count > 0 ? count : 1))
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++runs[static_cast<std::size_t>(helper)];
            };
            helpers.Start(work);
            helpers.Wait();
            for (int h = 0; h < count; ++h)
                ASSERT_EQ(runs[static_cast<std::size_t>(h)], job) << "helper " << h;
        }
    }
    const HelperThreads neverStarted(4);
}

} // namespace
} // namespace quenby
