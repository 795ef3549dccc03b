#include "table_sort.h"

#include "column_scan.h"
#include "field_values.h"
#include "key_order.h"
#include "text_sort_key.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace quenby {

namespace {

// The key (all of it, or a text's first sort-key bytes) and the row.
using Entry = KeyedRow;
// keys[row]: each row's key.
using Keys = std::unique_ptr<std::uint64_t[]>;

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

// Sets keys[row] to the row's first sort-key bytes. Texts of a column often begin
// alike ("Feature 1", "Feature 2" ...): the 8 key bytes kept per row are those after the
// beginning that the keys of a sample of rows share, if every row's key has it; else those
// from the start.
void ScanTextPrefixes(const TESRIAttribute& column, std::uint32_t rowCount, const TextOrder& order, bool descending,
                      std::uint64_t* keys, WorkControl& control)
{
    std::string common = CommonKeyBeginning(column, rowCount, order);
    std::atomic<bool> allBeginAlike{true};
    control.AddTotal(rowCount);
    const auto scan = [&](int, std::uint64_t first, std::uint64_t last) {
        RowKeys rowKeys(column, order);
        ScanColumn(column, first, last, control, [&](std::uint64_t row, std::string_view field) {
            bool beginsAlike = true;
            std::uint64_t key = rowKeys.Keys().Prefix(TrimmedFieldText(field, column.FieldType), common, beginsAlike);
            if (!beginsAlike)
                allBeginAlike.store(false, std::memory_order_relaxed);
            if (descending)
                key = ~key;
            keys[row] = key;
        });
    };
    RunInTwoHalves(rowCount, scan);
    if (!allBeginAlike) {
        common.clear();
        control.AddTotal(rowCount);
        RunInTwoHalves(rowCount, scan);
    }
}

// Distinct texts and the number a half of the rows gave each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using DistinctTexts = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

struct TooManyTexts {};

// Most text columns repeat a small set of values (codes, classes, place names). Then each
// distinct text is collated once and every row gets its text's rank among them in keys[row],
// and the ranks decide the order entirely (equal texts, equal ranks). False, with keys
// undefined, when a sample of the rows or a half holds too many distinct texts.
bool RankDistinctTexts(const TESRIAttribute& column, std::uint32_t rowCount, const TextOrder& order, bool descending,
                       std::uint64_t* keys, WorkControl& control)
{
    constexpr std::uint32_t SampleRows = 1 << 16;
    // The texts, their collation keys and the tables between them take some 200 bytes a text:
    // up to a 64th of the rows a half, they stay within a few bytes a row.
    const std::size_t maxDistinctPerHalf = std::clamp<std::size_t>(rowCount / 64, 4096, std::size_t{1} << 19);
    {
        DistinctTexts sample;
        WorkControl sampling; // a few milliseconds: counted in no progress
        ScanColumn(column, 0, std::min(rowCount, SampleRows), sampling, [&](std::uint64_t, std::string_view field) {
            sample.try_emplace(std::string(TrimmedFieldText(field, column.FieldType)), 0);
        });
        // Nearly all distinct (names, identifiers): ranks would gain nothing. Codes repeat
        // far less within a sample than over the column, so the bar is set high; a half that
        // meets too many texts gives up below.
        if (sample.size() > std::min(rowCount, SampleRows) / 10 * 9)
            return false;
    }
    control.ThrowIfCancelled();

    // Each half numbers the texts it meets, in the order it meets them; a row's number is kept
    // in its key meanwhile.
    DistinctTexts halves[2];
    std::vector<const std::string*> texts[2];
    std::atomic<bool> tooMany{false};
    control.AddTotal(rowCount);
    RunInTwoHalves(rowCount, [&](int part, std::uint64_t first, std::uint64_t last) {
        DistinctTexts& ids = halves[part];
        try {
            ScanColumn(column, first, last, control, [&](std::uint64_t row, std::string_view field) {
                const std::string_view text = TrimmedFieldText(field, column.FieldType);
                auto found = ids.find(text);
                if (found == ids.end()) {
                    if (ids.size() >= maxDistinctPerHalf || tooMany.load(std::memory_order_relaxed))
                        throw TooManyTexts();
                    found = ids.emplace(std::string(text), static_cast<std::uint32_t>(ids.size())).first;
                    texts[part].push_back(&found->first);
                }
                keys[row] = found->second;
            });
        } catch (const TooManyTexts&) {
            tooMany = true;
        }
    });
    if (tooMany)
        return false;

    // One numbering: the first half's, then the texts only the second half met.
    std::vector<const std::string*> all = texts[0];
    std::vector<std::uint32_t> secondToAll(texts[1].size());
    for (std::size_t i = 0; i < texts[1].size(); ++i) {
        const auto found = halves[0].find(*texts[1][i]);
        if (found != halves[0].end()) {
            secondToAll[i] = found->second;
        } else {
            secondToAll[i] = static_cast<std::uint32_t>(all.size());
            all.push_back(texts[1][i]);
        }
    }
    control.ThrowIfCancelled();

    // Collate each distinct text once; equal keys share a rank.
    std::vector<std::string> fullKeys(all.size());
    RunInTwoHalves(all.size(), [&](int, std::uint64_t first, std::uint64_t last) {
        TextSortKeys collation(order);
        for (std::uint64_t i = first; i < last; ++i) {
            if ((i & 4095) == 0)
                control.ThrowIfCancelled();
            collation.FullKey(*all[i], fullKeys[i]);
        }
    });
    std::vector<std::uint32_t> byKey(all.size());
    for (std::uint32_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    std::uint64_t comparisons = 0;
    std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
        if ((++comparisons & 0xFFFF) == 0)
            control.ThrowIfCancelled(); // leaves byKey shuffled, which nobody sees then
        return fullKeys[a] < fullKeys[b];
    });
    std::vector<std::uint32_t> rank(all.size());
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && fullKeys[byKey[i]] != fullKeys[byKey[i - 1]])
            ++next;
        rank[byKey[i]] = next;
    }
    const auto keyOf = [&](std::uint32_t id) -> std::uint64_t { return descending ? next - rank[id] : rank[id]; };
    const std::uint64_t middle = rowCount / 2; // as RunInTwoHalves splits
    for (std::uint64_t row = 0; row < rowCount; ++row) {
        if ((row & 0xFFFFF) == 0)
            control.ThrowIfCancelled();
        keys[row] = keyOf(row < middle ? static_cast<std::uint32_t>(keys[row])
                                       : secondToAll[static_cast<std::size_t>(keys[row])]);
    }
    return true;
}

} // namespace

