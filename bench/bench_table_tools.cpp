// Sort, filter and statistics over the 10 million point data set's table, as the grid runs
// them (on two threads, off the event loop), each beside a peer run in the same process:
// GNU sort and awk over the same column written out as lines. Also the longest stall of the
// event loop while the grid's tools work.
#include "allocation_peak.h"
#include "bench_data.h"
#include "measure.h"

#include "app/draw_grid.h"
#include "app/filter_bar.h"
#include "app/table_tools.h"
#include "view/column_statistics.h"
#include "view/document.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"
#include "view/filter_expression.h"
#include "view/table_filter.h"
#include "view/table_sort.h"
#include "view/work_control.h"

#include "esri/attributes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int Rounds = 3;

std::shared_ptr<Document> TheDocument()
{
    static const auto document = [] {
        auto d = std::make_shared<Document>(MainFile("points"));
        if (d->DataSet().Attributes() == nullptr)
            throw std::runtime_error("points.dbf is missing");
        return d;
    }();
    return document;
}

int ColumnOf(const Document& document, const char* name)
{
    const TESRIAttributes& columns = *document.DataSet().Attributes();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.GetAttribute(i)->Name == name)
            return i;
    throw std::runtime_error(std::string("no column ") + name);
}

std::uint32_t Rows(const Document& document)
{
    return static_cast<std::uint32_t>(document.ShownCount());
}

// Where the peers' inputs go: $QUENBY_BENCH_SCRATCH, else beside the data.
std::string ScratchFolder()
{
    const char* folder = std::getenv("QUENBY_BENCH_SCRATCH");
    return folder != nullptr && *folder != 0 ? std::string(folder) : DataFolder();
}

// The column's texts as lines, written once for the peers.
std::string ColumnLines(const Document& document, const char* name)
{
    const std::string path = ScratchFolder() + "/column-" + name + ".txt";
    if (std::ifstream(path).good())
        return path;
    const TESRIAttribute& column = *document.DataSet().Attributes()->GetAttribute(ColumnOf(document, name));
    std::ofstream out(path + ".part");
    for (int row = 0; row < column.Count(); ++row) {
        std::string text = column.ValueText(row);
        out << text << '\n';
    }
    out.close();
    std::rename((path + ".part").c_str(), path.c_str());
    return path;
}

// QUENBY_BENCH_PEERS=0 leaves the peers out (their figures then read 0), for quick comparisons
// of our side alone.
bool PeersWanted()
{
    const char* wanted = std::getenv("QUENBY_BENCH_PEERS");
    return wanted == nullptr || std::string(wanted) != "0";
}

double PeerSeconds(const std::string& command)
{
    if (!PeersWanted())
        return 0;
    return Seconds([&] {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    });
}

struct AgainstPeer {
    double Ours = 0;  // median seconds
    double Peer = 0;
};

// work() and the peer's command in turn, Rounds times after a round that warms both up.
AgainstPeer TimeAgainstPeer(const auto& work, const std::string& peer)
{
    std::vector<double> ours, theirs;
    for (int round = 0; round <= Rounds; ++round) {
        const double s = Seconds(work);
        const double p = PeerSeconds(peer);
        if (round == 0)
            continue;
        ours.push_back(s);
        theirs.push_back(p);
    }
    return {Median(ours), Median(theirs)};
}

TextOrder Order(const Document& document)
{
    return TextOrder{document.Decoder().Name(), QLocale()};
}

void SortNumbers(benchmark::State& state)
{
    const auto document = TheDocument();
    const TESRIAttribute& column = *document->DataSet().Attributes()->GetAttribute(ColumnOf(*document, "VALUE"));
    const std::string lines = ColumnLines(*document, "VALUE");
    const std::string peer = "LC_ALL=C.UTF-8 sort -g --parallel=2 -S 1G '" + lines + "' > /dev/null";
    for (auto _ : state) {
        const AgainstPeer t = TimeAgainstPeer(
            [&] {
                WorkControl control;
                benchmark::DoNotOptimize(SortRows(column, Rows(*document), SortDirection::Ascending, Order(*document), control));
            },
            peer);
        state.SetIterationTime(t.Ours);
        state.counters["sort_number_ms"] = 1e3 * t.Ours;
        state.counters["sort_number_target_ms"] = 1000;
        state.counters["gnu_sort_g_ms"] = 1e3 * t.Peer;
        state.counters["ratio_to_peer"] = t.Ours / t.Peer;
        state.counters["ratio_target"] = 0.25;
    }
}

