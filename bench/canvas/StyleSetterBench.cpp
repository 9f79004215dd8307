// One inspector change applied to a large selection through the canvas's style operation: a
// counter setter on 200 selected counters of one group among 800 other annotations (the group
// takes the changed look), and an opacity change on 1,000 selected annotations of 5,000. Each
// must stay within a frame (16 ms). The peer writes the same change straight into a copy of
// the list and stores it once, with no undo step, keyframe sync or group sync: the floor the
// operation's bookkeeping is measured against. The undo history is emptied between runs.
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/presets/NextAnnotationStyle.h"

#include <benchmark/benchmark.h>

#include <QImage>

using namespace pictavo;

namespace {

const Tool kinds[] = {Tool::rect, Tool::arrow, Tool::text, Tool::ellipse, Tool::pencil};

CanvasDocument documentWith(int counters, int others) {
    QImage pixels(1440, 900, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    std::vector<Annotation> list;
    for (int i = 0; i < counters + others; ++i) {
        const double x = (i * 37) % 1400, y = (i * 23) % 860;
        // Counters spread evenly through the list, all in group 0.
        const bool counter = counters > 0 && i % ((counters + others) / counters) == 0;
        Annotation a(counter ? Tool::counter : kinds[i % 5], {x, y}, {x + 40, y + 30},
                     Color::rgba(0.9, 0.2, 0.2));
        if (a.tool == Tool::text)
            a.text = "Label " + QString::number(i);
        if (a.tool == Tool::pencil)
            a.points = {{x, y}, {x + 20, y + 10}, {x + 40, y}};
        list.push_back(std::move(a));
    }
    doc.setAnnotations(std::move(list));
    return doc;
}

std::set<std::int64_t> indicesWhere(const CanvasDocument &doc,
                                    const std::function<bool(std::size_t)> &take) {
    std::set<std::int64_t> out;
    for (std::size_t i = 0; i < doc.annotations().size(); ++i)
        if (take(i))
            out.insert(std::int64_t(i));
    return out;
}

struct Fixture {
    CanvasDocument doc;
    CanvasViewState view;
    TextMetricsCache metrics;
    TextEditingSession session{doc, view, metrics};
    NextAnnotationStyle style;
    SelectionStyle styles{doc, style, &session};
    int edits = 0;
    explicit Fixture(CanvasDocument d) : doc(std::move(d)) {
        doc.onEdited = [this] { ++edits; };
    }
};

void BM_CounterGroupSetter(benchmark::State &state) {
    Fixture f(documentWith(200, 800));
    f.doc.setSelection(indicesWhere(
        f.doc, [&](std::size_t i) { return f.doc.annotations()[i].tool == Tool::counter; }));
    std::int64_t style = 0;
    for (auto _ : state) {
        style = (style + 1) % 4; // a real change every run
        ShapeSetters::setCounterNumberStyle(f.styles, style);
        state.PauseTiming();
        f.doc.undoStack.clear();
        state.ResumeTiming();
    }
    state.counters["selected"] = double(f.doc.selection().size());
}

void BM_CounterGroupDirectWrite(benchmark::State &state) {
    Fixture f(documentWith(200, 800));
    std::int64_t style = 0;
    for (auto _ : state) {
        style = (style + 1) % 4;
        std::vector<Annotation> list = f.doc.annotations();
        for (Annotation &a : list)
            if (a.tool == Tool::counter)
                a.counterNumberStyle = style;
        f.doc.setAnnotations(std::move(list));
    }
}

void BM_OpacityOnThousandOfFiveThousand(benchmark::State &state) {
    Fixture f(documentWith(0, 5000));
    f.doc.setSelection(indicesWhere(f.doc, [](std::size_t i) { return i % 5 == 2; }));
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 10;
        StrokeSetters::setOpacity(f.styles, 0.5 + step / 20.0);
        state.PauseTiming();
        f.doc.undoStack.clear();
        state.ResumeTiming();
    }
    state.counters["selected"] = double(f.doc.selection().size());
}

void BM_OpacityDirectWrite(benchmark::State &state) {
    Fixture f(documentWith(0, 5000));
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 10;
        std::vector<Annotation> list = f.doc.annotations();
        for (std::size_t i = 2; i < list.size(); i += 5)
            list[i].opacity = 0.5 + step / 20.0;
        f.doc.setAnnotations(std::move(list));
    }
}

} // namespace

BENCHMARK(BM_CounterGroupSetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterGroupDirectWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpacityOnThousandOfFiveThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpacityDirectWrite)->Unit(benchmark::kMillisecond);
