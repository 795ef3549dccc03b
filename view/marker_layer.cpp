#include "marker_layer.h"

#include "map_style.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace quenby {

namespace {

// One marker drawn about the middle of a small image of side pixels on background.
QImage DrawnMarker(QRgb background, int side, double ratio)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    UseMapStyle(painter, {ratio, false}, MapShapes::Markers);
    DrawMarker(painter, QPoint(side / 2, side / 2), ratio);
    return image;
}

} // namespace

MarkerLayer::MarkerLayer(QSize image, double ratio)
{
    Reset(image, ratio);
}

void MarkerLayer::MakeStamp(double ratio)
{
    ratio_ = ratio;
    stamp_.clear();
    // Room for the marker's square and its rim about the centre, with a pixel to spare.
    const int centre = static_cast<int>(std::ceil(3 * ratio)) + 4;
    const int side = 2 * centre;
    // A pixel the marker colours has its colour on both of two backgrounds that differ from
    // each other; one it leaves alone shows two colours.
    const QImage onRed = DrawnMarker(qRgb(255, 1, 2), side, ratio);
    const QImage onBlue = DrawnMarker(qRgb(3, 4, 254), side, ratio);
    margin_ = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb a = onRed.pixel(x, y);
            if (a != onBlue.pixel(x, y))
                continue; // the background shows through
            assert(x > 0 && y > 0 && x < side - 1 && y < side - 1);
            stamp_.push_back({x - centre, y - centre, a});
            margin_ = std::max({margin_, std::abs(x - centre), std::abs(y - centre)});
        }
    }
}

void MarkerLayer::Reset(QSize image, double ratio)
{
    if (ratio != ratio_)
        MakeStamp(ratio);
    width_ = image.width() + 2 * margin_;
    height_ = image.height() + 2 * margin_;
    placed_ = 0;
    spare_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    last_.assign(spare_ + 1, 0);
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
    const int w = std::min(image.width(), width_ - 2 * margin_);
    const int h = std::min(image.height(), height_ - 2 * margin_);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The marker covering (x, y) whose centre lies at (x, y) less a stamp offset.
            std::uint32_t latest = 0;
            QRgb colour = 0;
            for (const StampPixel& s : stamp_) {
                const std::size_t centre =
                    static_cast<std::size_t>(y - s.Dy + margin_) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x - s.Dx + margin_);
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
