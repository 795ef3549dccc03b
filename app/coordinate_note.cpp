/*
 * Supplies the text of the map box's note and paints it over the bottom of the box, leaving the
 * painter's state as it was.
 */
#include "coordinate_note.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace quenby {

namespace {

constexpr int Padding = 3;               // pixels around the text
constexpr QRgb StripColor = 0xFFFFFFE1;  // the pale yellow of tool tips

} // namespace

QString CoordinateNoteText()
{
    return QStringLiteral("Coordinates exceed the map range: View > Fit coordinates shows this map whole");
}

void DrawCoordinateNote(QPainter& canvas, const QRect& box, const QFont& font)
{
    const QFontMetrics metrics(font);
    // With a font 15 pixels high the strip is 21; in a box of rows 0 to 99 it covers rows 78 to 98
    // and leaves row 99 to the frame.
    const int height = metrics.height() + 2 * Padding;
    // Inside the one-pixel frame drawn around the box.
    const QRect strip(box.left() + 1, box.bottom() - height, box.width() - 2, height);
    // A box too small to hold the strip gets no note.
    if (strip.width() <= 0 || strip.top() <= box.top())
        return;
    canvas.save();
    canvas.fillRect(strip, QColor::fromRgb(StripColor));
    canvas.setPen(Qt::black);
    canvas.setFont(font);
    const QRect textRect = strip.adjusted(Padding, 0, -Padding, 0);
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(CoordinateNoteText(), Qt::ElideRight, textRect.width()));
    canvas.restore();
}

} // namespace quenby
