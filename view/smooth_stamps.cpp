#include "smooth_stamps.h"

#include "map_style.h"

#include <algorithm>
#include <cstdlib>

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

// A channel of x through table, opaque.
inline QRgb Through(QRgb x, const std::array<std::uint8_t, 256>& table)
{
    return Opaque | QRgb{table[(x >> 16) & 0xFF]} << 16 | QRgb{table[(x >> 8) & 0xFF]} << 8 | table[x & 0xFF];
}

constexpr QRgb Grey(int value)
{
    return Opaque | static_cast<QRgb>(value) * 0x010101u;
}

constexpr int Middle = 16 + 3 + 1; // MaxSpan + Reach + 1: no edge of the scratch image near the shape
constexpr int Side = 2 * Middle + 1;
constexpr int GreyCells = 16; // along each side of the image of 256 greys

// A polyline of one segment, or going to and fro along one.
bool AlongOneSegment(const QPoint* points, int count)
{
    for (int i = 2; i < count; ++i)
        if (points[i] != points[i % 2])
            return false;
    return true;
}

// The closed outline of 2 × 2 pixels, as small polylines are drawn from their boxes.
bool OutlineOfTwoByTwo(const QPoint* points, int count)
{
    if (count != 5 || points[4] != points[0])
        return false;
    for (int i = 0; i < 4; ++i) {
        const QPoint step = points[i + 1] - points[i];
        if (std::abs(step.x()) + std::abs(step.y()) != 1)
            return false;
    }
    const QPoint across = points[2] - points[0];
    return std::abs(across.x()) == 1 && std::abs(across.y()) == 1 && points[3] == points[0] + points[2] - points[1];
}

// A line to and fro between two neighbouring pixels, of 3 points or more.
bool ToAndFroBetweenNeighbours(const QPoint* points, int count)
{
    const QPoint step = points[1] - points[0];
    return count >= 3 && std::abs(step.x()) <= 1 && std::abs(step.y()) <= 1 && AlongOneSegment(points, count);
}

} // namespace

bool SmoothStamps::Suits(const QImage& target)
{
    return target.format() == QImage::Format_RGB32 && target.devicePixelRatio() == 1;
}

void SmoothStamps::Begin(QImage& target, PictureStyle style)
{
    if (style_ != style) {
        shapes_.Clear();
        blends_.clear();
        tables_.clear();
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
    if (!AlongOneSegment(points, count) && !OutlineOfTwoByTwo(points, count))
        return false;
    if (!StampableBox(points, count, MaxSpan, Reach, width_, height_))
        return false;
    const QPoint first = points[0];

    const Stamp* found = shapes_.StampOf(points, count, MaxShapes, [&] { return Learn(points, count); });
    if (found == nullptr)
        return false;
    const Stamp& stamp = *found;
    if (!stamp.Usable || first.x() + stamp.Left < 0 || first.y() + stamp.Top < 0 ||
        first.x() + stamp.Right >= width_ || first.y() + stamp.Bottom >= height_)
        return false;
    const Blend* blend = blends_.data() + stamp.First;
    const Blend* const end = blend + stamp.Count;
    const auto pixelOf = [&](const Blend& b) {
        return reinterpret_cast<QRgb*>(bits_ + (first.y() + b.Dy) * stride_) + first.x() + b.Dx;
    };
    if (stamp.Tabled) {
        for (const Table* table = tables_.data() + stamp.FirstTable; blend != end; ++blend, ++table) {
            QRgb* pixel = pixelOf(*blend);
            *pixel = Through(*pixel, *table);
        }
        return true;
    }
    for (; blend != end; ++blend) {
        QRgb* pixel = pixelOf(*blend);
        *pixel = Blended(*pixel, blend->Factor);
    }
    return true;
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
    // Kept where the multipliers, or else the tables, give exactly what Qt gives on other
    // backgrounds too.
    const auto givesQtsPicture = [&](const auto& blendOf) {
        for (const QRgb background : CheckBackgrounds) {
            DrawOnScratch(points, count, background);
            std::size_t next = 0;
            for (int y = 0; y < Side; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
                for (int x = 0; x < Side; ++x) {
                    QRgb expected = background;
                    if (next < learnt.size() && learnt[next].Dx == x - Middle && learnt[next].Dy == y - Middle)
                        expected = blendOf(background, next++);
                    if (line[x] != expected)
                        return false;
                }
            }
        }
        return true;
    };
    if (!givesQtsPicture([&](QRgb background, std::size_t i) { return Blended(background, learnt[i].Factor); })) {
        if (!ToAndFroBetweenNeighbours(points, count) && !OutlineOfTwoByTwo(points, count))
            return stamp;
        std::vector<Table> tables = LearnTables(points, count, learnt);
        if (tables.empty() ||
            !givesQtsPicture([&](QRgb background, std::size_t i) { return Through(background, tables[i]); }))
            return stamp;
        stamp.Tabled = true;
        stamp.FirstTable = static_cast<std::uint32_t>(tables_.size());
        tables_.insert(tables_.end(), tables.begin(), tables.end());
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

std::vector<SmoothStamps::Table> SmoothStamps::LearnTables(const QPoint* points, int count,
                                                          const std::vector<Blend>& learnt)
{
    // The shape drawn once in each of 256 cells, cell v filled with grey v.
    if (greys_.isNull())
        greys_ = QImage(GreyCells * Side, GreyCells * Side, QImage::Format_RGB32);
    for (int y = 0; y < greys_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(greys_.scanLine(y));
        for (int x = 0; x < greys_.width(); ++x)
            line[x] = Grey(y / Side * GreyCells + x / Side);
    }
    {
        QPainter painter(&greys_);
        UseMapStyle(painter, *style_, MapShapes::Polylines);
        QPoint moved[MaxPoints];
        for (int cell = 0; cell < 256; ++cell) {
            const QPoint shift = QPoint(cell % GreyCells * Side + Middle, cell / GreyCells * Side + Middle) - points[0];
            for (int i = 0; i < count; ++i)
                moved[i] = points[i] + shift;
            DrawPart(painter, moved, count, false, *style_);
        }
    }
    // Each pixel learnt on white must stay grey in every cell, and every other pixel untouched.
    std::vector<Table> tables(learnt.size());
    for (int cell = 0; cell < 256; ++cell) {
        const QRgb background = Grey(cell);
        std::size_t next = 0;
        for (int y = 0; y < Side; ++y) {
            const auto* line =
                reinterpret_cast<const QRgb*>(greys_.constScanLine(cell / GreyCells * Side + y)) + cell % GreyCells * Side;
            for (int x = 0; x < Side; ++x) {
                const QRgb pixel = line[x];
                if (next < learnt.size() && learnt[next].Dx == x - Middle && learnt[next].Dy == y - Middle) {
                    if (pixel != Grey(static_cast<int>(pixel & 0xFF)))
                        return {};
                    tables[next++][static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(pixel & 0xFF);
                } else if (pixel != background) {
                    return {};
                }
            }
        }
    }
    return tables;
}

} // namespace quenby
