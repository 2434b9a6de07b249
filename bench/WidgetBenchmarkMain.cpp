#include <QApplication>

#include <benchmark/benchmark.h>

// The entry of the benchmarks that draw: widgets and painting need an application, here on the
// offscreen platform.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
