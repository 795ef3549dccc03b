#include "view/record_grid.h"

#include "view/view_transform.h"

#include "esri/map_unit_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();

// Records of the given boxes and no points, the boxes in map units as they stand.
std::unique_ptr<TESRILineList> ListOf(const std::vector<TRect>& boxes)
{
    auto list = std::make_unique<TESRILineList>();
    MapUnitConversion units(0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TRect& b = boxes[i];
        const double box[4]{static_cast<double>(b.Left), static_cast<double>(b.Bottom), static_cast<double>(b.Right),
                            static_cast<double>(b.Top)};
        list->Append(static_cast<std::int32_t>(i + 1), box, list->Reserve(0, 0), units);
    }
    return list;
}

std::int64_t Between(std::mt19937_64& random, std::int64_t low, std::int64_t high)
{
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
}

// A box of at most size units a side somewhere in low..high (within the 32-bit range), its
// edges swapped now and then.
TRect BoxIn(std::mt19937_64& random, std::int64_t low, std::int64_t high, std::int64_t size, bool swapped)
{
    const std::int64_t left = Between(random, low, high), bottom = Between(random, low, high);
    const std::int64_t right = std::min(high, left + Between(random, 0, size));
    const std::int64_t top = std::min(high, bottom + Between(random, 0, size));
    const auto unit = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    if (swapped && random() % 3 == 0)
        return {unit(right), unit(bottom), unit(left), unit(top)};
    return {unit(left), unit(top), unit(right), unit(bottom)};
}

struct Layout {
    std::string name;
    std::vector<TRect> boxes;
    std::int64_t low, high; // where the boxes lie
};

std::vector<Layout> Layouts()
{
    std::mt19937_64 random(5);
    std::vector<Layout> layouts;
    const auto layout = [&](std::string name, int count, std::int64_t low, std::int64_t high, auto box) {
        Layout l{std::move(name), {}, low, high};
        for (int i = 0; i < count; ++i)
            l.boxes.push_back(box());
        layouts.push_back(std::move(l));
    };
    layout("small boxes", 20000, -50000, 950000, [&] { return BoxIn(random, -50000, 950000, 300, false); });
    layout("boxes of every size, some with edges swapped", 5000, 0, 1000000,
           [&] { return BoxIn(random, 0, 1000000, std::int64_t{1} << Between(random, 0, 20), true); });
    layout("the whole 32-bit range", 5000, Least, Most,
           [&] { return BoxIn(random, Least, Most, std::int64_t{1} << Between(random, 0, 32), true); });
    layout("one point", 300, 7, 7, [&] { return TRect{7, 7, 7, 7}; });
    layout("one record", 1, 10, 20, [&] { return TRect{10, 20, 20, 10}; });
    layout("a thin line of boxes", 3000, 0, 1000000, [&] {
        const auto x = static_cast<std::int32_t>(Between(random, 0, 1000000));
        return TRect{x, 5, x + 2, 5};
    });
    return layouts;
}

// Views across the layout's span from one unit to more than all of it, some beyond its edges,
// some with edges swapped, and views at the ends of the 32-bit range.
std::vector<TRect> ViewsOver(const Layout& layout, std::mt19937_64& random)
{
    std::vector<TRect> views{{Least, Most, Most, Least}, {Most, Least, Least, Most}, {Least, Least, Least, Least},
                             {Most, Most, Most, Most},   {Least, Most, Least, Least}};
    const std::int64_t span = layout.high - layout.low;
    for (int i = 0; i < 200; ++i) {
        const std::int64_t size = std::max<std::int64_t>(1, span >> Between(random, 0, 24));
        const std::int64_t margin = span / 4 + 2;
        views.push_back(BoxIn(random, std::max<std::int64_t>(Least, layout.low - margin),
                              std::min<std::int64_t>(Most, layout.high + margin), size, true));
    }
    return views;
}

