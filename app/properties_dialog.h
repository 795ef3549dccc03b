#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quenby {

class TESRIDataSet;

// File > Properties: the facts of the open document as text, with a button that copies them
// all. Not modal; it follows the document: SetDataSet(nullptr) empties it.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(QWidget* parent = nullptr);

    // Fills the dialog with dataSet's properties, read now; empties it for nullptr.
    void SetDataSet(const TESRIDataSet* dataSet);
    QString Text() const;
    // Puts the whole text on the clipboard.
    void Copy() const;

private:
    QPlainTextEdit* text_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace quenby
