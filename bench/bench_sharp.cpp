// The map at the screen's device pixel ratio and with smooth edges, on the 1 GiB polyline data
// set at the fitted view of a 643 x 344 box, by the window's two-thread painter, each pair
// painted alternately in one run: ratio 2 (four times the pixels) against ratio 1, and smooth
// edges on against off at ratio 1 and at ratio 2.
#include "bench_data.h"
#include "measure.h"

#include "view/document.h"
#include "view/map_painter.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Width = 643;
constexpr int Height = 344;
constexpr int Rounds = 5;

// A picture for mapping: its device pixels, carrying its ratio, as the map box makes it.
QImage PictureFor(const ScreenMapping& mapping)
{
    QImage image(mapping.Width, mapping.Height, QImage::Format_RGB32);
    image.setDevicePixelRatio(mapping.Style.Ratio);
    return image;
}

// Median seconds of two-thread paints in style a and in style b, painted alternately.
std::pair<double, double> Alternately(const Document& document, const ScreenMapping& fitted, PictureStyle a,
                                      PictureStyle b)
{
    const ScreenMapping first = fitted.ForPicture(a);
    const ScreenMapping second = fitted.ForPicture(b);
    QImage imageA = PictureFor(first);
    QImage imageB = PictureFor(second);
    ParallelMapPainter painter(2);
    std::vector<double> timesA, timesB;
    for (int round = 0; round <= Rounds; ++round) {
        const double ta = Seconds([&] { painter.Paint(imageA, document.Layers(), first); });
        const double tb = Seconds([&] { painter.Paint(imageB, document.Layers(), second); });
        if (round == 0)
            continue; // warm-up
        timesA.push_back(ta);
        timesB.push_back(tb);
    }
    return {Median(timesA), Median(timesB)};
}

// 1 when the two-thread painter's pictures in style are those of the reference painter, which
// has Qt draw every line, for the fitted view and views zoomed 4 and 32 times about its centre;
// 0 otherwise.
double SameAsReference(const Document& document, const MapView& fitted, PictureStyle style)
{
    ParallelMapPainter painter(2);
    for (const double zoom : {1.0, 4.0, 32.0}) {
        MapView view = fitted;
        view.Scale *= zoom;
        const ScreenMapping mapping = ScreenMapping(view).ForPicture(style);
        QImage reference = PictureFor(mapping);
        MapPainter().Paint(reference, document.Layers(), mapping);
        QImage painted = PictureFor(mapping);
        painter.Paint(painted, document.Layers(), mapping);
        if (painted != reference)
            return 0;
    }
    return 1;
}

void RatioTwoAgainstOne(benchmark::State& state)
{
    const Document document(MainFile("polylines"));
    const ScreenMapping fitted(FitToExtent(*document.Extent(), Width, Height, 0));
    for (auto _ : state) {
        const auto [one, two] = Alternately(document, fitted, {1, false}, {2, false});
        state.SetIterationTime(two);
        state.counters["ratio1_ms"] = 1e3 * one;
        state.counters["ratio2_ms"] = 1e3 * two;
        state.counters["ratio2/ratio1"] = two / one;
        state.counters["ratio2/ratio1_target"] = 1.6;
    }
}

void SmoothAgainstSharp(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    const Document document(MainFile("polylines"));
    const ScreenMapping fitted(FitToExtent(*document.Extent(), Width, Height, 0));
    for (auto _ : state) {
        const auto [sharp, smooth] = Alternately(document, fitted, {ratio, false}, {ratio, true});
        state.SetIterationTime(smooth);
        state.counters["sharp_ms"] = 1e3 * sharp;
        state.counters["smooth_ms"] = 1e3 * smooth;
        state.counters["smooth/sharp"] = smooth / sharp;
        state.counters["smooth/sharp_target"] = 2;
        state.counters["smooth_as_reference"] = SameAsReference(document, FitToExtent(*document.Extent(), Width, Height, 0), {ratio, true});
    }
}

} // namespace

BENCHMARK(RatioTwoAgainstOne)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothAgainstSharp)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
