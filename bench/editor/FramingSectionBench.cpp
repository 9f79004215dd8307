// The framing inspector's global section built, arranged and brought in step with the card once
// (what each editor window does when it first shows the inspector with nothing selected), beside a
// column of as many plain Qt rows (a label over a slider) as the section registers controls. Both
// are timed from nothing to a laid-out column; the median of 10 is what counts (goal: 120 ms). Run
// under Xvfb:
//   xvfb-run -a ./bench_framing_section --benchmark_repetitions=10

#include "canvas/CanvasView.h"
#include "editor/framing/FramingControlSync.h"
#include "editor/framing/FramingInspector.h"
#include "editor/state/EditorState.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using namespace pictavo;

CapturedImage framingBenchCapture() {
    QImage image(1200, 800, QImage::Format_RGBA8888);
    image.fill(QColor(240, 240, 244));
    return CapturedImage(image, QSizeF(1200, 800), false);
}

std::size_t framingControlCount = 0;

void BM_FramingSectionBuild(benchmark::State &state) {
    CanvasView canvas(framingBenchCapture());
    EditorState editorState = EditorState::initial(Defaults::standard());
    for (auto _ : state) {
        FramingInspector::Hooks hooks;
        hooks.canvas = [&canvas] { return &canvas; };
        auto inspector =
            std::make_unique<FramingInspector>(std::move(hooks), editorState, Defaults::standard());
        QWidget *section = inspector->build();
        inspector->refreshPanel(); // the first arrangement, as the inspector shows it
        syncFramingControls(*inspector); // and the first sync of its controls with the card
        section->adjustSize();
        framingControlCount = inspector->rows().names().size();
        benchmark::DoNotOptimize(section);
        delete section;
    }
    state.counters["controls"] = double(framingControlCount);
}
BENCHMARK(BM_FramingSectionBuild)->Unit(benchmark::kMillisecond);

void BM_PlainQtRowsPeer(benchmark::State &state) {
    const std::size_t n = framingControlCount ? framingControlCount : 120;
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
