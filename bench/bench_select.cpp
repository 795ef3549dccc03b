// Selecting a record on the 1 GiB polyline data set at the fitted view of a 643 x 344 map box:
// identifying the record under a click at twenty places of the box and at its four corners
// (where the map is empty every record is looked at: the dearest click), and the highlight's cost
// over a fitted paint (paint alone and paint with the highlight of the record with the most
// points, alternately). Then finding a text that no cell holds among the 10 million point
// records, a slice at a time as the window does, with the longest slice (how long the event
// loop waits at most).
#include "bench_data.h"
#include "measure.h"

#include "view/document.h"
#include "view/highlight_painter.h"
#include "view/identify.h"
#include "view/map_painter.h"
#include "view/record_search.h"
#include "view/view_transform.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Width = 643;
constexpr int Height = 344;
constexpr int Rounds = 5;
constexpr double IdentifyTargetMs = 100;
constexpr double HighlightTargetShare = 0.05; // of a fitted paint
constexpr std::chrono::milliseconds SliceTime{15}; // as the find box gives each slice
constexpr double SliceTargetMs = 50;

const Document& Polylines()
{
    static const Document document(MainFile("polylines"));
    return document;
}

// The record with the most points: the dearest to highlight.
int LargestRecord(const TESRIPolyList& list)
{
    int largest = 0;
    for (int i = 1; i < list.Count(); ++i)
        if (list.Get(i)->Points.size() > list.Get(largest)->Points.size())
            largest = i;
    return largest;
}

void IdentifyAtTheFittedView(benchmark::State& state)
{
    const Document& document = Polylines();
    const MapView fitted = FitToExtent(*document.Extent(), Width, Height, 0);
    std::vector<QPoint> clicks;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            clicks.emplace_back(Width * (2 * i + 1) / 10, Height * (2 * j + 1) / 8);
    for (const QPoint corner : {QPoint(0, 0), QPoint(Width - 1, 0), QPoint(0, Height - 1), QPoint(Width - 1, Height - 1)})
        clicks.push_back(corner);

    for (auto _ : state) {
        std::vector<std::vector<double>> perClick(clicks.size());
        int found = 0;
        for (int round = 0; round <= Rounds; ++round) {
            for (std::size_t c = 0; c < clicks.size(); ++c) {
                std::optional<int> hit;
                const double ms = 1e3 * Seconds([&] { hit = IdentifyAt(document.Layers(), ScreenMapping(fitted), clicks[c]); });
                if (round == 0) {
                    found += hit.has_value();
                    continue; // warm-up
                }
                perClick[c].push_back(ms);
            }
        }
        std::vector<double> medians;
        for (const std::vector<double>& times : perClick)
            medians.push_back(Median(times));
        const double worst = *std::max_element(medians.begin(), medians.end());
        state.SetIterationTime(worst / 1e3);
        state.counters["clicks"] = static_cast<double>(clicks.size());
        state.counters["clicks_on_a_record"] = found;
        state.counters["identify_median_ms"] = Median(medians);
        state.counters["identify_worst_ms"] = worst;
        state.counters["identify_target_ms"] = IdentifyTargetMs;
    }
}

void HighlightOverAFittedPaint(benchmark::State& state)
{
    const Document& document = Polylines();
    const MapLayers& layers = document.Layers();
    const MapView fitted = FitToExtent(*document.Extent(), Width, Height, 0);
    const int record = LargestRecord(*layers.Lines());
    QImage buffer(Width, Height, QImage::Format_RGB32);
    MapPainter painter;

    for (auto _ : state) {
        std::vector<double> plain, marked, alone;
        for (int round = 0; round <= Rounds; ++round) {
            const double p = Seconds([&] { painter.Paint(buffer, layers, fitted); });
            const double m = Seconds([&] {
                painter.Paint(buffer, layers, fitted);
                DrawHighlight(buffer, layers, ScreenMapping(fitted), record);
            });
            const double a = Seconds([&] { DrawHighlight(buffer, layers, ScreenMapping(fitted), record); });
            if (round == 0)
                continue; // warm-up
            plain.push_back(p);
            marked.push_back(m);
            alone.push_back(a);
        }
        state.SetIterationTime(Median(marked));
        state.counters["record_points"] = static_cast<double>(layers.Lines()->Get(record)->Points.size());
        state.counters["fitted_ms"] = 1e3 * Median(plain);
        state.counters["fitted_with_highlight_ms"] = 1e3 * Median(marked);
        state.counters["highlight_alone_ms"] = 1e3 * Median(alone);
        // Measured whole, the two paints differ by the machine's noise more than by the highlight.
        state.counters["with/without"] = Median(marked) / Median(plain);
        state.counters["highlight/fitted"] = Median(alone) / Median(plain);
        state.counters["highlight/fitted_target"] = HighlightTargetShare;
    }
}

void FindInTenMillionRecords(benchmark::State& state)
{
    const Document document(MainFile("points"));
    for (auto _ : state) {
        RecordSearch search(document, QStringLiteral("no cell holds this"), 0);
        std::vector<double> slices;
        RecordSearch::Result result = RecordSearch::Result::Searching;
        const double total = Seconds([&] {
            while (result == RecordSearch::Result::Searching)
                slices.push_back(1e3 * Seconds([&] {
                    result = search.Continue(std::chrono::steady_clock::now() + SliceTime);
                }));
        });
        state.SetIterationTime(total);
        state.counters["records"] = document.ShownCount();
        state.counters["columns"] = document.GridColCount();
        state.counters["search_s"] = total;
        state.counters["slices"] = static_cast<double>(slices.size());
        state.counters["slice_longest_ms"] = *std::max_element(slices.begin(), slices.end());
        state.counters["slice_target_ms"] = SliceTargetMs;
        state.counters["found"] = result == RecordSearch::Result::Found;
    }
}

} // namespace

BENCHMARK(IdentifyAtTheFittedView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HighlightOverAFittedPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FindInTenMillionRecords)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
