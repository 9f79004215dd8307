// The main of the HTML benches: a widget application on the offscreen platform unless one is
// named, and the renderer's pages released before the application goes.
#include "html/HTMLRenderer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pictavo::HTMLRenderer::shared().shutdown();
    return 0;
}
