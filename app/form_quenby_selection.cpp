// The window's handlers for the selected record: choosing it in the grid, zooming to it,
// finding one, copying its texts, and the keys for these.
#include "form_quenby.h"

#include "draw_grid.h"
#include "find_bar.h"
#include "grid_copy.h"
#include "map_box.h"
#include "map_description.h"

#include "view/record_zoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QSplitter>

namespace quenby {

void TFormQuenby::CreateRecordCommands()
{
    FindBar1 = new FindBar(this, Splitter1);
    FindBar1->setObjectName(QStringLiteral("FindBar1"));
    connect(FindBar1, &FindBar::nextRequested, this, [this] { FindNext1Click(); });
    connect(FindBar1, &FindBar::found, this, [this](int record) { SelectRecord(record, true); });
    // Keys of the whole window, without menu entries.
    const auto command = [this](const QKeySequence& keys, void (TFormQuenby::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    command(QKeySequence(Qt::CTRL | Qt::Key_F), &TFormQuenby::Find1Click);
    command(QKeySequence(Qt::Key_F3), &TFormQuenby::FindNext1Click);
    command(QKeySequence(Qt::Key_Escape), &TFormQuenby::Escape1Click);
    command(QKeySequence(Qt::CTRL | Qt::Key_C), &TFormQuenby::CopyCell1Click);
    command(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TFormQuenby::CopyRecord1Click);
}

void TFormQuenby::DropDocument()
{
    FindBar1->Cancel(); // its search reads the document
    img->Map().SetDocument(nullptr); // gives up its drawing and the selection
    FDocument.reset();
    UpdateMapDescription();
    DocumentChangedForProperties();
}

std::optional<int> TFormQuenby::RecordOfGridRow(int row) const
{
    if (!FDocument || !FDocument->DataSet().HasAttributes() || row < 1 || row > FDocument->ShownCount())
        return std::nullopt;
    return row - 1;
}

void TFormQuenby::SelectRecord(std::optional<int> record, bool moveGrid)
{
    if (record && moveGrid && RecordOfGridRow(*record + 1))
        grd->SetCurrent(grd->Col(), *record + 1);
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

void TFormQuenby::Find1Click()
{
    FindBar1->Open();
}

void TFormQuenby::FindNext1Click()
{
    if (!FDocument)
        return;
    if (FindBar1->Text().isEmpty()) {
        FindBar1->Open();
        return;
    }
    const std::optional<int> current = RecordOfGridRow(grd->Row());
    FindBar1->Search(*FDocument, current ? *current + 1 : 0);
}

void TFormQuenby::Escape1Click()
{
    if (!FindBar1->Escape())
        SelectRecord(std::nullopt, false);
}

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
