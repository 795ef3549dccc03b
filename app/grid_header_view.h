#pragma once

#include <QHeaderView>

namespace quenby {

// The grid's fixed row: one row high, each section painted as a header cell with its text
// placed like an ordinary cell's.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    GridHeaderView(int rowHeight, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int rowHeight_;
};

} // namespace quenby
