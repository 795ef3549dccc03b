#include "marker_layer.h"

#include "map_style.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace quenby {

namespace {

constexpr int StampSide = 16;
constexpr int StampCentre = 8;

// One marker drawn about the middle of a small image on background.
QImage DrawnMarker(QRgb background)
{
    QImage image(StampSide, StampSide, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    UseMapStyle(painter);
    DrawMarker(painter, QPoint(StampCentre, StampCentre));
    return image;
}

} // namespace

MarkerLayer::MarkerLayer(QSize image)
    : width_(image.width() + 2 * Margin), height_(image.height() + 2 * Margin),
      last_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0)
{
    // A pixel the marker colours has its colour on both of two backgrounds that differ from
    // each other; one it leaves alone shows two colours.
    const QImage onRed = DrawnMarker(qRgb(255, 1, 2));
    const QImage onBlue = DrawnMarker(qRgb(3, 4, 254));
    for (int y = 0; y < StampSide; ++y) {
        for (int x = 0; x < StampSide; ++x) {
            const QRgb a = onRed.pixel(x, y);
            if (a != onBlue.pixel(x, y))
                continue; // the background shows through
            assert(std::abs(x - StampCentre) <= Margin && std::abs(y - StampCentre) <= Margin);
            stamp_.push_back({x - StampCentre, y - StampCentre, a});
        }
    }
}

void MarkerLayer::Reset(QSize image)
{
    width_ = image.width() + 2 * Margin;
    height_ = image.height() + 2 * Margin;
    placed_ = 0;
    last_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

bool MarkerLayer::Suits(QSize image)
{
    return static_cast<std::int64_t>(image.width()) * image.height() <= 16 * 1024 * 1024;
}

void MarkerLayer::TakeOver(const MarkerLayer& other)
{
    assert(other.last_.size() == last_.size());
    for (std::size_t i = 0; i < last_.size(); ++i)
        last_[i] = std::max(last_[i], other.last_[i]);
    placed_ = std::max(placed_, other.placed_);
}

void MarkerLayer::DrawInto(QImage& image) const
{
    if (placed_ == 0)
        return;
    const int w = std::min(image.width(), width_ - 2 * Margin);
    const int h = std::min(image.height(), height_ - 2 * Margin);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The marker covering (x, y) whose centre lies at (x, y) less a stamp offset.
            std::uint32_t latest = 0;
            QRgb colour = 0;
            for (const StampPixel& s : stamp_) {
                const std::size_t centre = static_cast<std::size_t>(y - s.Dy + Margin) * static_cast<std::size_t>(width_) +
                                           static_cast<std::size_t>(x - s.Dx + Margin);
                if (last_[centre] > latest) {
                    latest = last_[centre];
                    colour = s.Colour;
                }
            }
            if (latest != 0)
                line[x] = colour;
        }
    }
}

} // namespace quenby
