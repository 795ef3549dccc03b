#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quenby {

// Shows a column's statistics as text the user can select and copy; while they are worked out,
// how far the work got. Closing it (Escape) asks for the work to stop.
class StatisticsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsDialog(QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;

signals:
    void closed();

protected:
    void done(int result) override;

private:
    QPlainTextEdit* text_;
};

} // namespace quenby