// Every record whose box meets a view is listed, in ascending order and once, and as many as
// the cells' counts tell; boxes and views of every size and both orders of edges, over maps
// reaching from one point to the whole 32-bit range. Over a map of small boxes, a small view
// lists few records more than it meets.
TEST(RecordGrid, ListsEveryRecordWhoseBoxMeetsTheView)
{
    std::mt19937_64 random(17);
    std::vector<int> near;
    std::vector<std::uint64_t> marks;
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const std::unique_ptr<TESRILineList> list = ListOf(layout.boxes);
        const std::optional<RecordGrid> grid = RecordGrid::Of(*list);
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->Count(), list->Count());
        for (const TRect& view : ViewsOver(layout, random)) {
            grid->Near(view, near, marks);
            const std::string where = "view " + std::to_string(view.Left) + ", " + std::to_string(view.Top) + ", " +
                                      std::to_string(view.Right) + ", " + std::to_string(view.Bottom);
            ASSERT_TRUE(std::is_sorted(near.begin(), near.end())) << where;
            ASSERT_TRUE(std::adjacent_find(near.begin(), near.end()) == near.end()) << where;
            ASSERT_EQ(grid->CountNear(view), near.size()) << where;
            int met = 0;
            for (int i = 0; i < list->Count(); ++i) {
                if (RectInView(list->Get(i)->Bounds, view)) {
                    ++met;
                    ASSERT_TRUE(std::binary_search(near.begin(), near.end(), i)) << where << ": record " << i;
                }
            }
            const std::int64_t across = std::int64_t{view.Right} - view.Left, up = std::int64_t{view.Top} - view.Bottom;
            if (layout.name == "small boxes" && across >= 0 && up >= 0 && across < 10000 && up < 10000) {
                EXPECT_LE(near.size(), static_cast<std::size_t>(met) + 400) << where;
            }
        }
    }
}

// The grid is filed for a view of a small part of the map only, and lists records only when
// they are few; a stop while it is filed leaves it to the next view.
TEST(LazyRecordGrid, ListsTheRecordsNearSmallViewsOnly)
{
    std::mt19937_64 random(3);
    std::vector<TRect> boxes;
    for (int i = 0; i < 20000; ++i)
        boxes.push_back(BoxIn(random, 0, 1000000, 100, false));
    const std::unique_ptr<TESRILineList> small = ListOf(boxes);
    const TRect extent{0, 1000100, 1000100, 0};
    std::vector<int> near;
    std::vector<std::uint64_t> marks;

    const LazyRecordGrid grid(small.get(), extent);
    const std::atomic<bool> raised{true};
    EXPECT_FALSE(grid.Near({0, 100000, 100000, 0}, PaintStop{&raised}, near, marks)) << "filed though told to stop";
    EXPECT_FALSE(grid.Near(extent, {}, near, marks)) << "the whole map";
    EXPECT_FALSE(grid.Near({0, 1000100, 500000, 0}, {}, near, marks)) << "half the map";
    EXPECT_FALSE(grid.Near({-1000000, 500000, 500000, -1000000}, {}, near, marks)) << "a quarter of the map, and more beside it";
    ASSERT_TRUE(grid.Near({0, 100000, 100000, 0}, {}, near, marks)) << "a hundredth of the map";
    EXPECT_GT(near.size(), 100u);
    EXPECT_LT(near.size(), 600u);
    EXPECT_TRUE(grid.Near({2000000, 2100000, 2100000, 2000000}, {}, near, marks)) << "beside the map";
    EXPECT_TRUE(near.empty());

    // Boxes across the whole map are near every view.
    for (TRect& box : boxes)
        box = {0, 1000100, 1000100, 0};
    const std::unique_ptr<TESRILineList> large = ListOf(boxes);
    EXPECT_FALSE(LazyRecordGrid(large.get(), extent).Near({0, 100000, 100000, 0}, {}, near, marks));
    EXPECT_FALSE(LazyRecordGrid(nullptr, extent).Near({0, 100000, 100000, 0}, {}, near, marks));
}

} // namespace
} // namespace quenby
