/*
 * Sorts, filters and counts table columns on a worker thread and applies the results on the event
 * loop. Start runs a piece of work that reads only captured copies and returns a closure; JobDone
 * runs that closure, which alone changes the sort, the filter and the row order. The job number
 * ties the two together: a result whose number is no longer current is dropped. Sort and filter
 * are kept apart, as sorted_ and matches_, and order_ is built from both, so changing one keeps
 * the other.
 */
#include "table_tools.h"

#include "draw_grid.h"
#include "filter_bar.h"
#include "statistics_dialog.h"

#include "view/column_statistics.h"
#include "view/document.h"
#include "view/filter_expression.h"
#include "view/table_filter.h"
#include "view/work_control.h"

#include "esri/attributes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace quenby {

namespace {
// Ten progress updates a second.
constexpr int ProgressIntervalMs = 100;
}

TableTools::TableTools(QWidget* window, DrawGrid* grid, FilterBar* bar)
    : QObject(window), window_(window), grid_(grid), bar_(bar)
{
    progress_ = new QTimer(this);
    progress_->setInterval(ProgressIntervalMs);
    connect(progress_, &QTimer::timeout, this, [this] { UpdateStatus(); });
}

TableTools::~TableTools()
{
    // The grid and the bar may be gone already: stop the work without showing anything.
    StopWork();
}

void TableTools::SetDocument(std::shared_ptr<const Document> document)
{
    // Comes first: the worker is joined, and any status Cancel writes to the bar is cleared below.
    Cancel();
    document_ = std::move(document);
    sortCol_ = -1;
    sorted_.reset();
    matches_.reset();
    order_ = RowOrder(document_ ? static_cast<std::uint32_t>(document_->ShownCount()) : 0);
    // The closing dialog emits closed, but no work is left by then for its handler to cancel.
    if (statistics_)
        statistics_->close();
    bar_->SetStatus({});
    bar_->SetText({}); // no condition shown that is not in force
}

// Shares the row vectors instead of copying them, so keeping the state of a large table costs
// little.
TableTools::Kept TableTools::Keep() const
{
    return {sortCol_, sortDirection_, sorted_, matches_, bar_->Text()};
}

// Builds the order from the kept vectors without sorting or filtering again. They hold one entry
// per record of the document they came from, so they fit no other. Does not stop work itself;
// SetDocument has done so.
void TableTools::Restore(const Kept& kept)
{
    sortCol_ = kept.sortCol;
    sortDirection_ = kept.sortDirection;
    sorted_ = kept.sorted;
    matches_ = kept.matches;
    const std::uint32_t count = document_ ? static_cast<std::uint32_t>(document_->ShownCount()) : 0;
    // Built before the signals below, whose receivers may ask for Order() and Shown().
    order_ = RowOrder(count, sorted_, matches_.get());
    bar_->SetText(kept.condition);
    if (matches_)
        emit filterChanged();
    UpdateStatus();
    emit orderChanged();
}

