// The editor's video mode on a 1920x1080 H.264 movie of 60 s whose project sidecar holds 200
// annotations:
// - opening it: from the editor's entry into video mode (an image editor before each round) to
//   the load's waiter answering true, beside `ffmpeg -i m.mp4 -frames:v 1 f.png` (the first
//   frame to a picture, process start included), in interleaved rounds; the figure is the median
//   of the per-round ratios (goal: at most 1.5 x);
// - undoing a video edit (one audio clip moved) with 100 audio clips on the lanes: the undo and
//   the refresh it queues, p95 (goal: 16 ms).
// The movie and its sound are made once by ffmpeg (testsrc2 + sine) and kept in
// /tmp/pictavo-bench-video-mode; the sidecar is written anew by every run.
//   QT_QPA_PLATFORM=offscreen ./bench_video_mode

#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "shared/BenchMain.h"
#include "shared/CachedMovie.h"
#include "shared/InterleavedRounds.h"
#include "video/model/VideoProject.h"
#include "video/model/VideoProjectStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel> // VideoMode.h inlines a QPointer<QLabel> conversion
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;

constexpr int kAnnotations = 200;
constexpr int kAudioClips = 100;
constexpr double kMovieSeconds = 60;

fs::path cacheDir() {
    return "/tmp/pictavo-bench-video-mode";
}

fs::path cached(const std::string &name, const std::vector<std::string> &sourceArgs) {
    return pictavo::bench::cachedFfmpegOutput(cacheDir(), name, sourceArgs);
}

fs::path movie() {
    static const fs::path m =
        cached("m.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-f",
                         "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "libx264",
                         "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return m;
}

fs::path sound() {
    static const fs::path s =
        cached("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=660:duration=10"});
    return s;
}

// The 200 annotations of the sidecar: five kinds, spread over the frame and over the minute.
std::vector<Annotation> sidecarAnnotations() {
    std::vector<Annotation> list;
    const Tool tools[] = {Tool::arrow, Tool::rect, Tool::text, Tool::ellipse, Tool::counter};
    for (int i = 0; i < kAnnotations; ++i) {
        const QPointF at(40 + (i * 97) % 1700, 40 + (i * 53) % 950);
        Annotation a(tools[i % 5], at, at + QPointF(120, 60), Color::rgba(1, 0.23, 0.19));
        if (a.tool == Tool::text)
            a.text = QStringLiteral("Label %1").arg(i);
        a.animTIn = (i * 0.29);
        while (a.animTIn >= kMovieSeconds - 3)
            a.animTIn -= kMovieSeconds - 3;
        a.animTOut = a.animTIn + 3;
        list.push_back(std::move(a));
    }
    return list;
}

std::vector<AudioClip> audioClips(const fs::path &file) {
    std::vector<AudioClip> clips;
    for (int i = 0; i < kAudioClips; ++i) {
        AudioClip c;
        c.path = QString::fromStdString(file.string());
        c.start = (i % 20) * 3.0;
        c.duration = 2.5;
        c.srcIn = (i % 4) * 0.5;
        c.volume = 0.5 + (i % 5) * 0.1;
        c.fadeIn = 0.2;
        c.fadeOut = 0.3;
        c.customName = QStringLiteral("Lane clip %1").arg(i);
        clips.push_back(std::move(c));
    }
    return clips;
}

bool writeSidecar(const fs::path &m, bool withAudio) {
    VideoProject p;
    p.trimOut = kMovieSeconds;
    p.annotations = sidecarAnnotations();
    if (withAudio)
        p.audioClips = audioClips(sound());
    return VideoProjectStore::save(p, m);
}

AnnotationEditor &editor() {
    static AnnotationEditor *e = [] {
        AnnotationEditor *made = AnnotationEditor::makeBlankBaseEditor();
        // Toasts would stack windows up over the rounds; none of them is measured.
        made->videoMode().hooks().showToast = [](const QString &, double) {};
        return made;
    }();
    return *e;
}

// Waits for the current load; the waiter's answer (false on a time-out).
bool awaitReady(AnnotationEditor &ed, double timeoutSeconds = 60) {
    std::optional<bool> answer;
    ed.awaitVideoReady(timeoutSeconds, [&](bool ready) { answer = ready; });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return *answer;
}

