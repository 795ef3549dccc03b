#pragma once

#include "view/document.h"
#include "view/map_painter.h"
#include "view/map_renderer.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"

#include "esri/dataset.h"
#include "esri/geometry.h"

#include <QByteArray>
#include <QByteArrayList>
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
class FilterBar;
class FindBar;
class MapBox;
class SizeMoveDebounce;
class TableTools;

// The viewer's only window: the map of the open shapefile above, its attribute table below,
// and the File and View menus. Holds at most one document, and at most one selected record of
// it: the one the user clicked on the map or chose in the grid, drawn highlighted on the map.
//
// Its parts are found by object name: "MainMenu1", "File1", "Open1", "Close1", "N1", "Exit1",
// "View1", "FitCoordinates1", "Splitter1", "GroupBox1", "img", "GroupBox2", "grd", "OpenDlg",
// "FindBar1", "FilterBar1", "Filter1", "Statistics1".
class TFormQuenby : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program's name, as the bytes the system gave;
    // the first one names the file that every activation of the window loads, and
    // "--fit-coordinates" after it starts the window with the choice "Fit coordinates" on.
    explicit TFormQuenby(QByteArrayList arguments, QWidget* parent = nullptr);
    // The same with arguments as text, turned into the file system's bytes.
    explicit TFormQuenby(const QStringList& arguments = {}, QWidget* parent = nullptr);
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
    // The user chose grid row ARow (click, keys, wheel): its record becomes the selected one.
    void grdCellChosen(int ACol, int ARow);
    // Double click or Enter on grid row ARow: the map zooms to its record.
    void grdCellActivated(int ACol, int ARow);
    // Ctrl+F, F3, Escape, Ctrl+C, Ctrl+Shift+C.
    void Find1Click();
    void FindNext1Click();
    void Escape1Click();
    void CopyCell1Click();
    void CopyRecord1Click();
    // Ctrl+Shift+F: the filter bar; the statistics of the grid's current column.
    void Filter1Click();
    void Statistics1Click();
    // The grid's sort and filter.
    TableTools& Table() const { return *FTable; }

    // Opens the shapefile at path, the bytes the file system takes, as the new document, its
    // coordinates fitted when the choice "Fit coordinates" is on; the title and the messages
    // show the path decoded, with U+FFFD for bytes that are no text. False, after a message,
    // when no file is there. Throws what the data set's constructor throws; the document is
    // then closed.
    bool LoadFile(const QByteArray& path);
    // The same with path as text, turned into the file system's bytes.
    bool LoadFile(const QString& path);
    // LoadFile as File > Open and a dropped file call it: its error is reported, not thrown.
    void OpenFile(const QString& path);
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
    // The selected record's index in the shown list.
    std::optional<int> Selected() const { return FSelected; }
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
    // A document whose first paint takes budget or longer is drawn in the background from then
    // on (15 ms unless set; 0 sends every document to the background).
    void SetHandlerPaintBudget(std::chrono::milliseconds budget) { FHandlerPaintBudget = budget; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // One local .shp file dropped on the window is opened; any other drag is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    // The client size of the map box, never negative.
    QSize BoxSize() const;
    void FillGrid();
    void RecreateBuffer();
    std::unique_ptr<QImage> NewBuffer() const;
    // Draws the document into the buffer as the view sees it, the selected record highlighted.
    void DrawBuffer();
    // The first paint of a document, in the handler, given up at the budget: a document that
    // takes longer is drawn in the background from then on.
    void DrawBufferMeasured();
    // Shows the buffer when it holds the current view's picture; else asks the renderer for it
    // and shows the buffer's picture moved and scaled to the current view meanwhile.
    void ShowBackgroundPicture(QPainter& canvas);
    // The selected record's highlight over a background picture or its preview, which show view
    // moved by offset pixels.
    void DrawSelectedOver(QPainter& canvas, const MapView& view, QPoint offset) const;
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
    void CreateRecordCommands();
    // Closes the document: its search stops, nothing is selected.
    void DropDocument();
    // Makes record the selected one (none: nullopt), repainting the map when that changes;
    // moveGrid also makes its row the grid's current one.
    void SelectRecord(std::optional<int> record, bool moveGrid);
    // The record that grid row row shows; nullopt for the header or without a table.
    std::optional<int> RecordOfGridRow(int row) const;
    // The grid shows other records (sorted or filtered): its rows and the map follow.
    void GridOrderChanged();
    // The filter changed: the map draws only the records it shows.
    void GridFilterChanged();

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
    FindBar* FindBar1 = nullptr;
    FilterBar* FilterBar1 = nullptr;
    QAction* Filter1 = nullptr;
    QAction* Statistics1 = nullptr;
    TableTools* FTable = nullptr;

    std::shared_ptr<Document> FDataSet; // the open document; shared with the renderer while it draws
    double FScale = 0;
    std::int32_t FCenterX = 0;
    std::int32_t FCenterY = 0;
    TPoint FDragStart;
    bool FSizing = false;
    double FMapRatio = 0;
    std::unique_ptr<QImage> FBuffer;
    bool FDragging = false;
    bool FPressed = false;              // the left button went down on the map and is not yet up
    std::optional<int> FSelected;       // the selected record, in the shown list

    QByteArrayList FArguments;
    bool FFitCoordinates = false;
    QByteArray FDocumentPath; // the path the open document was loaded from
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
