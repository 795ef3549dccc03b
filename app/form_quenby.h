#pragma once

#include "coordinate_status_line.h"
#include "archive_chooser.h"

#include "view/document.h"
#include "view/keyboard_navigation.h"
#include "view/view_transform.h"

#include "esri/dataset.h"
#include "esri/file_identity.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QGroupBox;
class QMenu;
class QSplitter;

namespace quenby {

class CoordinateStatusLine;
class ActivationWatch;
class DrawGrid;
class FilterBar;
class FindBar;
class PropertiesDialog;
class MapBox;
class SizeMoveDebounce;
class TableTools;

// The viewer's only window: the map of the open shapefile above, its attribute table below,
// and the File and View menus. Holds at most one document, and at most one selected record of
// it: the one the user clicked on the map or chose in the grid, drawn highlighted on the map.
//
// Its parts are found by object name: "MainMenu1", "File1", "Open1", "Close1", "N1", "Exit1",
// "View1", "FitCoordinates1", "KeepView1", "SmoothEdges1", "SaveMapPicture1", "Splitter1", "GroupBox1", "img",
// "GroupBox2", "grd", "OpenDlg", "FindBar1", "Properties1", "PropertiesDlg" (once opened),
// "Coordinates1", "StatusLine1", "FilterBar1", "Filter1", "Statistics1", "RecentFiles1",
// "NextShapefile1", "PreviousShapefile1".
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
    // Takes the state of View > Fit coordinates, remembers it for later starts and loads the open
    // document again with it.
    void FitCoordinates1Click();
    void Splitter1Moved();
    // File > Properties: shows the non-modal properties dialog of the open document.
    void Properties1Click();
    // View > Coordinates: shows or hides the coordinates status line and remembers the choice.
    void Coordinates1Click();
    void imgPaint(QPainter& canvas);
    void imgMouseDown(Qt::MouseButton Button, int X, int Y);
    void imgMouseMove(Qt::MouseButtons Buttons, int X, int Y);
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
    // The find bar found record: select it and pan the map to it when it lies outside the view.
    void FindFound(int record);
    void Escape1Click();
    void CopyCell1Click();
    void CopyRecord1Click();
    // A key command of the focused map box: a pan or zoom step, or a fit.
    void imgKeyStep(MapKeyStep step);
    // Takes the state of View > Keep view and remembers it.
    void KeepView1Click();
    void SmoothEdges1Click();
    // File > Save map picture...: asks for a size and a file and writes the map there as a PNG.
    void SaveMapPicture1Click();
    // Writes the map as the box shows it (the highlight included, the note of a map that wraps
    // not) as a PNG of size at path, replacing what path held only once the picture is whole.
    // Throws std::runtime_error with the reason.
    void SaveMapPicture(const QString& path, QSize size);
    // Ctrl+Shift+F: the filter bar; the statistics of the grid's current column.
    void Filter1Click();
    void Statistics1Click();
    // The grid's sort and filter.
    TableTools& Table() const { return *FTable; }
    // File > Next shapefile and File > Previous shapefile: the main file after or before the
    // open one in its folder (or archive) by name, opened as File > Open opens it; nothing at
    // either end and before anything was opened. After a load that failed, the order goes on
    // from the file that failed.
    void NextShapefile1Click();
    void PreviousShapefile1Click();
    // File > Recent files: the files opened last, latest first, as absolute paths (a path into
    // an archive as the archive's path, "/" and the member's), remembered between starts.
    QByteArrayList RecentFiles() const;
    // A chosen entry of it: opened as File > Open opens a file; one that is gone leaves the list.
    void RecentFile1Click(const QByteArray& path);
    // The folder the Open dialog starts in: the open document's (of a shapefile inside an
    // archive the archive's), else the last one a file was opened from when it is still there;
    // empty for the dialog's own choice.
    QString OpenDialogFolder() const;

    // Opens the shapefile at path, the bytes the file system takes, as the new document, its
    // coordinates fitted when the choice "Fit coordinates" is on; the title and the messages
    // show the path decoded, with U+FFFD for bytes that are no text. path may lead into a zip
    // archive ("data.zip/inner/roads.shp"), or name one: of several shapefiles in it the user
    // chooses one. False, after a message, when no file is there, and when the user cancels
    // the choice. Throws what the data set's constructor throws; the document is
    // then closed.
    bool LoadFile(const QByteArray& path);
    // The same with path as text, turned into the file system's bytes.
    bool LoadFile(const QString& path);
    // LoadFile as File > Open and a dropped file call it: its error is reported, not thrown.
    void OpenFile(const QString& path);
    // Fits the view to the shown list's extent in the map box; nothing without shapes.
    void SetCenter();

    // The window's state, read-only.
    const Document* OpenDocument() const { return FDocument.get(); }
    // The same, kept alive for the caller: a load that reads the files makes a new one.
    std::shared_ptr<const Document> SharedDocument() const { return FDocument; }
    const TESRIDataSet* DataSet() const { return FDocument ? &FDocument->DataSet() : nullptr; }
    const MapView& View() const;
    bool Sizing() const;
    double MapRatio() const { return FMapRatio; }
    bool Dragging() const;
    // The coordinates status line is shown (View > Coordinates).
    bool ShowsCoordinates() const;
    // The selected record's index in the shown list.
    std::optional<int> Selected() const;
    // The choice View > Fit coordinates: as the user last set it (off until then), or on for a
    // start whose command line asks for it.
    bool FitCoordinates() const { return FFitCoordinates; }
    // The choice View > Keep view: off at the first start, then as the user last left it.
    bool KeepView() const { return FKeepView; }
    // The choice View > Smooth edges (antialiased outlines and markers): off at the first start,
    // then as the user last left it.
    bool SmoothEdges() const { return FSmoothEdges; }
    // The client area: the window below its menu bar.
    int ClientWidth() const;
    int ClientHeight() const;
    // Height of the map area GroupBox1; 0 when collapsed.
    int MapAreaHeight() const;