std::size_t lastAnnotations = 0;
double openRatio = 0, openOursMs = 0, openPeerMs = 0;

void BM_OpenMovieBesideFfmpegFirstFrame(benchmark::State &state) {
    const fs::path m = movie();
    if (m.empty() || !writeSidecar(m, false)) {
        state.SkipWithError("could not make the movie or its sidecar");
        return;
    }
    AnnotationEditor &ed = editor();
    QTemporaryDir out;
    const std::string frame = out.filePath(QStringLiteral("f.png")).toStdString();

    InterleavedRounds rounds;
    rounds.add(
        "ours",
        [&](std::string &error) {
            ed.enterVideoMode(m, true);
            if (!awaitReady(ed)) {
                error = "the video did not get ready";
                return false;
            }
            lastAnnotations = ed.canvas()->document().annotations().size();
            return true;
        },
        // Each round opens the movie from the image editor, as opening a file does.
        [&] {
            if (ed.isVideoMode())
                ed.exitVideoMode();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    rounds.add("ffmpeg", [&](std::string &error) {
        return InterleavedRounds::runProgram(
            {"ffmpeg", "-v", "error", "-y", "-i", m.string(), "-frames:v", "1", frame}, error);
    });
    // One untimed opening first: the decoders' libraries and the movie's pages are warm for both.
    std::string error;
    if (!rounds.round(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rounds.run(state);
    state.counters["annotations"] = double(lastAnnotations);
    openRatio = state.counters["ffmpeg_ratio"];
    openOursMs = state.counters["ours_ms"];
    openPeerMs = state.counters["ffmpeg_ms"];
    if (ed.isVideoMode())
        ed.exitVideoMode();
}
BENCHMARK(BM_OpenMovieBesideFfmpegFirstFrame)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double undoP95Ms = 0;

void BM_UndoVideoEditWith100AudioClips(benchmark::State &state) {
    const fs::path m = movie();
    if (m.empty() || sound().empty() || !writeSidecar(m, true)) {
        state.SkipWithError("could not make the movie, its sound or its sidecar");
        return;
    }
    AnnotationEditor &ed = editor();
    ed.enterVideoMode(m, true);
    if (!awaitReady(ed)) {
        state.SkipWithError("the video did not get ready");
        return;
    }
    VideoMode &mode = ed.videoMode();
    if (mode.state().audioClips.size() != std::size_t(kAudioClips)) {
        state.SkipWithError("the sidecar's audio clips were not restored");
        return;
    }
    CanvasDocument &doc = ed.canvas()->document();
    // The waveform computations the restore started come back before timing starts.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    std::vector<double> ms;
    std::size_t k = 0;
    for (auto _ : state) {
        // The edit: an audio clip dragged along its lane, one undo step.
        doc.recordUndo();
        AudioClip &moved = mode.state().audioClips[k++ % kAudioClips];
        moved.start += 0.5;
        mode.noteEdit();
        const double before = moved.start;

        const auto start = std::chrono::steady_clock::now();
        const bool undone = doc.undo();
        // What the undo queued for this turn of the loop (the timeline refresh, the repaint).
        QCoreApplication::sendPostedEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        if (!undone || mode.state().audioClips.size() != std::size_t(kAudioClips) ||
            mode.state().audioClips[(k - 1) % kAudioClips].start == before) {
            state.SkipWithError("the undo did not bring the audio clip back");
            return;
        }
    }
    std::sort(ms.begin(), ms.end());
    undoP95Ms = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.95))];
    state.counters["p95_ms"] = undoP95Ms;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["audioClips"] = double(mode.state().audioClips.size());
    ed.exitVideoMode();
}
BENCHMARK(BM_UndoVideoEditWith100AudioClips)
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
            if (openRatio > 0)
                std::printf(
                    "opening the movie %.0f ms, ffmpeg's first frame %.0f ms: %.2f x, median of "
                    "the per-round ratios (goal <= 1.5)\n",
                    openOursMs, openPeerMs, openRatio);
            if (undoP95Ms > 0)
                std::printf("undo of a video edit with %d audio clips: p95 %.2f ms (goal <= 16)\n",
                            kAudioClips, undoP95Ms);
        },
});
