// Timeline editing on a video with 500 annotations and 100 audio clips, from the timeline's
// callback to the timeline painted (offscreen), p95 (goal: 16 ms each), with the main thread's
// own time beside it (cpu_p95_ms: the same step less the waits of a busy machine):
// - one step of an edge drag over 20 selected bars (the trim callback, its refresh, the paint);
// - a rippled range removal of 0.5 s (base range, annotations and audio closing over it, the
//   refresh, the paint), undone outside the timing so that every round sees the same timeline.
// The window's own repaint after the edit counts; the timeline is painted once more only when
// that repaint left it out.
// Peer: a plain Qt widget drawing the same 600 bars with QPainter, 20 moved per step.
//   QT_QPA_PLATFORM=offscreen ./bench_timeline_edit

#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/BenchMain.h"
#include "shared/Percentile.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace pictavo;

constexpr int kAnnotations = 500;
constexpr int kAudioClips = 100;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

using pictavo::bench::percentile;

// An editor on a blank two-minute video with the annotations and audio clips, or none.
AnnotationEditor *preparedEditor() {
    AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
    ed->videoMode().hooks().showToast = [](const QString &, double) {};
    ed->window()->resize(1600, 1000);
    ed->window()->show();
    ed->videoMode().presentBlankVideo(QSizeF(1920, 1080), 120, Color::rgba(0, 0, 0, 1));
    std::optional<bool> answer;
    ed->awaitVideoReady(60, [&](bool ready) { answer = ready; });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!*answer)
        return nullptr;
    std::vector<Annotation> list;
    for (int i = 0; i < kAnnotations; ++i) {
        const QPointF at(40 + (i * 97) % 1700, 40 + (i * 53) % 950);
        Annotation a(i % 2 ? Tool::rect : Tool::arrow, at, at + QPointF(120, 60),
                     Color::rgba(1, 0.2, 0.2));
        a.animTIn = i * 0.23;
        a.animTOut = a.animTIn + 3;
        list.push_back(std::move(a));
    }
    ed->canvas()->document().setAnnotations(std::move(list));
    for (int i = 0; i < kAudioClips; ++i) {
        AudioClip c;
        c.path = QStringLiteral("/nonexistent/lane%1.wav").arg(i);
        c.start = (i % 20) * 3.0;
        c.duration = 2.5;
        ed->videoMode().state().audioClips.push_back(c);
    }
    ed->videoMode().syncVideoTimeline();
    QCoreApplication::processEvents();
    return ed->videoMode().timelineView() ? ed : nullptr;
}

// Times `step` in every round (wall clock and the main thread's own time), then runs `reset`
// outside the timing.
template <class Step, class Reset>
void timeRounds(benchmark::State &state, Step step, Reset reset) {
    std::vector<double> ms, cpuMs;
    int k = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        step(k);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuMs.push_back((threadCpuSeconds() - cpuStart) * 1000);
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        reset();
        ++k;
    }
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["median_ms"] = percentile(ms, 0.5);
    // The main thread's own time: what the step costs apart from waiting for a busy machine.
    state.counters["cpu_p95_ms"] = percentile(cpuMs, 0.95);
}

// Counts the paints a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

template <class Edit, class Reset>
void timeToPaint(benchmark::State &state, AnnotationEditor &ed, Edit edit, Reset reset) {
    VideoTimelineView *tl = ed.videoMode().timelineView();
    PaintCounter painted, canvasPainted;
    tl->installEventFilter(&painted);
    ed.canvas()->installEventFilter(&canvasPainted);
    // Per edit: the timeline synchronisations (one however many requests the edit made) and the
    // canvas's repaints (none when the edit left what it shows at the playhead as it was).
    int syncs = 0, edits = 0;
    timeRounds(
        state,
        [&](int k) {
            painted.paints = 0;
            const int syncsBefore = ed.videoMode().timelineSyncCount();
            edit(k);
            // The window's repaint after the edit's own refreshes: the timeline is painted
            // there when its refresh asked for it, as on screen; painting it again would count
            // it twice.
            QCoreApplication::sendPostedEvents();
            if (painted.paints == 0)
                tl->repaint();
            syncs += ed.videoMode().timelineSyncCount() - syncsBefore;
            ++edits;
        },
        reset);
    tl->removeEventFilter(&painted);
    ed.canvas()->removeEventFilter(&canvasPainted);
    state.counters["syncs_per_edit"] = edits ? double(syncs) / edits : 0;
    state.counters["canvas_paints_per_edit"] = edits ? double(canvasPainted.paints) / edits : 0;
}

