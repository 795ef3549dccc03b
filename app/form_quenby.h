#pragma once

#include "view/document.h"
#include "view/map_painter.h"
#include "view/view_transform.h"

#include "esri/dataset.h"
#include "esri/geometry.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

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
// and the File and View menus. Holds at most one document.
//
// Its parts are found by object name: "MainMenu1", "File1", "Open1", "Close1", "N1", "Exit1",
// "View1", "FitCoordinates1", "Splitter1", "GroupBox1", "img", "GroupBox2", "grd", "OpenDlg".
class TFormQuenby : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program's name; the first one names the file that
    // every activation of the window loads, and "--fit-coordinates" after it starts the window
    // with the choice "Fit coordinates" on.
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
    // Takes the state of View > Fit coordinates and loads the open document again with it.
    void FitCoordinates1Click();
    void Splitter1Moved();
    void imgPaint(QPainter& canvas);
    void imgMouseDown(Qt::MouseButton Button, int X, int Y);
    void imgMouseMove(Qt::MouseButtons Shift, int X, int Y);
    void imgMouseUp(Qt::MouseButton Button, int X, int Y);
    // The text of the grid's cell in column ACol and row ARow (row 0: the column names).
    QString grdDrawCell(int ACol, int ARow) const;
    void grdMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);
    void grdMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);

    // Opens the shapefile at path as the new document, its coordinates fitted when the choice
    // "Fit coordinates" is on. False, after a message, when no file is there. Throws what the
    // data set's constructor throws; the document is then closed.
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
    bool Dragging() const { return FDragging; }
    // The choice View > Fit coordinates: off at every start unless the command line asks for it.
    bool FitCoordinates() const { return FFitCoordinates; }
    // The client area: the window below its menu bar.
    int ClientWidth() const;
    int ClientHeight() const;
    // Height of the map area GroupBox1; 0 when collapsed.
    int MapAreaHeight() const;

    // Replaces the plain message box (tests record the text instead).
    void SetMessageSink(std::function<void(const QString&)> sink) { FShowMessage = std::move(sink); }
    // Replaces the platform's cursor position on the screen (tests place it).
    void SetCursorSource(std::function<QPoint()> source) { FCursorPos = std::move(source); }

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
    QMenu* View1 = nullptr;
    QAction* FitCoordinates1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    MapBox* img = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DrawGrid* grd = nullptr;
    QFileDialog* OpenDlg = nullptr;

    std::unique_ptr<Document> FDataSet; // the open document
    double FScale = 0;
    std::int32_t FCenterX = 0;
    std::int32_t FCenterY = 0;
    TPoint FDragStart;
    bool FSizing = false;
    double FMapRatio = 0;
    std::unique_ptr<QImage> FBuffer;
    bool FDragging = false;

    QStringList FArguments;
    bool FFitCoordinates = false;
    QString FDocumentPath; // the path the open document was loaded from
    MapPainter FPainter;
    QPoint FDragOffset;                      // of the drag preview, in box pixels
    SizeMoveDebounce* FSizeMove = nullptr;
    bool FWatchingWindow = false;
    bool FDeactivatedToOwnWindow = false;
    std::function<void(const QString&)> FShowMessage;
    std::function<QPoint()> FCursorPos;
};

} // namespace quenby
