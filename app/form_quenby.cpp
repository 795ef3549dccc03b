#include "form_quenby.h"

#include "activation_watch.h"
#include "busy_cursor.h"
#include "coordinate_note.h"
#include "dialog_completer_popups.h"
#include "draw_grid.h"
#include "grid_accessibility.h"
#include "map_box.h"
#include "map_description.h"
#include "quenby_application.h"
#include "settings.h"
#include "shapefile_drop.h"
#include "size_move_debounce.h"
#include "table_tools.h"

#include "view/map_display.h"
#include "view/map_picture.h"
#include "view/map_split.h"
#include "dbf/byte_source.h"
#include "esri/archive_path.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

namespace quenby {

namespace {

constexpr int InitialClientWidth = 647;
constexpr int InitialClientHeight = 575;
constexpr int InitialMapHeight = 361;
constexpr int SplitterHandleHeight = 3;
constexpr int CollapseLimit = 30;        // a splitter drag leaving the map area this high or lower collapses it
constexpr int MinAttributeHeight = 30;   // a splitter drag leaves the attribute area at least this high
constexpr QLatin1String FitCoordinatesOption("--fit-coordinates");

// A group box whose one child fills it; the child is added by the caller.
QGroupBox* NewGroupBox(const QString& caption, const QString& name, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    return box;
}

QByteArrayList FileNames(const QStringList& texts)
{
    QByteArrayList names;
    for (const QString& text : texts)
        names << QFile::encodeName(text);
    return names;
}

} // namespace

TFormQuenby::TFormQuenby(const QStringList& arguments, QWidget* parent) : TFormQuenby(FileNames(arguments), parent) {}

TFormQuenby::TFormQuenby(QByteArrayList arguments, QWidget* parent)
    : QMainWindow(parent), FArguments(std::move(arguments)), FCursorPos([] { return QCursor::pos(); })
{
    // The first argument is the file whatever it says; the option may follow it, and turns the
    // choice on for this start only. Otherwise the choice is the user's last one, off at first.
    FFitCoordinates = (FArguments.size() > 1 && FArguments.mid(1).contains(FitCoordinatesOption)) ||
                      OpenSettings()->value(QLatin1String(FitCoordinatesSetting), false).toBool();
    FShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, this);
        box.exec();
    };
    FChooseShapefile = [this](const QString& archive, const QList<ArchiveChoice>& choices) {
        return ArchiveChooser::Ask(this, archive, choices);
    };
    FSizeMove = new SizeMoveDebounce([this] { WMEnterSizeMove(); }, [this] { WMExitSizeMove(); }, this);
    FActivation = new ActivationWatch(this);
    CreateComponents();
    CreateKeyboardCommands();
    CreateRememberedChoices();
    FormCreate();
}

TFormQuenby::~TFormQuenby() = default;

