// Scrubbing and playing an edit in video mode: a 10-minute 1920x1080 H.264 movie (opened as a
// clip over the hidden base) with four 1920x1080 video objects over it.
// - scrub: 200 seeks across the movie, each from the timeline's onSeek to the seek's frame
//   delivered and the canvas painted (offscreen), p95 (goal: 33 ms); beside it in the same run,
//   `ffmpeg -ss T -i m.mp4 -frames:v 1 -f null -` at the first 20 of those times, p95;
// - playback: 30 s of playing that edit, the frame callback's main-thread time, p95 (goal:
//   16 ms), and the share of late frame ticks (a gap above 1.5 frame intervals of 1/30 s between
//   two callbacks; goal: at most 1 %).
// They run in bench_video_mode's run, beside the opening and undo benchmarks. The movies are
// made once by ffmpeg and kept in /tmp/pictavo-bench-video-scrub (PICTAVO_BENCH_MOVIE_SECONDS
// makes a shorter main movie for a quick look).
//   QT_QPA_PLATFORM=offscreen ./bench_video_mode --benchmark_filter='Scrub|Playback'

#include "canvas/CanvasView.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/CachedMovie.h"
#include "shared/InterleavedRounds.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSeeks = 200;
constexpr int kPeerSeeks = 20;
constexpr double kObjectSeconds = 60;
constexpr double kPlaySeconds = 30;

double movieSeconds() {
    return pictavo::bench::movieSecondsFromEnvironment(600);
}

// A 1920x1080 H.264 movie of `seconds` from an ffmpeg test source, GOP 60.
fs::path cached(const std::string &name, double seconds, const std::string &source) {
    return pictavo::bench::cachedFfmpegOutput(
        "/tmp/pictavo-bench-video-scrub", name,
        {"-f", "lavfi", "-i",
         source + "=size=1920x1080:rate=30:duration=" + std::to_string(int(seconds)), "-c:v",
         "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p"});
}

fs::path mainMovie() {
    static const fs::path m =
        cached("m" + std::to_string(int(movieSeconds())) + ".mp4", movieSeconds(), "testsrc2");
    return m;
}

fs::path objectMovie() {
    static const fs::path m = cached("object.mp4", kObjectSeconds, "testsrc");
    return m;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(double(v.size()) * p))];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The editor on the main movie with the four objects, one per quarter of the frame, each running
// the whole movie; none when it could not be made ready.
AnnotationEditor *editWithObjects() {
    static AnnotationEditor *made = []() -> AnnotationEditor * {
        const fs::path m = mainMovie(), o = objectMovie();
        if (m.empty() || o.empty())
            return nullptr;
        AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
        ed->videoMode().hooks().showToast = [](const QString &, double) {};
        ed->window()->resize(1600, 1000);
        ed->window()->show();
        ed->enterVideoMode(m, true);
        std::optional<bool> ready;
        ed->awaitVideoReady(120, [&](bool r) { ready = r; });
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        if (!*ready)
            return nullptr;
        CanvasDocument &doc = ed->canvas()->document();
        std::vector<Annotation> list = doc.annotations();
        const double length = ed->videoMode().track()->timeline.durationSafe();
        for (int i = 0; i < 4; ++i) {
            const QPointF at(960.0 * (i % 2), 540.0 * (i / 2));
            Annotation a(Tool::object, at, at + QPointF(960, 540), Color::rgba(1, 1, 1, 1));
            a.videoObjectPath = QString::fromStdString(o.string());
            a.videoSrcIn = 0;
            a.videoSrcOut = kObjectSeconds;
            a.animTIn = 0;
            a.animTOut = length;
            a.opacity = 1;
            list.push_back(std::move(a));
        }
        const std::optional<double> time = doc.videoTime;
        doc.videoTime.reset(); // the objects bring their own windows
        doc.setAnnotations(std::move(list));
        doc.videoTime = time;
        ed->videoMode().syncVideoTimeline();
        QCoreApplication::processEvents();
        return ed;
    }();
    return made;
}

