// The video bar:
// - a timeline edit burst (three edits in one turn of the event loop) on a video with 500
//   annotations and 100 audio clips, from the first request to the timeline painted (offscreen):
//   one synchronisation and one paint, p95 (goal: 16 ms);
// - the first 12 base pictures of a one-hour H.264 movie (GOP 300), made on the main thread
//   from the track's exact frames, beside `ffmpeg -ss T -i m.mp4 -frames:v 1 -vf scale=-1:44` at
//   the same 12 times in the same run, interleaved rounds (goal: at most 1.0 x, median of the
//   per-round ratios).
// The movie is made once by ffmpeg and kept in the build folder's bench-cache: 640x360 unless
// PICTAVO_BENCH_MOVIE_SIZE names another size (1920x1080: several gigabytes and a long encode);
// PICTAVO_BENCH_MOVIE_SECONDS makes a shorter one for a quick look.
//   QT_QPA_PLATFORM=offscreen ./bench_video_bar

#include "canvas/CanvasView.h"
#include "editor/video/TimelineThumbnails.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/BenchMain.h"
#include "shared/CachedMovie.h"
#include "shared/InterleavedRounds.h"
#include "shared/Percentile.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;

constexpr int kAnnotations = 500;
constexpr int kAudioClips = 100;

double movieSeconds() {
    return pictavo::bench::movieSecondsFromEnvironment(3600);
}

// The movie's frame size: small by default, so that an hour encodes in minutes and stays small
// on disk; PICTAVO_BENCH_MOVIE_SIZE=1920x1080 makes the full-size one.
std::string movieSize() {
    const char *s = std::getenv("PICTAVO_BENCH_MOVIE_SIZE");
    return s && *s ? s : "640x360";
}

// An H.264 movie of `movieSeconds()` from ffmpeg's test source, one keyframe every 300 frames
// (no extra ones at scene cuts), made once and kept in the build folder.
fs::path hourMovie() {
    static const fs::path m = [] {
        const int seconds = int(movieSeconds());
        return pictavo::bench::cachedFfmpegOutput(
            PICTAVO_BENCH_CACHE_DIR, "bar-m" + std::to_string(seconds) + "-" + movieSize() + ".mp4",
            {"-f", "lavfi", "-i",
             "testsrc2=size=" + movieSize() + ":rate=30:duration=" + std::to_string(seconds),
             "-c:v", "libx264", "-preset", "veryfast", "-g", "300", "-sc_threshold", "0",
             "-pix_fmt", "yuv420p"});
    }();
    return m;
}

bool awaitReady(AnnotationEditor &ed, double timeoutSeconds = 60) {
    std::optional<bool> answer;
    ed.awaitVideoReady(timeoutSeconds, [&](bool ready) { answer = ready; });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return *answer;
}

using pictavo::bench::percentile;

void BM_TimelineEditBurstToPaint(benchmark::State &state) {
    AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
    ed->videoMode().hooks().showToast = [](const QString &, double) {};
    ed->window()->resize(1600, 1000);
    ed->window()->show();
    ed->videoMode().presentBlankVideo(QSizeF(1920, 1080), 120, Color::rgba(0, 0, 0, 1));
    if (!awaitReady(*ed)) {
        state.SkipWithError("the blank video did not get ready");
        return;
    }
    VideoMode &mode = ed->videoMode();
    CanvasDocument &doc = ed->canvas()->document();
    std::vector<Annotation> list;
    for (int i = 0; i < kAnnotations; ++i) {
        const QPointF at(40 + (i * 97) % 1700, 40 + (i * 53) % 950);
        Annotation a(i % 2 ? Tool::rect : Tool::arrow, at, at + QPointF(120, 60),
                     Color::rgba(1, 0.2, 0.2));
        a.animTIn = (i * 0.23);
        a.animTOut = a.animTIn + 3;
        list.push_back(std::move(a));
    }
    doc.setAnnotations(std::move(list));
    for (int i = 0; i < kAudioClips; ++i) {
        AudioClip c;
        c.path = QStringLiteral("/nonexistent/lane%1.wav").arg(i);
        c.start = (i % 20) * 3.0;
        c.duration = 2.5;
        mode.state().audioClips.push_back(c);
    }
    mode.syncVideoTimeline();
    QCoreApplication::processEvents();
    VideoTimelineView *tl = mode.timelineView();
    if (!tl) {
        state.SkipWithError("no timeline");
        return;
    }

    std::vector<double> ms;
    int k = 0;
    const int syncsBefore = mode.timelineSyncCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Three edits in one turn: two audio moves and a fade, each asking for a refresh.
        mode.moveAudio(k % kAudioClips, 1.0 + (k % 7));
        mode.moveAudio((k + 1) % kAudioClips, 2.0 + (k % 5));
        mode.setAudioFade(k % kAudioClips, 0.1 * (k % 3), 0.2);
        QCoreApplication::sendPostedEvents();
        tl->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        ++k;
    }
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["syncs_per_burst"] = double(mode.timelineSyncCount() - syncsBefore) / k;
    state.counters["rows"] = double(tl->rows().size() + tl->audioRows().size());
}
BENCHMARK(BM_TimelineEditBurstToPaint)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FirstTwelveBasePicturesBesideFfmpeg(benchmark::State &state) {
    const fs::path m = hourMovie();
    if (m.empty()) {
        state.SkipWithError("could not make the movie");
        return;
    }
    VideoTrack track(m);
    bool ready = false;
    track.onReady = [&] { ready = true; };
    while (!ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double d = track.timeline.durationSafe();
    const std::vector<double> times = TimelineThumbnails::sampleTimes(0, d, 12);
    QTemporaryDir out;

    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        // Only the 12 exact pictures: the dense pass runs in the background and is not timed.
        std::vector<QImage> pictures;
        for (double t : times)
            if (auto f = track.frameAccurate(std::min(t, d - 0.001)))
                pictures.push_back(TimelineThumbnails::scaled(*f, 16.0 / 9));
        if (pictures.size() != 12) {
            error = "a picture was missing";
            return false;
        }
        return true;
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            const std::string png = out.filePath(QStringLiteral("f%1.png").arg(i)).toStdString();
            if (!InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-ss",
                                                std::to_string(times[i]), "-i", m.string(),
                                                "-frames:v", "1", "-vf", "scale=-1:44", png},
                                               error))
                return false;
        }
        return true;
    });
    std::string error;
    if (!rounds.round(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rounds.run(state);
}
BENCHMARK(BM_FirstTwelveBasePicturesBesideFfmpeg)
    ->Iterations(5)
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
});