void TFormQuenby::CreateComponents()
{
    InstallGridAccessibility();
    setWindowTitle(QStringLiteral("Quenby"));
    setAcceptDrops(true);
    QFont formFont(QStringLiteral("Tahoma")); // Qt substitutes a similar face where it is missing
    formFont.setPixelSize(11);
    setFont(formFont);

    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = File1->addAction(QStringLiteral("Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Close1 = File1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = File1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(Close1, &QAction::triggered, this, [this] { Close1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });

    View1 = MainMenu1->addMenu(QStringLiteral("View"));
    View1->setObjectName(QStringLiteral("View1"));
    FitCoordinates1 = View1->addAction(QStringLiteral("Fit coordinates"));
    FitCoordinates1->setObjectName(QStringLiteral("FitCoordinates1"));
    FitCoordinates1->setCheckable(true);
    FitCoordinates1->setChecked(FFitCoordinates);
    connect(FitCoordinates1, &QAction::triggered, this, [this] { FitCoordinates1Click(); });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(SplitterHandleHeight);
    // Released, not dragged: splitterMoved comes once, when the user lets go.
    Splitter1->setOpaqueResize(false);
    setCentralWidget(Splitter1);

    GroupBox1 = NewGroupBox(QStringLiteral("Shapes (map) "), QStringLiteral("GroupBox1"), Splitter1);
    img = new MapBox(GroupBox1);
    GroupBox1->layout()->addWidget(img);
    img->setObjectName(QStringLiteral("img"));
    img->setAccessibleName(QStringLiteral("Map"));
    img->setAccessibleDescription(MapDescription(nullptr, std::nullopt));
    img->Map().SetOnError([](std::exception_ptr error) { QuenbyApplication::ReportError(std::move(error)); });
    img->SetOnPaint([this](QPainter& canvas) { imgPaint(canvas); });
    img->SetOnMouseDown([this](Qt::MouseButton button, int x, int y) { imgMouseDown(button, x, y); });
    img->SetOnMouseMove([this](Qt::MouseButtons buttons, int x, int y) { imgMouseMove(buttons, x, y); });
    img->SetOnMouseUp([this](Qt::MouseButton button, int x, int y) { imgMouseUp(button, x, y); });
    img->SetOnMouseWheel([this](Qt::KeyboardModifiers shift, int delta, QPoint pos, bool& handled) {
        FormMouseWheel(this, shift, delta, pos, handled);
        if (!handled)
            handled = PassTurnToFocusedGrid(shift, delta, pos);
    });

    GroupBox2 = NewGroupBox(QStringLiteral("Attributes "), QStringLiteral("GroupBox2"), Splitter1);
    // Heights the program sets are applied exactly: the attribute area may shrink to nothing,
    // and only the user's splitter drags keep it MinAttributeHeight high (SplitterPressed).
    GroupBox2->setSizePolicy(GroupBox2->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    grd = new DrawGrid(GroupBox2);
    GroupBox2->layout()->addWidget(grd);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setAccessibleName(QStringLiteral("Attributes"));
    connect(grd, &DrawGrid::cellChosen, this, [this](int col, int row) { grdCellChosen(col, row); });
    connect(grd, &DrawGrid::cellActivated, this, [this](int col, int row) { grdCellActivated(col, row); });
    grd->SetCellText([this](int col, int row) { return grdDrawCell(col, row); });
    grd->SetOnMouseWheelDown([this](Qt::KeyboardModifiers shift, QPoint pos, bool& handled) {
        grdMouseWheelDown(shift, pos, handled);
    });
    grd->SetOnMouseWheelUp([this](Qt::KeyboardModifiers shift, QPoint pos, bool& handled) {
        grdMouseWheelUp(shift, pos, handled);
    });

    Splitter1->addWidget(GroupBox1);
    Splitter1->addWidget(GroupBox2);
    // The map area keeps its height when the window's changes; the attribute area takes them.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Our own collapse rule (SplitterReleased): the map area may reach 0.
    GroupBox1->setMinimumHeight(1);
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    Splitter1->setSizes({InitialMapHeight, InitialClientHeight - InitialMapHeight - SplitterHandleHeight});
    Splitter1->handle(1)->installEventFilter(this);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SplitterReleased(); });

    OpenDlg = new QFileDialog(this);
    OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDlg->setFileMode(QFileDialog::AnyFile); // the chosen file need not exist
    OpenDlg->setNameFilters({QStringLiteral("ESRI Shape File (*.shp *.zip)"), QStringLiteral("All Files (*)")});
    OpenDlg->selectNameFilter(QStringLiteral("ESRI Shape File (*.shp *.zip)"));
    OpenDlg->setDefaultSuffix(QStringLiteral("shp"));
    KeepCompleterPopupsWithDialog(OpenDlg);
    CreateRecordCommands();
    CreatePropertiesCommands();
    CreateFileCommands();

    resize(InitialClientWidth, InitialClientHeight + menuBar()->sizeHint().height());
}

void TFormQuenby::FormCreate()
{
    FDocument.reset();
    img->Map().SetDocument(nullptr);
    img->Map().SetSizing(false);
}

void TFormQuenby::FormActivate()
{
    if (!FArguments.isEmpty()) {
        try {
            Load(FArguments.first(), true);
        } catch (...) {
            QuenbyApplication::ReportError(std::current_exception());
        }
    }
    if (!img->Map().HasBuffer()) {
        img->Map().CreateBuffer();
        // The box has shown nothing until now, and closing a message box raised by the load
        // does not repaint what it covered.
        img->update();
    }
}

void TFormQuenby::Open1Click()
{
    if (const QString folder = OpenDialogFolder(); !folder.isEmpty())
        OpenDlg->setDirectory(folder);
    const int result = OpenDlg->exec();
    // The dialog is hidden, not destroyed, and under some window managers (openbox) Qt is then
    // told of no active window: the keys would reach the grid but Tab and the window's keys
    // would not work until a click.
    activateWindow();
    if (QApplication::activeWindow() != this && isVisible())
        QApplication::setActiveWindow(this);
    if (result != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty())
        return;
    OpenFile(OpenDlg->selectedFiles().first());
}

void TFormQuenby::OpenFile(const QString& path)
{
    try {
        LoadFile(QFile::encodeName(path));
    } catch (...) {
        QuenbyApplication::ReportError(std::current_exception());
    }
}

void TFormQuenby::Close1Click()
{
    DropDocument();
    FLeafPath.clear();
    grd->SetColCount(0);
    grd->SetRowCount(1);
    grd->SetFixedRows(0);
    // The closed document's map would otherwise stay on screen until something else repaints it.
    img->update();
}

void TFormQuenby::Exit1Click()
{
    close();
}

void TFormQuenby::FitCoordinates1Click()
{
    FFitCoordinates = FitCoordinates1->isChecked();
    OpenSettings()->setValue(QLatin1String(FitCoordinatesSetting), FFitCoordinates);
    if (!FDocument)
        return;
    try {
        LoadFile(FDocumentPath);
    } catch (...) {
        QuenbyApplication::ReportError(std::current_exception());
    }
}

bool TFormQuenby::LoadFile(const QString& path)
{
    return LoadFile(QFile::encodeName(path));
}

bool TFormQuenby::LoadFile(const QByteArray& requestedPath)
{
    return Load(requestedPath, false);
}

bool TFormQuenby::Load(const QByteArray& requestedPath, bool activation)
{
    if (!ShapefileExists(requestedPath.toStdString())) {
        FShowMessage(QStringLiteral("File \"") + QFile::decodeName(requestedPath) + QStringLiteral("\" does not exist"));
        return false;
    }
    const std::optional<QByteArray> chosen = ChooseArchiveShapefile(requestedPath, FChooseShapefile);
    if (!chosen)
        return false;
    const QByteArray& path = *chosen;
    FLeafPath = path;
    // The command line's archive names the chosen shapefile from now on: later activations
    // load it again rather than ask once more.
    if (path != requestedPath && !FArguments.isEmpty() && FArguments.first() == requestedPath)
        FArguments.first() = path;
    const BusyCursor busy;
    // Taken before anything is read: a change during the read makes the next load read again.
    // A shapefile inside an archive has no identity of its own and is always read.
    std::optional<ShapefileIdentity> identity = IdentifyShapefile(path.toStdString());
    const bool unchanged = FDocument && identity && FDocumentIdentity && *identity == *FDocumentIdentity &&
                           FDocument->DataSet().Options().fitCoordinates == FFitCoordinates;
    std::shared_ptr<Document> kept = unchanged ? FDocument : nullptr;
    const bool keepView = unchanged && activation && FKeepView && View().Scale > 0;
    const MapView keptView = View();
    const std::optional<int> keptSelection = Selected();
    const std::optional<TableTools::Kept> keptTable = keepView ? std::optional(FTable->Keep()) : std::nullopt;
    DropDocument();
    FDocumentIdentity.reset();
    // Should the load fail, the grid and the map show the empty document at their next paint.
    grd->viewport()->update();
    img->update();

    FDocument = kept ? std::move(kept) : std::make_shared<Document>(path.toStdString(), LoadOptions{FFitCoordinates});
    FDocumentPath = path;
    FDocumentIdentity = std::move(identity);
    img->Map().SetDocument(FDocument);
    FTable->SetDocument(FDocument);
    if (keptTable)
        FTable->Restore(*keptTable);

    const int clientHeight = ClientHeight();
    if (FDocument->DataSet().HasAttributes()) {
        GroupBox2->show();
        SetMapAreaHeight(LoadedMapHeight(clientHeight));
        FillGrid();
    } else {
        GroupBox2->hide();
        SetMapAreaHeight(clientHeight);
    }
    // A load while the window is being moved or sized sets the share that its end restores.
    if (Sizing() && clientHeight > 0)
        FMapRatio = static_cast<double>(MapAreaHeight()) / clientHeight;
    RecreateBuffer();
    // The data set's name: the path, or for an archive's only shapefile the archive and the member.
    setWindowTitle(FDocument->Title(QFile::decodeName(QByteArray::fromStdString(FDocument->DataSet().ShpFileName()))));
    UpdateMapDescription();
    if (keepView) {
        img->Map().SetView(keptView);
        SelectRecord(keptSelection, true);
    } else {
        SetCenter();
    }
    grd->viewport()->update();
    img->update();
    DocumentChangedForProperties();
    // The data set's name: for an archive's only shapefile, the member's path too.
    FLeafPath = QByteArray::fromStdString(FDocument->DataSet().ShpFileName());
    RememberOpened(FLeafPath);
    return true;
}

void TFormQuenby::FillGrid()
{
    if (!FDocument)
        return;
    grd->SetColCount(FDocument->GridColCount());
    grd->SetRowCount(FTable->Order().IsFileOrder()
                         ? FDocument->GridRowCount()
                         : static_cast<int>(std::min<std::int64_t>(std::int64_t{FTable->Order().RowCount()} + 1, INT_MAX)));
    if (grd->RowCount() > 1)
        grd->SetFixedRows(1);
}

int TFormQuenby::ClientWidth() const
{
    return Splitter1->width();
}

int TFormQuenby::ClientHeight() const
{
    return Splitter1->height();
}

int TFormQuenby::MapAreaHeight() const
{
    // A collapsed pane keeps its minimum height behind the handle; its share is 0.
    return Splitter1->sizes().value(0);
}

void TFormQuenby::SetMapAreaHeight(int height)
{
    Splitter1->refresh(); // takes in a shown or hidden attribute area, and its handle
    const int clientHeight = ClientHeight();
    if (GroupBox2->isHidden())
        Splitter1->setSizes({clientHeight, 0});
    else
        Splitter1->setSizes({height, std::max(0, clientHeight - height - Splitter1->handleWidth())});
}

// ---- the map ----

const MapView& TFormQuenby::View() const
{
    return img->Map().View();
}

bool TFormQuenby::Sizing() const
{
    return img->Map().Sizing();
}

bool TFormQuenby::Dragging() const
{
    return img->Map().Dragging();
}

std::optional<int> TFormQuenby::Selected() const
{
    return img->Map().Selected();
}

void TFormQuenby::SetCenter()
{
    img->Map().FitToDocument();
}

void TFormQuenby::RecreateBuffer()
{
    img->Map().RecreateBuffer();
}

void TFormQuenby::imgPaint(QPainter& canvas)
{
    if (!img->Map().Paint(canvas))
        return;
    // The note of a map that wraps and the frame go over the picture, never into it.
    if (FDocument && FDocument->WrapsWithoutFitting())
        DrawCoordinateNote(canvas, img->rect(), img->font());
    DrawMapFrame(canvas, img->width(), img->height());
}

// ---- pan and zoom ----

void TFormQuenby::imgMouseDown(Qt::MouseButton Button, int X, int Y)
{
    img->Map().Press(Button, {X, Y});
}

void TFormQuenby::imgMouseMove(Qt::MouseButtons Buttons, int X, int Y)
{
    img->Map().Move(Buttons, {X, Y});
}

void TFormQuenby::imgMouseUp(Qt::MouseButton Button, int X, int Y)
{
    if (const std::optional<MapClick> click = img->Map().Release(Button, {X, Y}))
        SelectRecord(click->Record, true);
}

void TFormQuenby::FormMouseWheel(QObject*, Qt::KeyboardModifiers, int WheelDelta, QPoint, bool& Handled)
{
    const QPoint cursor = img->mapFromGlobal(FCursorPos());
    if (img->Map().Zoom(cursor, WheelDelta))
        Handled = true;
}

void TFormQuenby::wheelEvent(QWheelEvent* event)
{
    // Vertical turns only: a sideways wheel is no zoom.
    const int delta = event->angleDelta().y();
    bool handled = false;
    if (delta != 0)
        FormMouseWheel(this, event->modifiers(), delta, event->globalPosition().toPoint(), handled);
    if (!handled && delta != 0)
        handled = PassTurnToFocusedGrid(event->modifiers(), delta, event->globalPosition().toPoint());
    event->setAccepted(handled);
}

bool TFormQuenby::PassTurnToFocusedGrid(Qt::KeyboardModifiers modifiers, int delta, QPoint globalPos)
{
    // The focused control gets the wheel on the system the viewer comes from, wherever the
    // cursor is: a turn the map does not take is the focused grid's.
    if (!grd->hasFocus() && !grd->isAncestorOf(QApplication::focusWidget()))
        return false;
    QWheelEvent turn(grd->mapFromGlobal(globalPos), globalPos, QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grd, &turn);
    return true;
}

// ---- files dropped on the window ----

void TFormQuenby::dragEnterEvent(QDragEnterEvent* event)
{
    TakeShapefileDrag(event);
}

void TFormQuenby::dragMoveEvent(QDragMoveEvent* event)
{
    TakeShapefileDrag(event);
}

void TFormQuenby::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = TakeShapefileDrag(event);
    if (!path)
        return;
    // Opened once the drop is over: the program the file came from is not kept waiting for
    // the load, and a message box of the load does not run inside the drop.
    QMetaObject::invokeMethod(this, [this, path = *path] { OpenFile(path); }, Qt::QueuedConnection);
}

