#include "map_display.h"

#include "document.h"
#include "highlight_painter.h"
#include "identify.h"
#include "map_picture.h"
#include "map_preview.h"
#include "map_renderer.h"
#include "map_style.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace quenby {

namespace {

constexpr int ClickSlop = 2; // a release this many pixels or fewer from the press is a click

} // namespace

MapDisplay::MapDisplay(QObject* parent) : QObject(parent), renderer_(std::make_unique<MapRenderer>())
{
    connect(renderer_.get(), &MapRenderer::Finished, this, [this] { PictureFinished(); }, Qt::QueuedConnection);
}

MapDisplay::~MapDisplay() = default;

void MapDisplay::Update()
{
    if (update_)
        update_();
}

void MapDisplay::Report(std::exception_ptr error)
{
    if (report_)
        report_(std::move(error));
}

void MapDisplay::UpdateOpacity()
{
    // In the background mode every paint outside a move or size covers the whole box, so the
    // box need not have what lies behind it painted first, which costs milliseconds a paint.
    if (opaqueChanged_)
        opaqueChanged_(background_ && !sizing_);
}

// ---- the document and the view ----

void MapDisplay::SetDocument(std::shared_ptr<const Document> document)
{
    KeepPicture(document);
    StopBackgroundDrawing();
    document_ = std::move(document);
    drawn_.reset();
    selected_.reset();
}

void MapDisplay::KeepPicture(const std::shared_ptr<const Document>& next)
{
    // Only a picture of every record: a filter goes with the document.
    if (document_ && background_ && bufferView_ && buffer_ && !drawn_) {
        keptDocument_ = document_;
        keptPicture_ = *buffer_;
        keptView_ = bufferView_;
    }
    if (next && next != keptDocument_.lock())
        DropKeptPicture();
}

void MapDisplay::DropKeptPicture()
{
    keptDocument_.reset();
    keptPicture_ = QImage();
    keptView_.reset();
}

void MapDisplay::SetDrawnRecords(std::shared_ptr<const RecordMask> drawn)
{
    DropKeptPicture();
    drawn_ = std::move(drawn);
    // The pictures drawn so far show the records as they were.
    renderer_->Cancel();
    requestedView_.reset();
    bufferView_.reset();
    Update();
}

void MapDisplay::SetBoxSize(QSize size)
{
    // A collapsed map area leaves its box with a negative height from the layout.
    const QSize box = size.expandedTo(QSize(0, 0));
    view_.Width = box.width();
    view_.Height = box.height();
}

void MapDisplay::SetDevicePixelRatio(double ratio)
{
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    if (ratio == style_.Ratio)
        return;
    style_.Ratio = ratio;
    // A background picture stays as the preview of the next one, scaled to the new ratio.
    if (buffer_ && !background_) {
        buffer_ = NewBuffer();
        bufferView_.reset();
    }
}

void MapDisplay::SetSmoothEdges(bool smooth)
{
    if (smooth == style_.Smooth)
        return;
    style_.Smooth = smooth;
    Update();
}

void MapDisplay::SetView(const MapView& view)
{
    view_.Scale = view.Scale;
    view_.CenterX = view.CenterX;
    view_.CenterY = view.CenterY;
    // The picture of the new view is started now rather than at the next paint.
    if (background_ && !sizing_)
        RequestPicture(view_);
    if (viewChanged_)
        viewChanged_();
}

void MapDisplay::FitToDocument()
{
    if (!document_)
        return;
    if (const std::optional<MapView> fitted = quenby::FitToDocument(*document_, view_.Width, view_.Height, view_.Scale))
        SetView(*fitted);
}

void MapDisplay::SetSizing(bool sizing)
{
    sizing_ = sizing;
    UpdateOpacity();
}

void MapDisplay::SetSelected(std::optional<int> record)
{
    if (record == selected_)
        return;
    selected_ = record;
    Update();
}

// ---- the buffer ----

std::unique_ptr<QImage> MapDisplay::NewBuffer() const
{
    auto buffer = std::make_unique<QImage>(DeviceLength(view_.Width, style_.Ratio),
                                           DeviceLength(view_.Height, style_.Ratio), QImage::Format_RGB32);
    buffer->setDevicePixelRatio(style_.Ratio);
    return buffer;
}