std::vector<std::uint32_t> SortRows(const TESRIAttribute& column, std::uint32_t rowCount, SortDirection direction,
                                    const TextOrder& order, WorkControl& control)
{
    const KeyKind kind = KindOf(column.FieldType);
    const bool descending = direction == SortDirection::Descending;
    const bool text = kind == KeyKind::Text;
    control.AddTotal(rowCount); // the ordering; each scan of the column adds its rows

    // Keys that decide the order by themselves (not a text's first bytes only).
    Keys keys = std::make_unique_for_overwrite<std::uint64_t[]>(rowCount);
    const bool exact = !text || RankDistinctTexts(column, rowCount, order, descending, keys.get(), control);
    if (!exact) {
        ScanTextPrefixes(column, rowCount, order, descending, keys.get(), control);
    } else if (!text) {
        control.AddTotal(rowCount);
        RunInTwoHalves(rowCount, [&](int, std::uint64_t first, std::uint64_t last) {
            ScanColumn(column, first, last, control, [&](std::uint64_t row, std::string_view field) {
                keys[row] = WholeKey(kind, field, descending);
            });
        });
    }
    // Texts of equal first key bytes are ordered by their whole keys, on each thread with
    // its own reader of the rows.
    std::optional<RowKeys> rowKeys[2];
    RefineEqualKeys refine;
    if (!exact) {
        rowKeys[0].emplace(column, order);
        rowKeys[1].emplace(column, order);
        refine = [&](int part, std::span<Entry> entries) { RefineRuns(entries, *rowKeys[part], descending, control); };
    }
    std::vector<std::uint32_t> rows = OrderRowsByKey(std::span(keys.get(), rowCount), refine, control);
    control.ThrowIfCancelled(); // also when it came after the last look at it
    return rows;
}

} // namespace quenby