// ---- the grid ----

QString TFormQuenby::grdDrawCell(int ACol, int ARow) const
{
    if (!FDocument)
        return {};
    if (ARow == 0)
        return FTable->HeaderText(ACol, FDocument->CellText(ACol, 0));
    const int record = FTable->RecordOfRow(ARow - 1);
    return record >= 0 ? FDocument->CellText(ACol, record + 1) : QString();
}

bool TFormQuenby::CursorWithinGridReach() const
{
    const QPoint p = grd->mapFromGlobal(FCursorPos()) - grd->contentsRect().topLeft();
    return 0 <= p.x() && p.x() <= ClientWidth() && 0 <= p.y() && p.y() <= ClientHeight();
}

void TFormQuenby::grdMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled)
{
    if (!CursorWithinGridReach())
        FormMouseWheel(grd, Shift, -1, MousePos, Handled);
}

void TFormQuenby::grdMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled)
{
    if (!CursorWithinGridReach())
        FormMouseWheel(grd, Shift, +1, MousePos, Handled);
}

// ---- the split and the window's moves and sizes ----

void TFormQuenby::WMEnterSizeMove()
{
    const int clientHeight = ClientHeight();
    if (clientHeight == 0)
        return; // no share to take: the earlier one stays and the map goes on being painted
    FMapRatio = static_cast<double>(MapAreaHeight()) / clientHeight;
    img->Map().SetSizing(true);
}

