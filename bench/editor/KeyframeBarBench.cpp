// Keyframes in the editor's video mode, on a blank one-minute 1080p video with one selected
// annotation keyed 50 times over the minute (zigzagging across the frame), every one of the
// inspector's 22 diamond parameters animated:
// - the keyframe bar and the 22 diamonds refreshed as every playback frame refreshes them (the
//   playhead a frame further each time), what that queues included: p50 and p95 (goal: 1 ms at
//   p95), beside the same step with nothing selected (nothing to show: the floor of the call);
// - an ease changed in the inspector to the frame at the playhead painted again (the ease, its
//   undo step and every paint it asked for, the canvas's included): p50 and p95 (goal: 33 ms at
//   p95), beside the frame at the playhead fetched and painted whole, as a seek shows it (what
//   an ease change cost before it drew only what its timing moved).
// The issue names no peer for either.
//   QT_QPA_PLATFORM=offscreen ./bench_keyframe_bar

#include "canvas/CanvasView.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/video/KeyframeBarModel.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/slider/LabeledSlider.h"
#include "shared/BenchMain.h"
#include "shared/Percentile.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QLabel> // VideoMode.h inlines a QPointer<QLabel> conversion
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

namespace {

using namespace pictavo;

constexpr int kKeys = 50;
constexpr double kSeconds = 60;

using pictavo::bench::percentile;

// The editor, made once; null when the video did not get ready.
AnnotationEditor *editor() {
    static AnnotationEditor *e = [] {
        AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
        ed->videoMode().hooks().showToast = [](const QString &, double) {};
        ed->window()->resize(1600, 1000);
        ed->window()->show();
        ed->videoMode().presentBlankVideo(QSizeF(1920, 1080), kSeconds, Color::rgba(0, 0, 0, 1));
        std::optional<bool> answer;
        ed->awaitVideoReady(60, [&](bool ready) { answer = ready; });
        while (!answer)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        if (!*answer)
            return static_cast<AnnotationEditor *>(nullptr);
        std::set<std::string> params;
        for (const auto &d : KeyframeBarModel::diamondTable())
            params.insert(d.param);
        Annotation a(Tool::rect, QPointF(200, 200), QPointF(800, 600), Color::rgba(1, 0.2, 0.2));
        a.animTIn = 0;
        a.animTOut = kSeconds;
        a.animatedParams.assign(params.begin(), params.end());
        for (int k = 0; k < kKeys; ++k) {
            AnimKeyframe key = a.makeKeyframe((k + 0.5) * kSeconds / kKeys, 1);
            key.cx = k % 2 ? 1400 : 500;
            key.cy = k % 4 < 2 ? 400 : 700;
            a.animKeys.push_back(key);
        }
        ed->canvas()->document().setAnnotations({a});
        ed->canvas()->document().setSelection({0});
        ed->videoMode().syncVideoTimeline();
        QCoreApplication::processEvents();
        return ed;
    }();
    return e;
}

// The diamonds the inspector shows, with a parameter that `a` animates.
int keyedDiamonds(AnnotationEditor &ed) {
    int n = 0;
    AnnotationInspector *in = ed.inspector();
    for (const auto &d : KeyframeBarModel::diamondTable())
        if (auto *s = in->rows().as<LabeledSlider>(d.slider); s && s->animKey)
            ++n;
    return n;
}

std::optional<std::pair<double, double>> barMs[2], easeMs[2];
int diamonds = 0;

// Arg: 1 the keyed annotation selected, 0 nothing selected (the floor).
void BM_KeyframeBarFrameRefresh(benchmark::State &state) {
    AnnotationEditor *made = editor();
    if (!made || !made->videoMode().track()) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    AnnotationEditor &ed = *made;
    const bool selected = state.range(0) == 1;
    CanvasDocument &doc = ed.canvas()->document();
    doc.setSelection(selected ? std::set<std::int64_t>{0} : std::set<std::int64_t>{});
    QCoreApplication::processEvents();
    diamonds = keyedDiamonds(ed);
    VideoMode &mode = ed.videoMode();
    VideoTrack &track = *mode.track();
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        // The playhead a frame further, as playback moves it; the refresh is timed.
        track.currentTime = (frame++ % int(kSeconds * 30)) / 30.0;
        const auto start = std::chrono::steady_clock::now();
        mode.keysFrameStep();
        QCoreApplication::sendPostedEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
    }
    barMs[selected] = {percentile(ms, 0.5), percentile(ms, 0.95)};
    state.counters["p50_ms"] = barMs[selected]->first;
    state.counters["p95_ms"] = barMs[selected]->second;
    state.counters["diamonds"] = diamonds;
    state.counters["keys"] = double(doc.annotations()[0].animKeys.size());
}
BENCHMARK(BM_KeyframeBarFrameRefresh)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg: 1 an ease changed and the frame painted again, 0 the frame at the playhead fetched and
// painted whole (the peer).
void BM_EaseChangeToFrameRendered(benchmark::State &state) {
    AnnotationEditor *made = editor();
    if (!made || !made->videoMode().track()) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    AnnotationEditor &ed = *made;
    const bool ease = state.range(0) == 1;
    CanvasDocument &doc = ed.canvas()->document();
    doc.setSelection({0});
    VideoMode &mode = ed.videoMode();
    mode.track()->pause();
    mode.track()->seek(12.3); // inside the segment of keys 10 and 11
    mode.updateEasingSection();
    QCoreApplication::processEvents();
    CanvasView &canvas = *ed.canvas();
    std::vector<double> ms;
    int k = 0;
    for (auto _ : state) {
        const int segment = 1 + (k++ % 3); // ease in, out, in-out: each a change
        const auto eases = [&] {
            std::vector<int> out;
            for (const AnimKeyframe &key : doc.annotations()[0].animKeys)
                out.push_back(int(key.ease));
            return out;
        };
        const std::vector<int> before = eases();
        const std::int64_t drawn = canvas.annotationsDrawn();
        const auto start = std::chrono::steady_clock::now();
        if (ease)
            mode.easingSegChanged(segment);
        else
            mode.showFrameAtPlayhead();
        // The paints asked for are made here, as the event loop would make them next.
        QCoreApplication::sendPostedEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        if (ease && eases() == before) {
            state.SkipWithError("the ease did not change");
            return;
        }
        if (canvas.annotationsDrawn() == drawn) {
            state.SkipWithError("the canvas did not paint the annotation again");
            return;
        }
    }
    easeMs[ease] = {percentile(ms, 0.5), percentile(ms, 0.95)};
    state.counters["p50_ms"] = easeMs[ease]->first;
    state.counters["p95_ms"] = easeMs[ease]->second;
}
BENCHMARK(BM_EaseChangeToFrameRendered)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings, never the user's.
            static QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        },
    .afterRun =
        [] {
            if (barMs[1])
                std::printf(
                    "keyframe bar and %d diamonds per frame, %d keys: p50 %.3f ms, p95 %.3f ms "
                    "(goal p95 <= 1 ms); nothing selected: p50 %.3f ms, p95 %.3f ms\n",
                    diamonds, kKeys, barMs[1]->first, barMs[1]->second,
                    barMs[0] ? barMs[0]->first : 0.0, barMs[0] ? barMs[0]->second : 0.0);
            if (easeMs[1])
                std::printf(
                    "ease change to the frame painted again: p50 %.2f ms, p95 %.2f ms (goal p95 "
                    "<= 33 ms); the frame fetched and painted whole: p50 %.2f ms, p95 %.2f ms\n",
                    easeMs[1]->first, easeMs[1]->second, easeMs[0] ? easeMs[0]->first : 0.0,
                    easeMs[0] ? easeMs[0]->second : 0.0);
        },
});
