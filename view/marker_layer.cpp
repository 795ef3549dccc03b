#include "marker_layer.h"

#include "map_style.h"
#include "vector_state.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

namespace {

// latest[i] becomes the later of latest[i] and orders[i], for i below n. Orders are numbers of
// records, below 2^31: compared as signed numbers they compare alike.
void KeepLatest(std::uint32_t* latest, const std::uint32_t* orders, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(latest + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(orders + i));
        const __m128i later = _mm_cmpgt_epi32(b, a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(latest + i),
                         _mm_or_si128(_mm_and_si128(later, b), _mm_andnot_si128(later, a)));
    }
#endif
    for (; i < n; ++i)
        latest[i] = std::max(latest[i], orders[i]);
}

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
    inks_.clear();
    lengths_.clear();
    // Room for the marker's square and its rim about the centre, with a pixel to spare.
    const int centre = static_cast<int>(std::ceil(3 * ratio)) + 4;
    const int side = 2 * centre;
    // A pixel the marker colours has its colour on both of two backgrounds that differ from
    // each other; one it leaves alone shows two colours.
    const QImage onRed = DrawnMarker(qRgb(255, 1, 2), side, ratio);
    const QImage onBlue = DrawnMarker(qRgb(3, 4, 254), side, ratio);
    const auto colourAt = [&](int x, int y) -> std::optional<QRgb> {
        const QRgb a = onRed.pixel(x, y);
        if (a != onBlue.pixel(x, y))
            return std::nullopt; // the background shows through
        return a;
    };
    margin_ = 0;
    lowestDy_ = side;
    highestDy_ = -side;
    std::map<QRgb, std::vector<Run>> runs;
    std::map<int, std::size_t> lengths;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            const std::optional<QRgb> colour = colourAt(x, y);
            if (!colour) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < side && colourAt(end, y) == colour)
                ++end;
            assert(x > 0 && y > 0 && end < side && y < side - 1);
            runs[*colour].push_back({y - centre, x - centre, end - x, 0});
            lengths[end - x] = 0;
            margin_ = std::max({margin_, std::abs(x - centre), std::abs(end - 1 - centre), std::abs(y - centre)});
            lowestDy_ = std::min(lowestDy_, y - centre);
            highestDy_ = std::max(highestDy_, y - centre);
            x = end;
        }
    }
    for (auto& [length, index] : lengths) {
        index = lengths_.size();
        lengths_.push_back(length);
    }
    for (auto& [colour, colourRuns] : runs) {
        for (Run& run : colourRuns)
            run.LengthIndex = lengths[run.Length];
        inks_.push_back({colour, std::move(colourRuns)});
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
    const int w = std::min(image.width(), width_ - 2 * margin_);
    const int h = std::min(image.height(), height_ - 2 * margin_);
    if (placed_ == 0 || w <= 0 || h <= 0)
        return;
    ClearUpperVectorHalves();
    // The pixel (x, y) takes the colour of the latest marker covering it. A run of the stamp at
    // (Dx .. Dx + L - 1, Dy) covers it from the centres (x - Dx - L + 1 .. x - Dx, y - Dy): the
    // latest of L neighbouring centres of one row, found once per row of centres for every
    // length the runs come in, and kept while the rows of pixels they reach are coloured.
    const auto stride = static_cast<std::size_t>(width_);
    const int rowsKept = highestDy_ - lowestDy_ + 1;
    // [k][row % rowsKept][c]: the latest of the centres c .. c + lengths_[k] - 1 of the row.
    std::vector<std::uint32_t> runsLatest(lengths_.size() * static_cast<std::size_t>(rowsKept) * stride);
    const auto latestOfRuns = [&](std::size_t k, int row) {
        return runsLatest.data() +
               (k * static_cast<std::size_t>(rowsKept) + static_cast<std::size_t>(row % rowsKept)) * stride;
    };
    std::vector<std::uint32_t> latestOfInk(inks_.size() * static_cast<std::size_t>(w));
    int nextRow = 0; // the first row of centres whose runs have not been looked at
    for (int y = 0; y < h; ++y) {
        for (; nextRow <= y + margin_ - lowestDy_; ++nextRow) {
            const std::uint32_t* centres = last_.data() + static_cast<std::size_t>(nextRow) * stride;
            for (std::size_t k = 0; k < lengths_.size(); ++k) {
                std::uint32_t* latest = latestOfRuns(k, nextRow);
                const int starts = width_ - lengths_[k] + 1;
                std::copy_n(centres, starts, latest);
                for (int i = 1; i < lengths_[k]; ++i)
                    KeepLatest(latest, centres + i, starts);
            }
        }
        for (std::size_t i = 0; i < inks_.size(); ++i) {
            std::uint32_t* latest = latestOfInk.data() + i * static_cast<std::size_t>(w);
            std::fill_n(latest, w, 0);
            for (const Run& run : inks_[i].Runs) {
                const std::uint32_t* runs = latestOfRuns(run.LengthIndex, y + margin_ - run.Dy);
                KeepLatest(latest, runs + (margin_ - run.Dx - run.Length + 1), w);
            }
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A marker covers a pixel with one pixel of its stamp: one ink holds the latest.
            // Without jumps: on a busy map which ink holds the latest is a toss-up.
            std::uint32_t latest = 0;
            QRgb colour = line[x];
            for (std::size_t i = 0; i < inks_.size(); ++i) {
                const std::uint32_t order = latestOfInk[i * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                const bool later = order > latest;
                latest = later ? order : latest;
                colour = later ? inks_[i].Colour : colour;
            }
            line[x] = colour;
        }
    }
}

} // namespace quenby