// A text column in the locale's order beside GNU sort in the same locale (the process's).
void SortTextColumn(benchmark::State& state, const char* field)
{
    const auto document = TheDocument();
    const TESRIAttribute& column = *document->DataSet().Attributes()->GetAttribute(ColumnOf(*document, field));
    const std::string lines = ColumnLines(*document, field);
    const std::string peer = "sort --parallel=2 -S 1G '" + lines + "' > /dev/null";
    for (auto _ : state) {
        const AgainstPeer t = TimeAgainstPeer(
            [&] {
                WorkControl control;
                benchmark::DoNotOptimize(SortRows(column, Rows(*document), SortDirection::Ascending, Order(*document), control));
            },
            peer);
        state.SetIterationTime(t.Ours);
        state.counters["sort_text_ms"] = 1e3 * t.Ours;
        state.counters["sort_text_target_ms"] = 3000;
        state.counters["gnu_sort_ms"] = 1e3 * t.Peer;
        state.counters["ratio_to_peer"] = t.Ours / t.Peer;
        state.counters["ratio_target"] = 0.5;
    }
}

// NAME: ten million distinct texts ("Feature 1234567").
void SortTexts(benchmark::State& state)
{
    SortTextColumn(state, "NAME");
}

// CODE: texts that repeat, as most columns' do.
void SortCodes(benchmark::State& state)
{
    SortTextColumn(state, "CODE");
}

void Filter(benchmark::State& state, const char* condition, const char* field, const std::string& awkProgram,
            double targetMs)
{
    const auto document = TheDocument();
    const FilterExpression expression(QString::fromUtf8(condition), *document->DataSet().Attributes());
    const std::string lines = ColumnLines(*document, field);
    const std::string peer = "LC_ALL=C.UTF-8 awk '" + awkProgram + "' '" + lines + "' > /dev/null";
    for (auto _ : state) {
        std::size_t matched = 0;
        const AgainstPeer t = TimeAgainstPeer(
            [&] {
                WorkControl control;
                const auto rows = FilterRows(expression, *document->DataSet().Attributes(), Rows(*document),
                                             document->Decoder().Name(), control);
                matched = static_cast<std::size_t>(std::count(rows.begin(), rows.end(), 1));
            },
            peer);
        state.SetIterationTime(t.Ours);
        state.counters["filter_ms"] = 1e3 * t.Ours;
        state.counters["filter_target_ms"] = targetMs;
        state.counters["awk_ms"] = 1e3 * t.Peer;
        state.counters["ratio_to_peer"] = t.Ours / t.Peer;
        state.counters["ratio_target"] = 0.2;
        state.counters["matched"] = static_cast<double>(matched);
    }
}

void FilterNumbers(benchmark::State& state)
{
    Filter(state, "\"VALUE\" > 0", "VALUE", "$1 > 0", 500);
}

void FilterLike(benchmark::State& state)
{
    Filter(state, "\"NAME\" LIKE '%abc%'", "NAME", "index($0, \"abc\")", 1000);
}

void Statistics(benchmark::State& state)
{
    const auto document = TheDocument();
    const TESRIAttribute& column = *document->DataSet().Attributes()->GetAttribute(ColumnOf(*document, "VALUE"));
    for (auto _ : state) {
        std::vector<double> ours;
        for (int round = 0; round <= Rounds; ++round) {
            WorkControl control;
            const double s = Seconds([&] {
                benchmark::DoNotOptimize(
                    ComputeColumnStatistics(column, Rows(*document), nullptr, document->Decoder().Name(), control));
            });
            if (round > 0)
                ours.push_back(s);
        }
        state.SetIterationTime(Median(ours));
        state.counters["statistics_ms"] = 1e3 * Median(ours);
        state.counters["statistics_target_ms"] = 500;
    }
}

// The map once a filter showing half the points is on, against the whole map, both drawn by
// two threads in turn: the filtered picture should cost no more than the plain one.
void FilteredMap(benchmark::State& state)
{
    const auto document = TheDocument();
    const FilterExpression expression(QStringLiteral("\"VALUE\" > 0"), *document->DataSet().Attributes());
    WorkControl control;
    const auto shown = std::make_shared<const RecordMask>(FilterRows(
        expression, *document->DataSet().Attributes(), Rows(*document), document->Decoder().Name(), control));
    constexpr int Width = 643, Height = 344;
    const MapView fitted = FitToExtent(*document->Extent(), Width, Height, 0);
    QImage image(Width, Height, QImage::Format_RGB32);
    ParallelMapPainter twoThreads(2);
    for (auto _ : state) {
        std::vector<double> filtered, whole;
        for (int round = 0; round <= Rounds; ++round) {
            const double f = Seconds([&] { twoThreads.Paint(image, document->Layers(), ScreenMapping(fitted, shown)); });
            const double w = Seconds([&] { twoThreads.Paint(image, document->Layers(), fitted); });
            if (round == 0)
                continue;
            filtered.push_back(f);
            whole.push_back(w);
        }
        state.SetIterationTime(Median(filtered));
        state.counters["filtered_map_ms"] = 1e3 * Median(filtered);
        state.counters["whole_map_ms"] = 1e3 * Median(whole);
        state.counters["ratio_to_whole"] = Median(filtered) / Median(whole);
        state.counters["ratio_target"] = 1.1;
    }
}

