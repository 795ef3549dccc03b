#pragma once

#include "paint_stop.h"
#include "parallel_map_painter.h"
#include "view_transform.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace quenby {

class Document;
class MapRenderer;

// Where a document's pictures are drawn.
enum class MapDrawing {
    // In the paint handler, unless the document's first picture takes FirstPaintBudget or
    // longer on the display's clock: then on the renderer's thread from then on.
    Measured,
    InHandler,    // always in the paint handler
    InBackground, // always on the renderer's thread, from the document's first paint on
};

// A first picture that takes this long or longer sends its document to background drawing.
inline constexpr std::chrono::milliseconds FirstPaintBudget{15};

// A left press and release on the map close together: the record that lay under the press.
struct MapClick {
    std::optional<int> Record;
};

// What the map box shows, without the box: the one view of the map, the buffer and the view its
// picture shows, the painter, the choice between drawing in the paint handler and on the
// renderer's thread, the renderer and its requests, the preview of a picture moved to another
// view, the selected record's highlight, the drag and the click-or-drag rule. The box hands it
// its size, its paints and its mouse, and is told through the callbacks when to paint again.
// Lives on the thread of the box; a QObject so that the renderer's pictures reach it there.
class MapDisplay : public QObject {
    Q_OBJECT
public:
    using Clock = PaintStop::Clock;

    explicit MapDisplay(QObject* parent = nullptr);
    ~MapDisplay() override;

    // The box is to paint again: soon (update), or at once (repaint) when a picture the user
    // waits for has come.
    void SetOnUpdate(std::function<void()> update) { update_ = std::move(update); }
    void SetOnRepaintNow(std::function<void()> repaint) { repaintNow_ = std::move(repaint); }
    // Told whether every paint now covers the whole box (so the box need not have what lies
    // behind it painted first).
    void SetOnOpaqueChanged(std::function<void(bool)> changed) { opaqueChanged_ = std::move(changed); }
    // Told after every change of the view's centre or scale.
    void SetOnViewChanged(std::function<void()> changed) { viewChanged_ = std::move(changed); }
    // Receives what a drawing threw; the map goes on with what it has.
    void SetOnError(std::function<void(std::exception_ptr)> report) { report_ = std::move(report); }

    // Measured unless set; takes effect from the next document on.
    void SetDrawing(MapDrawing drawing) { drawing_ = drawing; }
    // The clock the first picture is measured on (the steady clock unless set).
    void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    // The document shown, or none. Gives up the drawing of the one before and what was selected.
    void SetDocument(std::shared_ptr<const Document> document);
    const Document* OpenDocument() const { return document_.get(); }

    // The box's client size; a negative side counts as 0.
    void SetBoxSize(QSize size);
    QSize BoxSize() const { return {view_.Width, view_.Height}; }

    // The device pixel ratio of the screen the box is on (1 unless set; a ratio that is not
    // positive counts as 1): the pictures are drawn at as many device pixels, the view and
    // everything measured on the box stay in box pixels. A new ratio takes effect at the next
    // paint, which draws anew.
    void SetDevicePixelRatio(double ratio);
    // Outlines and markers antialiased (off unless set); the next paint draws anew.
    void SetSmoothEdges(bool smooth);
    const PictureStyle& Style() const { return style_; }

    // The view: centre and scale, with the box's size.
    const MapView& View() const { return view_; }
    // Takes view's centre and scale (the size stays the box's) and starts its picture.
    void SetView(const MapView& view);
    // Fits the view to the document's extent; nothing without a document or shapes.
    void FitToDocument();

    // The buffer comes with the window's first activation; nothing is painted before it.
    void CreateBuffer();
    bool HasBuffer() const { return buffer_ != nullptr; }
    // A new buffer of the box's size, when one exists and no background picture stands in it.
    void RecreateBuffer();

    // While the window is moved or sized nothing is painted and no picture is asked for.
    void SetSizing(bool sizing);
    bool Sizing() const { return sizing_; }

    // Which records of the shown list are drawn and found by a click (null: all, as after
    // SetDocument). The pictures drawn before are dropped.
    void SetDrawnRecords(std::shared_ptr<const RecordMask> drawn);
    const std::shared_ptr<const RecordMask>& DrawnRecords() const { return drawn_; }

    // The selected record of the shown list, drawn highlighted; none: nullopt.
    void SetSelected(std::optional<int> record);
    std::optional<int> Selected() const { return selected_; }

