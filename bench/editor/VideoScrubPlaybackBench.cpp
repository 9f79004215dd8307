// Scrubbing and playing an edit in video mode: a 10-minute 1920x1080 H.264 movie (opened as a
// clip over the hidden base) with four 1920x1080 video objects over it.
// - scrub: 200 seeks across the movie, each from the timeline's onSeek to the seek's frame
//   delivered and the canvas painted (offscreen), p95 (goal: 33 ms); beside it in the same run,
//   `ffmpeg -ss T -i m.mp4 -frames:v 1 -f null -` at the first 20 of those times, p95. "p95_ms"
//   is the first picture of the new time on every object (the keyframe before it while the exact
//   frame decodes), "exact_p95_ms" the exact frames painted;
// - videoSeek: 200 control seeks back to back, the time to the reply, p95 (goal: 33 ms);
// - playback: 30 s of playing that edit, the frame callback's main-thread time, p95 (goal:
//   16 ms), and the share of late frame ticks (a gap above 1.5 frame intervals of 1/30 s between
//   two callbacks; goal: at most 1 %).
// They run in bench_video_mode's run, beside the opening and undo benchmarks. The movies are
// made once by ffmpeg and kept in /tmp/pictavo-bench-video-scrub (PICTAVO_BENCH_MOVIE_SECONDS
// makes a shorter main movie for a quick look).
//   QT_QPA_PLATFORM=offscreen ./bench_video_mode --benchmark_filter='Scrub|Seek|Playback'

#include "shared/Percentile.h"
#include "canvas/CanvasView.h"
#include "editor/video/LiveObjectFrames.h"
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

using pictavo::bench::percentile;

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

// Processes events until `done` holds, at most 5 s; whether it held.
bool processUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    return done();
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
    processUntil([&] { return shown; });
    track.onFrame = original;
    return shown;
}

// Seek times spread over the movie in a jumping order, on frame boundaries.
std::vector<double> seekTimes(double length) {
    std::vector<double> times;
    for (int i = 0; i < kSeeks; ++i)
        times.push_back(std::floor(std::fmod(i * 0.618034, 1.0) * (length - 1) * 30) / 30);
    return times;
}

// ffmpeg's seek to one frame at the first kPeerSeeks of `times`, p95 in ms.
double peerSeekP95(const std::vector<double> &times) {
    std::vector<double> peer;
    std::string error;
    for (int i = 0; i < kPeerSeeks && i < int(times.size()); ++i) {
        const auto start = Clock::now();
        if (!InterleavedRounds::runProgram(
                {"ffmpeg", "-v", "error", "-ss", std::to_string(times[std::size_t(i)]), "-i",
                 mainMovie().string(), "-frames:v", "1", "-f", "null", "-"},
                error))
            break;
        peer.push_back(msSince(start));
    }
    return percentile(peer, 0.95);
}

// Each seek timed twice: to the first picture of the new time painted on every object (the
// keyframe before it while the exact frame decodes, or the exact frame), and to the exact
// frames painted.
void BM_ScrubToFramePainted(benchmark::State &state) {
    AnnotationEditor *ed = editWithObjects();
    VideoTimelineView *tl = ed ? ed->videoMode().timelineView() : nullptr;
    if (!tl || !tl->onSeek) {
        state.SkipWithError("could not make the movies or open the edit");
        return;
    }
    VideoTrack &track = *ed->videoMode().track();
    LiveObjectFrames &live = ed->videoMode().liveFrames();
    const std::vector<double> times = seekTimes(track.timeline.durationSafe());

    std::vector<double> first, exact, paint;
    int missed = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const double t = times[k++ % times.size()];
        const auto start = Clock::now();
        const bool shown = waitForFrameAt(track, t, [&] { tl->onSeek(t); }) &&
                           processUntil([&] { return live.unansweredFetches() == 0; });
        const auto paintStart = Clock::now();
        ed->canvas()->repaint();
        paint.push_back(msSince(paintStart));
        first.push_back(msSince(start));
        const bool settled = processUntil([&] { return live.pendingFetches() == 0; });
        ed->canvas()->repaint();
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        exact.push_back(ms);
        missed += shown && settled ? 0 : 1;
    }
    state.counters["p95_ms"] = percentile(first, 0.95);
    state.counters["median_ms"] = percentile(first, 0.5);
    state.counters["paint_p95_ms"] = percentile(paint, 0.95);
    state.counters["exact_p95_ms"] = percentile(exact, 0.95);
    state.counters["exact_median_ms"] = percentile(exact, 0.5);
    state.counters["ffmpeg_p95_ms"] = peerSeekP95(times);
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
// The control's `videoSeek` in process, 200 back to back as a client sends them: the time to the
// reply (the seek made and the frames asked for), p95 (goal: 33 ms); then the time until the
// last seek's exact frames are painted.
void BM_VideoSeekReply(benchmark::State &state) {
    AnnotationEditor *ed = editWithObjects();
    if (!ed) {
        state.SkipWithError("could not make the movies or open the edit");
        return;
    }
    VideoMode &mode = ed->videoMode();
    LiveObjectFrames &live = mode.liveFrames();
    const std::vector<double> times = seekTimes(mode.track()->timeline.durationSafe());
    std::vector<double> replies;
    std::size_t k = 0;
    for (auto _ : state) {
        const double t = times[k++ % times.size()];
        const auto start = Clock::now();
        mode.debugVideoSeek(t);
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        replies.push_back(ms);
        QCoreApplication::processEvents(); // the server's loop turns between two requests
    }
    const auto start = Clock::now();
    const bool settled = processUntil([&] { return live.pendingFetches() == 0; });
    ed->canvas()->repaint();
    state.counters["p95_ms"] = percentile(replies, 0.95);
    state.counters["median_ms"] = percentile(replies, 0.5);
    state.counters["last_exact_ms"] = msSince(start);
    state.counters["settled"] = settled ? 1 : 0;
}
BENCHMARK(BM_VideoSeekReply)->Iterations(kSeeks)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PlaybackFrameCallback)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
