#include "record_grid.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

namespace quenby {

namespace {

// Finer grids than 1024 x 1024 cells cost more room than they save looking.
constexpr int MostGrids = 11;
// Records filed between two looks at the stop.
constexpr int RecordsPerLook = 65536;
// A view is small when the part of the extent it shows is at most this fraction of it, and
// the records near it are worth listing when they are at most this fraction of all.
constexpr double SmallView = 1.0 / 16;
constexpr double FewRecords = 1.0 / 4;

// A box with its edges in order, wide enough for their differences.
struct Box {
    std::int64_t Left, Bottom, Right, Top;
};

Box Ordered(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Bottom, r.Top), std::max(r.Left, r.Right), std::max(r.Bottom, r.Top)};
}

// The fewest bits that count n values.
int BitsFor(std::int64_t n)
{
    return std::bit_width(static_cast<std::uint64_t>(n - 1));
}

// The first cell of grid k among the cells of all grids.
std::size_t FirstCell(int grid)
{
    return ((std::size_t{1} << (2 * grid)) - 1) / 3;
}

// Calls visit(index, bounds) for every record in list order; false when stop came first.
template <class Visit>
bool ForEachRecord(const TESRIPolyList& list, const PaintStop& stop, Visit visit)
{
    for (int i = 0; i < list.Count();) {
        for (const TPolyRec& record : list.RecordsFrom(i)) {
            if (i % RecordsPerLook == 0 && stop.Due())
                return false;
            visit(i, record.Bounds);
            ++i;
        }
    }
    return true;
}

} // namespace

std::optional<RecordGrid> RecordGrid::Of(const TESRIPolyList& list, const PaintStop& stop)
{
    RecordGrid grid;
    grid.count_ = list.Count();
    if (grid.count_ == 0)
        return grid;

    Box extent = Ordered(list.Get(0)->Bounds);
    const bool measured = ForEachRecord(list, stop, [&](int, const TRect& bounds) {
        const Box box = Ordered(bounds);
        extent.Left = std::min(extent.Left, box.Left);
        extent.Bottom = std::min(extent.Bottom, box.Bottom);
        extent.Right = std::max(extent.Right, box.Right);
        extent.Top = std::max(extent.Top, box.Top);
    });
    if (!measured)
        return std::nullopt;
    grid.left_ = extent.Left;
    grid.bottom_ = extent.Bottom;
    grid.widthShift_ = BitsFor(extent.Right - extent.Left + 1);
    grid.heightShift_ = BitsFor(extent.Top - extent.Bottom + 1);
    // Eight records a cell of the finest grid, on average.
    grid.grids_ = 1;
    while (grid.grids_ < MostGrids && (std::int64_t{1} << (2 * grid.grids_)) <= grid.count_ / 8)
        ++grid.grids_;

    grid.starts_.assign(FirstCell(grid.grids_) + 1, 0);
    const bool counted = ForEachRecord(list, stop, [&](int, const TRect& bounds) { ++grid.starts_[grid.CellOf(bounds) + 1]; });
    if (!counted)
        return std::nullopt;
    std::partial_sum(grid.starts_.begin(), grid.starts_.end(), grid.starts_.begin());
    // Each record's cell found again rather than kept: fresh memory costs more than the search.
    std::vector<std::uint32_t> next(grid.starts_.begin(), grid.starts_.end() - 1);
    grid.records_.resize(static_cast<std::size_t>(grid.count_));
    const bool filed = ForEachRecord(list, stop, [&](int i, const TRect& bounds) { grid.records_[next[grid.CellOf(bounds)]++] = i; });
    if (!filed)
        return std::nullopt;
    return grid;
}

std::size_t RecordGrid::CellOf(const TRect& bounds) const
{
    const Box box = Ordered(bounds);
    int k = grids_ - 1;
    while (k > 0 && ((box.Right - box.Left) >> ColumnShift(k) != 0 || (box.Top - box.Bottom) >> RowShift(k) != 0))
        --k;
    const std::int64_t column = (box.Left - left_) >> ColumnShift(k);
    const std::int64_t row = (box.Bottom - bottom_) >> RowShift(k);
    return FirstCell(k) + static_cast<std::size_t>((row << k) + column);
}

