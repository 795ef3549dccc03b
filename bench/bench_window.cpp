// The window over big files, offscreen.
// Wheel: on the fitted 1 GiB polyline map, ten quick wheel notches (all in, or five in and five
// out); a 1 ms timer probes the event loop, whose longest stall is reported, and the time from
// the last notch to the paint that shows the exact picture is set against a two-thread paint
// of the final view (in sequences of their own without the probe, whose thousand wake-ups a
// second would be part of what is timed). Each notch's preview paint is counted.
// Title: the viewer's window started on the 10 M point file after a 3 s pause, in a process of
// its own; the time from the start of that process to the window's new title.
#include "bench_data.h"
#include "measure.h"

#include "app/form_quenby.h"
#include "app/map_box.h"
#include "view/parallel_map_painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int NotchIntervalMs = 20;
constexpr int Sequences = 3;
constexpr double StallTargetMs = 50;
constexpr double ExactTarget = 1.1;
constexpr double TitleTargetS = 1.0;

std::int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Runs the event loop until done() or the timeout; false on the timeout. The loop sleeps
// between events, as the viewer's does: a busy loop would take a core from the renderer.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer recheck; // wakes the loop now and then to ask done() again
    recheck.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Notes the paints of the map box and whether each showed the exact picture.
class PaintWatch : public QObject {
public:
    PaintWatch(const TFormQuenby& form, MapBox* box) : form_(form), box_(box) { box->installEventFilter(this); }
    int paints = 0;
    std::int64_t lastExactNs = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (box_->Map().BufferView() == form_.View())
                lastExactNs = MonotonicNs();
        }
        return false;
    }

private:
    const TFormQuenby& form_;
    MapBox* box_;
};

struct SequenceResult {
    double maxStallMs = 0;
    double lastToExactMs = 0;
    int previewsPainted = 0; // notches followed by a paint before the next notch (the last: at all)
    MapView finalView;
};

SequenceResult RunSequence(TFormQuenby& form, MapBox* box, PaintWatch& watch, const std::vector<int>& deltas,
                           bool probing)
{
    form.SetCenter();
    box->update();
    if (!RunUntil([&] { return box->Map().BufferView() == form.View() && watch.lastExactNs != 0; }))
        throw std::runtime_error("the fitted picture never came");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    SequenceResult result;
    std::int64_t lastTick = MonotonicNs();
    std::int64_t maxGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::int64_t now = MonotonicNs();
        maxGap = std::max(maxGap, now - lastTick);
        lastTick = now;
    });

    std::int64_t lastNotchNs = 0;
    int notchesSent = 0;
    std::vector<int> paintsAtNotch; // paints so far, as each notch is sent
    const QPoint at(box->width() / 2 + 40, box->height() / 2 - 20);
    form.SetCursorSource([box, at] { return box->mapToGlobal(at); });
    QTimer notcher;
    notcher.setTimerType(Qt::PreciseTimer);
    notcher.setInterval(NotchIntervalMs);
    QObject::connect(&notcher, &QTimer::timeout, [&] {
        if (notchesSent == static_cast<int>(deltas.size())) {
            notcher.stop();
            return;
        }
        const int delta = deltas[static_cast<std::size_t>(notchesSent++)];
        paintsAtNotch.push_back(watch.paints);
        QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &event);
        lastNotchNs = MonotonicNs();
    });
    watch.lastExactNs = 0;
    lastTick = MonotonicNs();
    if (probing)
        probe.start();
    notcher.start();
    if (!RunUntil([&] {
            return notchesSent == static_cast<int>(deltas.size()) && watch.lastExactNs > lastNotchNs &&
                   box->Map().BufferView() == form.View();
        }))
        throw std::runtime_error("the last view's picture never came");
    probe.stop();
    notcher.stop();
    result.maxStallMs = static_cast<double>(maxGap) / 1e6;
    result.lastToExactMs = static_cast<double>(watch.lastExactNs - lastNotchNs) / 1e6;
    paintsAtNotch.push_back(watch.paints);
    for (std::size_t i = 0; i + 1 < paintsAtNotch.size(); ++i)
        result.previewsPainted += paintsAtNotch[i + 1] > paintsAtNotch[i] ? 1 : 0;
    result.finalView = form.View();
    return result;
}