// Runs `action`, then waits for the track's frame at output time `want` (within half a frame).
bool waitForFrameAt(VideoTrack &track, double want, const std::function<void()> &action) {
    bool shown = false;
    auto original = track.onFrame;
    track.onFrame = [&](double t, double source, std::optional<QImage> image) {
        original(t, source, std::move(image));
        if (std::abs(t - want) < 0.5 / 30)
            shown = true;
    };
    action();
    QElapsedTimer clock;
    clock.start();
    while (!shown && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    track.onFrame = original;
    return shown;
}

void BM_ScrubToFramePainted(benchmark::State &state) {
    AnnotationEditor *ed = editWithObjects();
    VideoTimelineView *tl = ed ? ed->videoMode().timelineView() : nullptr;
    if (!tl || !tl->onSeek) {
        state.SkipWithError("could not make the movies or open the edit");
        return;
    }
    VideoTrack &track = *ed->videoMode().track();
    const double length = track.timeline.durationSafe();
    // Seek times spread over the movie in a jumping order, on frame boundaries.
    std::vector<double> times;
    for (int i = 0; i < kSeeks; ++i)
        times.push_back(std::floor(std::fmod(i * 0.618034, 1.0) * (length - 1) * 30) / 30);

    std::vector<double> ours;
    int missed = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const double t = times[k++ % times.size()];
        const auto start = Clock::now();
        const bool shown = waitForFrameAt(track, t, [&] { tl->onSeek(t); });
        ed->canvas()->repaint();
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        missed += shown ? 0 : 1;
    }
    std::vector<double> peer;
    std::string error;
    for (int i = 0; i < kPeerSeeks; ++i) {
        const auto start = Clock::now();
        if (!InterleavedRounds::runProgram(
                {"ffmpeg", "-v", "error", "-ss", std::to_string(times[std::size_t(i)]), "-i",
                 mainMovie().string(), "-frames:v", "1", "-f", "null", "-"},
                error))
            break;
        peer.push_back(msSince(start));
    }
    state.counters["p95_ms"] = percentile(ours, 0.95);
    state.counters["median_ms"] = percentile(ours, 0.5);
    state.counters["ffmpeg_p95_ms"] = percentile(peer, 0.95);
    state.counters["missed_frames"] = missed;
    state.counters["annotations"] = double(ed->canvas()->document().annotations().size());
}
BENCHMARK(BM_ScrubToFramePainted)
    ->Iterations(kSeeks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlaybackFrameCallback(benchmark::State &state) {
    AnnotationEditor *ed = editWithObjects();
    if (!ed) {
        state.SkipWithError("could not make the movies or open the edit");
        return;
    }
    VideoMode &mode = ed->videoMode();
    VideoTrack &track = *mode.track();
    std::vector<double> callbackMs;
    std::vector<double> gapsMs;
    for (auto _ : state) {
        callbackMs.clear();
        gapsMs.clear();
        if (!waitForFrameAt(track, 0, [&] { track.seek(0); })) {
            state.SkipWithError("the start frame was not shown");
            return;
        }
        auto original = track.onFrame;
        std::optional<Clock::time_point> last;
        track.onFrame = [&](double t, double source, std::optional<QImage> image) {
            const auto start = Clock::now();
            if (last)
                gapsMs.push_back(std::chrono::duration<double, std::milli>(start - *last).count());
            last = start;
            original(t, source, std::move(image));
            callbackMs.push_back(msSince(start));
        };
        const auto start = Clock::now();
        mode.videoTogglePlay();
        while (msSince(start) < kPlaySeconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        track.pause();
        track.onFrame = original;
        state.SetIterationTime(msSince(start) / 1000);
    }
    const double late = double(
        std::count_if(gapsMs.begin(), gapsMs.end(), [](double g) { return g > 1.5 * 1000 / 30; }));
    state.counters["p95_ms"] = percentile(callbackMs, 0.95);
    state.counters["median_ms"] = percentile(callbackMs, 0.5);
    state.counters["frames"] = double(callbackMs.size());
    state.counters["late_pct"] = gapsMs.empty() ? 100 : 100 * late / double(gapsMs.size());
}
BENCHMARK(BM_PlaybackFrameCallback)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
