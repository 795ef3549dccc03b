/*
 * Turns a stream of move and resize events into one begin and one end call. The running
 * single-shot timer is itself the mark that a series is under way.
 */
#include "size_move_debounce.h"

namespace quenby {

SizeMoveDebounce::SizeMoveDebounce(std::function<void()> onBegin, std::function<void()> onEnd, QObject* parent)
    : QObject(parent), onBegin_(std::move(onBegin)), onEnd_(std::move(onEnd))
{
    timer_.setSingleShot(true);
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { onEnd_(); });
}

void SizeMoveDebounce::Notice()
{
    // Read before start(), which makes the timer active.
    const bool begins = !timer_.isActive();
    timer_.start(); // every event puts the end off again
    if (begins)
        onBegin_();
}

void SizeMoveDebounce::Finish()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    onEnd_();
}

} // namespace quenby
