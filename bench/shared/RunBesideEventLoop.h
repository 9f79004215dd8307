#pragma once

// For the benchmark programs whose runs ask the application itself (a control server in the same
// process): the benchmarks run on a thread of their own while the event loop serves them, and
// the loop ends once they are done. It ends with exit, not quit: quit asks the windows first,
// and an editor with an edited document keeps itself open.
#include <QCoreApplication>
#include <QMetaObject>
#include <benchmark/benchmark.h>
#include <thread>

namespace pictavo::bench {

// The event loop's code, after every benchmark has run and the loop has ended.
inline int runBesideEventLoop() {
    std::thread runner([] {
        benchmark::RunSpecifiedBenchmarks();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
            Qt::QueuedConnection);
    });
    const int rc = QCoreApplication::exec();
    runner.join();
    return rc;
}

} // namespace pictavo::bench
