#pragma once

#include <QPoint>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenby {

// The shape of a short polyline of whole pixels, wherever it lies: each point after the first by
// its offsets from the first (x, y), a byte each, from the first word's low end on; the point
// count in the last byte; the rest zero. A shape's key is never all zero.
using ShapeKey = std::array<std::uint64_t, 4>;
constexpr int MaxShapePoints = 16;
static_assert(2 * (MaxShapePoints - 1) < sizeof(ShapeKey));

// Word by word: std::array's == calls memcmp, slower than the four compares.
inline bool SameShape(const ShapeKey& a, const ShapeKey& b)
{
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

// count from 2 to MaxShapePoints, the points within 127 pixels of the first.
inline ShapeKey ShapeKeyOf(const QPoint* points, int count)
{
    // Built a word at a time: bytes written one by one and read back as words stall.
    ShapeKey key{};
    for (int word = 0, i = 1; i < count; ++word)
        for (int shift = 0; shift < 64 && i < count; shift += 16, ++i) {
            const auto dx = static_cast<std::uint8_t>(points[i].x() - points[0].x());
            const auto dy = static_cast<std::uint8_t>(points[i].y() - points[0].y());
            key[static_cast<std::size_t>(word)] |= (std::uint64_t{dx} | std::uint64_t{dy} << 8) << shift;
        }
    key[3] |= static_cast<std::uint64_t>(count) << 56;
    return key;
}

// True when points[0..count) lie within maxSpan pixels of one another along either axis, and
// their box at least reach pixels inside a picture of width × height: what a pen reaching that
// far beyond them draws stays whole in the picture.
inline bool StampableBox(const QPoint* points, int count, int maxSpan, int reach, int width, int height)
{
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return right - left <= maxSpan && bottom - top <= maxSpan && left >= reach && top >= reach &&
           right < width - reach && bottom < height - reach;
}

// What was learnt of each shape met, by open addressing over a power of two of slots, at most
// half of them used; a slot with an all-zero key is free.
template <class Stamp>
class StampShapes {
public:
    void Clear()
    {
        slots_.clear();
        count_ = 0;
    }

    // The stamp of the shape of points[0..count), learnt by learn() when the shape is new;
    // nullptr when it is new and maxShapes are kept already.
    template <class Learn>
    const Stamp* StampOf(const QPoint* points, int count, std::size_t maxShapes, Learn&& learn)
    {
        const ShapeKey key = ShapeKeyOf(points, count);
        Slot* slot = &SlotOf(key);
        if (!SameShape(slot->Shape, key)) {
            if (count_ >= maxShapes)
                return nullptr;
            slot = &Add(key, learn());
        }
        return &slot->Pixels;
    }

private:
    static constexpr std::size_t InitialSlots = 4096;

    struct Slot {
        ShapeKey Shape{};
        Stamp Pixels;
    };

    // The slot of key: its own, or the free one where it would go.
    Slot& SlotOf(const ShapeKey& key)
    {
        if (slots_.empty())
            slots_.resize(InitialSlots);
        std::uint64_t hash = key[0] * 0x9E3779B97F4A7C15u;
        hash ^= key[1] * 0xC2B2AE3D27D4EB4Fu;
        hash ^= key[2] * 0x165667B19E3779F9u;
        hash ^= key[3] * 0xD6E8FEB86659FD93u;
        hash ^= hash >> 31; // every byte of the key into the low bits
        hash *= 0xBF58476D1CE4E5B9u;
        hash ^= hash >> 32;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (SameShape(slot.Shape, key) || SameShape(slot.Shape, ShapeKey{}))
                return slot;
        }
    }

    // Keeps stamp for key, a shape not kept yet; the slot it went to.
    Slot& Add(const ShapeKey& key, const Stamp& stamp)
    {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        Slot& slot = SlotOf(key);
        slot.Shape = key;
        slot.Pixels = stamp;
        ++count_;
        return slot;
    }

    void Grow() // twice the slots, the shapes placed anew
    {
        std::vector<Slot> old(std::max(2 * slots_.size(), InitialSlots));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (!SameShape(slot.Shape, ShapeKey{}))
                SlotOf(slot.Shape) = slot;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace quenby
