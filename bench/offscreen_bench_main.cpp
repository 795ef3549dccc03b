// The main of the benchmarks that need a Qt application: offscreen unless the environment names
// another platform. Built once with QApplication (QUENBY_BENCH_WIDGETS, for the window's
// widgets) and once with QGuiApplication (for the map alone).
#include <benchmark/benchmark.h>

#ifdef QUENBY_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
