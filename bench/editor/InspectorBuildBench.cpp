// Every row of the annotation inspector built once (what each editor window does), beside a
// column of as many plain Qt rows (a label over a slider) as the inspector has sliders and rows.
// Both are timed from nothing to a laid-out column; medians are what count (goal: 150 ms).

#include "canvas/CanvasView.h"
#include "editor/inspector/AnnotationInspector.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using namespace pictavo;

CapturedImage capture() {
    QImage image(1200, 800, QImage::Format_RGBA8888);
    image.fill(QColor(240, 240, 244));
    return CapturedImage(image, QSizeF(1200, 800), false);
}

std::size_t rowCount = 0;

void BM_InspectorBuild(benchmark::State &state) {
    CanvasView canvas(capture());
    for (auto _ : state) {
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [&canvas] { return &canvas; };
        AnnotationInspector inspector(std::move(hooks), nullptr);
        QWidget *column = inspector.build();
        column->adjustSize();
        rowCount = inspector.rows().names().size();
        benchmark::DoNotOptimize(column);
    }
    state.counters["rows"] = double(rowCount);
}
BENCHMARK(BM_InspectorBuild)->Unit(benchmark::kMillisecond);

void BM_PlainQtRowsPeer(benchmark::State &state) {
    const std::size_t n = rowCount ? rowCount : 300;
    for (auto _ : state) {
        auto column = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(column.get());
        for (std::size_t i = 0; i < n; ++i) {
            auto *row = new QWidget;
            auto *rl = new QVBoxLayout(row);
            rl->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
            rl->addWidget(new QSlider(Qt::Horizontal));
            l->addWidget(row);
        }
        column->adjustSize();
        benchmark::DoNotOptimize(column);
    }
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_PlainQtRowsPeer)->Unit(benchmark::kMillisecond);

} // namespace
