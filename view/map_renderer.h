#pragma once

#include "parallel_map_painter.h"
#include "view_transform.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quenby {

class Document;

// Draws map pictures on a thread of its own, so that the thread that asks never waits for a
// drawing. A request names a document and a view; a newer request gives up the drawing of an
// older one (between records, or within a record of many points, in a millisecond or so), and
// only the newest request's picture is delivered. Pictures are those of ParallelMapPainter, pixel for pixel MapPainter's.
class MapRenderer : public QObject {
    Q_OBJECT
public:
    // A finished drawing: the picture (view.Width x view.Height box pixels in the device pixels
    // of Style's ratio, which the image carries as its device pixel ratio; Format_RGB32; null
    // for an empty box), the view it shows and the number of the request it answers. Error
    // holds what the drawing threw; the picture then holds what was drawn by then.
    struct Picture {
        QImage Image;
        MapView View;
        PictureStyle Style;
        std::uint64_t Request = 0;
        std::exception_ptr Error;
    };

    // threads: as for ParallelMapPainter.
    explicit MapRenderer(int threads = 2, QObject* parent = nullptr);
    // Gives up any drawing and ends the thread.
    ~MapRenderer() override;

    // Asks for the picture of document as view sees it, of the records drawn says (null: all),
    // in style; the renderer shares the document until the drawing is done or given up.
    // Returns the request's number, larger than any before.
    std::uint64_t Request(std::shared_ptr<const Document> document, const MapView& view,
                          std::shared_ptr<const RecordMask> drawn = nullptr, PictureStyle style = {});
    // Gives up every request and waits until the drawing thread holds no document; a picture
    // finished before is dropped too. Afterwards no Finished comes for earlier requests' pictures.
    void Cancel();
    // The newest finished picture not yet taken.
    std::optional<Picture> TakeFinished();
    // Waits up to timeout for a picture of request (or a newer one) and takes it.
    std::optional<Picture> WaitFinished(std::uint64_t request, std::chrono::milliseconds timeout);
    // True while a request is waiting or being drawn.
    bool Busy() const;
    // Hands back an image no longer needed (the picture a newer one replaced): the next drawing
    // of its size paints into it rather than into fresh memory, which is dear.
    void Recycle(QImage image);

signals:
    // A picture is ready for TakeFinished. Emitted on the drawing thread: connect across threads.
    void Finished();

private:
    struct Job {
        std::shared_ptr<const Document> Source;
        MapView View;
        std::shared_ptr<const RecordMask> Drawn;
        PictureStyle Style;
        std::uint64_t Request = 0;
    };

    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // a job came, or the end
    std::condition_variable finished_;  // a drawing ended
    std::optional<Job> pending_;
    std::optional<Picture> finishedPicture_;
    std::uint64_t lastRequest_ = 0;
    bool drawing_ = false;
    bool quit_ = false;
    std::atomic<bool> giveUp_{false}; // raised to stop the drawing in progress
    QImage spare_;                    // an image for the next drawing of its size
    ParallelMapPainter painter_;      // used on the drawing thread only
    std::thread thread_;
};

} // namespace quenby
