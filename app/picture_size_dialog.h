#pragma once

#include <QDialog>
#include <QSize>

class QSpinBox;

namespace quenby {

// Asks for the width and height of a saved map picture, 1 to MaxSide pixels each, starting at
// the map box's size.
class PictureSizeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSide = 16384;

    PictureSizeDialog(QSize boxSize, QWidget* parent = nullptr);
    QSize ChosenSize() const;

private:
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
};

} // namespace quenby
