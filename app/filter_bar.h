#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace quenby {

// A row above the grid for a condition on the records ("POP" > 10000 AND ...): Enter applies
// it, an emptied text or the close button clears it. Says how many records the filter shows,
// how far the work got, or what is wrong with the condition.
class FilterBar : public QFrame {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent);

    // Shows the bar with the focus in its text, all of it selected.
    void Open();
    QString Text() const;
    void SetText(const QString& text);
    QString Status() const;
    void SetStatus(const QString& status);
    // Shows a fault of the condition and puts the text cursor where it lies.
    void ShowError(const QString& message, int position);

signals:
    // Enter: the condition to apply (empty: show every record).
    void applyRequested(const QString& condition);
    // The bar was closed or its text emptied: show every record.
    void clearRequested();

private:
    QLineEdit* edit_;
    QLabel* status_;
};

} // namespace quenby