void BM_TrimDragStepToPaint(benchmark::State &state) {
    AnnotationEditor *ed = preparedEditor();
    if (!ed) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    std::map<int, std::pair<double, double>> base;
    for (int i = 0; i < 20; ++i) {
        const Annotation &a = ed->canvas()->document().annotations()[std::size_t(i * 25)];
        base[i * 25] = {a.animTIn, a.animTOut};
    }
    VideoTimelineView *tl = ed->videoMode().timelineView();
    timeToPaint(
        state, *ed, [&](int k) { tl->onTrimSelected(true, 0.01 * (k % 50), base); }, [] {});
}
BENCHMARK(BM_TrimDragStepToPaint)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RippledRangeRemovalToPaint(benchmark::State &state) {
    AnnotationEditor *ed = preparedEditor();
    if (!ed) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    VideoMode &mode = ed->videoMode();
    CanvasDocument &doc = ed->canvas()->document();
    timeToPaint(
        state, *ed,
        [&](int k) {
            const double lo = 5 + (k % 40);
            mode.debugRemoveRangeRippling(lo, lo + 0.5);
        },
        [&] {
            doc.undo();
            QCoreApplication::sendPostedEvents();
        });
}
BENCHMARK(BM_RippledRangeRemovalToPaint)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The peer: a plain Qt widget in a scroll area of the timeline's size drawing the same 600 bars
// (rounded rectangles with a name) with QPainter, 20 of them moved per step and the widget
// repainted: the floor of a timeline that draws its rows itself.
struct PlainBars : QWidget {
    std::vector<QRectF> bars;
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(e->rect(), QColor(30, 30, 34));
        const QRectF dirty(e->rect());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            if (!bars[i].intersects(dirty))
                continue;
            QPainterPath path;
            path.addRoundedRect(bars[i], 5, 5);
            p.fillPath(path, QColor(140, 90, 220, 60));
            p.setPen(QColor(200, 170, 255));
            p.drawText(bars[i].adjusted(8, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Arrow"));
        }
    }
};

void BM_PlainQtBarsPeer(benchmark::State &state) {
    QScrollArea area;
    auto *bars = new PlainBars;
    const double pxPerSecond = 1400 / 120.0;
    for (int i = 0; i < kAnnotations + kAudioClips; ++i) {
        const double t = i < kAnnotations ? i * 0.23 : ((i - kAnnotations) % 20) * 3.0;
        bars->bars.emplace_back(t * pxPerSecond, 40 + i * 36.0, 3 * pxPerSecond, 30);
    }
    bars->resize(1400, int(40 + (kAnnotations + kAudioClips) * 36.0));
    area.setWidget(bars);
    area.resize(1400, 300);
    area.show();
    QCoreApplication::processEvents();
    timeRounds(
        state,
        [&](int k) {
            for (int i = 0; i < 20; ++i) {
                QRectF &bar = bars->bars[std::size_t(i * 25)];
                bar.setRight(bar.left() + (3 + 0.01 * (k % 50)) * pxPerSecond);
            }
            bars->update();
            QCoreApplication::sendPostedEvents();
        },
        [] {});
}
BENCHMARK(BM_PlainQtBarsPeer)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings, never the user's.
            static QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        },
});
