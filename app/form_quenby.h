#pragma once

#include "view/document.h"
#include "view/map_painter.h"
#include "view/map_renderer.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"

#include "esri/dataset.h"
#include "esri/geometry.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QGroupBox;
class QMenu;
class QSplitter;

namespace quenby {

class DrawGrid;
class MapBox;
class SizeMoveDebounce;

// The viewer's only window: the map of the open shapefile above, its attribute table below,
// and the File menu. Holds at most one document.
//
// Its parts are found by object name: "MainMenu1", "File1", "Open1", "Close1", "N1", "Exit1",
// "Splitter1", "GroupBox1", "img", "GroupBox2", "grd", "OpenDlg".
class TFormQuenby : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program's name; the first one names the file that
    // every activation of the window loads.
    explicit TFormQuenby(QStringList arguments = {}, QWidget* parent = nullptr);
    ~TFormQuenby() override;

    // Handlers of the window's and its parts' events.
    void FormCreate();
    void FormActivate();
    // Zooms about the cursor by the sign of WheelDelta; sets Handled when it does.
    void FormMouseWheel(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled);
    void WMEnterSizeMove();
    void WMExitSizeMove();
    void Open1Click();
    void Close1Click();
    void Exit1Click();
    void Splitter1Moved();
    void imgPaint(QPainter& canvas);
    void imgMouseDown(Qt::MouseButton Button, int X, int Y);
    void imgMouseMove(Qt::MouseButtons Shift, int X, int Y);
    void imgMouseUp(Qt::MouseButton Button, int X, int Y);
    // The text of the grid's cell in column ACol and row ARow (row 0: the column names).
    QString grdDrawCell(int ACol, int ARow) const;
    void grdMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);
    void grdMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);

    // Opens the shapefile at path as the new document. False, after a message, when no file
    // is there. Throws what the data set's constructor throws; the document is then closed.
    bool LoadFile(const QString& path);
    // Fits the view to the shown list's extent in the map box; nothing without shapes.
    void SetCenter();
    bool RectInView(const TRect& A, const TRect& V) const { return quenby::RectInView(A, V); }
    bool PointInView(TPoint P, const TRect& V) const { return quenby::PointInView(P, V); }

    // The window's state, read-only.
    const Document* OpenDocument() const { return FDataSet.get(); }
    const TESRIDataSet* DataSet() const { return FDataSet ? &FDataSet->DataSet() : nullptr; }
    MapView View() const;
    TPoint DragStart() const { return FDragStart; }
    bool Sizing() const { return FSizing; }
    double MapRatio() const { return FMapRatio; }
    const QImage* Buffer() const { return FBuffer.get(); }
    // The view the buffer's picture shows; nullopt while it shows none.
    const std::optional<MapView>& BufferView() const { return FBufferView; }
    // The map of the open document is drawn on the renderer's thread, not in the paint handler.
    bool PaintsInBackground() const { return FPaintInBackground; }
    bool Dragging() const { return FDragging; }
    // The client area: the window below its menu bar.
    int ClientWidth() const;
    int ClientHeight() const;
    // Height of the map area GroupBox1; 0 when collapsed.
    int MapAreaHeight() const;

    // Replaces the plain message box (tests record the text instead).
    void SetMessageSink(std::function<void(const QString&)> sink) { FShowMessage = std::move(sink); }
    // Replaces the platform's cursor position on the screen (tests place it).
    void SetCursorSource(std::function<QPoint()> source) { FCursorPos = std::move(source); }
    // A document whose first paint takes budget or longer is drawn in the background from then
    // on (15 ms unless set; 0 sends every document to the background).
    void SetHandlerPaintBudget(std::chrono::milliseconds budget) { FHandlerPaintBudget = budget; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    // The client size of the map box, never negative.
    QSize BoxSize() const;
    void FillGrid();
    void RecreateBuffer();
    std::unique_ptr<QImage> NewBuffer() const;
    // Draws the document into the buffer as the view sees it.
    void DrawBuffer();
    // The first paint of a document, in the handler, given up at the budget: a document that
    // takes longer is drawn in the background from then on.
    void DrawBufferMeasured();
    // Shows the buffer when it holds the current view's picture; else asks the renderer for it
    // and shows the buffer's picture moved and scaled to the current view meanwhile.
    void ShowBackgroundPicture(QPainter& canvas);
    void RequestPicture(const MapView& view);
    void PictureFinished();
    // Gives up the background drawing before the document goes.
    void StopBackgroundPainting();
    void UpdateBoxOpacity();
    TRect GetViewRect() const;
    TPoint ScreenToMap(TPoint P, const TRect& V) const;
    TPoint ScreenToMap(int X, int Y, const TRect& V) const;
    TPoint MapToScreen(TPoint P, const TRect& V) const;
    void SetView(const MapView& view);
    void SetMapAreaHeight(int height);
    void SplitterPressed();
    void SplitterReleased();
    void DrawDragPreview(QPainter& canvas);
    // The cursor lies within the window's client width and height, measured from the grid's
    // top-left corner: a wheel turn there stays with the grid.
    bool CursorWithinGridReach() const;

    // Parts of the window, owned by it through Qt's parentage.
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    MapBox* img = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DrawGrid* grd = nullptr;
    QFileDialog* OpenDlg = nullptr;

    std::shared_ptr<Document> FDataSet; // the open document; shared with the renderer while it draws
    double FScale = 0;
    std::int32_t FCenterX = 0;
    std::int32_t FCenterY = 0;
    TPoint FDragStart;
    bool FSizing = false;
    double FMapRatio = 0;
    std::unique_ptr<QImage> FBuffer;
    bool FDragging = false;

    QStringList FArguments;
    ParallelMapPainter FPainter;
    std::optional<MapView> FBufferView;      // what the buffer's picture shows
    std::unique_ptr<MapRenderer> FRenderer;  // draws the pictures of big documents
    bool FPaintInBackground = false;
    bool FFirstPaintDone = false;            // of the open document
    std::optional<MapView> FRequestedView;   // the renderer's newest request
    std::chrono::milliseconds FHandlerPaintBudget{15};
    QPoint FDragOffset;                      // of the drag preview, in box pixels
    SizeMoveDebounce* FSizeMove = nullptr;
    bool FWatchingWindow = false;
    bool FDeactivatedToOwnWindow = false;
    std::function<void(const QString&)> FShowMessage;
    std::function<QPoint()> FCursorPos;
};

} // namespace quenby
