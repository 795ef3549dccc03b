// Loading the 1 GiB polyline file from a zip archive, each load in a child process of its own
// so that its peak memory is its own:
// deflated (level 6): against `unzip -p` of the archive's members to /dev/null plus the plain
// load of the unzipped files, alternately in one run; its peak against the plain load's plus
// the inflated table, which the archive's load holds in memory;
// stored: against the plain load, alternately.
// The archives are polylines-deflated.zip and polylines-stored.zip in $QUENBY_BENCH_ZIP_DATA
// (scripts/bench-zip writes them once from the plain files).
#include "bench_data.h"
#include "child_process.h"
#include "measure.h"

#include "esri/dataset.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX has the program declare this variable itself; it is handed to unzip as its environment.
extern char** environ;

namespace {

using namespace quenby;
using namespace quenby::bench;

// An odd number, so that Median picks a round that was really measured instead of averaging two.
constexpr int Rounds = 5;
constexpr double MiB = 1024.0 * 1024.0;

std::string ZipFolder()
{
    const char* folder = std::getenv("QUENBY_BENCH_ZIP_DATA");
    // An empty value counts as unset; otherwise the archive's path would start at the root folder.
    if (!folder || !*folder)
        throw std::runtime_error("QUENBY_BENCH_ZIP_DATA names no folder (run scripts/bench-zip)");
    return folder;
}

// The sum is a cheap check that two loads agree: all points of the line list, plus 1 if there are
// attributes. 1000 points with a table give 1001, and a data set without a line list gives 0 or 1.
std::uint64_t LoadDataSet(const std::string& path)
{
    const TESRIDataSet dataSet(path);
    std::uint64_t points = 0;
    if (const auto* list = dataSet.LineList())
        for (int i = 0; i < list->Count(); ++i)
            points += list->GetLine(i)->Points.size();
    return points + static_cast<std::uint64_t>(dataSet.HasAttributes());
}

// Wall seconds of `unzip -p archive` with its output to /dev/null.
double UnzipToNull(const std::string& archive)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection happens in the spawned process, so this program's own standard output stays
    // as it is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // No shell is involved, so a path with spaces needs no quoting. The list must end with a null
    // pointer.
    const char* argv[] = {"unzip", "-p", archive.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The time covers both starting the process and waiting for its end. posix_spawnp returns its
    // error number directly, hence the comparison with 0.
    const double seconds = Seconds([&] {
        if (posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            throw std::runtime_error("cannot start unzip");
        ::waitpid(pid, &status, 0);
    });
    posix_spawn_file_actions_destroy(&actions);
    // A failed unzip may end early, and its short time must not enter the medians.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("unzip -p " + archive + " failed");
    return seconds;
}

void DeflatedAgainstUnzipAndPlainLoad(benchmark::State& state)
{
    const std::string plain = MainFile("polylines");
    const std::string archive = ZipFolder() + "/polylines-deflated.zip";
    const double tableMiB = static_cast<double>(FileSize(DataFolder() + "/polylines.dbf")) / MiB;
    for (auto _ : state) {
        // One unmeasured run of each kind comes first, so that the first round does not alone pay
        // for files not yet in the page cache.
        UnzipToNull(archive);
        RunInChild([&] { return LoadDataSet(plain); });
        RunInChild([&] { return LoadDataSet(archive); });
        std::vector<double> unzip, plainLoad, zipLoad, ratio, plainPeak, zipPeak;
        for (int round = 0; round < Rounds; ++round) {
            unzip.push_back(UnzipToNull(archive));
            const ChildResult p = RunInChild([&] { return LoadDataSet(plain); });
            const ChildResult z = RunInChild([&] { return LoadDataSet(archive); });
            // Times are comparable only if both loads delivered the same data.
            if (p.count != z.count)
                throw std::runtime_error("the archive's load read other points than the plain load");
            plainLoad.push_back(p.seconds);
            plainPeak.push_back(p.peakMiB);
            zipLoad.push_back(z.seconds);
            zipPeak.push_back(z.peakMiB);
            // Each ratio pairs runs of the same round, so a slow spell of the machine tends to
            // touch both sides. With unzip at 4 s, the plain load at 1 s and the archive's load at
            // 5.5 s it is 5.5 / 5 = 1.1.
            ratio.push_back(z.seconds / (unzip.back() + p.seconds));
        }
        // UseManualTime makes the benchmark report this value, not the time of the whole loop body
        // with its warm-up and rounds.
        state.SetIterationTime(Median(zipLoad));
        state.counters["unzip_s"] = Median(unzip);
        state.counters["plain_load_s"] = Median(plainLoad);
        state.counters["zip_load_s"] = Median(zipLoad);
        state.counters["zip/(unzip+plain)"] = Median(ratio);
        state.counters["zip/(unzip+plain)_target"] = 1.0;
        state.counters["plain_peak_MiB"] = Median(plainPeak);
        state.counters["zip_peak_MiB"] = Median(zipPeak);
        // A plain peak of 1200 MiB and a table of 500 MiB give a target of 1700 MiB. Targets are
        // only reported beside the measured values; missing one fails nothing.
        state.counters["zip_peak_target_MiB"] = Median(plainPeak) + tableMiB;
        state.counters["archive_MiB"] = static_cast<double>(FileSize(archive)) / MiB;
    }
}

void StoredAgainstPlainLoad(benchmark::State& state)
{
    const std::string plain = MainFile("polylines");
    const std::string archive = ZipFolder() + "/polylines-stored.zip";
    for (auto _ : state) {
        RunInChild([&] { return LoadDataSet(plain); });
        RunInChild([&] { return LoadDataSet(archive); });
        std::vector<double> plainLoad, zipLoad, ratio, plainPeak, zipPeak;
        for (int round = 0; round < Rounds; ++round) {
            const ChildResult p = RunInChild([&] { return LoadDataSet(plain); });
            const ChildResult z = RunInChild([&] { return LoadDataSet(archive); });
            plainLoad.push_back(p.seconds);
            plainPeak.push_back(p.peakMiB);
            zipLoad.push_back(z.seconds);
            zipPeak.push_back(z.peakMiB);
            ratio.push_back(z.seconds / p.seconds);
        }
        state.SetIterationTime(Median(zipLoad));
        state.counters["plain_load_s"] = Median(plainLoad);
        state.counters["zip_load_s"] = Median(zipLoad);
        state.counters["zip/plain"] = Median(ratio);
        // The two minima may come from different rounds, unlike the paired ratios above.
        state.counters["zip/plain_fastest"] = Fastest(zipLoad) / Fastest(plainLoad);
        state.counters["zip/plain_target"] = 1.1;
        state.counters["plain_peak_MiB"] = Median(plainPeak);
        state.counters["zip_peak_MiB"] = Median(zipPeak);
    }
}

} // namespace

// One iteration is enough because the body repeats the measurement itself.
BENCHMARK(DeflatedAgainstUnzipAndPlainLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredAgainstPlainLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
