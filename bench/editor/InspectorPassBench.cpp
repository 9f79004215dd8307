// One inspector pass (mode, contextual rows and card layout, object values) over every built
// row, on a canvas
// of 200 annotations with 20 selected: after a selection change and after a drag step (goal:
// within 4 ms at p95). Beside it, the same number of plain Qt sliders set under signal blockers,
// and the pass's decisions alone without widgets.

#include "canvas/CanvasView.h"
#include "canvas/state/CanvasDocument.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/decision/ContextualRows.h"
#include "editor/inspector/decision/InspectorMode.h"
#include "editor/inspector/decision/ObjectSync.h"

#include "platform/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using namespace pictavo;

CapturedImage capture() {
    QImage image(1600, 1000, QImage::Format_RGBA8888);
    image.fill(QColor(240, 240, 244));
    return CapturedImage(image, QSizeF(1600, 1000), false);
}

std::vector<Annotation> annotations() {
    std::vector<Annotation> list;
    const Tool tools[] = {Tool::rect, Tool::arrow, Tool::text, Tool::ellipse, Tool::counter};
    for (int i = 0; i < 200; ++i) {
        const QPointF at(20 + (i * 97) % 1400, 20 + (i * 53) % 850);
        Annotation a(tools[i % 5], at, at + QPointF(120, 70), Color::rgba(1, 0.23, 0.19));
        if (a.tool == Tool::text)
            a.text = QStringLiteral("Label %1").arg(i);
        list.push_back(std::move(a));
    }
    return list;
}

struct Editor {
    // The card builder keeps its pins in user defaults: a file of its own, not the user's.
    QTemporaryDir dir;
    Defaults defaults{std::filesystem::path(dir.filePath("defaults.json").toStdString())};
    CanvasView canvas{capture()};
    std::unique_ptr<AnnotationInspector> inspector;
    std::unique_ptr<InspectorModeController> controller;
    Editor() {
        canvas.document().setAnnotations(annotations());
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [this] { return &canvas; };
        inspector = std::make_unique<AnnotationInspector>(std::move(hooks), &defaults);
        inspector->build();
        InspectorModeController::Hooks mode;
        mode.canvas = [this] { return &canvas; };
        controller = std::make_unique<InspectorModeController>(*inspector, std::move(mode));
    }
};

Editor &editor() {
    static Editor *e = new Editor;
    return *e;
}

std::set<std::int64_t> twenty(int offset) {
    std::set<std::int64_t> s;
    for (int i = 0; i < 20; ++i)
        s.insert(offset + i * 5); // every fifth: twenty of one kind
    return s;
}

double p95(const std::vector<double> &v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, std::size_t(double(s.size()) * 0.95))];
}

// The events a pass posts (layout requests, deferred deletes) are handled before the next one,
// as the editor's event loop does between two user actions; left queued, every new post would
// scan a queue that only grows. Their handling is timed apart: flush_p95_ms.
void passBenchDrain() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void passBenchFlushCounter(benchmark::State &state, std::vector<double> &flush) {
    if (!flush.empty())
        state.counters["flush_p95_ms"] = p95(flush);
}

void BM_PassOnSelectionChange(benchmark::State &state) {
    Editor &e = editor();
    int flip = 0;
    std::vector<double> flush;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        t.start();
        passBenchDrain();
        flush.push_back(double(t.nsecsElapsed()) / 1e6);
        e.canvas.document().setSelection(twenty(flip++ % 2));
        state.ResumeTiming();
        e.controller->updateInspectorMode();
    }
    passBenchFlushCounter(state, flush);
}
BENCHMARK(BM_PassOnSelectionChange)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

void BM_PassOnDragStep(benchmark::State &state) {
    Editor &e = editor();
    e.canvas.document().setSelection(twenty(0));
    e.controller->updateInspectorMode();
    double dx = 1;
    std::vector<double> flush;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        t.start();
        passBenchDrain();
        flush.push_back(double(t.nsecsElapsed()) / 1e6);
        CanvasDocument &doc = e.canvas.document();
        Annotation a = doc.annotations()[0];
        a.start += QPointF(dx, 0);
        a.end += QPointF(dx, 0);
        dx = -dx;
        doc.replaceAnnotation(0, a);
        state.ResumeTiming();
        e.controller->updateInspectorMode();
    }
    passBenchFlushCounter(state, flush);
}
BENCHMARK(BM_PassOnDragStep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

// The decisions of a pass alone, without widgets.
void BM_DecisionsAlone(benchmark::State &state) {
    Editor &e = editor();
    e.canvas.document().setSelection(twenty(0));
    for (auto _ : state) {
        InspectorFacts f = gatherInspectorFacts(e.canvas);
        const InspectorModePlan plan = InspectorMode::decide(f);
        f.selected = f.representative;
        benchmark::DoNotOptimize(ContextualRows::decide(*plan.contextualTool, f));
        benchmark::DoNotOptimize(ObjectSync::decide(f));
    }
}
BENCHMARK(BM_DecisionsAlone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

// The peer: as many plain sliders as the inspector registers, each given a new value under a
// signal blocker.
void BM_PlainQtSlidersPeer(benchmark::State &state) {
    const std::size_t n = editor().inspector->rows().names().size();
    std::vector<std::unique_ptr<QSlider>> sliders;
    for (std::size_t i = 0; i < n; ++i)
        sliders.push_back(std::make_unique<QSlider>(Qt::Horizontal));
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (auto &s : sliders) {
            const QSignalBlocker block(s.get());
            s->setValue(v % 100);
        }
    }
    state.counters["controls"] = double(n);
}
BENCHMARK(BM_PlainQtSlidersPeer)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

} // namespace