// The grid's tools as the window runs them; the event loop ticks every millisecond meanwhile
// and the longest gap between ticks is its longest stall.
void EventLoopStall(benchmark::State& state)
{
    const auto document = TheDocument();
    QWidget window;
    auto* grid = new DrawGrid(&window);
    auto* bar = new FilterBar(&window);
    TableTools tools(&window, grid, bar);
    tools.SetDocument(document);
    const int value = ColumnOf(*document, "VALUE");
    const int name = ColumnOf(*document, "NAME");
    // A shown grid, as in the window: it repaints its rows (read from the table) as the tools
    // report progress and change the order.
    const TESRIAttributes& columns = *document->DataSet().Attributes();
    grid->SetCellText([&](int col, int row) {
        const TESRIAttribute* column = columns.GetAttribute(col);
        if (row == 0)
            return tools.HeaderText(col, QString::fromLatin1(column->Name));
        return QString::fromStdString(column->ValueText(tools.RecordOfRow(row - 1)));
    });
    const auto showRows = [&] {
        grid->SetRowCount(static_cast<int>(tools.Order().RowCount()) + 1);
        grid->SetFixedRows(1);
    };
    grid->SetColCount(columns.Count());
    showRows();
    QObject::connect(&tools, &TableTools::orderChanged, showRows);
    grid->setGeometry(0, 0, 640, 400);
    window.resize(640, 400);
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 300) // exposed and painted once
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        double worst = 0;
        const auto measure = [&](const char* name, const std::function<void()>& start) {
            double longest = 0;
            QElapsedTimer clock;
            QTimer ticks;
            ticks.setInterval(1);
            qint64 last = 0;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                longest = std::max(longest, (now - last) / 1e6);
                last = now;
            });
            clock.start();
            ticks.start();
            start();
            last = clock.nsecsElapsed();
            while (tools.Working())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            QCoreApplication::processEvents();
            state.counters[name] = longest;
            worst = std::max(worst, longest);
        };
        // The loop alone, for a measure of what the machine's other work costs it.
        measure("stall_idle_ms", [] {
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        });
        worst = 0;
        const double total = Seconds([&] {
            measure("stall_sort_number_ms", [&] { tools.Sort(value, SortDirection::Ascending); });
            measure("stall_sort_text_ms", [&] { tools.Sort(name, SortDirection::Descending); });
            measure("stall_filter_ms", [&] { tools.Filter(QStringLiteral("\"VALUE\" > 0")); });
            measure("stall_statistics_ms", [&] { tools.ShowStatistics(value); });
            measure("stall_clear_ms", [&] { tools.Filter({}); tools.Sort(-1, SortDirection::Ascending); });
        });
        state.SetIterationTime(total);
        state.counters["longest_stall_ms"] = worst;
        state.counters["longest_stall_target_ms"] = 50;
    }
}

// A pattern whose pair of bytes many records hold (a 9 beside a 9: one record in eighteen), so
// that the pass over the bytes keeps many records to match one by one.
void FilterLikeMany(benchmark::State& state)
{
    Filter(state, "\"NAME\" LIKE '%99%'", "NAME", "index($0, \"99\")", 1000);
}

// The same ignoring case.
void FilterIlike(benchmark::State& state)
{
    Filter(state, "\"NAME\" ILIKE '%ABC%'", "NAME", "index(tolower($0), \"abc\")", 1000);
}

// The most memory a sort holds at once beyond what was held before it, the order it returns
// included, per record: operator new's bytes (malloc's usable sizes) at their peak, counted
// over every thread. Each column is sorted once unmeasured first, so that what reading the
// table keeps for later is held before the measured sort begins.
void SortMemory(benchmark::State& state)
{
    const auto document = TheDocument();
    const std::uint32_t rows = Rows(*document);
    for (auto _ : state) {
        for (const char* name : {"VALUE", "NAME", "CODE"}) {
            const TESRIAttribute& column = *document->DataSet().Attributes()->GetAttribute(ColumnOf(*document, name));
            const auto sort = [&] {
                WorkControl control;
                return SortRows(column, rows, SortDirection::Ascending, Order(*document), control);
            };
            benchmark::DoNotOptimize(sort());
            const std::int64_t before = AllocatedBytes();
            ResetAllocationPeak();
            const auto order = sort();
            const double perRecord = static_cast<double>(AllocationPeak() - before) / rows;
            state.counters[std::string("sort_bytes_per_record_") + name] = perRecord;
            benchmark::DoNotOptimize(order.data());
        }
        state.counters["bytes_per_record_target"] = 16;
    }
}
} // namespace

BENCHMARK(SortNumbers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortCodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterNumbers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterLike)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Statistics)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilteredMap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EventLoopStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterLikeMany)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterIlike)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