template <class Visit>
void RecordGrid::VisitCells(const TRect& view, Visit visit) const
{
    const Box v = Ordered(view);
    for (int k = 0; k < grids_; ++k) {
        const std::int64_t cells = std::int64_t{1} << k;
        // A record filed in column c reaches no further right than column c + 1 (>> rounds down).
        const std::int64_t firstColumn = std::max<std::int64_t>(0, ((v.Left - left_) >> ColumnShift(k)) - 1);
        const std::int64_t lastColumn = std::min(cells - 1, (v.Right - left_) >> ColumnShift(k));
        const std::int64_t firstRow = std::max<std::int64_t>(0, ((v.Bottom - bottom_) >> RowShift(k)) - 1);
        const std::int64_t lastRow = std::min(cells - 1, (v.Top - bottom_) >> RowShift(k));
        if (firstColumn > lastColumn || firstRow > lastRow)
            continue;
        for (std::int64_t row = firstRow; row <= lastRow; ++row) {
            const std::size_t rowStart = FirstCell(k) + static_cast<std::size_t>(row << k);
            visit(starts_[rowStart + static_cast<std::size_t>(firstColumn)],
                  starts_[rowStart + static_cast<std::size_t>(lastColumn) + 1]);
        }
    }
}

std::size_t RecordGrid::CountNear(const TRect& view) const
{
    std::size_t count = 0;
    VisitCells(view, [&](std::uint32_t begin, std::uint32_t end) { count += end - begin; });
    return count;
}

void RecordGrid::Near(const TRect& view, std::vector<int>& out, std::vector<std::uint64_t>& marks) const
{
    out.clear();
    // A bit per record, and a bit per word of those telling the words that hold any: read out
    // in order, the cells' runs need no merging, and only the words marked are read. Each word
    // is cleared as it is read, so that marks is clear from one search to the next.
    const std::size_t words = (static_cast<std::size_t>(count_) + 63) / 64;
    const std::size_t summaryWords = (words + 63) / 64;
    if (marks.size() != summaryWords + words)
        marks.assign(summaryWords + words, 0);
    std::uint64_t* const summary = marks.data();
    std::uint64_t* const bits = summary + summaryWords;
    VisitCells(view, [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t j = begin; j < end; ++j) {
            const auto record = static_cast<std::uint32_t>(records_[j]);
            bits[record / 64] |= std::uint64_t{1} << (record % 64);
            summary[record / 4096] |= std::uint64_t{1} << (record / 64 % 64);
        }
    });
    try {
        for (std::size_t s = 0; s < summaryWords; ++s)
            for (std::uint64_t any = std::exchange(summary[s], 0); any != 0; any &= any - 1) {
                const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(any));
                for (std::uint64_t b = std::exchange(bits[w], 0); b != 0; b &= b - 1)
                    out.push_back(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(b))));
            }
    } catch (...) {
        marks.clear(); // not all cleared
        throw;
    }
}

bool LazyRecordGrid::Near(const TRect& view, const PaintStop& stop, std::vector<int>& out,
                          std::vector<std::uint64_t>& marks) const
{
    if (list_ == nullptr || list_->Count() == 0)
        return false;
    const Box e = Ordered(extent_), v = Ordered(view);
    const auto across = [](std::int64_t low, std::int64_t high) { return std::max<double>(0, static_cast<double>(high - low + 1)); };
    const double shown = across(std::max(e.Left, v.Left), std::min(e.Right, v.Right)) *
                         across(std::max(e.Bottom, v.Bottom), std::min(e.Top, v.Top));
    if (shown > SmallView * across(e.Left, e.Right) * across(e.Bottom, e.Top))
        return false;
    const RecordGrid* grid = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!grid_)
            grid_ = RecordGrid::Of(*list_, stop);
        if (!grid_)
            return false;
        grid = &*grid_;
    }
    if (static_cast<double>(grid->CountNear(view)) > FewRecords * grid->Count())
        return false;
    grid->Near(view, out, marks);
    return true;
}

} // namespace quenby
