// Painting the 1 GiB polyline data set into a 643 x 344 buffer, alternately in one run: at the
// fitted view by one thread (MapPainter) and by two (ParallelMapPainter), against converting
// every point to screen coordinates once, and zoomed in 8x and 64x about the centre by two
// threads. The two painters' pictures are compared pixel for pixel. The first zoomed paint also
// files where the records lie, once for the document; it is given apart. The cost of giving up
// a two-thread paint: from the raising of the flag to the paint's return.
#include "bench_data.h"
#include "measure.h"

#include "view/document.h"
#include "view/map_painter.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Width = 643;
constexpr int Height = 344;
constexpr int Rounds = 5;

// Every point of the shown list through MapToScreen once, nothing else.
std::uint64_t ConvertAllPoints(const MapLayers& layers, const MapView& view)
{
    const TRect v = GetViewRect(view);
    std::uint64_t sum = 0;
    const TESRIPolyList* list = layers.Shown() == TESRIDataSet::Shown::Polygons
                                    ? static_cast<const TESRIPolyList*>(layers.Shapes())
                                    : layers.Lines();
    for (int i = 0; i < list->Count(); ++i)
        for (const TPoint& p : list->Get(i)->Points) {
            const TPoint s = MapToScreen(p, v, view.Scale, view.Height);
            sum += static_cast<std::uint32_t>(s.X) ^ static_cast<std::uint32_t>(s.Y);
        }
    return sum;
}

// Milliseconds from raising the stop flag, afterMs into a paint, to the paint's return; negative
// when the paint was done before.
double CancelMs(ParallelMapPainter& painter, QImage& image, const MapLayers& layers, const MapView& view, int afterMs)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> flag{false};
    Clock::time_point raised;
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        raised = Clock::now();
        flag = true;
    });
    painter.Paint(image, layers, view, PaintStop{&flag});
    const Clock::time_point returned = Clock::now();
    raiser.join();
    return std::chrono::duration<double, std::milli>(returned - raised).count();
}

MapView Zoomed(MapView view, double factor)
{
    view.Scale *= factor;
    return view;
}

void PaintAgainstConvert(benchmark::State& state)
{
    const Document document(MainFile("polylines"));
    const MapLayers& layers = document.Layers();
    const MapView fitted = FitToExtent(*document.Extent(), Width, Height, 0);
    QImage single(Width, Height, QImage::Format_RGB32);
    QImage split(Width, Height, QImage::Format_RGB32);
    MapPainter painter;
    ParallelMapPainter twoThreads(2);

    for (auto _ : state) {
        std::vector<double> convert, fit, fit2, zoom8, zoom64;
        double firstZoom8 = 0;
        bool identical = true;
        for (int round = 0; round <= Rounds; ++round) {
            const double c = Seconds([&] { benchmark::DoNotOptimize(ConvertAllPoints(layers, fitted)); });
            const double f = Seconds([&] { painter.Paint(single, layers, fitted); });
            const double f2 = Seconds([&] { twoThreads.Paint(split, layers, fitted); });
            identical = identical && single == split;
            const double z8 = Seconds([&] { twoThreads.Paint(split, layers, Zoomed(fitted, 8)); });
            const double z64 = Seconds([&] { twoThreads.Paint(split, layers, Zoomed(fitted, 64)); });
            if (round == 0) {
                firstZoom8 = z8;
                continue; // warm-up
            }
            convert.push_back(c);
            fit.push_back(f);
            fit2.push_back(f2);
            zoom8.push_back(z8);
            zoom64.push_back(z64);
        }
        painter.Paint(single, layers, Zoomed(fitted, 64));
        identical = identical && single == split;
        if (!identical)
            state.SkipWithError("the two painters' pictures differ");
        double cancelMax = 0;
        for (int afterMs = 10; afterMs <= 100; afterMs += 10)
            cancelMax = std::max(cancelMax, CancelMs(twoThreads, split, layers, fitted, afterMs));

        const double fitSeconds = Median(fit);
        const double fit2Seconds = Median(fit2);
        state.SetIterationTime(fit2Seconds);
        state.counters["convert_ms"] = 1e3 * Median(convert);
        state.counters["fitted1_ms"] = 1e3 * fitSeconds;
        state.counters["fitted2_ms"] = 1e3 * fit2Seconds;
        state.counters["zoom8_ms"] = 1e3 * Median(zoom8);
        state.counters["zoom64_ms"] = 1e3 * Median(zoom64);
        state.counters["first_zoom8_ms"] = 1e3 * firstZoom8;
        state.counters["fitted1/convert"] = fitSeconds / Median(convert);
        state.counters["fitted1/convert_target"] = 2;
        state.counters["fitted2/fitted1"] = fit2Seconds / fitSeconds;
        state.counters["fitted2/fitted1_target"] = 0.6;
        state.counters["zoom64/fitted2"] = Median(zoom64) / fit2Seconds;
        state.counters["zoom64/fitted2_target"] = 0.05;
        state.counters["cancel_max_ms"] = cancelMax;
        state.counters["cancel_target_ms"] = 10;
    }
}

// The fitted picture of the 10 M point data set by two threads: ten million markers in a box of
// 220,000 pixels, where nearly every marker lands on one drawn before.
void PaintPoints(benchmark::State& state)
{
    const Document document(MainFile("points"));
    const MapView fitted = FitToExtent(*document.Extent(), Width, Height, 0);
    QImage image(Width, Height, QImage::Format_RGB32);
    ParallelMapPainter twoThreads(2);
    for (auto _ : state) {
        std::vector<double> fit;
        for (int round = 0; round <= Rounds; ++round) {
            const double f = Seconds([&] { twoThreads.Paint(image, document.Layers(), fitted); });
            if (round > 0)
                fit.push_back(f);
        }
        state.SetIterationTime(Median(fit));
        state.counters["points_fitted2_ms"] = 1e3 * Median(fit);
        state.counters["points_fitted2_target_ms"] = 100;
    }
}

} // namespace

BENCHMARK(PaintAgainstConvert)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintPoints)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
