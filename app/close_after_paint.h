#pragma once

#include <QObject>

namespace quenby {

class TFormQuenby;

// Closes the window, as its user would, once its map box has been painted with a document
// open. For tests that watch the program from outside (main installs it when the environment
// variable QUENBY_CLOSE_AFTER_PAINT is set): the program then ends by itself, and whatever it
// does on the way out is seen too. Owned by the window.
class CloseAfterPaint : public QObject {
    Q_OBJECT
public:
    explicit CloseAfterPaint(TFormQuenby* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormQuenby* window_;
};

} // namespace quenby
