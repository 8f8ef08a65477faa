// The window benchmarks need a QApplication on the main thread, where Google Benchmark runs
// them; offscreen unless a platform is chosen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "app/process/MemoryPolicy.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    telvix::app::ReturnLargeBuffersAtOnce();
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
