#include "smooth_stamps.h"

#include "map_style.h"

#include <algorithm>

namespace quenby {

namespace {

constexpr QRgb Opaque = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// Backgrounds a learnt shape is drawn on once more: the map's, and others whose channels
// between them take values high, low and in between, where Qt's rounding of a pixel it blends
// twice would part from one blend.
constexpr QRgb CheckBackgrounds[] = {MapBackgroundColor, 0xFF80FE01, 0xFF3D9C63, 0xFFD7572A, 0xFF1B0FB4};

// Qt's product of each channel of x with a / 255, rounded as Qt rounds it.
inline QRgb ByteMul(QRgb x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xFF00FFu) * a;
    t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    t &= 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = x + ((x >> 8) & 0xFF00FFu) + 0x800080u;
    x &= 0xFF00FF00u;
    return x | t;
}

// The opaque black pen blended over dest with coverage 255 - factor.
inline QRgb Blended(QRgb dest, std::uint32_t factor)
{
    return ByteMul(dest, factor) | Opaque;
}

template <typename Key>
bool Same(const Key& a, const Key& b)
{
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

constexpr int Middle = 16 + 3 + 1; // MaxSpan + Reach + 1: no edge of the scratch image near the shape
constexpr int Side = 2 * Middle + 1;

} // namespace

bool SmoothStamps::Suits(const QImage& target)
{
    return target.format() == QImage::Format_RGB32 && target.devicePixelRatio() == 1;
}

void SmoothStamps::Begin(QImage& target, PictureStyle style)
{
    if (style_ != style) {
        slots_.clear();
        blends_.clear();
        shapeCount_ = 0;
        style_ = style;
    }
    target_ = &target;
    width_ = target.width();
    height_ = target.height();
    bits_ = target.bits();
    stride_ = target.bytesPerLine();
}

void SmoothStamps::End()
{
    target_ = nullptr;
}

bool SmoothStamps::Draw(const QPoint* points, int count)
{
    if (count > MaxPoints || target_ == nullptr)
        return false;
    for (int i = 2; i < count; ++i)
        if (points[i] != points[i % 2])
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
    const Stamp& stamp = slot->Pixels;
    if (!stamp.Usable || first.x() + stamp.Left < 0 || first.y() + stamp.Top < 0 ||
        first.x() + stamp.Right >= width_ || first.y() + stamp.Bottom >= height_)
        return false;
    const Blend* blend = blends_.data() + stamp.First;
    for (const Blend* end = blend + stamp.Count; blend != end; ++blend) {
        auto* pixel = reinterpret_cast<QRgb*>(bits_ + (first.y() + blend->Dy) * stride_) + first.x() + blend->Dx;
        *pixel = Blended(*pixel, blend->Factor);
    }
    return true;
}

SmoothStamps::Key SmoothStamps::KeyOf(const QPoint* points, int count)
{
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

std::size_t SmoothStamps::KeyHash::operator()(const Key& key) const
{
    std::uint64_t hash = key[0] * 0x9E3779B97F4A7C15u;
    hash ^= key[1] * 0xC2B2AE3D27D4EB4Fu;
    hash ^= key[2] * 0x165667B19E3779F9u;
    hash ^= key[3] * 0xD6E8FEB86659FD93u;
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 32;
    return static_cast<std::size_t>(hash);
}

SmoothStamps::Slot& SmoothStamps::SlotOf(const Key& key)
{
    if (slots_.empty())
        slots_.resize(4096);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = KeyHash{}(key) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (Same(slot.Shape, key) || Same(slot.Shape, Key{}))
            return slot;
    }
}

void SmoothStamps::Grow()
{
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
        if (!Same(slot.Shape, Key{}))
            SlotOf(slot.Shape) = slot;
}

void SmoothStamps::DrawOnScratch(const QPoint* points, int count, QRgb background)
{
    if (scratch_.isNull())
        scratch_ = QImage(Side, Side, QImage::Format_RGB32);
    scratch_.fill(background);
    QPoint moved[MaxPoints];
    const QPoint shift = QPoint(Middle, Middle) - points[0];
    for (int i = 0; i < count; ++i)
        moved[i] = points[i] + shift;
    QPainter painter(&scratch_);
    UseMapStyle(painter, *style_, MapShapes::Polylines);
    DrawPart(painter, moved, count, false, *style_);
}

SmoothStamps::Stamp SmoothStamps::Learn(const QPoint* points, int count)
{
    Stamp stamp;
    stamp.First = static_cast<std::uint32_t>(blends_.size());
    // On white each pixel keeps its multiplier, the same in every channel.
    DrawOnScratch(points, count, White);
    std::vector<Blend> learnt;
    int left = Side, right = -1, top = Side, bottom = -1;
    for (int y = 0; y < Side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = 0; x < Side; ++x) {
            const QRgb pixel = line[x];
            if (pixel == White)
                continue;
            const QRgb blue = pixel & 0xFF;
            if (pixel != (Opaque | blue << 16 | blue << 8 | blue))
                return stamp;
            learnt.push_back({static_cast<std::int8_t>(x - Middle), static_cast<std::int8_t>(y - Middle),
                              static_cast<std::uint8_t>(blue)});
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Nothing drawn, or drawn out to the scratch image's edge: left to Qt.
    if (learnt.empty() || left == 0 || top == 0 || right == Side - 1 || bottom == Side - 1)
        return stamp;
    // Kept only where the multipliers give exactly what Qt gives on other backgrounds too.
    for (const QRgb background : CheckBackgrounds) {
        DrawOnScratch(points, count, background);
        std::size_t next = 0;
        for (int y = 0; y < Side; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
            for (int x = 0; x < Side; ++x) {
                QRgb expected = background;
                if (next < learnt.size() && learnt[next].Dx == x - Middle && learnt[next].Dy == y - Middle)
                    expected = Blended(background, learnt[next++].Factor);
                if (line[x] != expected)
                    return stamp;
            }
        }
    }
    stamp.Count = static_cast<std::uint16_t>(learnt.size());
    stamp.Left = static_cast<std::int8_t>(left - Middle);
    stamp.Right = static_cast<std::int8_t>(right - Middle);
    stamp.Top = static_cast<std::int8_t>(top - Middle);
    stamp.Bottom = static_cast<std::int8_t>(bottom - Middle);
    stamp.Usable = true;
    blends_.insert(blends_.end(), learnt.begin(), learnt.end());
    return stamp;
}

} // namespace quenby