void MapDisplay::CreateBuffer()
{
    if (!buffer_)
        buffer_ = NewBuffer();
}

void MapDisplay::RecreateBuffer()
{
    // A picture drawn in the background stays until the next one comes, as the source of the
    // preview: its view says its size.
    if (buffer_ && !background_) {
        buffer_ = NewBuffer();
        bufferView_.reset();
    }
}

void MapDisplay::DrawBuffer(const ScreenMapping& mapping)
{
    bufferView_.reset();
    if (buffer_->isNull())
        return;
    const MapLayers layers = document_ ? document_->Layers() : MapLayers();
    const ScreenMapping picture = mapping.ForPicture(style_);
    painter_.Paint(*buffer_, layers, picture);
    if (selected_)
        DrawHighlight(*buffer_, layers, picture, *selected_);
    bufferView_ = view_;
    bufferStyle_ = style_;
}

void MapDisplay::DrawFirstBuffer(const ScreenMapping& mapping)
{
    if (buffer_->isNull())
        return; // nothing to measure by
    firstPaintDone_ = true;
    bufferView_.reset();
    switch (drawing_) {
    case MapDrawing::InHandler:
        DrawBuffer(mapping);
        return;
    case MapDrawing::InBackground:
        background_ = true;
        UpdateOpacity();
        return;
    case MapDrawing::Measured:
        break;
    }
    const auto now = [this] { return now_ ? now_() : Clock::now(); };
    const ScreenMapping picture = mapping.ForPicture(style_);
    const Clock::time_point start = now();
    const bool complete =
        painter_.Paint(*buffer_, document_->Layers(), picture, PaintStop{nullptr, start + FirstPaintBudget, now_});
    if (complete) {
        bufferView_ = view_;
        bufferStyle_ = style_;
    } else
        buffer_->fill(MapBackgroundColor);
    if (!complete || now() - start >= FirstPaintBudget) {
        background_ = true;
        UpdateOpacity();
    } else if (selected_) {
        DrawHighlight(*buffer_, document_->Layers(), picture, *selected_);
    }
}

// ---- painting ----

bool MapDisplay::Paint(QPainter& canvas)
{
    if (dragging_) {
        ShowDragPreview(canvas);
        return false;
    }
    if (sizing_ || !buffer_)
        return false;
    const ScreenMapping mapping = Mapping();
    try {
        if (document_ && !firstPaintDone_)
            DrawFirstBuffer(mapping);
        else if (!background_)
            DrawBuffer(mapping);
    } catch (...) {
        Report(std::current_exception());
    }
    // Whatever the buffer holds by now is shown.
    if (background_)
        ShowBackgroundPicture(canvas, mapping);
    else
        canvas.drawImage(0, 0, *buffer_);
    return true;
}

void MapDisplay::ShowBackgroundPicture(QPainter& canvas, const ScreenMapping& mapping)
{
    if (BufferShows(view_)) {
        canvas.drawImage(0, 0, *buffer_);
        DrawSelectedOver(canvas, mapping, {});
        return;
    }
    RequestPicture(view_);
    if (bufferView_)
        DrawMapPreview(canvas, *buffer_, *bufferView_, view_);
    else if (keptView_ && document_ == keptDocument_.lock())
        DrawMapPreview(canvas, keptPicture_, *keptView_, view_);
    else
        canvas.fillRect(0, 0, view_.Width, view_.Height, QColor::fromRgb(MapBackgroundColor));
    DrawSelectedOver(canvas, mapping, {});
}

void MapDisplay::ShowDragPreview(QPainter& canvas)
{
    if (background_ && bufferView_) {
        if (!BufferShows(view_))
            RequestPicture(view_);
        DrawMapPreview(canvas, *buffer_, *bufferView_, view_, dragOffset_);
        DrawSelectedOver(canvas, Mapping(), dragOffset_);
        return;
    }
    canvas.fillRect(0, 0, view_.Width, view_.Height, QColor::fromRgb(MapBackgroundColor));
    if (buffer_)
        canvas.drawImage(dragOffset_, *buffer_);
}

