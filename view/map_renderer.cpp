/*
 * Draws map pictures on one thread of its own, where the newest request wins. Request leaves a job
 * in a single slot, Run takes it, draws without the lock and puts the result in another single
 * slot, then emits Finished so that the owner can call TakeFinished. One mutex guards both slots,
 * the request counter and the spare image; giveUp_ is also read by the painter during a drawing,
 * to end it early.
 */
#include "map_renderer.h"

#include "document.h"

#include <chrono>
#include <utility>

namespace quenby {

// The thread starts inside the initializer list, so the members Run uses must be initialized
// before thread_.
MapRenderer::MapRenderer(int threads, QObject* parent)
    : QObject(parent), painter_(threads), thread_([this] { Run(); })
{
}

MapRenderer::~MapRenderer()
{
    {
        // Setting quit_ under the lock keeps Run from missing it between its test and its sleep.
        // The join then waits for a drawing under way to end.
        const std::lock_guard lock(mutex_);
        quit_ = true;
        pending_.reset();
        giveUp_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t MapRenderer::Request(std::shared_ptr<const Document> document, const MapView& view,
                                   std::shared_ptr<const RecordMask> drawn, PictureStyle style)
{
    std::uint64_t request = 0;
    {
        const std::lock_guard lock(mutex_);
        request = ++lastRequest_;
        pending_ = Job{std::move(document), view, std::move(drawn), style, request};
        // With request 4 being drawn, request 5 replaces any waiting job and tells 4 to stop.
        // Should 4 complete all the same, its number is no longer the newest and it is not
        // delivered.
        if (drawing_)
            giveUp_ = true;
    }
    wake_.notify_all();
    return request;
}

void MapRenderer::Cancel()
{
    std::unique_lock lock(mutex_);
    ++lastRequest_; // a drawing that ends from now on is not delivered
    pending_.reset();
    // A Finished signal already on its way may therefore find nothing to take.
    finishedPicture_.reset();
    if (drawing_)
        giveUp_ = true;
    finished_.wait(lock, [this] { return !drawing_; });
}

std::optional<MapRenderer::Picture> MapRenderer::TakeFinished()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(finishedPicture_, std::nullopt);
}

std::optional<MapRenderer::Picture> MapRenderer::WaitFinished(std::uint64_t request, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // A newer picture also answers an older request: waiting for 4 accepts 5, while 3 stays in its
    // slot.
    finished_.wait_for(lock, timeout,
                       [&] { return finishedPicture_ && finishedPicture_->Request >= request; });
    if (!finishedPicture_ || finishedPicture_->Request < request)
        return std::nullopt;
    return std::exchange(finishedPicture_, std::nullopt);
}

void MapRenderer::Recycle(QImage image)
{
    const std::lock_guard lock(mutex_);
    // Run matches the spare image by size alone, so its format has to be checked here.
    if (!image.isNull() && image.format() == QImage::Format_RGB32)
        spare_ = std::move(image);
}

bool MapRenderer::Busy() const
{
    const std::lock_guard lock(mutex_);
    return drawing_ || pending_.has_value();
}

void MapRenderer::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_)
            return;
        Job job = std::move(*pending_);
        pending_.reset();
        drawing_ = true;
        // Cleared under the same lock that takes the job, so a stop asked for later is not lost.
        giveUp_ = false;
        Picture picture;
        const ScreenMapping mapping = ScreenMapping(job.View, job.Drawn).ForPicture(job.Style);
        // Fresh memory is dear: a picture replaced or a drawing given up leaves its image to
        // the next drawing of its size.
        if (spare_.width() == mapping.Width && spare_.height() == mapping.Height)
            picture.Image = std::exchange(spare_, QImage());
        lock.unlock();

        picture.View = job.View;
        picture.Style = job.Style;
        picture.Request = job.Request;
        // Stays true for an empty box and after an exception, so the newest request is still
        // answered, with no image or with Error set.
        bool complete = true;
        if (mapping.Width > 0 && mapping.Height > 0) {
            try {
                if (picture.Image.isNull())
                    picture.Image = QImage(mapping.Width, mapping.Height, QImage::Format_RGB32);
                if (picture.Image.isNull())
                    throw std::bad_alloc();
                picture.Image.setDevicePixelRatio(job.Style.Ratio);
                PaintStop stop;
                stop.Flag = &giveUp_;
                complete = painter_.Paint(picture.Image, job.Source->Layers(), mapping, stop);
            } catch (...) {
                picture.Error = std::current_exception();
            }
        }
        job.Source.reset(); // before the drawing counts as ended: Cancel promises no document is held

        lock.lock();
        drawing_ = false;
        const bool deliver = complete && job.Request == lastRequest_;
        if (deliver)
            finishedPicture_ = std::move(picture);
        else if (!picture.Image.isNull())
            spare_ = std::move(picture.Image);
        finished_.notify_all();
        if (deliver) {
            // A slot connected directly runs on this thread and may call TakeFinished, which would
            // deadlock if the mutex were still held.
            lock.unlock();
            emit Finished();
            lock.lock();
        }
    }
}

} // namespace quenby
