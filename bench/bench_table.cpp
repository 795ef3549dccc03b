// The attribute grid over the 10 million point data set: opening it as the window does after a
// load (column count, row count N + 1, one fixed row) with the first paint, and the steps a
// user takes through it (PageDown, the scroll bar to the middle and to its end, Ctrl+End),
// each with the repaint it brings. The grid is painted at the window's start size, which
// shows more cells than the attribute area ever does.
#include "bench_data.h"
#include "measure.h"

#include "app/draw_grid.h"
#include "view/document.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Width = 647;
constexpr int Height = 575;
constexpr int Rounds = 7;
constexpr double OpenTargetMs = 100;
constexpr double StepTargetMs = 20;

double Ms(const auto& work)
{
    return 1e3 * Seconds(work);
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The points data set with its table, loaded once for every benchmark, and how many cell
// texts the grid asked for.
struct CountedDocument {
    CountedDocument() : document(MainFile("points"))
    {
        if (document.DataSet().Attributes() == nullptr)
            throw std::runtime_error("points.dbf is missing");
    }

    QString CellText(int col, int row)
    {
        ++textsAsked;
        return document.CellText(col, row);
    }

    Document document;
    long textsAsked = 0;
};

CountedDocument& TheDocument()
{
    static CountedDocument document;
    return document;
}

std::unique_ptr<DrawGrid> ShownGrid(CountedDocument& document)
{
    auto grid = std::make_unique<DrawGrid>();
    QFont windowFont(QStringLiteral("Tahoma")); // as the window gives it
    windowFont.setPixelSize(11);
    grid->setFont(windowFont);
    grid->SetCellText([&document](int col, int row) { return document.CellText(col, row); });
    grid->resize(Width, Height);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

// Everything the event loop would do before the screen shows the grid (its paint included),
// then one more paint into an image: two paints in all.
void Paint(DrawGrid& grid)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(grid.grab());
}

void Key(DrawGrid& grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&grid, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&grid, &release);
}

void Fill(DrawGrid& grid, const CountedDocument& counted)
{
    grid.SetColCount(counted.document.GridColCount());
    grid.SetRowCount(counted.document.GridRowCount());
    if (grid.RowCount() > 1)
        grid.SetFixedRows(1);
}

void OpenAndPaint(benchmark::State& state)
{
    CountedDocument& document = TheDocument();
    for (auto _ : state) {
        std::vector<double> open, memory, texts;
        for (int round = 0; round <= Rounds; ++round) {
            auto grid = ShownGrid(document);
            const double before = ResidentMb();
            document.textsAsked = 0;
            const double ms = Ms([&] {
                Fill(*grid, document);
                Paint(*grid);
            });
            if (round == 0)
                continue; // warm-up
            open.push_back(ms);
            memory.push_back(ResidentMb() - before);
            texts.push_back(static_cast<double>(document.textsAsked));
        }
        state.SetIterationTime(Median(open) / 1e3);
        state.counters["rows"] = document.document.GridRowCount();
        state.counters["open_and_paint_ms"] = Median(open);
        state.counters["open_and_paint_target_ms"] = OpenTargetMs;
        state.counters["open_rss_growth_mb"] = Median(memory);
        state.counters["texts_asked"] = Median(texts);
    }
}

void ScrollSteps(benchmark::State& state)
{
    CountedDocument& document = TheDocument();
    auto grid = ShownGrid(document);
    Fill(*grid, document);
    Paint(*grid);
    QScrollBar& bar = *grid->verticalScrollBar();

    for (auto _ : state) {
        std::vector<double> pageDown, middle, barEnd, ctrlEnd, ctrlHome;
        int rowAfterCtrlEnd = 0;
        for (int round = 0; round <= Rounds; ++round) {
            const double p = Ms([&] {
                Key(*grid, Qt::Key_PageDown);
                Paint(*grid);
            });
            const double m = Ms([&] {
                bar.setValue(bar.maximum() / 2);
                Paint(*grid);
            });
            const double b = Ms([&] {
                bar.setValue(bar.maximum());
                Paint(*grid);
            });
            const double h = Ms([&] {
                Key(*grid, Qt::Key_Home, Qt::ControlModifier);
                Paint(*grid);
            });
            const double e = Ms([&] {
                Key(*grid, Qt::Key_End, Qt::ControlModifier);
                Paint(*grid);
            });
            rowAfterCtrlEnd = grid->Row();
            Key(*grid, Qt::Key_Home, Qt::ControlModifier);
            Paint(*grid);
            if (round == 0)
                continue;
            pageDown.push_back(p);
            middle.push_back(m);
            barEnd.push_back(b);
            ctrlHome.push_back(h);
            ctrlEnd.push_back(e);
        }
        const double worst = std::max({Median(pageDown), Median(middle), Median(barEnd), Median(ctrlEnd), Median(ctrlHome)});
        state.SetIterationTime(worst / 1e3);
        state.counters["page_down_ms"] = Median(pageDown);
        state.counters["bar_middle_ms"] = Median(middle);
        state.counters["bar_end_ms"] = Median(barEnd);
        state.counters["ctrl_end_ms"] = Median(ctrlEnd);
        state.counters["ctrl_home_ms"] = Median(ctrlHome);
        state.counters["step_ms"] = worst;
        state.counters["step_target_ms"] = StepTargetMs;
        state.counters["row_after_ctrl_end"] = rowAfterCtrlEnd;
    }
}

} // namespace

BENCHMARK(OpenAndPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollSteps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
