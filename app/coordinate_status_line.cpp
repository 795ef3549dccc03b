/*
 * Keeps two labels in step with a map widget by filtering its events. Mouse moves store the
 * cursor's place and leaving the map drops it; these and the map's paints lead to Refresh, which
 * asks the source for a new reading and formats both labels from it.
 */
#include "coordinate_status_line.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace quenby {

CoordinateStatusLine::CoordinateStatusLine(QWidget* map, Source source, QWidget* parent)
    : QStatusBar(parent), map_(map), source_(std::move(source))
{
    setSizeGripEnabled(false);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("CursorPosition"));
    pixel_ = new QLabel(this);
    pixel_->setObjectName(QStringLiteral("PixelSize"));
    pixel_->setContentsMargins(0, 0, 6, 0); // clear of the window's edge
    addWidget(position_, 1);
    addPermanentWidget(pixel_);
    // Moves without a button pressed come only with tracking on.
    map_->setMouseTracking(true);
    map_->installEventFilter(this);
}

QString CoordinateStatusLine::PositionText() const
{
    return position_->text();
}

QString CoordinateStatusLine::PixelText() const
{
    return pixel_->text();
}

void CoordinateStatusLine::Refresh()
{
    // A hidden line does no work, so its texts may be out of date until the next Refresh after it
    // is shown.
    if (isHidden())
        return;
    const std::optional<Reading> reading = source_();
    if (!reading) {
        position_->clear();
        pixel_->clear();
        return;
    }
    // Without a cursor the position goes blank, while the pixel size, which needs no cursor,
    // stays.
    position_->setText(cursor_ ? CursorPositionText(reading->View, cursor_->x(), cursor_->y(), reading->Coordinates)
                               : QString());
    pixel_->setText(PixelSizeText(reading->View, reading->Coordinates));
}

bool CoordinateStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == map_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            cursor_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            Refresh();
            break;
        case QEvent::Leave:
            cursor_.reset();
            Refresh();
            break;
        case QEvent::Paint:
            // This runs within the map's paint event, so the source must not ask for a repaint of
            // the map: that would bring it back here without end.
            Refresh(); // the view may have changed under a cursor that stood still
            break;
        default:
            break;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace quenby
