#include "parallel_map_painter.h"

#include "device_pixels.h"
#include "helper_threads.h"
#include "line_stamps.h"
#include "map_style.h"
#include "marker_layer.h"
#include "pixel_converter.h"
#include "record_grid.h"
#include "record_pixels.h"
#include "smooth_stamps.h"
#include "vector_state.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace quenby {

namespace {

constexpr int RecordsPerRun = 2048;
constexpr int NearRecordsPerRun = 64; // at least, in the runs of the records near a view
constexpr int SlotCount = 8;          // runs converted ahead of the drawing, at most
constexpr int RunsForHelpers = 4;     // lists of fewer runs are painted by the calling thread alone
constexpr int FlagInterval = 64;      // records between two looks at the stop flag
constexpr int DeadlineInterval = 1024; // records between two looks at the clock

// Box pixels, grown without filling the room first: nearly all of it is written at once.
class PointBuffer {
public:
    PointBuffer() = default;
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;

    std::size_t size() const { return size_; }
    const QPoint* data() const { return data_.get(); }
    const QPoint& operator[](std::size_t i) const { return data_.get()[i]; }
    void clear() { size_ = 0; }
    // Room for n points after the first size(); Commit says how many of them were written.
    QPoint* Room(std::size_t n)
    {
        if (size_ + n > capacity_)
            Grow(size_ + n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void push_back(QPoint p)
    {
        *Room(1) = p;
        ++size_;
    }

private:
    struct Free {
        void operator()(QPoint* p) const { std::free(p); }
    };
    void Grow(std::size_t needed)
    {
        const std::size_t capacity = std::max({needed, 2 * capacity_, std::size_t{4096}});
        // QPoint is trivially copyable: malloc'd room holds its objects as they are written.
        auto* grown = static_cast<QPoint*>(std::malloc(capacity * sizeof(QPoint)));
        if (!grown)
            throw std::bad_alloc();
        if (size_ > 0)
            std::memcpy(static_cast<void*>(grown), data_.get(), size_ * sizeof(QPoint));
        data_.reset(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<QPoint, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One run of records in box pixels, ready to draw: the parts as consecutive point counts in
// Points; for a point list every entry of Points is one marker.
struct ConvertedRun {
    PointBuffer Points;
    std::vector<int> PartSizes;
    bool Complete = false; // false when the stop came before the run's last record
};

bool StopDue(const PaintStop& stop, int index)
{
    // A list of fewer records than DeadlineInterval never looks at the clock, so that a small
    // map is never given up for a thread that was merely not scheduled.
    if (index % DeadlineInterval == DeadlineInterval - 1 && stop.DeadlinePassed())
        return true;
    return index % FlagInterval == 0 && stop.FlagRaised();
}

// Appends the box pixels of part to out, dropping a point that falls on the pixel of the point
// kept before it. A part that keeps fewer than MinDrawnPixels points leaves no mark and is not
// appended. A long part is converted in slices with a look at the stop between them, so that a
// record of millions of points is given up too; false then. pixels: a PixelConverter, or the
// SquarePixels of the part's record.
template <class Pixels>
bool AppendPart(std::span<const TPoint> part, const Pixels& pixels, const PaintStop& stop, ConvertedRun& out)
{
    QPoint* room = out.Points.Room(part.size());
    const std::span<const TPoint> first = part.first(std::min(part.size(), PointsPerLook));
    std::size_t n = pixels.ConvertPart(first, room);
    for (std::size_t at = first.size(); at < part.size(); at += PointsPerLook) {
        if (stop.Due())
            return false;
        n = pixels.AppendPart(part.subspan(at, std::min(PointsPerLook, part.size() - at)), room, n);
    }
    if (n >= MinDrawnPixels) {
        out.Points.Commit(n);
        out.PartSizes.push_back(static_cast<int>(n));
    }
    return true;
}

// Appends the course that a record DrawnAsBox is drawn as.
void AppendBox(QPoint a, QPoint b, ConvertedRun& out)
{
    BoxCourse course;
    const int n = CourseOfBox(a, b, course);
    std::copy_n(course.begin(), n, out.Points.Room(static_cast<std::size_t>(n)));
    out.Points.Commit(static_cast<std::size_t>(n));
    out.PartSizes.push_back(n);
}

// A record found to leave a mark, ahead of converting it.
struct MarkingRecord {
    const TPolyRec* Record;
    RecordPixels Pixels;
    QPoint A, B; // of its box's corners
};
// Records looked at before the first of them is converted: the points that those leaving a mark
// need are asked of memory meanwhile, which they are mostly not in (seen from far away most
// records between them leave none).
constexpr int LookAhead = 32;

// Asks memory for the first lines of points, up to AskedLines of them: converting the points
// waits on memory far more than it computes, and asked for the records ahead at once they
// arrive together. Always inlined: GCC takes a function that only prefetches for one without
// effect, and drops the calls to it.
constexpr std::size_t CacheLine = 64;
constexpr std::size_t AskedLines = 16;
[[gnu::always_inline]] inline void AskForPoints(std::span<const TPoint> points)
{
    const auto* line = reinterpret_cast<const char*>(points.data());
    const auto* const end = reinterpret_cast<const char*>(points.data() + points.size());
    for (std::size_t i = 0; line < end && i < AskedLines; line += CacheLine, ++i)
        __builtin_prefetch(line);
}

// Records looked at ahead of converting them: those that leave a mark are noted, and the points
// they need are asked of memory, until the noted records are converted together.
class LookingAhead {
public:
    // edges: where the picture's columns and rows begin, or nullptr to search them for each
    // record; small: how the picture draws small polylines.
    LookingAhead(const ScreenMapping& mapping, const PixelEdges* edges, SmallPolylines small, const PaintStop& stop,
                 ConvertedRun& out)
        : mapping_(mapping), pixels_(mapping, edges), small_(small), stop_(stop), out_(out)
    {
    }

    // Looks at record i of the list.
    void LookAt(int i, const TPolyRec& record)
    {
        if (!mapping_.Shows(i, record.Bounds))
            return;
        MarkingRecord& next = marking_[found_];
        next.Pixels = PixelsOf(record, pixels_, small_, next.A, next.B);
        if (next.Pixels == RecordPixels::One)
            return;
        next.Record = &record;
        ++found_;
        if (next.Pixels != RecordPixels::Box)
            AskForPoints(record.Points);
    }

    // Converts the records noted since the last call, in the order they were looked at; false
    // when the stop came first.
    bool ConvertNoted()
    {
        const std::size_t found = std::exchange(found_, 0);
        for (const MarkingRecord& m : std::span(marking_).first(found)) {
            if (m.Pixels == RecordPixels::Box) {
                AppendBox(m.A, m.B, out_);
                continue;
            }
            const auto appendParts = [&](const auto& placed) {
                for (const std::span<const TPoint> part : m.Record->ValidParts())
                    if (!AppendPart(part, placed, stop_, out_))
                        return false;
                return true;
            };
            const bool appended = m.Pixels == RecordPixels::Square
                                      ? appendParts(SquarePixels(m.Record->Bounds, m.A, m.B, pixels_))
                                      : appendParts(pixels_);
            if (!appended)
                return false;
        }
        return true;
    }

private:
    const ScreenMapping& mapping_;
    const PixelConverter pixels_;
    const SmallPolylines small_;
    const PaintStop& stop_;
    ConvertedRun& out_;
    std::array<MarkingRecord, LookAhead> marking_;
    std::size_t found_ = 0;
};

// Converts records first..last - 1 of list into out.
void ConvertPolys(const TESRIPolyList& list, int first, int last, const ScreenMapping& mapping,
                  const PixelEdges& edges, SmallPolylines small, const PaintStop& stop, ConvertedRun& out)
{
    LookingAhead ahead(mapping, &edges, small, stop, out);
    for (int i = first; i < last;) {
        const std::span<const TPolyRec> records = list.RecordsFrom(i);
        const int end = static_cast<int>(std::min<std::int64_t>(last, i + static_cast<std::int64_t>(records.size())));
        for (const TPolyRec* record = records.data(); i < end;) {
            for (const int looked = std::min(end, i + LookAhead); i < looked; ++i, ++record) {
                if (StopDue(stop, i))
                    return;
                ahead.LookAt(i, *record);
            }
            if (!ahead.ConvertNoted())
                return;
        }
    }
    out.Complete = true;
}

// Converts the records of list numbered in indices (ascending), the first of which is at
// position first of the records to paint, into out. edges as for LookingAhead.
void ConvertPolysAt(const TESRIPolyList& list, std::span<const int> indices, int first, const ScreenMapping& mapping,
                    const PixelEdges* edges, SmallPolylines small, const PaintStop& stop, ConvertedRun& out)
{
    LookingAhead ahead(mapping, edges, small, stop, out);
    // The records lie apart in the list: those of the next look ahead are asked of memory first.
    for (std::size_t k = 0; k < std::min(indices.size(), std::size_t{LookAhead}); ++k)
        __builtin_prefetch(list.Get(indices[k]));
    for (std::size_t k = 0; k < indices.size();) {
        for (std::size_t j = k + LookAhead; j < std::min(indices.size(), k + 2 * LookAhead); ++j)
            __builtin_prefetch(list.Get(indices[j]));
        for (const std::size_t looked = std::min(indices.size(), k + LookAhead); k < looked; ++k) {
            if (StopDue(stop, first + static_cast<int>(k)))
                return;
            ahead.LookAt(indices[k], *list.Get(indices[k]));
        }
        if (!ahead.ConvertNoted())
            return;
    }
    out.Complete = true;
}

void ConvertPoints(const TESRIPointList& list, int first, int last, const ScreenMapping& mapping,
                   const PaintStop& stop, ConvertedRun& out)
{
    const PixelConverter pixels(mapping);
    for (int i = first; i < last;) {
        const std::span<const TPointRec> records = list.PointsFrom(i);
        const int end = static_cast<int>(std::min<std::int64_t>(last, i + static_cast<std::int64_t>(records.size())));
        for (const TPointRec* record = records.data(); i < end; ++i, ++record) {
            if (StopDue(stop, i))
                return;
            const TPoint p{record->X, record->Y};
            if (!mapping.Shows(i, p))
                continue;
            out.Points.push_back(pixels(p));
        }
    }
    out.Complete = true;
}

// Places the markers of points first..last - 1 into markers, each numbered by its index + 1;
// false when the stop came first.
bool PlacePoints(const TESRIPointList& list, int first, int last, const ScreenMapping& mapping, const PaintStop& stop,
                 MarkerLayer& markers)
{
    ClearUpperVectorHalves(); // Qt may have drawn on this thread since (a marker layer learning its stamp)
    // A filter's mask read without a jump on what it holds (records past its end are not drawn).
    const RecordMask* const mask = mapping.Drawn.get();
    const std::size_t maskSize = mask ? mask->size() : 0;
    const PixelConverter pixels(mapping);
    for (int i = first; i < last;) {
        const std::span<const TPointRec> records = list.PointsFrom(i);
        const int end = static_cast<int>(std::min<std::int64_t>(last, i + static_cast<std::int64_t>(records.size())));
        for (const TPointRec* record = records.data(); i < end; ++i, ++record) {
            if (StopDue(stop, i))
                return false;
            const TPoint p{record->X, record->Y};
            if (!PointInView(p, mapping.View))
                continue;
            const auto index = static_cast<std::size_t>(i);
            const bool drawn = !mask || (index < maskSize && (*mask)[index] != 0);
            markers.Place(pixels(p), static_cast<std::uint32_t>(i) + 1, drawn);
        }
    }
    return true;
}

// Every thread converts runs of points and places their markers into a layer of its own, each
// marker numbered by its record; the layers are joined by those numbers, so that the picture
// is that of drawing the markers in list order. Runs are taken in ascending order by every
// thread, so within a layer the numbers grow. markers[0] is the calling thread's, markers[t + 1]
// helper t's. False when the stop came first; rethrows what a helper threw.
bool PlaceMarkersApart(const TESRIPointList& list, int count, const ScreenMapping& mapping, const PaintStop& stop,
                       std::span<MarkerLayer* const> markers, HelperThreads& helpers)
{
    const int runCount = static_cast<int>((std::int64_t{count} + RecordsPerRun - 1) / RecordsPerRun);
    std::atomic<int> next{0};
    std::atomic<bool> givenUp{false};
    const auto work = [&](MarkerLayer& layer) {
        for (;;) {
            const int run = next.fetch_add(1, std::memory_order_relaxed);
            if (run >= runCount || givenUp.load(std::memory_order_relaxed))
                return;
            const int first = run * RecordsPerRun;
            const int last = static_cast<int>(std::min<std::int64_t>(std::int64_t{first} + RecordsPerRun, count));
            if (!PlacePoints(list, first, last, mapping, stop, layer)) {
                givenUp = true;
                return;
            }
        }
    };
    std::vector<std::exception_ptr> errors(markers.size());
    const std::function<void(int)> job = [&](int helper) {
        const auto t = static_cast<std::size_t>(helper) + 1;
        try {
            work(*markers[t]);
        } catch (...) {
            errors[t] = std::current_exception();
            givenUp = true;
        }
    };
    bool started = false;
    try {
        helpers.Start(job);
        started = true;
        work(*markers[0]);
    } catch (...) {
        givenUp = true;
        if (started)
            helpers.Wait();
        throw;
    }
    helpers.Wait();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    if (givenUp)
        return false;
    for (std::size_t t = 1; t < markers.size(); ++t)
        markers[0]->TakeOver(*markers[t]);
    return true;
}

enum class Shape { Polygons, Polylines, Points };

// Draws a polyline of count pixels in pieces of PointsPerLook segments, each piece starting at
// the last pixel of the one before, with a look at the flag between them: one pixel set twice,
// the same picture. False when the flag came first.
bool DrawLongPolyline(QPainter& painter, const QPoint* points, int count, PictureStyle style, const PaintStop& stop)
{
    const int step = static_cast<int>(PointsPerLook);
    for (int at = 0; at + 1 < count; at += step) {
        if (at > 0 && stop.FlagRaised())
            return false;
        DrawPart(painter, points + at, std::min(step + 1, count - at), false, style);
    }
    return true;
}

// Draws a converted run as MapPainter draws its records, its markers into markers where there
// is a layer for them; false when the stop came first.
bool DrawRun(QPainter& painter, MarkerLayer* markers, LineStamps* stamps, SmoothStamps* smoothStamps,
             const ConvertedRun& run, Shape shape, PictureStyle style, const PaintStop& stop)
{
    if (shape == Shape::Points) {
        for (std::size_t i = 0; i < run.Points.size(); ++i) {
            if (i % FlagInterval == FlagInterval - 1 && stop.FlagRaised())
                return false;
            if (markers)
                markers->Place(run.Points[i]);
            else
                DrawMarker(painter, run.Points[i], style.Ratio);
        }
        return true;
    }
    const QPoint* points = run.Points.data();
    for (std::size_t j = 0; j < run.PartSizes.size(); ++j) {
        if (j % FlagInterval == FlagInterval - 1 && stop.FlagRaised())
            return false;
        const int n = run.PartSizes[j];
        if ((stamps && stamps->Draw(points, n)) || (smoothStamps && smoothStamps->Draw(points, n))) {
            // stamped
        } else if (shape == Shape::Polylines && n > static_cast<int>(PointsPerLook)) {
            if (!DrawLongPolyline(painter, points, n, style, stop))
                return false;
        } else {
            DrawPart(painter, points, n, shape == Shape::Polygons, style);
        }
        points += n;
    }
    return true;
}

} // namespace

// The runs in flight: run r is converted into slot r % SlotCount once run r - SlotCount has
// been drawn, so converting never gets more than SlotCount runs ahead of the drawing.
struct ParallelMapPainter::Runs {
    std::array<ConvertedRun, SlotCount> Slots;

    std::mutex Mutex;
    std::condition_variable Changed;
    int RunCount = 0;
    int NextToConvert = 0;
    int Drawn = 0;
    std::array<bool, SlotCount> Ready{};
    bool Quit = false;
    std::exception_ptr HelperError;

    void Reset(int runCount)
    {
        RunCount = runCount;
        NextToConvert = 0;
        Drawn = 0;
        Ready.fill(false);
        Quit = false;
        HelperError = nullptr;
    }

    // Takes the next run to convert when one is due and its slot is free; -1 otherwise.
    int Claim()
    {
        if (NextToConvert >= RunCount || NextToConvert >= Drawn + SlotCount)
            return -1;
        return NextToConvert++;
    }
};

ParallelMapPainter::ParallelMapPainter(int threads)
    : threads_(std::max(1, threads)), runs_(std::make_unique<Runs>()), helpers_(std::make_unique<HelperThreads>(threads_ - 1))
{
}

ParallelMapPainter::~ParallelMapPainter() = default;

bool ParallelMapPainter::Paint(QImage& target, const MapLayers& layers, const MapView& view, const PaintStop& stop)
{
    return Paint(target, layers, ScreenMapping(view), stop);
}

bool ParallelMapPainter::Paint(QImage& target, const MapLayers& layers, const ScreenMapping& mapping,
                               const PaintStop& stop)
{
    const DevicePixels devicePixels(target);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, mapping.Width, mapping.Height, QColor::fromRgb(MapBackgroundColor));
    ClearUpperVectorHalves();
    if (!mapping.Fitted())
        return true;

    UseMapStyle(painter, mapping.Style,
                layers.Shown() == TESRIDataSet::Shown::Points  ? MapShapes::Markers
                : layers.Shown() == TESRIDataSet::Shown::Lines ? MapShapes::Polylines
                                                               : MapShapes::Polygons);

    Shape shape = Shape::Points;
    int count = 0;
    const TESRIPolyList* polys = nullptr;
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons:
        shape = Shape::Polygons;
        polys = layers.Shapes();
        count = polys->Count();
        break;
    case TESRIDataSet::Shown::Lines:
        shape = Shape::Polylines;
        polys = layers.Lines();
        count = polys->Count();
        break;
    case TESRIDataSet::Shown::Points:
        count = layers.Points()->Count();
        break;
    case TESRIDataSet::Shown::None:
        return true;
    }
    // How small polylines are drawn; all but FromPoints: polylines drawn with the one-pixel pen
    // (widened afterwards or not), sharp or smooth.
    const SmallPolylines small =
        shape == Shape::Polylines ? SmallPolylinesOf(mapping.Style) : SmallPolylines::FromPoints;
    const bool onePixelPolylines = small != SmallPolylines::FromPoints;
    // A view of a small part of the map looks only at the records filed near it.
    const LazyRecordGrid* grid = layers.Grid();
    const bool near = polys && grid && grid->List() == polys && grid->Near(mapping.View, stop, near_, nearMarks_);
    // The records near a view are few and mostly drawn at length: shorter runs let a helper
    // convert while the drawing goes on.
    int recordsPerRun = RecordsPerRun;
    if (near) {
        count = static_cast<int>(near_.size());
        recordsPerRun = std::clamp(count / (2 * RunsForHelpers), NearRecordsPerRun, RecordsPerRun);
    }
    // Finding where every column and row of the picture begins costs about what searching them
    // costs a few thousand records on a few pixels; fewer records than that search for themselves.
    const bool searchEdges = polys && (!near || count >= 4 * (mapping.Width + mapping.Height));
    const PixelEdges edges = searchEdges ? PixelConverter(mapping).Edges(mapping.Width, mapping.Height) : PixelEdges{};
    const auto convert = [&](int run, ConvertedRun& out) {
        // On the calling thread Qt has drawn the runs before.
        ClearUpperVectorHalves();
        out.Points.clear();
        out.PartSizes.clear();
        out.Complete = false;
        const int first = run * recordsPerRun;
        const int last = static_cast<int>(std::min<std::int64_t>(std::int64_t{first} + recordsPerRun, count));
        if (near)
            ConvertPolysAt(*polys, std::span<const int>(near_).subspan(static_cast<std::size_t>(first),
                                                                       static_cast<std::size_t>(last - first)),
                           first, mapping, searchEdges ? &edges : nullptr, small, stop, out);
        else if (polys)
            ConvertPolys(*polys, first, last, mapping, edges, small, stop, out);
        else
            ConvertPoints(*layers.Points(), first, last, mapping, stop, out);
    };

    // Markers by the thousand mostly land on one another: the layer draws each pixel once.
    // Smooth markers blend with what lies under them, which the layer's one colour per pixel
    // cannot: they are drawn one by one.
    MarkerLayer* markers = nullptr;
    if (shape == Shape::Points && !mapping.Style.Smooth && MarkerLayer::Suits(target.size())) {
        if (!markers_)
            markers_ = std::make_unique<MarkerLayer>(target.size(), mapping.Style.Ratio);
        else
            markers_->Reset(target.size(), mapping.Style.Ratio);
        markers = markers_.get();
    }
    LineStamps* stamps = nullptr;
    const auto finish = [&] {
        if (stamps)
            stamps->End();
        if (shape == Shape::Polylines && WidensPolylines(mapping.Style)) {
            painter.end();
            WidenDark(target);
        }
        if (!markers)
            return;
        painter.end();
        markers->DrawInto(target);
    };

    const int runCount = static_cast<int>((std::int64_t{count} + recordsPerRun - 1) / recordsPerRun);
    if (markers && threads_ > 1 && runCount >= RunsForHelpers) {
        std::vector<MarkerLayer*> apart{markers};
        helperMarkers_.resize(static_cast<std::size_t>(threads_ - 1));
        for (std::unique_ptr<MarkerLayer>& helper : helperMarkers_) {
            if (!helper)
                helper = std::make_unique<MarkerLayer>(target.size(), mapping.Style.Ratio);
            else
                helper->Reset(target.size(), mapping.Style.Ratio);
            apart.push_back(helper.get());
        }
        if (!PlaceMarkersApart(*layers.Points(), count, mapping, stop, apart, *helpers_))
            return false;
        finish();
        return true;
    }

    // Small polylines are stamped where their shape was drawn before (all of them in the one
    // opaque pen: the order they come in makes no difference). The stamps are drawn with the
    // one-pixel pen, so only pictures whose polylines take that pen use them (at ratios from
    // 1.5 the picture is widened afterwards, stamps and all); smooth lines blend, so they are
    // always drawn.
    if (onePixelPolylines && !mapping.Style.Smooth && LineStamps::Suits(target)) {
        if (!stamps_)
            stamps_ = std::make_unique<LineStamps>();
        stamps = stamps_.get();
        stamps->Begin(target);
    }
    // Small smoothed polylines are blended from the coverage Qt gave their shape before, in
    // drawing order, exactly as Qt blends them.
    SmoothStamps* smoothStamps = nullptr;
    if (onePixelPolylines && mapping.Style.Smooth && SmoothStamps::Suits(target)) {
        if (!smoothStamps_)
            smoothStamps_ = std::make_unique<SmoothStamps>();
        smoothStamps = smoothStamps_.get();
        smoothStamps->Begin(target, mapping.Style);
    }
    const struct StampsEnd {
        LineStamps* stamps;
        SmoothStamps* smoothStamps;
        ~StampsEnd()
        {
            if (stamps)
                stamps->End();
            if (smoothStamps)
                smoothStamps->End();
        }
    } stampsEnd{stamps, smoothStamps};

    Runs& runs = *runs_;
    if (threads_ == 1 || runCount < RunsForHelpers) {
        for (int r = 0; r < runCount; ++r) {
            ConvertedRun& slot = runs.Slots[0];
            convert(r, slot);
            if (!slot.Complete || !DrawRun(painter, markers, stamps, smoothStamps, slot, shape, mapping.Style, stop))
                return false;
        }
        finish();
        return true;
    }

    runs.Reset(runCount);
    const auto helper = [&] {
        std::unique_lock lock(runs.Mutex);
        for (;;) {
            int run = -1;
            runs.Changed.wait(lock, [&] { return runs.Quit || runs.NextToConvert >= runs.RunCount || (run = runs.Claim()) >= 0; });
            if (run < 0)
                return;
            lock.unlock();
            try {
                convert(run, runs.Slots[static_cast<std::size_t>(run % SlotCount)]);
            } catch (...) {
                lock.lock();
                runs.HelperError = std::current_exception();
                runs.Quit = true;
                runs.Changed.notify_all();
                return;
            }
            lock.lock();
            runs.Ready[static_cast<std::size_t>(run % SlotCount)] = true;
            runs.Changed.notify_all();
        }
    };
    const std::function<void(int)> helperJob = [&](int) { helper(); };
    bool started = false;
    const auto stopHelpers = [&] {
        {
            const std::lock_guard lock(runs.Mutex);
            runs.Quit = true;
        }
        runs.Changed.notify_all();
        if (std::exchange(started, false))
            helpers_->Wait();
    };
    bool complete = true;
    try {
        helpers_->Start(helperJob);
        started = true;
        std::unique_lock lock(runs.Mutex);
        while (runs.Drawn < runs.RunCount && !runs.Quit) {
            const auto slot = static_cast<std::size_t>(runs.Drawn % SlotCount);
            if (runs.Ready[slot]) {
                lock.unlock();
                const ConvertedRun& converted = runs.Slots[slot];
                const bool drawn =
                    converted.Complete && DrawRun(painter, markers, stamps, smoothStamps, converted, shape, mapping.Style, stop);
                lock.lock();
                if (!drawn) {
                    complete = false;
                    break;
                }
                runs.Ready[slot] = false;
                ++runs.Drawn;
                runs.Changed.notify_all();
            } else if (const int run = runs.Claim(); run >= 0) {
                // The next run to draw is still being converted elsewhere: convert one meanwhile.
                lock.unlock();
                convert(run, runs.Slots[static_cast<std::size_t>(run % SlotCount)]);
                lock.lock();
                runs.Ready[static_cast<std::size_t>(run % SlotCount)] = true;
            } else {
                runs.Changed.wait(lock);
            }
        }
    } catch (...) {
        stopHelpers();
        throw;
    }
    stopHelpers();
    if (runs.HelperError)
        std::rethrow_exception(runs.HelperError);
    if (!complete || runs.Drawn != runs.RunCount)
        return false;
    finish();
    return true;
}

} // namespace quenby
