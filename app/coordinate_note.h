#pragma once

#include <QString>

class QFont;
class QPainter;
class QRect;

namespace quenby {

// The note the map box shows along its bottom edge when the map wraps around and the user has
// not asked for fitted coordinates.
QString CoordinateNoteText();

// Draws the note as one line on a pale strip along the bottom edge of box, inside its frame,
// with font; a box too narrow for the whole line shows its start.
void DrawCoordinateNote(QPainter& canvas, const QRect& box, const QFont& font);

} // namespace quenby
