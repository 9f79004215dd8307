// Two of the video mode's file writes beside ffmpeg doing the same, in interleaved rounds (the
// figure is the median of the per-round ratios, with its quartiles):
// - the re-wrap of a 10-minute 1920x1080 H.264 QuickTime movie with AAC sound into an MP4 (the
//   streams copied, the index moved to the front), as an export asked for at a ".mp4" path
//   does, beside `ffmpeg -i m.mov -c copy m.mp4` (goal: at most 1.2x); `ffmpeg -c copy
//   -movflags +faststart` runs in the same rounds for the same work as ours;
// - a snapshot of a 3840x2160 frame with 50 annotations (the frame decoded exactly, the
//   annotations drawn over it, the PNG encoded and written in place) beside `ffmpeg -ss t -i
//   m.mov -frames:v 1 s.png` of the bare frame, process start included (goal: at most 2x).
// The movies are made once by ffmpeg and kept in /tmp/pictavo-bench-rewrap-snapshot
// (PICTAVO_BENCH_MOVIE_SECONDS makes a shorter re-wrap movie for a quick look).
//   QT_QPA_PLATFORM=offscreen ./bench_rewrap_snapshot

#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "platform/MovieRewrap.h"
#include "shared/BenchMain.h"
#include "shared/CachedMovie.h"
#include "shared/InterleavedRounds.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QLabel> // VideoMode.h inlines a QPointer<QLabel> conversion
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;

fs::path cacheDir() {
    return "/tmp/pictavo-bench-rewrap-snapshot";
}

double movieSeconds() {
    return bench::movieSecondsFromEnvironment(600);
}

fs::path longMovie() {
    const int s = int(movieSeconds());
    return bench::cachedFfmpegOutput(
        cacheDir(), "m" + std::to_string(s) + ".mov",
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(s), "-f",
         "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(s), "-c:v", "libx264",
         "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

fs::path movie4K() {
    return bench::cachedFfmpegOutput(
        cacheDir(), "m4k.mov",
        {"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=10", "-c:v", "libx264",
         "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p"});
}

void addCounters(benchmark::State &state, const char *peer, double &ratio, double &ours,
                 double &theirs) {
    ratio = state.counters[std::string(peer) + "_ratio"];
    ours = state.counters["ours_ms"];
    theirs = state.counters[std::string(peer) + "_ms"];
}

double rewrapRatio = 0, rewrapOurs = 0, rewrapPeer = 0, rewrapFastRatio = 0;

void BM_RewrapBesideFfmpegCopy(benchmark::State &state) {
    const fs::path m = longMovie();
    if (m.empty()) {
        state.SkipWithError("could not make the movie");
        return;
    }
    QTemporaryDir out;
    const fs::path ours = out.filePath(QStringLiteral("ours.mp4")).toStdString();
    const std::string peer = out.filePath(QStringLiteral("peer.mp4")).toStdString();
    const std::string fast = out.filePath(QStringLiteral("fast.mp4")).toStdString();
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        if (!MovieRewrap::rewrap(m, ours, false, &error))
            return false;
        fs::remove(ours);
        return true;
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        const bool ok = InterleavedRounds::runProgram(
            {"ffmpeg", "-v", "error", "-y", "-i", m.string(), "-c", "copy", peer}, error);
        fs::remove(peer);
        return ok;
    });
    rounds.add("ffmpeg_faststart", [&](std::string &error) {
        const bool ok =
            InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-i", m.string(), "-c",
                                           "copy", "-movflags", "+faststart", fast},
                                          error);
        fs::remove(fast);
        return ok;
    });
    // One untimed round: the movie's pages are in the cache for everyone.
    std::string error;
    if (!rounds.round(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rounds.run(state);
    addCounters(state, "ffmpeg", rewrapRatio, rewrapOurs, rewrapPeer);
    rewrapFastRatio = state.counters["ffmpeg_faststart_ratio"];
}
BENCHMARK(BM_RewrapBesideFfmpegCopy)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

double snapRatio = 0, snapOurs = 0, snapPeer = 0;

void BM_SnapshotBesideFfmpegFrame(benchmark::State &state) {
    const fs::path m = movie4K();
    if (m.empty()) {
        state.SkipWithError("could not make the movie");
        return;
    }
    AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
    ed->videoMode().hooks().showToast = [](const QString &, double) {};
    ed->enterVideoMode(m, true);
    std::optional<bool> answer;
    ed->awaitVideoReady(60, [&](bool ready) { answer = ready; });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!*answer) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    std::vector<Annotation> list = ed->canvas()->document().annotations(); // the movie's clip
    const Tool tools[] = {Tool::arrow, Tool::rect, Tool::text, Tool::ellipse, Tool::counter};
    for (int i = 0; i < 50; ++i) {
        const QPointF at(80 + (i * 197) % 3500, 80 + (i * 113) % 1900);
        Annotation a(tools[i % 5], at, at + QPointF(240, 120), Color::rgba(1, 0.23, 0.19));
        if (a.tool == Tool::text)
            a.text = QStringLiteral("Label %1").arg(i);
        list.push_back(std::move(a));
    }
    ed->canvas()->document().setAnnotations(std::move(list));
    constexpr double t = 4.5;
    ed->videoMode().track()->pause();
    ed->videoMode().track()->seek(t);
    QCoreApplication::processEvents();

    QTemporaryDir out;
    const QString ours = out.filePath(QStringLiteral("ours.png"));
    const std::string peer = out.filePath(QStringLiteral("peer.png")).toStdString();
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        const auto written = ed->videoMode().videoSnapshot(ours);
        if (!written) {
            error = "the snapshot failed";
            return false;
        }
        fs::remove(*written);
        return true;
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        const bool ok =
            InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-ss", std::to_string(t),
                                           "-i", m.string(), "-frames:v", "1", peer},
                                          error);
        fs::remove(peer);
        return ok;
    });
    std::string error;
    if (!rounds.round(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rounds.run(state);
    addCounters(state, "ffmpeg", snapRatio, snapOurs, snapPeer);
    state.counters["annotations"] = double(ed->canvas()->document().annotations().size());
    ed->exitVideoMode();
}
BENCHMARK(BM_SnapshotBesideFfmpegFrame)
    ->Iterations(9)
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
            if (rewrapRatio > 0)
                std::printf(
                    "re-wrap of a %.0f s 1080p movie: %.0f ms, ffmpeg -c copy %.0f ms: %.2f x, "
                    "median of the per-round ratios (goal <= 1.2); beside ffmpeg -c copy "
                    "+faststart: %.2f x\n",
                    movieSeconds(), rewrapOurs, rewrapPeer, rewrapRatio, rewrapFastRatio);
            if (snapRatio > 0)
                std::printf(
                    "snapshot of a 3840x2160 frame with 50 annotations: %.0f ms, ffmpeg's bare "
                    "frame to PNG %.0f ms: %.2f x (goal <= 2)\n",
                    snapOurs, snapPeer, snapRatio);
        },
});
