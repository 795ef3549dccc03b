// The window's handlers for the selected record: choosing it in the grid, zooming to it,
// finding one, copying its texts, the grid's sort and filter, and the keys for these.
#include "form_quenby.h"

#include "draw_grid.h"
#include "filter_bar.h"
#include "find_bar.h"
#include "grid_copy.h"
#include "map_box.h"
#include "map_description.h"
#include "table_tools.h"

#include "view/record_zoom.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QSplitter>

namespace quenby {

// Builds the find bar, the window-wide keys, the filter bar and the table tools. Requests from the
// filter bar and the grid's header go straight to FTable; its orderChanged and filterChanged
// signals then bring the result back to this window.
void TFormQuenby::CreateRecordCommands()
{
    FindBar1 = new FindBar(this, Splitter1);
    FindBar1->setObjectName(QStringLiteral("FindBar1"));
    connect(FindBar1, &FindBar::nextRequested, this, [this] { FindNext1Click(); });
    connect(FindBar1, &FindBar::found, this, [this](int record) { FindFound(record); });
    // Keys of the whole window, without menu entries.
    const auto command = [this](const QKeySequence& keys, void (TFormQuenby::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // An action's shortcut works only once the action belongs to a widget, so it is added to
        // the window itself.
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    command(QKeySequence(Qt::CTRL | Qt::Key_F), &TFormQuenby::Find1Click);
    command(QKeySequence(Qt::Key_F3), &TFormQuenby::FindNext1Click);
    command(QKeySequence(Qt::Key_Escape), &TFormQuenby::Escape1Click);
    command(QKeySequence(Qt::CTRL | Qt::Key_C), &TFormQuenby::CopyCell1Click);
    command(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TFormQuenby::CopyRecord1Click);

    // The filter bar sits above the grid, hidden until asked for.
    FilterBar1 = new FilterBar(GroupBox2);
    FilterBar1->setObjectName(QStringLiteral("FilterBar1"));
    // Index 0 puts the bar above everything already in the group box. The cast relies on that box
    // having a QBoxLayout.
    static_cast<QBoxLayout*>(GroupBox2->layout())->insertWidget(0, FilterBar1);
    FTable = new TableTools(this, grd, FilterBar1);
    connect(FilterBar1, &FilterBar::applyRequested, FTable, &TableTools::Filter);
    // Clearing is filtering with an empty filter, so it takes the same path as applying one.
    connect(FilterBar1, &FilterBar::clearRequested, FTable, [this] { FTable->Filter({}); });
    connect(grd, &DrawGrid::headerClicked, FTable, &TableTools::HeaderClicked);
    connect(grd, &DrawGrid::headerMenuRequested, FTable, &TableTools::ShowHeaderMenu);
    connect(FTable, &TableTools::orderChanged, this, [this] { GridOrderChanged(); });
    connect(FTable, &TableTools::filterChanged, this, [this] { GridFilterChanged(); });
    View1->addSeparator();
    Filter1 = View1->addAction(QStringLiteral("Filter records…"));
    Filter1->setObjectName(QStringLiteral("Filter1"));
    Filter1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(Filter1, &QAction::triggered, this, &TFormQuenby::Filter1Click);
    Statistics1 = View1->addAction(QStringLiteral("Column statistics…"));
    Statistics1->setObjectName(QStringLiteral("Statistics1"));
    connect(Statistics1, &QAction::triggered, this, &TFormQuenby::Statistics1Click);
}

void TFormQuenby::Filter1Click()
{
    FTable->OpenFilterBar();
}

void TFormQuenby::Statistics1Click()
{
    FTable->ShowStatistics(grd->Col());
}

// Passes the rows that pass the filter on to the map, then drops a selection that is no longer
// among them. The grid's current cell is left where it is.
void TFormQuenby::GridFilterChanged()
{
    if (!FDocument)
        return;
    img->Map().SetDrawnRecords(FTable->Shown());
    const std::optional<int> selected = Selected();
    if (selected && FTable->RowOfRecord(*selected) < 0) // the map no longer draws it
        SelectRecord(std::nullopt, false);
}

void TFormQuenby::GridOrderChanged()
{
    if (!FDocument || !FDocument->DataSet().HasAttributes())
        return;
    if (FindBar1->Searching())
        FindBar1->Cancel(); // it went through the rows as they were
    // The rows are refilled first, since the current row set below must be a row of the new order.
    FillGrid();
    // The selected record keeps the current row where the grid still shows it.
    const std::optional<int> selected = Selected();
    const int row = selected ? FTable->RowOfRecord(*selected) : -1;
    // Table rows count from 0 and the grid's from 1, below the header: table row 4 is grid row 5.
    // With nothing selected, or the record filtered out, the first row becomes current.
    grd->SetCurrent(grd->Col(), row >= 0 ? row + 1 : 1);
    grd->viewport()->update();
    img->update();
}

// Everything that holds the document lets go of it before the reset destroys it. The description
// and properties are updated afterwards, so that they find no document and show that.
void TFormQuenby::DropDocument()
{
    FindBar1->Cancel(); // its search reads the document
    FTable->SetDocument(nullptr);
    img->Map().SetDocument(nullptr); // gives up its drawing and the selection
    FDocument.reset();
    UpdateMapDescription();
    DocumentChangedForProperties();
}

// Maps a grid row to its record through the current sort and filter. Row 0 is the header and gives
// nothing, as does a row past the shown count or a file without attributes.
std::optional<int> TFormQuenby::RecordOfGridRow(int row) const
{
    if (!FDocument || !FDocument->DataSet().HasAttributes() || row < 1 || row > FDocument->ShownCount())
        return std::nullopt;
    const int record = FTable->RecordOfRow(row - 1);
    return record >= 0 ? std::optional<int>(record) : std::nullopt;
}

void TFormQuenby::SelectRecord(std::optional<int> record, bool moveGrid)
{
    if (record && moveGrid) {
        // A record the filter hides has row -1, which becomes 0 here, and the grid stays put.
        const int row = FTable->RowOfRecord(*record) + 1;
        if (row > 0 && RecordOfGridRow(row))
            grd->SetCurrent(grd->Col(), row);
    }
    // Tested after the grid has moved, so that finding the record already selected still brings
    // its row back.
    if (record == Selected())
        return;
    img->Map().SetSelected(record);
    UpdateMapDescription();
}

void TFormQuenby::grdCellChosen(int, int ARow)
{
    if (const std::optional<int> record = RecordOfGridRow(ARow))
        SelectRecord(record, false);
}

// Selects the record, then zooms the map to it. A record without bounds is selected only. Having a
// record implies an open document, so FDocument needs no check of its own.
void TFormQuenby::grdCellActivated(int, int ARow)
{
    const std::optional<int> record = RecordOfGridRow(ARow);
    if (!record)
        return;
    SelectRecord(record, false);
    if (const std::optional<TRect> bounds = RecordBounds(FDocument->Layers(), *record)) {
        img->Map().SetView(ZoomToBounds(View(), *bounds));
        img->update();
    }
}

// Reads FDocument unchecked, which is why DropDocument cancels the search before letting the
// document go.
void TFormQuenby::FindFound(int record)
{
    SelectRecord(record, true);
    // A record found outside the map's view is brought into it by a pan; the scale stays.
    if (const std::optional<TRect> bounds = RecordBounds(FDocument->Layers(), record)) {
        const MapView panned = PanToBounds(View(), *bounds);
        if (!(panned == View())) {
            img->Map().SetView(panned);
            img->update();
        }
    }
}

void TFormQuenby::Find1Click()
{
    FindBar1->Open();
}

// With no search text yet, the key opens the find bar instead of searching.
void TFormQuenby::FindNext1Click()
{
    if (!FDocument)
        return;
    if (FindBar1->Text().isEmpty()) {
        FindBar1->Open();
        return;
    }
    // Searched in the grid's order, from the row after the current one.
    const std::optional<int> current = RecordOfGridRow(grd->Row());
    // The grid row doubles as the start: grid row 5 is table row 4, so 5 is the next table row.
    // Without a current record the search starts at 0.
    FindBar1->Search(*FDocument, current ? grd->Row() : 0, FTable->Order());
}

// One key undoes one thing at a time: the table tools are offered it first, then the find bar, and
// only when neither takes it is the selection cleared.
void TFormQuenby::Escape1Click()
{
    if (FTable->Escape())
        return;
    if (!FindBar1->Escape())
        SelectRecord(std::nullopt, false);
}

// Without a document the clipboard keeps what it had.
void TFormQuenby::CopyCell1Click()
{
    if (FDocument)
        QApplication::clipboard()->setText(CurrentCellText(*grd));
}

void TFormQuenby::CopyRecord1Click()
{
    if (FDocument)
        QApplication::clipboard()->setText(CurrentRowLine(*grd));
}

} // namespace quenby