void WheelNotches(benchmark::State& state, std::vector<int> deltas)
{
    TFormQuenby form;
    form.show();
    MapBox* box = form.findChild<MapBox*>(QStringLiteral("img"));
    if (!RunUntil([&] { return box->Map().HasBuffer(); }))
        throw std::runtime_error("the window never became active");
    if (!form.LoadFile(QString::fromStdString(MainFile("polylines"))))
        throw std::runtime_error("load failed");
    PaintWatch watch(form, box);
    for (auto _ : state) {
        std::vector<double> stalls, exacts, ratios;
        int previews = 0;
        double maxStall = 0;
        for (int s = 0; s <= Sequences; ++s) {
            const SequenceResult probed = RunSequence(form, box, watch, deltas, true);
            const SequenceResult r = RunSequence(form, box, watch, deltas, false);
            if (s == 0)
                continue; // warm-up
            // One two-thread paint of the final view at the box's pixel ratio (QT_SCALE_FACTOR),
            // the same painter the renderer uses.
            ParallelMapPainter painter(2);
            const ScreenMapping mapping = ScreenMapping(r.finalView).ForPicture(box->Map().Style());
            QImage image(mapping.Width, mapping.Height, QImage::Format_RGB32);
            image.setDevicePixelRatio(mapping.Style.Ratio);
            std::vector<double> paints;
            for (int i = 0; i < 5; ++i)
                paints.push_back(1e3 * Seconds([&] { painter.Paint(image, form.OpenDocument()->Layers(), mapping); }));
            const double paintMs = Median(paints);
            stalls.push_back(probed.maxStallMs);
            exacts.push_back(r.lastToExactMs);
            ratios.push_back(r.lastToExactMs / paintMs);
            maxStall = std::max(maxStall, probed.maxStallMs);
            previews += probed.previewsPainted;
            state.counters["paint_final_ms"] = paintMs;
        }
        state.SetIterationTime(Median(exacts) / 1e3);
        state.counters["in_background"] = box->Map().DrawsInBackground() ? 1 : 0;
        state.counters["pixel_ratio"] = box->Map().Style().Ratio;
        state.counters["stall_max_ms"] = maxStall;
        state.counters["stall_median_ms"] = Median(stalls);
        state.counters["stall_target_ms"] = StallTargetMs;
        state.counters["notch_to_exact_ms"] = Median(exacts);
        state.counters["exact/paint"] = Median(ratios);
        state.counters["exact/paint_worst"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["exact/paint_target"] = ExactTarget;
        state.counters["previews/notches"] =
            static_cast<double>(previews) / static_cast<double>(Sequences * static_cast<int>(deltas.size()));
    }
}

// The child: the window on argv's file; prints the monotonic time at which its title changes
// to the loaded file's and ends.
int TitleChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    TFormQuenby form({QString::fromLocal8Bit(argv[2])});
    struct TitleWatch : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::WindowTitleChange &&
                static_cast<QWidget*>(watched)->windowTitle().startsWith(QStringLiteral("Quenby - ["))) {
                std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
                std::fflush(stdout);
                ::_exit(0);
            }
            return false;
        }
    } watch;
    form.installEventFilter(&watch);
    form.show();
    return app.exec();
}

double TitleSecondsAfterPause(const std::string& self, const std::string& file)
{
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const std::int64_t start = MonotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execl(self.c_str(), self.c_str(), "--title-child", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char text[64] = {};
    const ssize_t got = ::read(fds[0], text, sizeof text - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got <= 0)
        throw std::runtime_error("the window's child printed no time");
    return static_cast<double>(std::atoll(text) - start) / 1e9;
}

std::string SelfPath;

void TitleAfterPause(benchmark::State& state)
{
    const std::string file = MainFile("points");
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < 3; ++i)
            seconds.push_back(TitleSecondsAfterPause(SelfPath, file));
        state.SetIterationTime(Median(seconds));
        state.counters["title_s"] = Median(seconds);
        state.counters["title_worst_s"] = *std::max_element(seconds.begin(), seconds.end());
        state.counters["title_target_s"] = TitleTargetS;
    }
}

} // namespace

BENCHMARK_CAPTURE(WheelNotches, ten_in, std::vector<int>(10, 120))
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelNotches, five_in_five_out, std::vector<int>{120, 120, 120, 120, 120, -120, -120, -120, -120, -120})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TitleAfterPause)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "--title-child") == 0)
        return TitleChild(argc, argv);
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    SelfPath = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : argv[0];
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
