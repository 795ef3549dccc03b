#pragma once

#include <QElapsedTimer>
#include <QFrame>

#include <memory>

class QLabel;
class QLineEdit;
class QTimer;

namespace quenby {

class Document;
class RecordSearch;
class RowOrder;

// A small box for the text to find, floating over the top right corner of an anchor widget of
// its window, outside every layout, so that showing it moves nothing. A search runs in slices
// on the event loop; once it has taken half a second the box shows how far it got.
class FindBar : public QFrame {
    Q_OBJECT
public:
    // window: the parent; anchor: a widget of it whose top right corner the bar keeps to.
    FindBar(QWidget* window, QWidget* anchor);
    ~FindBar() override;

    // Shows the bar with the focus in its text, all of it selected.
    void Open();
    QString Text() const;
    void SetText(const QString& text);
    // What the bar says about the last search: empty, progress, "Not found" or "Cancelled".
    QString Status() const;

    // Looks for Text() in document from record first on, wrapping at the end (RecordSearch),
    // showing the bar if it is hidden; ends with found(record) or "Not found". Stops a search
    // under way first. document must stay open until the search ends or is cancelled.
    // With order, the search goes through the grid's rows from row first (RecordSearch); order
    // must stay unchanged until it ends. A search that went round past the end says so.
    void Search(const Document& document, int first, const RowOrder& order);
    void Search(const Document& document, int first);
    bool Searching() const { return search_ != nullptr; }
    // Stops a search under way ("Cancelled"); nothing otherwise.
    void Cancel();
    // What Escape does here: stops a search under way, else closes the bar when it has the
    // focus. False when it did neither.
    bool Escape();

signals:
    // Enter in the text: the window answers with Search from the record after its current one.
    void nextRequested();
    void found(int record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search(const Document& document, int first, const RowOrder* order);
    void RunSlice();
    void Place();

    QWidget* anchor_;
    QLineEdit* edit_;
    QLabel* status_;
    QTimer* slices_;
    std::unique_ptr<RecordSearch> search_;
    QElapsedTimer clock_; // since the search began
};

} // namespace quenby