QString TableTools::HeaderText(int col, const QString& name) const
{
    // The share done first: a column is 64 pixels wide until the user widens it.
    if (control_ && workingCol_ == col)
        return QStringLiteral("%1 %: %2").arg(static_cast<int>(control_->Progress() * 100)).arg(name);
    if (col == sortCol_)
        return name + (sortDirection_ == SortDirection::Ascending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC"));
    return name;
}

// Another column starts at ascending; the same one goes from ascending to descending to file
// order. The state is that of the last finished sort, so a second click while a column's first
// sort still runs starts the ascending sort again.
void TableTools::HeaderClicked(int col)
{
    if (col != sortCol_)
        Sort(col, SortDirection::Ascending);
    else if (sortDirection_ == SortDirection::Ascending)
        Sort(col, SortDirection::Descending);
    else
        Sort(-1, SortDirection::Ascending);
}

void TableTools::Sort(int col, SortDirection direction)
{
    if (!document_)
        return;
    const TESRIAttributes* columns = document_->DataSet().Attributes();
    // File order, also for a column that does not exist, needs no thread: the sort is dropped and
    // the rows are rebuilt at once.
    if (col < 0 || columns == nullptr || columns->GetAttribute(col) == nullptr) {
        Cancel();
        sortCol_ = -1;
        sorted_.reset();
        Rebuild();
        return;
    }
    // The worker gets its own references, so document and filter stay alive and unchanged whatever
    // happens to the members meanwhile.
    auto document = document_;
    auto matches = matches_;
    const TextOrder order{document_->Decoder().Name(), QLocale()};
    Start(
        [this, document, matches, col, direction, order](WorkControl& control) -> Finish {
            const auto count = static_cast<std::uint32_t>(document->ShownCount());
            auto rows = std::make_shared<const std::vector<std::uint32_t>>(
                SortRows(*document->DataSet().Attributes()->GetAttribute(col), count, direction, order, control));
            // The merge with the filter is also done on the worker; the event loop only has to
            // move the finished order into place. The shared pointer keeps the closure cheap to
            // copy, as std::function requires it to be copyable.
            auto built = std::make_shared<RowOrder>(count, rows, matches.get());
            return [this, rows, built, col, direction] {
                sorted_ = rows;
                sortCol_ = col;
                sortDirection_ = direction;
                order_ = std::move(*built);
                emit orderChanged();
            };
        },
        tr("sorting"));
    // Set after Start, which resets it to -1.
    workingCol_ = col;
}

void TableTools::Filter(const QString& condition)
{
    if (!document_)
        return;
    const TESRIAttributes* columns = document_->DataSet().Attributes();
    // Blanks alone count as no condition.
    if (condition.trimmed().isEmpty() || columns == nullptr) {
        Cancel();
        if (matches_) {
            matches_.reset();
            emit filterChanged();
            Rebuild();
        }
        bar_->SetStatus({});
        return;
    }
    // Parsed here and not on the worker, so a faulty condition is reported at once, and the filter
    // in force and any work under way carry on untouched.
    std::shared_ptr<const FilterExpression> expression;
    try {
        expression = std::make_shared<const FilterExpression>(condition, *columns);
    } catch (const FilterError& error) {
        bar_->ShowError(error.Describe(), error.Position());
        return;
    }
    auto document = document_;
    // The sort in force is merged in, so the rows that pass the filter keep their sorted order.
    auto sorted = sorted_;
    Start(
        [this, document, sorted, expression](WorkControl& control) -> Finish {
            const auto count = static_cast<std::uint32_t>(document->ShownCount());
            auto matches = std::make_shared<const std::vector<std::uint8_t>>(FilterRows(
                *expression, *document->DataSet().Attributes(), count, document->Decoder().Name(), control));
            auto built = std::make_shared<RowOrder>(count, sorted, matches.get());
            return [this, matches, built] {
                // Both members are set before either signal goes out, so a receiver of
                // filterChanged already finds the matching order.
                matches_ = matches;
                order_ = std::move(*built);
                emit filterChanged();
                emit orderChanged();
            };
        },
        tr("Filtering"));
}

void TableTools::OpenFilterBar()
{
    if (document_)
        bar_->Open();
}

void TableTools::ShowStatistics(int col)
{
    if (!document_ || document_->DataSet().Attributes() == nullptr ||
        document_->DataSet().Attributes()->GetAttribute(col) == nullptr)
        return;
    // Made on first use and then reused. The window owns it, and the QPointer turns null if it is
    // deleted.
    if (!statistics_) {
        statistics_ = new StatisticsDialog(window_);
        connect(statistics_, &StatisticsDialog::closed, this, [this] {
            // Closing the dialog stops its own work only; a sort or filter begun since goes on.
            if (control_ && working_ == tr("Statistics"))
                Cancel();
        });
    }
    statistics_->SetText(tr("Counting\u2026"));
    statistics_->show();
    statistics_->raise();
    auto document = document_;
    // Null without a filter, which makes the statistics cover every record.
    auto matches = matches_;
    Start(
        [this, document, matches, col](WorkControl& control) -> Finish {
            const auto count = static_cast<std::uint32_t>(document->ShownCount());
            const ColumnStatistics statistics =
                ComputeColumnStatistics(*document->DataSet().Attributes()->GetAttribute(col), count, matches.get(),
                                        document->Decoder().Name(), control);
            QString text = StatisticsText(statistics);
            if (matches)
                text += tr("Over the %1 records the filter shows\n").arg(statistics.count);
            return [this, text] {
                // Checked again, since the dialog may have been deleted while the work ran.
                if (statistics_)
                    statistics_->SetText(text);
            };
        },
        tr("Statistics"));
}

void TableTools::ShowHeaderMenu(int col, QPoint globalPos)
{
    if (!document_)
        return;
    QMenu menu(grid_);
    // Off the columns (col below 0) only the fitting of all columns is offered.
    if (col >= 0) {
        menu.addAction(tr("Sort ascending"), this, [this, col] { Sort(col, SortDirection::Ascending); });
        menu.addAction(tr("Sort descending"), this, [this, col] { Sort(col, SortDirection::Descending); });
        menu.addAction(tr("File order"), this, [this] { Sort(-1, SortDirection::Ascending); })->setEnabled(sortCol_ >= 0);
        menu.addSeparator();
        menu.addAction(tr("Statistics\u2026"), this, [this, col] { ShowStatistics(col); });
        menu.addAction(tr("Fit column"), this, [this, col] { grid_->FitColumn(col); });
    }
    menu.addAction(tr("Fit all columns"), this, [this] { grid_->FitAllColumns(); });
    menu.exec(globalPos);
}

// One press does one thing: with work under way it only stops that, and the filter bar stays for
// the next press.
bool TableTools::Escape()
{
    if (control_) {
        Cancel();
        return true;
    }
    if (bar_->isVisible() && bar_->isAncestorOf(bar_->focusWidget() ? bar_->focusWidget() : nullptr)) {
        bar_->hide();
        Filter({});
        grid_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TableTools::Cancel()
{
    // Copied first, as StopWork clears working_.
    const QString stopped = working_;
    if (!StopWork())
        return;
    // What the stopped work showed gives way to what holds again.
    if (stopped == tr("Filtering"))
        bar_->SetStatus(matches_ ? CountText() : QString());
    if (stopped == tr("Statistics") && statistics_)
        statistics_->SetText(tr("Cancelled"));
    UpdateStatus();
}

// Waits on the calling thread until the worker has ended, so the delay depends on how soon the
// work notices the cancellation. Shows nothing and emits nothing, which is why the destructor can
// use it.
bool TableTools::StopWork()
{
    if (!control_)
        return false;
    // Before the join, which would otherwise wait for the whole work.
    control_->Cancel();
    if (thread_.joinable())
        thread_.join();
    control_.reset();
    ++job_; // its finish, if already posted, is dropped
    progress_->stop();
    working_.clear();
    workingCol_ = -1;
    return true;
}

void TableTools::WaitForWork()
{
    // With the thread joined, the loop below only has to deliver the queued JobDone, which resets
    // control_ and so ends it.
    if (!control_)
        return;
    if (thread_.joinable())
        thread_.join();
    // The finish was posted before the thread ended.
    while (control_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// what is the translated name that Cancel and UpdateStatus compare with to tell which display
// belongs to the work.
void TableTools::Start(std::function<Finish(WorkControl&)> work, QString what)
{
    // Joins the previous thread; assigning to a std::thread that is still joinable would end the
    // program.
    Cancel();
    control_ = std::make_shared<WorkControl>();
    working_ = std::move(what);
    workingCol_ = -1;
    const std::uint64_t job = ++job_;
    thread_ = std::thread([this, job, control = control_, work = std::move(work)] {
        Finish finish;
        try {
            finish = work(*control);
        } catch (const WorkCancelled&) {
            // StopWork has already asked for this and tidies up itself, so nothing is posted.
            return;
        } catch (const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            // A failure travels as a finish too: the message box opens on the event loop, and sort
            // and filter stay as they were.
            finish = [this, message] { QMessageBox::warning(window_, tr("Quenby"), message); };
        }
        // Queued, so finish never runs on the worker, where widgets must not be touched.
        QMetaObject::invokeMethod(this, [this, job, finish] { JobDone(job, finish); }, Qt::QueuedConnection);
    });
    progress_->start();
    UpdateStatus();
}

// If job 1 is stopped after posting, StopWork raises job_ to 2 and the next Start to 3; the late
// call with 1 then returns here without touching job 3.
void TableTools::JobDone(std::uint64_t job, Finish finish)
{
    if (job != job_)
        return;
    if (thread_.joinable())
        thread_.join();
    // All cleared before finish runs, so signal receivers see Working() as false and may start new
    // work.
    control_.reset();
    progress_->stop();
    working_.clear();
    workingCol_ = -1;
    finish();
    // After finish, so that the count comes from the new order.
    UpdateStatus();
}

// Merges sort and filter on the calling thread; meant for dropping one of them, where nothing has
// to be sorted or matched.
void TableTools::Rebuild()
{
    const std::uint32_t count = document_ ? static_cast<std::uint32_t>(document_->ShownCount()) : 0;
    order_ = RowOrder(count, sorted_, matches_.get());
    UpdateStatus();
    emit orderChanged();
}

QString TableTools::CountText() const
{
    return tr("%1 of %2 records").arg(order_.RowCount()).arg(order_.RecordCount());
}

// Called by the timer during work and after each change of state. A filter being worked out shows
// its percentage in place of the old filter's count; a share of 0.406 reads as 40 %.
void TableTools::UpdateStatus()
{
    if (control_ && working_ == tr("Filtering"))
        bar_->SetStatus(tr("Filtering\u2026 %1 %").arg(static_cast<int>(control_->Progress() * 100)));
    else if (matches_)
        bar_->SetStatus(CountText());
    if (control_ && working_ == tr("Statistics") && statistics_)
        statistics_->SetText(tr("Counting\u2026 %1 %").arg(static_cast<int>(control_->Progress() * 100)));
    // Only schedules a repaint, so calls in quick succession merge into one.
    grid_->viewport()->update();
}

} // namespace quenby
