// Loading a whole data set (main file and table) against reading and converting its
// coordinates alone, alternately in one run, each load in a child process of its own
// so that its peak memory is its own. The load's tail: the worst of 20 alternations on the
// 1 GiB polyline file. The 10 M point file loaded after a pause of 3 s, as a user starts it.
#include "bench_data.h"
#include "child_process.h"
#include "limit_baseline.h"
#include "measure.h"

#include "esri/dataset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Rounds = 5;
constexpr int TailRounds = 20;
constexpr double TailTarget = 1.6;
constexpr double PauseLoadTargetS = 0.6;
constexpr double PausePeakTargetMiB = 200;
constexpr double MiB = 1024.0 * 1024.0;

std::uint64_t LoadDataSet(const std::string& path, LoadOptions options = {})
{
    TESRIDataSet dataSet(path, options);
    std::uint64_t points = 0;
    if (const auto* list = dataSet.ShapeList())
        for (int i = 0; i < list->Count(); ++i)
            points += list->GetShape(i)->Points.size();
    if (const auto* list = dataSet.LineList())
        for (int i = 0; i < list->Count(); ++i)
            points += list->GetLine(i)->Points.size();
    if (const auto* list = dataSet.PointList())
        points += static_cast<std::uint64_t>(list->Count());
    return points;
}

void LoadAgainstLimit(benchmark::State& state, const std::string& name)
{
    const std::string shp = MainFile(name);
    const std::string dbf = DataFolder() + "/" + name + ".dbf";
    const double shpBytes = static_cast<double>(FileSize(shp));
    const double dbfBytes = static_cast<double>(FileSize(dbf));
    for (auto _ : state) {
        // Warm the page cache and the allocator paths once, unmeasured.
        RunInChild([&] { return ReadAndConvertOnly(shp); });
        RunInChild([&] { return LoadDataSet(shp); });
        std::vector<double> limit, load, peak;
        std::uint64_t points = 0;
        for (int round = 0; round < Rounds; ++round) {
            limit.push_back(RunInChild([&] { return ReadAndConvertOnly(shp); }).seconds);
            const ChildResult loaded = RunInChild([&] { return LoadDataSet(shp); });
            load.push_back(loaded.seconds);
            peak.push_back(loaded.peakMiB);
            points = loaded.count;
        }
        const double loadSeconds = Median(load);
        const double limitSeconds = Median(limit);
        state.SetIterationTime(loadSeconds);
        state.counters["limit_s"] = limitSeconds;
        state.counters["load_s"] = loadSeconds;
        state.counters["load/limit"] = loadSeconds / limitSeconds;
        state.counters["load/limit_target"] = 1.5;
        state.counters["MB/s"] = shpBytes / 1e6 / loadSeconds;
        state.counters["Mpoints/s"] = static_cast<double>(points) / 1e6 / loadSeconds;
        state.counters["peak_MiB"] = Median(peak);
        state.counters["peak_target_MiB"] = (0.55 * shpBytes + 1.05 * dbfBytes) / MiB + 64;
        state.counters["shp_MiB"] = shpBytes / MiB;
        state.counters["dbf_MiB"] = dbfBytes / MiB;
    }
}

// The PolyLineZ file with the walks of the polyline file plus Z and M values, against the plain
// file, alternately: its load may take the plain load plus the time to read its extra bytes
// (reading both files whole and nothing else, the difference).
void ZFileAgainstPlain(benchmark::State& state)
{
    const std::string plain = MainFile("polylines");
    const std::string withZ = MainFile("polylinez");
    for (auto _ : state) {
        RunInChild([&] { return ReadOnly(withZ); });
        RunInChild([&] { return LoadDataSet(plain); });
        RunInChild([&] { return LoadDataSet(withZ); });
        // Each load follows another load: fresh memory costs much less right after another
        // process freed some, so a load after a read would be measured slower.
        std::vector<double> plainLoad, zLoad, plainRead, zRead;
        for (int round = 0; round < Rounds; ++round) {
            plainLoad.push_back(RunInChild([&] { return LoadDataSet(plain); }).seconds);
            zLoad.push_back(RunInChild([&] { return LoadDataSet(withZ); }).seconds);
        }
        for (int round = 0; round < Rounds; ++round) {
            plainRead.push_back(RunInChild([&] { return ReadOnly(plain); }).seconds);
            zRead.push_back(RunInChild([&] { return ReadOnly(withZ); }).seconds);
        }
        const double zSeconds = Median(zLoad);
        const double extraRead = Median(zRead) - Median(plainRead);
        const double target = Median(plainLoad) + extraRead;
        state.SetIterationTime(zSeconds);
        state.counters["plain_load_s"] = Median(plainLoad);
        state.counters["z_load_s"] = zSeconds;
        state.counters["extra_read_s"] = extraRead;
        state.counters["z_target_s"] = target;
        state.counters["z/target"] = zSeconds / target;
        state.counters["z/target_target"] = 1.0;
        // Loads here are either quick or, when the system pages in fresh memory slowly, about a
        // second slower, whatever they read: the fastest of each compares the reading alone.
        state.counters["z/target_fastest"] = Fastest(zLoad) / (Fastest(plainLoad) + extraRead);
        state.counters["z_shp_MiB"] = static_cast<double>(FileSize(withZ)) / MiB;
    }
}

