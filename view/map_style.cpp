#include "map_style.h"

#include "vector_state.h"

#include <QImage>
#include <QLine>

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

void DrawOutlineAgain(QPainter& painter, const QPoint* pixels, int count, bool closed, bool smooth)
{
    // Painted on several threads at once (the window's renderer, the tools): a buffer each.
    thread_local std::vector<QLineF> lines;
    lines.clear();
    const int segments = closed ? count : count - 1;
    const double shift = smooth ? 0.5 : 1.0;
    for (int i = 0; i < segments; ++i) {
        const QPoint a = pixels[i];
        const QPoint b = pixels[i + 1 < count ? i + 1 : 0];
        const QPoint d = b - a;
        const bool level = std::abs(d.x()) >= std::abs(d.y());
        const QPointF across = level ? QPointF(0, -shift) : QPointF(-shift, 0);
        const QLineF line(a, b);
        if (smooth) {
            lines.push_back(line.translated(across));
            lines.push_back(line.translated(-across));
        } else {
            lines.push_back(line.translated(across));
        }
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

namespace {

// The darker of a and b in each channel (RGB32: the alpha byte is always 0xFF).
inline QRgb Darkest(QRgb a, QRgb b)
{
    const QRgb red = std::min(a & 0xFF0000u, b & 0xFF0000u);
    const QRgb green = std::min(a & 0xFF00u, b & 0xFF00u);
    const QRgb blue = std::min(a & 0xFFu, b & 0xFFu);
    return 0xFF000000u | red | green | blue;
}

} // namespace

void WidenDark(QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    if (width == 0)
        return;
    ClearUpperVectorHalves(); // after the painter's drawing
    // In place: each pixel is worked out from itself and pixels after it, not yet changed.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* below = y + 1 < height ? reinterpret_cast<const QRgb*>(image.constScanLine(y + 1)) : nullptr;
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time, each channel's byte the least of its four (the alpha bytes too,
        // made 0xFF again): the four are read before they are written, and the next four read
        // after them are not written yet.
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const auto load = [](const QRgb* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        if (below) {
            for (; x + 5 <= width; x += 4) {
                const __m128i dark = _mm_min_epu8(_mm_min_epu8(load(row + x), load(row + x + 1)),
                                                  _mm_min_epu8(load(below + x), load(below + x + 1)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(dark, alpha));
            }
        } else {
            for (; x + 5 <= width; x += 4) {
                const __m128i dark = _mm_min_epu8(load(row + x), load(row + x + 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(dark, alpha));
            }
        }
#endif
        for (; x + 1 < width; ++x) {
            QRgb dark = Darkest(row[x], row[x + 1]);
            if (below)
                dark = Darkest(dark, Darkest(below[x], below[x + 1]));
            row[x] = dark;
        }
        if (below)
            row[width - 1] = Darkest(row[width - 1], below[width - 1]);
    }
}

} // namespace quenby
