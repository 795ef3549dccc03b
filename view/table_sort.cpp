#include "table_sort.h"

#include "column_scan.h"
#include "field_values.h"
#include "text_sort_key.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <span>
#include <memory>
#include <optional>

namespace quenby {

namespace {

// 12 bytes: the key (all of it, or a text's first sort-key bytes) and the row.
struct [[gnu::packed]] Entry {
    std::uint64_t key;
    std::uint32_t row;
};
static_assert(sizeof(Entry) == 12);

bool ByKeyThenRow(const Entry& a, const Entry& b)
{
    const std::uint64_t ka = a.key, kb = b.key;
    return ka != kb ? ka < kb : a.row < b.row;
}

constexpr std::uint64_t Last = UINT64_MAX; // blanks, in either direction

// Doubles as unsigned integers of the same order.
std::uint64_t OrderedBits(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

enum class KeyKind { Number, Date, Truth, Text };

KeyKind KindOf(char type)
{
    switch (type) {
    case 'N':
    case 'F': return KeyKind::Number;
    case 'D': return KeyKind::Date;
    case 'L': return KeyKind::Truth;
    default: return KeyKind::Text;
    }
}

// The key of a field that is all of its order (not a text).
std::uint64_t WholeKey(KeyKind kind, std::string_view field, bool descending)
{
    std::optional<std::uint64_t> key;
    switch (kind) {
    case KeyKind::Number:
        if (const auto number = FieldNumber(field))
            key = OrderedBits(*number);
        break;
    case KeyKind::Date: key = FieldDate(field); break;
    case KeyKind::Truth:
        if (const Truth truth = FieldTruth(field); truth != Truth::Unknown)
            key = truth == Truth::True ? 1 : 0;
        break;
    case KeyKind::Text: break;
    }
    if (!key)
        return Last;
    // Below Last either way: keys are far from both ends of the range.
    return descending ? Last - 1 - *key : *key;
}

// Full sort keys of single rows, for texts whose first key bytes are equal.
class RowKeys {
public:
    RowKeys(const TESRIAttribute& column, const TextOrder& order) : column_(column), keys_(order) {}

    const std::string& Key(std::uint32_t row)
    {
        std::string_view field;
        const auto& records = column_.Records();
        if (records && records->Records(row, 1, record_) == 1) {
            const std::size_t offset = column_.Field().Offset;
            if (offset < record_.size())
                field = std::string_view(record_.data() + offset,
                                         std::min(column_.Field().Length, record_.size() - offset));
        }
        keys_.FullKey(TrimmedFieldText(field, column_.FieldType), key_);
        return key_;
    }
    TextSortKeys& Keys() { return keys_; }

private:
    const TESRIAttribute& column_;
    TextSortKeys keys_;
    std::vector<char> record_;
    std::string key_;
};

// Orders runs of equal first key bytes by the whole texts.
void RefineRuns(std::span<Entry> entries, RowKeys& rowKeys, bool descending, WorkControl& control)
{
    std::vector<std::pair<std::string, std::uint32_t>> run;
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].key == entries[start].key)
            ++end;
        if (end - start > 1) {
            control.ThrowIfCancelled();
            run.clear();
            for (std::size_t i = start; i < end; ++i) {
                const std::uint32_t row = entries[i].row;
                run.emplace_back(rowKeys.Key(row), row);
            }
            std::sort(run.begin(), run.end(), [descending](const auto& a, const auto& b) {
                const int c = a.first.compare(b.first);
                return c != 0 ? (descending ? c > 0 : c < 0) : a.second < b.second;
            });
            for (std::size_t i = start; i < end; ++i)
                entries[i].row = run[i - start].second;
        }
        start = end;
    }
}

// The longest beginning that the full keys of up to 1024 rows spread over the column share.
std::string CommonKeyBeginning(const TESRIAttribute& column, std::uint32_t rowCount, const TextOrder& order)
{
    if (rowCount == 0)
        return {};
    RowKeys rowKeys(column, order);
    constexpr std::uint32_t Samples = 1024;
    const std::uint32_t step = std::max<std::uint32_t>(rowCount / Samples, 1);
    std::string common = rowKeys.Key(0);
    for (std::uint32_t row = step; row < rowCount && !common.empty(); row += step) {
        const std::string& key = rowKeys.Key(row);
        std::size_t same = 0;
        while (same < common.size() && same < key.size() && common[same] == key[same])
            ++same;
        common.resize(same);
    }
    return common;
}

} // namespace