// The polyline walks in metres: their map wraps. Fitting them reads the main file twice (the
// second time with the factor 10^2), against today's single load of the same file.
void FittedAgainstWrappedLoad(benchmark::State& state)
{
    const std::string projected = MainFile("polylines_projected");
    for (auto _ : state) {
        RunInChild([&] { return LoadDataSet(projected); });
        RunInChild([&] { return LoadDataSet(projected, {.fitCoordinates = true}); });
        std::vector<double> wrapped, fitted;
        for (int round = 0; round < Rounds; ++round) {
            wrapped.push_back(RunInChild([&] { return LoadDataSet(projected); }).seconds);
            fitted.push_back(RunInChild([&] { return LoadDataSet(projected, {.fitCoordinates = true}); }).seconds);
        }
        state.SetIterationTime(Median(fitted));
        state.counters["wrapped_load_s"] = Median(wrapped);
        state.counters["fitted_load_s"] = Median(fitted);
        state.counters["fitted/wrapped"] = Median(fitted) / Median(wrapped);
        state.counters["fitted/wrapped_target"] = 2.2;
        state.counters["fitted/wrapped_fastest"] = Fastest(fitted) / Fastest(wrapped);
    }
}

void LoadTail(benchmark::State& state, const std::string& name)
{
    const std::string shp = MainFile(name);
    for (auto _ : state) {
        RunInChild([&] { return ReadAndConvertOnly(shp); });
        RunInChild([&] { return LoadDataSet(shp); });
        std::vector<double> limit, load, ratio;
        for (int round = 0; round < TailRounds; ++round) {
            limit.push_back(RunInChild([&] { return ReadAndConvertOnly(shp); }).seconds);
            load.push_back(RunInChild([&] { return LoadDataSet(shp); }).seconds);
            ratio.push_back(load.back() / limit.back());
        }
        const double limitSeconds = Median(limit);
        state.SetIterationTime(*std::max_element(load.begin(), load.end()));
        state.counters["limit_s"] = limitSeconds;
        state.counters["load_s"] = Median(load);
        state.counters["load/limit"] = Median(ratio);
        // Each load against the limit run just before it, and the slowest load against the
        // limit's median.
        state.counters["worst_pair"] = *std::max_element(ratio.begin(), ratio.end());
        state.counters["worst/limit"] = *std::max_element(load.begin(), load.end()) / limitSeconds;
        state.counters["worst_target"] = TailTarget;
    }
}

void LoadAfterPause(benchmark::State& state, const std::string& name)
{
    const std::string shp = MainFile(name);
    for (auto _ : state) {
        std::vector<double> load, peak;
        for (int round = 0; round < 3; ++round) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const ChildResult loaded = RunInChild([&] { return LoadDataSet(shp); });
            load.push_back(loaded.seconds);
            peak.push_back(loaded.peakMiB);
        }
        state.SetIterationTime(Median(load));
        state.counters["load_s"] = Median(load);
        state.counters["load_worst_s"] = *std::max_element(load.begin(), load.end());
        state.counters["load_target_s"] = PauseLoadTargetS;
        state.counters["peak_MiB"] = *std::max_element(peak.begin(), peak.end());
        state.counters["peak_target_MiB"] = PausePeakTargetMiB;
    }
}

} // namespace

BENCHMARK(FittedAgainstWrappedLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZFileAgainstPlain)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTail, polylines, std::string("polylines"))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAfterPause, points, std::string("points"))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAgainstLimit, polylines, std::string("polylines"))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAgainstLimit, polygons, std::string("polygons"))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAgainstLimit, points, std::string("points"))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