void MapDisplay::DrawSelectedOver(QPainter& canvas, const ScreenMapping& mapping, QPoint offset) const
{
    // The background pictures hold the map alone: a new selection shows without a new drawing.
    if (!selected_ || !document_)
        return;
    canvas.save();
    canvas.translate(offset);
    // Drawn in device pixels, as into the pictures.
    if (style_.Ratio != 1)
        canvas.scale(1 / style_.Ratio, 1 / style_.Ratio);
    DrawHighlight(canvas, document_->Layers(), mapping.ForPicture(style_), *selected_);
    canvas.restore();
}

// ---- background drawing ----

void MapDisplay::RequestPicture(const MapView& view)
{
    if (!document_ || (requestedView_ == view && requestedStyle_ == style_))
        return;
    requestedView_ = view;
    requestedStyle_ = style_;
    renderer_->Request(document_, view, drawn_, style_);
}

void MapDisplay::PictureFinished()
{
    std::optional<MapRenderer::Picture> picture = renderer_->TakeFinished();
    if (!picture || !background_ || !buffer_)
        return;
    if (picture->Error)
        Report(picture->Error);
    renderer_->Recycle(std::exchange(*buffer_, std::move(picture->Image)));
    bufferView_ = picture->View;
    DropKeptPicture();
    bufferStyle_ = picture->Style;
    if (repaintNow_)
        repaintNow_(); // at once: the picture is what the user waits for
}

void MapDisplay::StopBackgroundDrawing()
{
    renderer_->Cancel();
    requestedView_.reset();
    firstPaintDone_ = false;
    if (std::exchange(background_, false) && buffer_ &&
        (buffer_->size() != QSize(DeviceLength(view_.Width, style_.Ratio), DeviceLength(view_.Height, style_.Ratio)) ||
         buffer_->devicePixelRatio() != style_.Ratio)) {
        buffer_ = NewBuffer();
        bufferView_.reset();
    }
    UpdateOpacity();
}

// ---- the mouse ----

void MapDisplay::Press(Qt::MouseButton button, QPoint at)
{
    if (!document_ || button != Qt::LeftButton)
        return;
    pressedAt_ = at;
    pressed_ = true;
    if (dragging_) {
        dragging_ = false; // a press during a drag starts anew, without panning
        Update();
    }
}

void MapDisplay::Move(Qt::MouseButtons buttons, QPoint at)
{
    if (!document_ || !buffer_ || !(buttons & Qt::LeftButton))
        return;
    dragging_ = true;
    dragOffset_ = at - pressedAt_;
    Update();
}

std::optional<MapClick> MapDisplay::Release(Qt::MouseButton button, QPoint at)
{
    // A left press and release close together is a click too, which selects what lay under the
    // press: found before the pan of a pixel or two below moves the map from under it.
    const bool click = std::exchange(pressed_, false) && button == Qt::LeftButton && document_ &&
                       std::abs(at.x() - pressedAt_.x()) <= ClickSlop && std::abs(at.y() - pressedAt_.y()) <= ClickSlop;
    std::optional<MapClick> result;
    if (click)
        result = MapClick{IdentifyAt(document_->Layers(), Mapping(), pressedAt_)};
    if (document_ && buffer_ && dragging_) {
        dragging_ = false;
        SetView(DragBy(view_, {pressedAt_.x(), pressedAt_.y()}, {at.x(), at.y()}));
        Update();
    }
    return result;
}

bool MapDisplay::Zoom(QPoint cursor, int wheelDelta)
{
    if (!document_)
        return false;
    const std::optional<MapView> zoomed = ZoomAt(view_, {cursor.x(), cursor.y()}, wheelDelta);
    if (!zoomed)
        return false;
    SetView(*zoomed);
    if (dragging_ && buffer_ && !background_) {
        // The drag preview shifts the buffer: it shows the new view from this turn on.
        try {
            DrawBuffer(Mapping());
        } catch (...) {
            Report(std::current_exception());
        }
    }
    Update();
    return true;
}

} // namespace quenby
