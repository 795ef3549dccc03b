// File > Next shapefile (Ctrl+Page Down) in the window, offscreen: from one 10 MB polygon file
// to the next one of its folder (fifty shapefiles), to that file's picture on screen, against
// opening the same file as File > Open does once the dialog has given its path; alternately,
// each timed step starting from the first file shown. The folder is $QUENBY_BENCH_LEAF_DATA
// (scripts/bench-zip writes it): leaf01.shp and leaf02.shp of 10 MB, leaf03 ... leaf50 empty.
#include "measure.h"

#include "app/form_quenby.h"
#include "app/map_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Rounds = 9;
constexpr double LeafTarget = 1.1;

std::string LeafFolder()
{
    const char* folder = std::getenv("QUENBY_BENCH_LEAF_DATA");
    if (!folder || !*folder)
        throw std::runtime_error("QUENBY_BENCH_LEAF_DATA names no folder (run scripts/bench-zip)");
    return folder;
}

// Counts the map box's paints.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* box) { box->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Seconds from the start of command to the first paint after it that shows the new document's
// picture of the view in full.
double ToPicture(TFormQuenby& form, MapBox* box, PaintCount& count, const std::function<void()>& command)
{
    QElapsedTimer clock;
    clock.start();
    const double seconds = Seconds([&] {
        command();
        count.paints = 0;
        QTimer recheck; // wakes the loop now and then to look again
        recheck.start(1);
        while (!(count.paints > 0 && box->Map().BufferView() == form.View())) {
            if (clock.elapsed() > 60000)
                throw std::runtime_error("the picture never came");
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    });
    return seconds;
}

void NextShapefileAgainstOpen(benchmark::State& state)
{
    const QString first = QString::fromStdString(LeafFolder() + "/leaf01.shp");
    const QString second = QString::fromStdString(LeafFolder() + "/leaf02.shp");
    TFormQuenby form;
    form.SetMessageSink([](const QString& text) { throw std::runtime_error(text.toStdString()); });
    form.show();
    auto* box = form.findChild<MapBox*>(QStringLiteral("img"));
    PaintCount count(box);
    const auto expect = [&](const QString& path) {
        if (!form.windowTitle().contains(path))
            throw std::runtime_error("not shown: " + path.toStdString());
    };
    for (auto _ : state) {
        std::vector<double> next, open, ratio;
        for (int round = -1; round < Rounds; ++round) {
            ToPicture(form, box, count, [&] { form.LoadFile(first); });
            const double n = ToPicture(form, box, count, [&] { form.NextShapefile1Click(); });
            expect(second);
            ToPicture(form, box, count, [&] { form.LoadFile(first); });
            const double o = ToPicture(form, box, count, [&] { form.OpenFile(second); });
            expect(second);
            if (round < 0)
                continue; // the warm-up
            next.push_back(n);
            open.push_back(o);
            ratio.push_back(n / o);
        }
        state.SetIterationTime(Median(next));
        state.counters["next_ms"] = Median(next) * 1e3;
        state.counters["open_ms"] = Median(open) * 1e3;
        state.counters["next/open"] = Median(ratio);
        state.counters["next/open_target"] = LeafTarget;
        state.counters["background"] = box->Map().DrawsInBackground();
    }
}

} // namespace

BENCHMARK(NextShapefileAgainstOpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