std::vector<std::uint32_t> SortRows(const TESRIAttribute& column, std::uint32_t rowCount, SortDirection direction,
                                    const TextOrder& order, WorkControl& control)
{
    const KeyKind kind = KindOf(column.FieldType);
    const bool descending = direction == SortDirection::Descending;
    const bool text = kind == KeyKind::Text;
    control.AddTotal(std::uint64_t{rowCount} * 2);

    auto entries = std::make_unique_for_overwrite<Entry[]>(rowCount);
    const std::uint64_t middle = rowCount / 2; // as RunInTwoHalves splits
    // Texts of a column often begin alike ("Feature 1", "Feature 2" ...): the 8 key bytes kept
    // per row are those after the beginning that the keys of a sample of rows share, if every
    // row's key has it; else those from the start.
    std::string common = text ? CommonKeyBeginning(column, rowCount, order) : std::string();
    std::atomic<bool> allBeginAlike{true};
    const auto scan = [&](int, std::uint64_t first, std::uint64_t last) {
        std::optional<RowKeys> rowKeys;
        if (text)
            rowKeys.emplace(column, order);
        ScanColumn(column, first, last, control, [&](std::uint64_t row, std::string_view field) {
            std::uint64_t key = 0;
            if (text) {
                bool beginsAlike = true;
                key = rowKeys->Keys().Prefix(TrimmedFieldText(field, column.FieldType), common, beginsAlike);
                if (!beginsAlike)
                    allBeginAlike.store(false, std::memory_order_relaxed);
                if (descending)
                    key = ~key;
            } else {
                key = WholeKey(kind, field, descending);
            }
            entries[row] = Entry{key, static_cast<std::uint32_t>(row)};
        });
    };
    RunInTwoHalves(rowCount, scan);
    if (!allBeginAlike) {
        common.clear();
        control.AddTotal(rowCount);
        RunInTwoHalves(rowCount, scan);
    }
    RunInTwoHalves(rowCount, [&](int, std::uint64_t first, std::uint64_t last) {
        std::optional<RowKeys> rowKeys;
        if (text)
            rowKeys.emplace(column, order);
        std::sort(entries.get() + first, entries.get() + last, ByKeyThenRow);
        if (text)
            RefineRuns(std::span(entries.get() + first, last - first), *rowKeys, descending, control);
        control.AddDone((last - first) / 2);
    });
    control.ThrowIfCancelled();

    // Merge the halves into the order.
    std::vector<std::uint32_t> rows(rowCount);
    std::optional<RowKeys> leftKeys, rightKeys;
    if (text) {
        leftKeys.emplace(column, order);
        rightKeys.emplace(column, order);
    }
    std::uint64_t left = 0, right = middle, out = 0;
    std::uint64_t leftKeyOf = UINT64_MAX, rightKeyOf = UINT64_MAX; // entries whose full key is held
    const std::string* leftKey = nullptr;
    const std::string* rightKey = nullptr;
    while (left < middle && right < rowCount) {
        const Entry& a = entries[left];
        const Entry& b = entries[right];
        bool takeLeft = false;
        if (a.key != b.key) {
            takeLeft = a.key < b.key;
        } else if (text) {
            if (leftKeyOf != left) {
                leftKey = &leftKeys->Key(std::uint32_t{a.row});
                leftKeyOf = left;
            }
            if (rightKeyOf != right) {
                rightKey = &rightKeys->Key(std::uint32_t{b.row});
                rightKeyOf = right;
            }
            const int c = leftKey->compare(*rightKey);
            takeLeft = c != 0 ? (descending ? c > 0 : c < 0) : a.row < b.row;
        } else {
            takeLeft = a.row < b.row;
        }
        rows[out++] = takeLeft ? entries[left++].row : entries[right++].row;
        if ((out & 0xFFFFF) == 0)
            control.ThrowIfCancelled();
    }
    while (left < middle)
        rows[out++] = entries[left++].row;
    while (right < rowCount)
        rows[out++] = entries[right++].row;
    control.AddDone(rowCount - rowCount / 2);
    return rows;
}

} // namespace quenby
