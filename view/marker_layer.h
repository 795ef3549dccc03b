#pragma once

#include <QPoint>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <vector>

class QImage;

namespace quenby {

// The point markers of one picture, drawn the fast way: every marker is the same opaque shape,
// so a pixel ends up in the colour the last marker covering it gives it. The layer keeps, for
// each centre pixel, only the last marker placed there, and at the end gives every pixel of the
// image the colour of the last marker that covers it: the picture is that of drawing every
// marker in order, pixel for pixel, at the cost of one store per marker.
class MarkerLayer {
public:
    // Sizes the layer to image, whose pixels it will colour; a marker is what DrawMarker draws
    // in the map's style at ratio device pixels per box pixel (not smoothed).
    explicit MarkerLayer(QSize image, double ratio = 1);

    // Forgets every marker and sizes the layer to image, keeping its memory where it can.
    void Reset(QSize image, double ratio = 1);

    // True when an image this size is worth the layer's memory (a few bytes per pixel).
    static bool Suits(QSize image);

    // A marker at centre, over every marker placed before it.
    void Place(QPoint centre)
    {
        const int x = centre.x() + margin_;
        const int y = centre.y() + margin_;
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) && static_cast<unsigned>(y) < static_cast<unsigned>(height_))
            last_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = ++placed_;
    }

    // A marker at centre, numbered order (from 1): over every marker of a lower number; none
    // when drawn is false. Within one layer the numbers given must grow; layers filled apart
    // are joined by TakeOver. No jump depends on drawn: a filter that keeps every other record
    // at random would cost a mispredicted jump per marker, more than placing it.
    void Place(QPoint centre, std::uint32_t order, bool drawn = true)
    {
        const int x = centre.x() + margin_;
        const int y = centre.y() + margin_;
        const bool inside = drawn & (static_cast<unsigned>(x) < static_cast<unsigned>(width_)) &
                            (static_cast<unsigned>(y) < static_cast<unsigned>(height_));
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
        // Where the marker is not placed it goes to a spare slot past the centres.
        const std::size_t slot = spare_ + (at - spare_) * static_cast<std::size_t>(inside);
        last_[slot] = order;
        placed_ = order;
    }

    // Joins the markers of other (a layer of the same size, its markers numbered by the same
    // count as this one's): at every centre the marker of the higher number stays.
    void TakeOver(const MarkerLayer& other);

    // Colours the pixels of image that the placed markers cover; the others keep theirs.
    void DrawInto(QImage& image) const;

private:
    // Pixels (Dx .. Dx + Length - 1, Dy) about a marker's centre, all of one colour.
    struct Run {
        int Dy;
        int Dx;
        int Length;
        std::size_t LengthIndex; // of Length in lengths_
    };
    // The marker's pixels of one colour, as runs along its rows.
    struct Ink {
        QRgb Colour;
        std::vector<Run> Runs;
    };

    void MakeStamp(double ratio);

    double ratio_ = 0; // of the stamp
    int margin_ = 0;   // a centre this far outside the image still reaches into it

    int width_ = 0;  // of the grid of centres: the image with a margin on every side
    int height_ = 0;
    std::uint32_t placed_ = 0;
    std::vector<std::uint32_t> last_; // per centre: the order of its last marker, 0 for none
    std::size_t spare_ = 0;           // the slot past the centres
    std::vector<Ink> inks_;           // the pixels one marker colours, about its centre
    std::vector<int> lengths_;        // the lengths its runs come in, each once
    int lowestDy_ = 0, highestDy_ = 0; // of its rows
};

} // namespace quenby
