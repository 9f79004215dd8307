// Timeline editing on a video with 500 annotations and 100 audio clips, from the timeline's
// callback to the timeline painted (offscreen), p95 (goal: 16 ms each):
// - one step of an edge drag over 20 selected bars (the trim callback, its refresh, the paint);
// - a rippled range removal of 0.5 s (base range, annotations and audio closing over it, the
//   refresh, the paint), undone outside the timing so that every round sees the same timeline.
//   QT_QPA_PLATFORM=offscreen ./bench_timeline_edit

#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace pictavo;

constexpr int kAnnotations = 500;
constexpr int kAudioClips = 100;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(double(v.size()) * p))];
}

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

template <class Edit, class Reset>
void timeToPaint(benchmark::State &state, AnnotationEditor &ed, Edit edit, Reset reset) {
    VideoTimelineView *tl = ed.videoMode().timelineView();
    std::vector<double> ms;
    int k = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        edit(k);
        QCoreApplication::sendPostedEvents();
        tl->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        reset();
        ++k;
    }
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["median_ms"] = percentile(ms, 0.5);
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

} // namespace

int main(int argc, char **argv) {
    // The run's own settings, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
