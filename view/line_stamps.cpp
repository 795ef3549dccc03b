#include "line_stamps.h"

#include "map_style.h"

#include <algorithm>

namespace quenby {

namespace {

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

    std::string key(static_cast<std::size_t>(2 * (count - 1)), '\0');
    for (int i = 1; i < count; ++i) {
        key[static_cast<std::size_t>(2 * i - 2)] = static_cast<char>(points[i].x() - first.x());
        key[static_cast<std::size_t>(2 * i - 1)] = static_cast<char>(points[i].y() - first.y());
    }
    const Stamp* stamp = nullptr;
    if (const auto found = shapes_.find(key); found != shapes_.end())
        stamp = &found->second;
    else if (shapes_.size() < MaxShapes)
        stamp = Learn(std::move(key), points, count);
    if (!stamp)
        return false;
    for (std::uint32_t i = stamp->First; i < stamp->First + stamp->Count; ++i) {
        const auto [dx, dy] = pixels_[i];
        reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(first.y() + dy) * stride_)[first.x() + dx] = Ink;
    }
    return true;
}

const LineStamps::Stamp* LineStamps::Learn(std::string&& key, const QPoint* points, int count)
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
    return &shapes_.emplace(std::move(key), stamp).first->second;
}

} // namespace quenby