void TFormQuenby::WMExitSizeMove()
{
    img->Map().SetSizing(false);
    if (!isVisible()) {
        RecreateBuffer();
        return;
    }
    if (FDocument)
        SetMapAreaHeight(FDocument->DataSet().HasAttributes() ? MapHeightForShare(ClientHeight(), FMapRatio)
                                                              : ClientHeight());
    RecreateBuffer();
    RememberGeometry();
    if (FDocument)
        FitOrKeepView();
    img->update();
}

void TFormQuenby::SplitterPressed()
{
    GroupBox2->setMinimumHeight(MinAttributeHeight);
}

void TFormQuenby::SplitterReleased()
{
    GroupBox2->setMinimumHeight(0);
    const int mapHeight = MapAreaHeight();
    if (mapHeight >= 1 && mapHeight <= CollapseLimit)
        Splitter1->setSizes({0, ClientHeight()});
    Splitter1Moved();
}

void TFormQuenby::Splitter1Moved()
{
    RecreateBuffer();
    FitOrKeepView();
    img->update();
}

void TFormQuenby::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window system's moves and sizes reach the window's QWindow before the widgets
    // change, so the share taken at the start of a series is the one from before it.
    if (!FWatchingWindow && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
        FWatchingWindow = true;
        // The main window is activated when it first shows, also where no window manager
        // would do it: that activation loads the command-line file.
        windowHandle()->requestActivate();
    }
}

bool TFormQuenby::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FSizeMove->Notice();
    if (watched == Splitter1->handle(1) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        SplitterPressed();
    return QMainWindow::eventFilter(watched, event);
}

void TFormQuenby::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        FSizeMove->Notice(); // maximising and restoring count as a size
    } else if (event->type() == QEvent::ActivationChange) {
        // Coming back from a box or dialog of our own is no activation, so that a message
        // raised by the load at activation does not bring on another load.
        if (!isActiveWindow())
            FActivation->Deactivated();
        else if (FActivation->TakeActivation())
            FormActivate();
    }
}

} // namespace quenby
