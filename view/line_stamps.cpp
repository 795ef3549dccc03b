#include "line_stamps.h"

#include "map_style.h"

#include <algorithm>
#include <cstring>

namespace quenby {

namespace {

// Word by word: std::array's == calls memcmp, slower than the four compares.
template <typename Key>
bool Same(const Key& a, const Key& b)
{
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

constexpr QRgb Ink = 0xFF000000;          // the outline pen's black
constexpr QRgb ScratchBackground = 0xFFFFFFFF;

} // namespace

bool LineStamps::Suits(const QImage& target)
{
    return target.format() == QImage::Format_RGB32 && target.devicePixelRatio() == 1;
}

void LineStamps::Begin(QImage& target)
{
    bits_ = target.bits();
    stride_ = target.bytesPerLine();
    width_ = target.width();
    height_ = target.height();
}

void LineStamps::End()
{
    scratchPainter_.reset();
    bits_ = nullptr;
}

bool LineStamps::Draw(const QPoint* points, int count)
{
    if (count > MaxPoints || bits_ == nullptr)
        return false;
    const QPoint first = points[0];
    int left = first.x(), right = left, top = first.y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    if (right - left > MaxSpan || bottom - top > MaxSpan || left < Reach || top < Reach || right >= width_ - Reach ||
        bottom >= height_ - Reach)
        return false;

    const Key key = KeyOf(points, count);
    Slot* slot = &SlotOf(key);
    if (!Same(slot->Shape, key)) {
        if (shapeCount_ >= MaxShapes)
            return false;
        const Stamp learnt = Learn(points, count);
        if (2 * (shapeCount_ + 1) > slots_.size()) {
            Grow();
            slot = &SlotOf(key);
        }
        slot->Shape = key;
        slot->Pixels = learnt;
        ++shapeCount_;
    }
    const Stamp* stamp = &slot->Pixels;
    for (std::uint32_t i = stamp->First; i < stamp->First + stamp->Count; ++i) {
        const auto [dx, dy] = pixels_[i];
        reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(first.y() + dy) * stride_)[first.x() + dx] = Ink;
    }
    return true;
}

LineStamps::Key LineStamps::KeyOf(const QPoint* points, int count)
{
    // Built a word at a time: bytes written one by one and read back as words stall.
    Key key{};
    for (int word = 0, i = 1; i < count; ++word)
        for (int shift = 0; shift < 64 && i < count; shift += 16, ++i) {
            const auto dx = static_cast<std::uint8_t>(points[i].x() - points[0].x());
            const auto dy = static_cast<std::uint8_t>(points[i].y() - points[0].y());
            key[static_cast<std::size_t>(word)] |= (std::uint64_t{dx} | std::uint64_t{dy} << 8) << shift;
        }
    key[3] |= static_cast<std::uint64_t>(count) << 56;
    return key;
}

LineStamps::Slot& LineStamps::SlotOf(const Key& key)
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
        if (Same(slot.Shape, key) || Same(slot.Shape, Key{}))
            return slot;
    }
}

void LineStamps::Grow()
{
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
        if (!Same(slot.Shape, Key{}))
            SlotOf(slot.Shape) = slot;
}

LineStamps::Stamp LineStamps::Learn(const QPoint* points, int count)
{
    // The shape is drawn with its first point in the middle of a scratch image large enough
    // that no edge comes near it.
    constexpr int Middle = MaxSpan + Reach + 1;
    constexpr int Side = 2 * Middle + 1;
    if (!scratchPainter_) {
        if (scratch_.isNull())
            scratch_ = QImage(Side, Side, QImage::Format_RGB32);
        scratch_.fill(ScratchBackground);
        scratchPainter_.emplace(&scratch_);
        UseMapStyle(*scratchPainter_);
    }
    QPoint moved[MaxPoints];
    const QPoint shift = QPoint(Middle, Middle) - points[0];
    for (int i = 0; i < count; ++i)
        moved[i] = points[i] + shift;
    DrawPart(*scratchPainter_, moved, count, false);

    Stamp stamp{static_cast<std::uint32_t>(pixels_.size()), 0};
    for (int y = 0; y < Side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(scratch_.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            if (line[x] == ScratchBackground)
                continue;
            pixels_.emplace_back(static_cast<std::int8_t>(x - Middle), static_cast<std::int8_t>(y - Middle));
            line[x] = ScratchBackground; // cleared for the next shape
        }
    }
    stamp.Count = static_cast<std::uint32_t>(pixels_.size()) - stamp.First;
    return stamp;
}

} // namespace quenby
