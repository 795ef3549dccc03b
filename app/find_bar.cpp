/*
 * Runs a text search over a document in short slices between events and shows its state in a small
 * floating box. Search() creates search_, and RunSlice() works for about SliceTime, then either
 * ends the search or arms the slices_ timer for another turn. A non-null search_ marks a search
 * under way, so each ending resets it, and Cancel() also stops the timer, which would otherwise
 * call RunSlice() without a search.
 */
#include "find_bar.h"

#include "view/record_search.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace quenby {

namespace {
constexpr std::chrono::milliseconds SliceTime{15}; // work per turn of the event loop
constexpr int ProgressDelayMs = 500;               // a search that lasts longer shows its progress
constexpr int Inset = 4;                            // pixels from the anchor's corner
} // namespace

FindBar::FindBar(QWidget* window, QWidget* anchor) : QFrame(window), anchor_(anchor)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->addWidget(new QLabel(tr("Find:"), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("FindText"));
    edit_->setMinimumWidth(160);
    edit_->setAccessibleName(tr("Text to find"));
    layout->addWidget(edit_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("FindStatus"));
    // Reserves room for the progress text at 100 %, since Place() sizes the box when it is shown
    // or its anchor changes, not when the status does.
    status_->setMinimumWidth(fontMetrics().horizontalAdvance(tr("Searching\u2026 100 %")));
    layout->addWidget(status_);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(tr("Close the find box"));
    close->setAutoRaise(true);
    layout->addWidget(close);

    slices_ = new QTimer(this);
    slices_->setSingleShot(true);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, [this] { RunSlice(); });
    connect(edit_, &QLineEdit::returnPressed, this, &FindBar::nextRequested);
    connect(close, &QToolButton::clicked, this, [this] {
        Cancel();
        hide();
    });
    anchor_->installEventFilter(this);
    hide();
}

// Defined here because unique_ptr needs the complete RecordSearch to delete it, and the header
// only declares that class.
FindBar::~FindBar() = default;

void FindBar::Open()
{
    show();
    Place();
    raise();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

QString FindBar::Text() const
{
    return edit_->text();
}

void FindBar::SetText(const QString& text)
{
    edit_->setText(text);
}

QString FindBar::Status() const
{
    return status_->text();
}

void FindBar::Search(const Document& document, int first)
{
    Search(document, first, nullptr);
}

void FindBar::Search(const Document& document, int first, const RowOrder& order)
{
    Search(document, first, &order);
}

void FindBar::Search(const Document& document, int first, const RowOrder* order)
{
    Cancel();
    // Cancel() may just have written "Cancelled", which says nothing about the search that starts
    // now.
    status_->clear();
    if (isHidden()) {
        show();
        Place();
        raise();
    }
    search_ = std::make_unique<RecordSearch>(document, Text(), first, order);
    clock_.start();
    RunSlice();
}

void FindBar::Cancel()
{
    if (!search_)
        return;
    search_.reset();
    slices_->stop();
    status_->setText(tr("Cancelled"));
}

bool FindBar::Escape()
{
    // A running search is stopped first, whatever has the focus; the box stays open, and a second
    // call can then close it.
    if (Searching()) {
        Cancel();
        return true;
    }
    if (isVisible() && isAncestorOf(focusWidget())) {
        hide();
        return true;
    }
    return false;
}

void FindBar::RunSlice()
{
    switch (search_->Continue(std::chrono::steady_clock::now() + SliceTime)) {
    case RecordSearch::Result::Found: {
        // Both values are read before reset() destroys the search. The signal goes out last, when
        // Searching() is already false, so a slot may start another search at once.
        const int record = search_->FoundRecord();
        const bool wrapped = search_->Wrapped();
        search_.reset();
        status_->setText(wrapped ? tr("Wrapped to the top") : QString());
        emit found(record);
        return;
    }
    case RecordSearch::Result::NotFound:
        search_.reset();
        status_->setText(tr("Not found"));
        return;
    case RecordSearch::Result::Searching:
        if (clock_.elapsed() >= ProgressDelayMs)
            status_->setText(tr("Searching\u2026 %1 %").arg(static_cast<int>(search_->Progress() * 100)));
        // Going back through the event loop lets typing, Escape and painting be handled before the
        // next slice.
        slices_->start();
        return;
    }
}

void FindBar::Place()
{
    adjustSize();
    const QPoint corner = anchor_->mapTo(parentWidget(), anchor_->rect().topRight());
    move(corner.x() - width() - Inset, corner.y() + Inset);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden box needs no tracking, since Open() and Search() place it when they show it.
    if (watched == anchor_ && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Place();
    return QFrame::eventFilter(watched, event);
}

} // namespace quenby