    // Paints the box: during a drag the picture shifted by it, else the picture of the view
    // (drawn now in the handler, or the renderer's, or the last one moved and scaled to the view
    // until it comes) with the highlight. False when the box is to show nothing more (a drag,
    // a move or size under way, no buffer yet), true when it is to be framed.
    bool Paint(QPainter& canvas);

    // The mouse on the box, in box pixels.
    void Press(Qt::MouseButton button, QPoint at);
    void Move(Qt::MouseButtons buttons, QPoint at);
    // The click the release ends, if it ends one: a left press and release within two pixels.
    std::optional<MapClick> Release(Qt::MouseButton button, QPoint at);
    // One wheel step about box pixel cursor; false when no zoom was made (no document, no fitted
    // view, a limit reached).
    bool Zoom(QPoint cursor, int wheelDelta);

    // State, read-only.
    bool Dragging() const { return dragging_; }
    const QImage* Buffer() const { return buffer_.get(); }
    // The view the buffer's picture shows; nullopt while it shows none.
    const std::optional<MapView>& BufferView() const { return bufferView_; }
    // The style the buffer's picture was drawn in, when it shows a view.
    const PictureStyle& BufferStyle() const { return bufferStyle_; }
    // The open document's pictures are drawn on the renderer's thread.
    bool DrawsInBackground() const { return background_; }

private:
    std::unique_ptr<QImage> NewBuffer() const;
    // The mapping of the current view, with the records drawn, in box pixels.
    ScreenMapping Mapping() const { return ScreenMapping(view_, drawn_); }
    // The buffer's picture shows view in the current style.
    bool BufferShows(const MapView& view) const { return bufferView_ == view && bufferStyle_ == style_; }
    void Update();
    void UpdateOpacity();
    void Report(std::exception_ptr error);
    // Draws the document into the buffer as the view sees it, the selected record highlighted.
    void DrawBuffer(const ScreenMapping& mapping);
    // The first picture of a document as the drawing mode says: in the handler (measured: given
    // up at the budget, and a document that takes longer is drawn in the background from then
    // on) or not at all.
    void DrawFirstBuffer(const ScreenMapping& mapping);
    void ShowBackgroundPicture(QPainter& canvas, const ScreenMapping& mapping);
    void ShowDragPreview(QPainter& canvas);
    // The selected record's highlight over a background picture or its preview, moved by offset.
    // canvas is in box pixels.
    void DrawSelectedOver(QPainter& canvas, const ScreenMapping& mapping, QPoint offset) const;
    // Keeps the last background picture of the document shown when it is let go; drops what
    // was kept unless next is the document it shows.
    void KeepPicture(const std::shared_ptr<const Document>& next);
    void DropKeptPicture();
    void RequestPicture(const MapView& view);
    void PictureFinished();
    void StopBackgroundDrawing();

    std::shared_ptr<const Document> document_;
    std::shared_ptr<const RecordMask> drawn_;
    MapView view_;
    std::unique_ptr<QImage> buffer_;
    std::optional<MapView> bufferView_;     // what the buffer's picture shows
    PictureStyle bufferStyle_;              // and how it was drawn
    PictureStyle style_;                    // how pictures are drawn now
    ParallelMapPainter painter_;
    std::unique_ptr<MapRenderer> renderer_; // draws the pictures of big documents
    std::optional<MapView> requestedView_;  // the renderer's newest request
    // The last background picture of a document let go and shown again (an activation's reload
    // of unchanged files keeps the document): it stands in, moved and scaled, until the
    // document's first new picture comes, rather than an empty box.
    std::weak_ptr<const Document> keptDocument_;
    QImage keptPicture_;
    std::optional<MapView> keptView_;
    PictureStyle requestedStyle_;
    MapDrawing drawing_ = MapDrawing::Measured;
    std::function<Clock::time_point()> now_;
    bool background_ = false;
    bool firstPaintDone_ = false;           // of the open document
    bool sizing_ = false;
    std::optional<int> selected_;
    QPoint pressedAt_;
    bool pressed_ = false;                  // the left button went down on the map and is not yet up
    bool dragging_ = false;
    QPoint dragOffset_;                     // of the drag preview, in box pixels

    std::function<void()> update_;
    std::function<void()> repaintNow_;
    std::function<void(bool)> opaqueChanged_;
    std::function<void()> viewChanged_;
    std::function<void(std::exception_ptr)> report_;
};

} // namespace quenby
