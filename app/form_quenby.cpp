#include "form_quenby.h"

#include "busy_cursor.h"
#include "coordinate_note.h"
#include "draw_grid.h"
#include "grid_accessibility.h"
#include "map_box.h"
#include "map_description.h"
#include "quenby_application.h"
#include "shapefile_drop.h"
#include "size_move_debounce.h"
#include "table_tools.h"

#include "view/highlight_painter.h"
#include "view/identify.h"
#include "view/map_picture.h"
#include "view/map_preview.h"
#include "view/map_split.h"
#include "dbf/byte_source.h"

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
constexpr int ClickSlop = 2;             // a release this many pixels or fewer from the press is a click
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
    // The first argument is the file whatever it says; the option may follow it.
    FFitCoordinates = FArguments.size() > 1 && FArguments.mid(1).contains(FitCoordinatesOption);
    FShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, this);
        box.exec();
    };
    FSizeMove = new SizeMoveDebounce([this] { WMEnterSizeMove(); }, [this] { WMExitSizeMove(); }, this);
    FRenderer = std::make_unique<MapRenderer>();
    connect(FRenderer.get(), &MapRenderer::Finished, this, [this] { PictureFinished(); }, Qt::QueuedConnection);
    CreateComponents();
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
    img->SetOnPaint([this](QPainter& canvas) {
        if (FDragging)
            DrawDragPreview(canvas);
        else
            imgPaint(canvas);
    });
    img->SetOnMouseDown([this](Qt::MouseButton button, int x, int y) { imgMouseDown(button, x, y); });
    img->SetOnMouseMove([this](Qt::MouseButtons buttons, int x, int y) { imgMouseMove(buttons, x, y); });
    img->SetOnMouseUp([this](Qt::MouseButton button, int x, int y) { imgMouseUp(button, x, y); });
    img->SetOnMouseWheel([this](Qt::KeyboardModifiers shift, int delta, QPoint pos, bool& handled) {
        FormMouseWheel(this, shift, delta, pos, handled);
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
    OpenDlg->setNameFilters({QStringLiteral("ESRI Shape File (*.shp)"), QStringLiteral("All Files (*)")});
    OpenDlg->selectNameFilter(QStringLiteral("ESRI Shape File (*.shp)"));
    OpenDlg->setDefaultSuffix(QStringLiteral("shp"));
    CreateRecordCommands();

    resize(InitialClientWidth, InitialClientHeight + menuBar()->sizeHint().height());
}

void TFormQuenby::FormCreate()
{
    FDataSet.reset();
    FSizing = false;
    FBuffer.reset();
}

void TFormQuenby::FormActivate()
{
    if (!FArguments.isEmpty()) {
        try {
            LoadFile(FArguments.first());
        } catch (...) {
            QuenbyApplication::ReportError(std::current_exception());
        }
    }
    if (!FBuffer) {
        FBuffer = NewBuffer();
        // The box has shown nothing until now, and closing a message box raised by the load
        // does not repaint what it covered.
        img->update();
    }
}

void TFormQuenby::Open1Click()
{
    if (OpenDlg->exec() != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty())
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
    StopBackgroundPainting();
    DropDocument();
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
    if (!FDataSet)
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

bool TFormQuenby::LoadFile(const QByteArray& path)
{
    const QString shownPath = QFile::decodeName(path);
    if (!FileExists(path.toStdString())) {
        FShowMessage(QStringLiteral("File \"") + shownPath + QStringLiteral("\" does not exist"));
        return false;
    }
    const BusyCursor busy;
    StopBackgroundPainting();
    DropDocument();
    // Should the load fail, the grid and the map show the empty document at their next paint.
    grd->viewport()->update();
    img->update();

    FDataSet = std::make_shared<Document>(path.toStdString(), LoadOptions{FFitCoordinates});
    FDocumentPath = path;
    FTable->SetDocument(FDataSet);

    const int clientHeight = ClientHeight();
    if (FDataSet->DataSet().HasAttributes()) {
        GroupBox2->show();
        SetMapAreaHeight(LoadedMapHeight(clientHeight));
        FillGrid();
    } else {
        GroupBox2->hide();
        SetMapAreaHeight(clientHeight);
    }
    // A load while the window is being moved or sized sets the share that its end restores.
    if (FSizing && clientHeight > 0)
        FMapRatio = static_cast<double>(MapAreaHeight()) / clientHeight;
    RecreateBuffer();
    setWindowTitle(FDataSet->Title(shownPath));
    img->setAccessibleDescription(MapDescription(FDataSet.get(), std::nullopt));
    SetCenter();
    grd->viewport()->update();
    img->update();
    return true;
}

void TFormQuenby::FillGrid()
{
    if (!FDataSet)
        return;
    grd->SetColCount(FDataSet->GridColCount());
    grd->SetRowCount(FTable->Order().IsFileOrder()
                         ? FDataSet->GridRowCount()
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

// ---- the view ----

QSize TFormQuenby::BoxSize() const
{
    // A collapsed map area leaves its box with a negative height from the layout.
    return img->size().expandedTo(QSize(0, 0));
}

MapView TFormQuenby::View() const
{
    return {FScale, FCenterX, FCenterY, BoxSize().width(), BoxSize().height()};
}

void TFormQuenby::SetView(const MapView& view)
{
    FScale = view.Scale;
    FCenterX = view.CenterX;
    FCenterY = view.CenterY;
    // The picture of the new view is started now rather than at the next paint.
    if (FPaintInBackground && !FSizing)
        RequestPicture(View());
}

TRect TFormQuenby::GetViewRect() const
{
    return quenby::GetViewRect(View());
}

TPoint TFormQuenby::ScreenToMap(TPoint P, const TRect& V) const
{
    return quenby::ScreenToMap(P, V, BoxSize().width(), BoxSize().height());
}

TPoint TFormQuenby::ScreenToMap(int X, int Y, const TRect& V) const
{
    return quenby::ScreenToMap(X, Y, V, BoxSize().width(), BoxSize().height());
}

TPoint TFormQuenby::MapToScreen(TPoint P, const TRect& V) const
{
    return quenby::MapToScreen(P, V, FScale, BoxSize().height());
}

void TFormQuenby::SetCenter()
{
    if (!FDataSet)
        return;
    if (const std::optional<MapView> fitted = FitToDocument(*FDataSet, BoxSize().width(), BoxSize().height(), FScale))
        SetView(*fitted);
}

// ---- painting ----

std::unique_ptr<QImage> TFormQuenby::NewBuffer() const
{
    return std::make_unique<QImage>(BoxSize().width(), BoxSize().height(), QImage::Format_RGB32);
}

void TFormQuenby::RecreateBuffer()
{
    // A picture drawn in the background stays until the next one comes, as the source of the
    // preview: its view says its size.
    if (FBuffer && !FPaintInBackground) {
        FBuffer = NewBuffer();
        FBufferView.reset();
    }
}

void TFormQuenby::DrawBuffer()
{
    FBufferView.reset();
    if (FBuffer->isNull())
        return;
    const MapLayers layers = FDataSet ? FDataSet->Layers() : MapLayers();
    FPainter.Paint(*FBuffer, layers, View());
    if (FSelected)
        DrawHighlight(*FBuffer, layers, View(), *FSelected);
    FBufferView = View();
}

void TFormQuenby::DrawBufferMeasured()
{
    if (FBuffer->isNull())
        return; // nothing to measure by
    FFirstPaintDone = true;
    FBufferView.reset();
    const auto start = std::chrono::steady_clock::now();
    const bool complete =
        FPainter.Paint(*FBuffer, FDataSet->Layers(), View(), PaintStop{nullptr, start + FHandlerPaintBudget});
    if (complete)
        FBufferView = View();
    else
        FBuffer->fill(MapBackgroundColor);
    if (!complete || std::chrono::steady_clock::now() - start >= FHandlerPaintBudget) {
        FPaintInBackground = true;
        UpdateBoxOpacity();
    } else if (FSelected) {
        DrawHighlight(*FBuffer, FDataSet->Layers(), View(), *FSelected);
    }
}

void TFormQuenby::ShowBackgroundPicture(QPainter& canvas)
{
    const MapView view = View();
    if (FBufferView == view) {
        canvas.drawImage(0, 0, *FBuffer);
        DrawSelectedOver(canvas, view, {});
        return;
    }
    RequestPicture(view);
    if (FBufferView)
        DrawMapPreview(canvas, *FBuffer, *FBufferView, view);
    else
        canvas.fillRect(img->rect(), QColor::fromRgb(MapBackgroundColor));
    DrawSelectedOver(canvas, view, {});
}

void TFormQuenby::DrawSelectedOver(QPainter& canvas, const MapView& view, QPoint offset) const
{
    // The background pictures hold the map alone: a new selection shows without a new drawing.
    if (!FSelected || !FDataSet)
        return;
    canvas.save();
    canvas.translate(offset);
    DrawHighlight(canvas, FDataSet->Layers(), view, *FSelected);
    canvas.restore();
}

void TFormQuenby::RequestPicture(const MapView& view)
{
    if (!FDataSet || FRequestedView == view)
        return;
    FRequestedView = view;
    FRenderer->Request(FDataSet, view);
}

void TFormQuenby::PictureFinished()
{
    std::optional<MapRenderer::Picture> picture = FRenderer->TakeFinished();
    if (!picture || !FPaintInBackground || !FBuffer)
        return;
    if (picture->Error)
        QuenbyApplication::ReportError(picture->Error);
    FRenderer->Recycle(std::exchange(*FBuffer, std::move(picture->Image)));
    FBufferView = picture->View;
    img->repaint(); // at once: the picture is what the user waits for
}

void TFormQuenby::StopBackgroundPainting()
{
    FRenderer->Cancel();
    FRequestedView.reset();
    FFirstPaintDone = false;
    if (std::exchange(FPaintInBackground, false) && FBuffer && FBuffer->size() != BoxSize()) {
        FBuffer = NewBuffer();
        FBufferView.reset();
    }
    UpdateBoxOpacity();
}

void TFormQuenby::UpdateBoxOpacity()
{
    // In the background mode every paint outside a move or size covers the whole box, so Qt
    // need not paint the group box behind it first, which costs milliseconds a paint.
    img->setAttribute(Qt::WA_OpaquePaintEvent, FPaintInBackground && !FSizing);
}

void TFormQuenby::imgPaint(QPainter& canvas)
{
    if (FSizing || !FBuffer)
        return;
    try {
        if (FDataSet && !FFirstPaintDone)
            DrawBufferMeasured();
        else if (!FPaintInBackground)
            DrawBuffer();
    } catch (...) {
        QuenbyApplication::ReportError(std::current_exception());
    }
    // Whatever the buffer holds by now is shown, framed, with the note of a map that wraps;
    // neither goes into the buffer.
    if (FPaintInBackground)
        ShowBackgroundPicture(canvas);
    else
        canvas.drawImage(0, 0, *FBuffer);
    if (FDataSet && FDataSet->WrapsWithoutFitting())
        DrawCoordinateNote(canvas, img->rect(), img->font());
    DrawMapFrame(canvas, img->width(), img->height());
}

void TFormQuenby::DrawDragPreview(QPainter& canvas)
{
    if (FPaintInBackground && FBufferView) {
        const MapView view = View();
        if (!(FBufferView == view))
            RequestPicture(view);
        DrawMapPreview(canvas, *FBuffer, *FBufferView, view, FDragOffset);
        DrawSelectedOver(canvas, view, FDragOffset);
        return;
    }
    canvas.fillRect(img->rect(), QColor::fromRgb(MapBackgroundColor));
    if (FBuffer)
        canvas.drawImage(FDragOffset, *FBuffer);
}

// ---- pan and zoom ----

void TFormQuenby::imgMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if (!FDataSet || Button != Qt::LeftButton)
        return;
    FDragStart = {X, Y};
    FPressed = true;
    if (FDragging) {
        FDragging = false; // a press during a drag starts anew, without panning
        img->update();
    }
}

void TFormQuenby::imgMouseMove(Qt::MouseButtons Shift, int X, int Y)
{
    if (!FDataSet || !FBuffer || !(Shift & Qt::LeftButton))
        return;
    FDragging = true;
    FDragOffset = QPoint(X - FDragStart.X, Y - FDragStart.Y);
    img->update();
}

void TFormQuenby::imgMouseUp(Qt::MouseButton Button, int X, int Y)
{
    // A left press and release close together is a click too, which selects what lay under the
    // press: found before the pan of a pixel or two below moves the map from under it.
    const bool click = std::exchange(FPressed, false) && Button == Qt::LeftButton && FDataSet &&
                       std::abs(X - FDragStart.X) <= ClickSlop && std::abs(Y - FDragStart.Y) <= ClickSlop;
    const std::optional<int> hit =
        click ? IdentifyAt(FDataSet->Layers(), View(), {FDragStart.X, FDragStart.Y}) : std::nullopt;
    if (FDataSet && FBuffer && FDragging) {
        FDragging = false;
        SetView(DragBy(View(), FDragStart, {X, Y}));
        img->update();
    }
    if (click)
        SelectRecord(hit, true);
}

void TFormQuenby::FormMouseWheel(QObject*, Qt::KeyboardModifiers, int WheelDelta, QPoint, bool& Handled)
{
    if (!FDataSet)
        return;
    const QPoint cursor = img->mapFromGlobal(FCursorPos());
    const std::optional<MapView> zoomed = ZoomAt(View(), {cursor.x(), cursor.y()}, WheelDelta);
    if (!zoomed)
        return;
    SetView(*zoomed);
    if (FDragging && FBuffer && !FPaintInBackground) {
        // The preview shifts the buffer: it shows the new view from this turn on.
        try {
            DrawBuffer();
        } catch (...) {
            QuenbyApplication::ReportError(std::current_exception());
        }
    }
    img->update();
    Handled = true;
}

void TFormQuenby::wheelEvent(QWheelEvent* event)
{
    // Vertical turns only: a sideways wheel is no zoom.
    const int delta = event->angleDelta().y();
    bool handled = false;
    if (delta != 0)
        FormMouseWheel(this, event->modifiers(), delta, event->globalPosition().toPoint(), handled);
    event->setAccepted(handled);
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
    if (!FDataSet)
        return {};
    if (ARow == 0)
        return FTable->HeaderText(ACol, FDataSet->CellText(ACol, 0));
    const int record = FTable->RecordOfRow(ARow - 1);
    return record >= 0 ? FDataSet->CellText(ACol, record + 1) : QString();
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
    FSizing = true;
    UpdateBoxOpacity();
}

void TFormQuenby::WMExitSizeMove()
{
    FSizing = false;
    UpdateBoxOpacity();
    if (!isVisible()) {
        RecreateBuffer();
        return;
    }
    if (FDataSet)
        SetMapAreaHeight(FDataSet->DataSet().HasAttributes() ? MapHeightForShare(ClientHeight(), FMapRatio)
                                                             : ClientHeight());
    RecreateBuffer();
    if (FDataSet)
        SetCenter();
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
    SetCenter();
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
        if (!isActiveWindow()) {
            // Going to a box or dialog of our own: coming back from it is no activation, so
            // that a message raised by the load at activation does not bring on another load.
            QWidget* active = QApplication::activeWindow();
            FDeactivatedToOwnWindow = QApplication::activeModalWidget() != nullptr || (active != nullptr && active != this);
        } else if (std::exchange(FDeactivatedToOwnWindow, false)) {
            return;
        } else {
            FormActivate();
        }
    }
}

} // namespace quenby
