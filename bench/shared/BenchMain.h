#pragma once

// The one main of the benchmark programs that run inside a QApplication (BenchMain.cpp, linked
// as pictavo_bench_main), as the tests share theirs. A program that needs more than the
// application and Google Benchmark's run with its command line installs what it adds, once, at
// namespace scope:
//
//     const bench::BenchMain::Install benchMain({
//         .beforeApplication = [] { qputenv("QT_QPA_PLATFORM", "offscreen"); },
//         .afterRun = [] { std::printf("the run's summary\n"); },
//     });
#include <benchmark/benchmark.h>

#include <functional>

namespace pictavo::bench {

// Each member defaults to empty, so an install names only what it adds.
struct BenchMain {
    // Before the application exists: the platform, a home or settings folder of the run's own.
    // A folder that must outlive the run is a static of the hook.
    std::function<void()> beforeApplication = {};
    // Once the application exists, before Google Benchmark reads its flags.
    std::function<void()> afterApplication = {};
    // The reporter the run shows its rows with; the library's own when empty.
    std::function<benchmark::BenchmarkReporter *()> reporter = {};
    // After the run, before the library shuts down: the summary lines the program prints.
    std::function<void()> afterRun = {};

    // Makes `main` the program's; a program installs at most one.
    struct Install {
        explicit Install(BenchMain main);
    };
};

} // namespace pictavo::bench
