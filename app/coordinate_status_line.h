#pragma once

#include "view/cursor_readout.h"
#include "view/view_transform.h"

#include <QPoint>
#include <QStatusBar>

#include <functional>
#include <optional>

class QLabel;

namespace quenby {

// The line along the window's bottom edge (View > Coordinates) that shows the file coordinates
// under the cursor over the map, and the size of one pixel. It follows the map widget's mouse
// moves and paints (a zoom or pan repaints it), asking source for the view and the document's
// coordinates each time; source gives nullopt while there is no document.
class CoordinateStatusLine : public QStatusBar {
    Q_OBJECT
public:
    struct Reading {
        MapView View;
        CoordinateReading Coordinates;
    };
    using Source = std::function<std::optional<Reading>()>;

    CoordinateStatusLine(QWidget* map, Source source, QWidget* parent = nullptr);

    // What it shows: the position (empty while the cursor is off the map) and the pixel size.
    QString PositionText() const;
    QString PixelText() const;

    // Shows again what source gives now.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* map_;
    Source source_;
    QLabel* position_ = nullptr;
    QLabel* pixel_ = nullptr;
    std::optional<QPoint> cursor_; // over the map, in its pixels
};

} // namespace quenby