    // Replaces the plain message box (tests record the text instead).
    void SetMessageSink(std::function<void(const QString&)> sink) { FShowMessage = std::move(sink); }
    // Replaces the chooser of a shapefile in an archive that holds several (tests choose).
    void SetArchiveChooser(ArchiveChooserFunction chooser) { FChooseShapefile = std::move(chooser); }
    // Replaces the platform's cursor position on the screen (tests place it).
    void SetCursorSource(std::function<QPoint()> source) { FCursorPos = std::move(source); }
    // What File > Save map picture... asks the user: the picture's size, starting at the box's,
    // and the file; nullopt when the user gives up. Replaceable by tests.
    struct PictureTarget {
        QString Path;
        QSize Size;
    };
    using PictureTargetSource = std::function<std::optional<PictureTarget>(QSize boxSize)>;
    void SetPictureTargetSource(PictureTargetSource source) { FPictureTarget = std::move(source); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // One local .shp or .zip file dropped on the window is opened; any other drag is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    // Mnemonics and shortcuts of the menus, the keys of the map box, and View > Keep view and
    // File > Save map picture... with what the settings remember.
    void CreateKeyboardCommands();
    void CreateRememberedChoices();
    // LoadFile; an activation's load of unchanged files keeps the view and the selection when
    // View > Keep view is on.
    bool Load(const QByteArray& requestedPath, bool activation);
    // After a move, size or splitter release: the view fitted again, or kept with Keep view on.
    void FitOrKeepView();
    // Remembers the window's geometry once the user has moved or sized it.
    void RememberGeometry();
    // Says what the map shows and at which view to assistive technologies.
    void UpdateMapDescription();
    void FillGrid();
    void RecreateBuffer();
    void SetMapAreaHeight(int height);
    void SplitterPressed();
    void SplitterReleased();
    // The cursor lies within the window's client width and height, measured from the grid's
    // top-left corner: a wheel turn there stays with the grid.
    bool CursorWithinGridReach() const;
    // Hands a wheel turn the map did not take to the grid when the grid has the focus; false
    // when it has not.
    bool PassTurnToFocusedGrid(Qt::KeyboardModifiers modifiers, int delta, QPoint globalPos);
    void CreateRecordCommands();
    // Closes the document: its search stops, nothing is selected.
    void DropDocument();
    // Makes record the selected one (none: nullopt), repainting the map when that changes;
    // moveGrid also makes its row the grid's current one.
    void SelectRecord(std::optional<int> record, bool moveGrid);
    void CreatePropertiesCommands();
    void CreateFileCommands();
    // Opens the neighbour step away from the file last opened or tried (NeighbourShapefile).
    void OpenNeighbour(int step);
    // Puts path at the head of the recent files and remembers its folder.
    void RememberOpened(const QByteArray& path);
    void SetRecentFiles(const QByteArrayList& files);
    void FillRecentFiles();
    // The properties dialog and the status line follow the document after a load or close.
    void DocumentChangedForProperties();
    void ShowCoordinateLine(bool on);
    // The open document's view and coordinates for the status line; nullopt without one.
    std::optional<CoordinateStatusLine::Reading> CoordinateLineReading();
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
    QAction* KeepView1 = nullptr;
    QAction* SmoothEdges1 = nullptr;
    QAction* SaveMapPicture1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    MapBox* img = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DrawGrid* grd = nullptr;
    QFileDialog* OpenDlg = nullptr;
    FindBar* FindBar1 = nullptr;
    QAction* Properties1 = nullptr;
    QAction* Coordinates1 = nullptr;
    PropertiesDialog* PropertiesDlg = nullptr; // made at its first showing
    CoordinateStatusLine* StatusLine1 = nullptr;
    FilterBar* FilterBar1 = nullptr;
    QAction* Filter1 = nullptr;
    QAction* Statistics1 = nullptr;
    TableTools* FTable = nullptr;
    QMenu* RecentFiles1 = nullptr;
    QAction* NextShapefile1 = nullptr;
    QAction* PreviousShapefile1 = nullptr;

    // The open document; shared with the map box, which draws it.
    std::shared_ptr<Document> FDocument;
    double FMapRatio = 0;

    QByteArrayList FArguments;
    bool FFitCoordinates = false;
    QByteArray FDocumentPath; // the path the open document was loaded from
    // Where Next and Previous shapefile start from: the shapefile last opened, or last tried
    // by a load that failed; empty before any and after File > Close.
    QByteArray FLeafPath;
    // The files the open document was read from, as they were before the read; nullopt when
    // they could not be vouched for. A load of the same files unchanged keeps the document.
    std::optional<ShapefileIdentity> FDocumentIdentity;
    bool FKeepView = false;
    bool FSmoothEdges = false;
    std::optional<QRect> FShownGeometry;     // where the window system first placed the window
    bool FGeometryChanged = false;           // the user has moved or sized the window since
    PictureTargetSource FPictureTarget;
    SizeMoveDebounce* FSizeMove = nullptr;
    ActivationWatch* FActivation = nullptr;
    bool FWatchingWindow = false;
    std::function<void(const QString&)> FShowMessage;
    std::function<QPoint()> FCursorPos;
    // The open document's coordinate system, read from its .prj when first asked for.
    std::optional<std::optional<CoordinateSystem>> FCoordinateSystem;
    ArchiveChooserFunction FChooseShapefile;
};

} // namespace quenby
