// The shared main of the QApplication benchmarks: the program's own preparation, the widget
// application, then Google Benchmark over the program's command line, and the program's summary.
#include "BenchMain.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pictavo::bench {

namespace {

struct Installed {
    BenchMain main;
    bool set = false;
};

Installed &installed() {
    static Installed one;
    return one;
}

} // namespace

BenchMain::Install::Install(BenchMain main) {
    Installed &one = installed();
    if (one.set) {
        std::fprintf(stderr, "a benchmark program installed two mains\n");
        std::abort();
    }
    one.main = std::move(main);
    one.set = true;
}

} // namespace pictavo::bench

int main(int argc, char **argv) {
    const pictavo::bench::BenchMain &program = pictavo::bench::installed().main;
    if (program.beforeApplication)
        program.beforeApplication();
    QApplication app(argc, argv);
    if (program.afterApplication)
        program.afterApplication();
    benchmark::Initialize(&argc, argv);
    if (program.reporter)
        benchmark::RunSpecifiedBenchmarks(program.reporter());
    else
        benchmark::RunSpecifiedBenchmarks();
    if (program.afterRun)
        program.afterRun();
    benchmark::Shutdown();
    return 0;
}
