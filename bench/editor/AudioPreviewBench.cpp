// The video mode's sound preview on a blank one-minute video:
// - the per-frame audio step (syncAudioPreview and updateMixerMeters, what every playback frame
//   runs on the main thread) with 8 audio clips playing and 20 video clips' sounds, p50 and p95
//   (goal: 2 ms at p95);
// - 60 s of preview of 8 audio clips at 1.5x (the players decoding, stretching and mixing on the
//   sound engine's thread, the frame step on the main thread at 30 Hz): the process's CPU time,
//   beside `ffmpeg -filter_complex` (atempo=1.5 on each clip, amix) over the same files, its CPU
//   time as a child process, in the same run (goal: at most 1.5x).
// The clips (sine tones) and the clip movie are made once by ffmpeg and kept in
// /tmp/pictavo-bench-audio-preview. PICTAVO_BENCH_PREVIEW_SECONDS shortens the preview.
//   QT_QPA_PLATFORM=offscreen ./bench_audio_preview

#include "canvas/CanvasView.h"
#include "editor/video/AudioPreview.h"
#include "editor/video/ClipAudioExtractor.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/BenchMain.h"
#include "shared/CachedMovie.h"
#include "shared/Percentile.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel> // VideoMode.h inlines a QPointer<QLabel> conversion
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

constexpr int kAudioClips = 8;
constexpr int kClipSounds = 20;
constexpr double kRate = 1.5;

fs::path cacheDir() {
    return "/tmp/pictavo-bench-audio-preview";
}

// Clip k: a 120 s stereo tone of its own pitch (long enough for 90 s of source at 1.5x).
fs::path tone(int k) {
    const std::string name = "tone" + std::to_string(k) + ".wav";
    const std::string src = "sine=frequency=" + std::to_string(220 + 55 * k) + ":duration=120";
    return bench::cachedFfmpegOutput(cacheDir(), name,
                                     {"-f", "lavfi", "-i", src, "-ac", "2", "-ar", "48000"});
}

