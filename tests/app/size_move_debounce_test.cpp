/*
 * Checks that a burst of notices calls the begin callback once, at the first notice, and the end
 * callback once, either after a pause or at once through Finish.
 */
#include "app/size_move_debounce.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quenby {
namespace {

TEST(SizeMoveDebounce, ASeriesBeginsOnceAndEndsOnce)
{
    int begins = 0, ends = 0;
    SizeMoveDebounce debounce([&] { ++begins; }, [&] { ++ends; });
    for (int i = 0; i < 5; ++i)
        debounce.Notice();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    debounce.Notice();
    EXPECT_EQ(begins, 2) << "the next event begins a new series";
    debounce.Finish();
    EXPECT_EQ(ends, 2);
    // With no series open, Finish does nothing.
    debounce.Finish();
    EXPECT_EQ(ends, 2);
}

} // namespace
} // namespace quenby
