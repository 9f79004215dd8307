// Pointer gestures through the canvas's pointer controller, as the widget feeds them: a press,
// 30 drag steps and the release. Moving one rectangle of the mixed 200-annotation document
// (snapping to the others on the way), and drawing a new rectangle on an empty capture. The
// document and its undo history are put back between runs so that every run starts alike.
#include "MixedDocument.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasViewState.h"

#include <benchmark/benchmark.h>

using namespace pictavo;

namespace {

PointerEvent at(QPointF p) {
    PointerEvent e;
    e.doc = p;
    e.view = p;
    return e;
}

void drag(PointerController &pointer, QPointF from, QPointF by) {
    pointer.mouseDown(at(from));
    for (int k = 1; k <= 30; ++k)
        pointer.mouseDragged(at(from + by * (k / 30.0)));
    pointer.mouseUp(at(from + by));
}

void BM_MoveDrag(benchmark::State &state) {
    CanvasDocument doc = bench::mixedDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    pointer.tool = Tool::select;
    const std::vector<Annotation> original = doc.annotations();
    // Annotation 0 is a rectangle at (0, 0)-(120, 80): pressed at its edge, it is grabbed.
    for (auto _ : state) {
        drag(pointer, QPointF(1, 40), QPointF(90, 60));
        state.PauseTiming();
        doc.setAnnotations(original);
        doc.setSelection({});
        doc.undoStack.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveDrag)->Unit(benchmark::kMillisecond);

void BM_CreateShapeDrag(benchmark::State &state) {
    QImage pixels(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    CanvasViewState view;
    PointerController pointer(doc, view);
    pointer.tool = Tool::rect;
    for (auto _ : state) {
        drag(pointer, QPointF(100, 100), QPointF(300, 200));
        state.PauseTiming();
        doc.setAnnotations({});
        doc.undoStack.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateShapeDrag)->Unit(benchmark::kMicrosecond);

} // namespace