// The movie the video clips show, with a sound of its own.
fs::path clipMovie() {
    return bench::cachedFfmpegOutput(
        cacheDir(), "clip.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=70", "-f", "lavfi", "-i",
         "sine=frequency=500:duration=70", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest"});
}

using pictavo::bench::percentile;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs a program to its exit; its CPU time (user and system, every thread), or none.
std::optional<double> childCpuSeconds(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// The event loop for `ms`, asleep while nothing comes (no spinning: the CPU time is measured).
void turn(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An editor in video mode on a blank minute with the 8 audio clips over [0, 60] and, when asked,
// 20 video clips of the clip movie with their sound on; null when it did not get ready.
AnnotationEditor *preparedEditor(bool clipSounds) {
    AnnotationEditor *ed = AnnotationEditor::makeBlankBaseEditor();
    ed->videoMode().hooks().showToast = [](const QString &, double) {};
    ed->window()->resize(1400, 900);
    ed->window()->show();
    VideoMode &mode = ed->videoMode();
    mode.presentBlankVideo(QSizeF(1280, 720), 60, Color::rgba(0, 0, 0, 1));
    std::optional<bool> answer;
    ed->awaitVideoReady(60, [&](bool ready) { answer = ready; });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!*answer)
        return nullptr;
    for (int k = 0; k < kAudioClips; ++k) {
        const fs::path file = tone(k);
        if (file.empty())
            return nullptr;
        AudioClip c;
        c.path = QString::fromStdString(file.string());
        c.start = 0;
        c.duration = 120;
        c.volume = 0.1;
        c.fadeIn = 0.2;
        c.fadeOut = 0.3;
        mode.state().audioClips.push_back(c);
    }
    if (clipSounds) {
        const fs::path movie = clipMovie();
        if (movie.empty())
            return nullptr;
        std::vector<Annotation> list;
        for (int i = 0; i < kClipSounds; ++i) {
            const QPointF at(20 + (i % 5) * 240, 20 + (i / 5) * 160);
            Annotation a(Tool::rect, at, at + QPointF(200, 120), Color::rgba(1, 1, 1));
            a.videoObjectPath = QString::fromStdString(movie.string());
            a.videoSrcIn = 0;
            a.videoSrcOut = 60;
            a.animTIn = 0;
            a.animTOut = 60;
            a.clipAudioOn = true;
            a.clipAudioVolume = 0.05;
            list.push_back(std::move(a));
        }
        ed->canvas()->document().setAnnotations(std::move(list));
        // The clips' sound is extracted once (or found from an earlier run).
        mode.clipAudio().ensure(movie);
        QElapsedTimer clock;
        clock.start();
        while (!mode.clipAudio().sources().count(movie.string()) && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!mode.clipAudio().sources().count(movie.string()))
            return nullptr;
    }
    mode.refreshClipAudioPlayers(true);
    mode.rebuildMixerChannels(true);
    // The waveforms the players' files started computing come back before timing starts.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return ed;
}

double stepP95Ms = 0, stepP50Ms = 0;
int stepPlaying = 0;

void BM_AudioFrameStep(benchmark::State &state) {
    AnnotationEditor *ed = preparedEditor(true);
    if (!ed) {
        state.SkipWithError("the video, its clips or their sound did not get ready");
        return;
    }
    VideoMode &mode = ed->videoMode();
    mode.track()->setPlaybackRate(kRate);
    // The players start and settle before the frames are timed.
    double t = 1;
    mode.syncAudioPreview(t, true);
    turn(300);
    stepPlaying = mode.audioPreview().playingCount();
    if (stepPlaying < kAudioClips + kClipSounds) {
        state.SkipWithError("not every preview player plays");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        t += kRate / 30;
        const auto start = std::chrono::steady_clock::now();
        mode.syncAudioPreview(t, true);
        mode.updateMixerMeters(t);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        // The rest of the frame: the event loop turns as it would between two ticks.
        turn(33);
    }
    stepP95Ms = percentile(ms, 0.95);
    stepP50Ms = percentile(ms, 0.5);
    state.counters["p95_ms"] = stepP95Ms;
    state.counters["p50_ms"] = stepP50Ms;
    state.counters["playing"] = stepPlaying;
    mode.syncAudioPreview(t, false);
    ed->exitVideoMode();
}
BENCHMARK(BM_AudioFrameStep)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

double previewCpu = 0, ffmpegCpu = 0, previewSeconds = 0, idleCpu = 0;

void BM_PreviewCpuBesideFfmpeg(benchmark::State &state) {
    previewSeconds = 60;
    if (const char *s = std::getenv("PICTAVO_BENCH_PREVIEW_SECONDS"); s && std::atof(s) >= 1)
        previewSeconds = std::atof(s);
    AnnotationEditor *ed = preparedEditor(false);
    if (!ed) {
        state.SkipWithError("the video or its clips did not get ready");
        return;
    }
    VideoMode &mode = ed->videoMode();
    mode.track()->setPlaybackRate(kRate);
    QTemporaryDir out;
    std::vector<std::string> peer = {"ffmpeg", "-v", "error", "-y"};
    std::string graph;
    for (int k = 0; k < kAudioClips; ++k) {
        peer.insert(peer.end(),
                    {"-t", std::to_string(previewSeconds * kRate), "-i", tone(k).string()});
        graph += "[" + std::to_string(k) + ":a]atempo=1.5,volume=0.1[a" + std::to_string(k) + "];";
    }
    for (int k = 0; k < kAudioClips; ++k)
        graph += "[a" + std::to_string(k) + "]";
    graph += "amix=inputs=" + std::to_string(kAudioClips) + ":normalize=0";
    peer.insert(peer.end(), {"-filter_complex", graph, "-f", "wav",
                             out.filePath(QStringLiteral("mix.wav")).toStdString()});

    // The editor's own cost with nothing playing, the same frame loop for a sixth of the time.
    {
        const double cpu0 = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        while (elapsed < previewSeconds / 6) {
            mode.syncAudioPreview(0, false);
            mode.updateMixerMeters(-1);
            turn(33);
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        idleCpu = (processCpuSeconds() - cpu0) * previewSeconds / elapsed;
    }
    for (auto _ : state) {
        // Ours: the preview plays for the wall time, the frame step at 30 Hz.
        const double cpu0 = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        while (elapsed < previewSeconds) {
            mode.syncAudioPreview(kRate * elapsed, true);
            mode.updateMixerMeters(kRate * elapsed);
            turn(33);
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const int playing = mode.audioPreview().playingCount();
        mode.syncAudioPreview(kRate * elapsed, false);
        previewCpu = processCpuSeconds() - cpu0;
        state.counters["playing"] = playing;
        if (playing != kAudioClips) {
            state.SkipWithError("not every preview player played");
            return;
        }
        const auto peerCpu = childCpuSeconds(peer);
        if (!peerCpu) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        ffmpegCpu = *peerCpu;
        state.SetIterationTime(previewCpu);
    }
    state.counters["ours_cpu_s"] = previewCpu;
    state.counters["ffmpeg_cpu_s"] = ffmpegCpu;
    state.counters["ratio"] = previewCpu / ffmpegCpu;
    state.counters["idle_cpu_s"] = idleCpu;
    ed->exitVideoMode();
}
BENCHMARK(BM_PreviewCpuBesideFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings, never the user's.
            static QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
            qputenv("XDG_DATA_HOME", config.path().toUtf8());
        },
    .afterRun =
        [] {
            if (stepP95Ms > 0)
                std::printf("audio frame step, %d players (%d clips, %d clip sounds): p50 %.3f ms, "
                            "p95 %.3f ms (goal p95 <= 2 ms)\n",
                            stepPlaying, kAudioClips, kClipSounds, stepP50Ms, stepP95Ms);
            if (ffmpegCpu > 0)
                std::printf(
                    "%.0f s of preview of %d clips at %.1fx: %.2f s of CPU; ffmpeg atempo + amix "
                    "of the same: %.2f s of CPU: %.2f x (goal <= 1.5); the editor idle over the "
                    "same time: %.2f s of CPU\n",
                    previewSeconds, kAudioClips, kRate, previewCpu, ffmpegCpu,
                    previewCpu / ffmpegCpu, idleCpu);
        },
});
