#pragma once

namespace quenby {

class DrawGrid;

// Lets assistive technologies read every DrawGrid as a table: one table row per grid row below
// the fixed ones, one table column per grid column, the texts of the grid's first fixed row as
// the column headers, each cell's text as its name, and the current cell as the selected one
// (focused while the grid has the focus). Installing twice is harmless.
void InstallGridAccessibility();

// The grid tells assistive technologies that its current cell moved or that it took the focus;
// nothing while none listens.
void NotifyGridCurrentCell(DrawGrid& grid);
// The grid tells assistive technologies that its row or column counts changed.
void NotifyGridCountsChanged(DrawGrid& grid);

} // namespace quenby
