#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace quenby {

// Stands in for a window system's notices that an interactive move or size begins and ends,
// which X11 does not give: the first of a quick series of move and resize events is the
// beginning, and a pause of IntervalMs after the last one the end.
class SizeMoveDebounce : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 200;

    SizeMoveDebounce(std::function<void()> onBegin, std::function<void()> onEnd, QObject* parent = nullptr);

    // One move or resize event of the window.
    void Notice();
    bool InSeries() const { return timer_.isActive(); }
    // The pause that ends a series (tests make it long and end series with Finish).
    void SetInterval(int ms) { timer_.setInterval(ms); }
    // Ends the series under way now, as the pause would; nothing without one.
    void Finish();

private:
    std::function<void()> onBegin_;
    std::function<void()> onEnd_;
    QTimer timer_;
};

} // namespace quenby
