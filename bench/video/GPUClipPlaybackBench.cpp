// GPU clip playback of four 1920x1080 30 fps H.264 movie objects for ten seconds and each clip's
// decoding beside FFmpeg's (the clip grade's rows of this program are ClipGradeBench.cpp). Under
// Xvfb:
//   xvfb-run -a ./bench_gpu_clips --benchmark_min_time=1x
// Playback reports the surfaces whose shown frame (read back from each surface by the frame number
// drawn into the picture) was more than one frame off its target (goal 0), counted from each
// surface's first frame on, with the time the last surface took to show its first frame and the
// read-backs that found a surface still without one beside it; and the 95th percentile of `sync`
// on the GUI thread (goal at most 1 ms), with its longest. Decoding reports,
// per clip, the seconds a clip's player spends decoding the whole movie into the pictures its
// surface uploads (the decoder's YCbCr planes, which the surface converts), and
// `ffmpeg -benchmark -i clip.mp4 -f null -` on the same file (its rtime; goal at most 1.1), with
// the decoding alone and the decoding with a BGRA conversion per frame (what the player did
// before the surfaces converted) beside it.
#include "document/Annotation.h"
#include "video/gpu/GPUClipPlayback.h"
#include "video/gpu/GPUPassthroughView.h"
#include "video/sources/MovieDecoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace pictavo;

namespace {

QTemporaryDir &workDir() {
    static QTemporaryDir dir;
    return dir;
}

// testsrc2 with a 64 x 64 block in its corner whose grey level is 8 × (frame number mod 30).
QString movie(int k) {
    const QString p = workDir().filePath(QString("clip%1.mp4").arg(k));
    if (QFile::exists(p))
        return p;
    const QString graph = QStringLiteral("testsrc2=s=1920x1080:r=30:d=10[bg];"
                                         "nullsrc=s=64x64:r=30:d=10,format=gray,"
                                         "geq=lum='8*mod(N\\,30)'[tag];"
                                         "[bg][tag]overlay=0:0,hue=h=%1,format=yuv420p")
                              .arg(k * 90);
    QProcess ff;
    ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-filter_complex", graph,
                        "-c:v", "libx264", "-preset", "veryfast", "-g", "60", p});
    ff.waitForFinished(-1);
    return ff.exitCode() == 0 ? p : QString();
}

// The four movies, or none when one could not be made.
std::vector<QString> fourMovies() {
    std::vector<QString> paths;
    for (int k = 0; k < 4; ++k)
        if (paths.push_back(movie(k)); paths.back().isEmpty())
            return {};
    return paths;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void BM_FourClipsPlaying(benchmark::State &state) {
    const std::vector<QString> paths = fourMovies();
    if (paths.empty()) {
        state.SkipWithError("ffmpeg could not make the movies");
        return;
    }
    for (auto _ : state) {
        QWidget canvas;
        canvas.resize(1280, 720);
        canvas.show();
        if (!QTest::qWaitForWindowExposed(&canvas)) {
            state.SkipWithError("no window");
            return;
        }
        std::vector<Annotation> list;
        std::vector<GPUClipSync::Clip> clips;
        for (int k = 0; k < 4; ++k) {
            Annotation a(Tool::object, {0, 0}, {640, 360}, Color::rgba(0, 0, 0));
            a.videoObjectPath = paths[std::size_t(k)];
            a.videoSrcIn = 0;
            a.animTIn = 0;
            a.clipColorSaturation = 1.2;
            list.push_back(a);
            clips.push_back({k, paths[std::size_t(k)], 0, 10, 0, 10, 1});
        }
        GPUClipPlayback::Canvas hooks;
        hooks.widget = &canvas;
        hooks.annotation = [&](int i) { return i >= 0 && i < 4 ? &list[std::size_t(i)] : nullptr; };
        hooks.hostFrame = [](int i) { return QRect((i % 2) * 640, (i / 2) * 360, 640, 360); };
        hooks.handOver = [](const std::vector<int> &, std::optional<int>) {};
        hooks.paintSegment = [](QPainter &, int, int, bool, const QRect &) {};
        auto playback = GPUClipPlayback::make(clips, hooks);
        if (!playback) {
            state.SkipWithError("no OpenGL 3.3 core context");
            return;
        }
        const auto surfaces = canvas.findChildren<GPUPassthroughView *>();
        std::vector<double> syncMs;
        long long ticks = 0, checked = 0, offFrames = 0, blank = 0;
        // When each surface first showed a frame (seconds from the start; -1: not yet).
        std::vector<double> firstFrameAt(std::size_t(surfaces.size()), -1);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const double t = clock.elapsed() / 1000.0;
            QElapsedTimer one;
            one.start();
            playback->sync(t, 1, true);
            syncMs.push_back(one.nsecsElapsed() / 1e6);
            ++ticks;
            // Reading the surfaces back costs far more than a tick under llvmpipe: every 15th
            // tick (about twice a second) is checked.
            if (playback->engaged() && t > 0.5 && t < 9.8 && ticks % 15 == 0) {
                // The frame due now, against the one each surface shows (the tag is 21 pixels
                // square at this size).
                const int due = int(std::floor(t * 30)) % 30;
                for (std::size_t k = 0; k < firstFrameAt.size(); ++k) {
                    const QImage shown = surfaces[qsizetype(k)]->grabFramebuffer();
                    // A surface that has not had a frame yet is clear: it shows no frame that
                    // could be off its time. Its wait is the time to its first frame, reported
                    // beside; once it has shown one, a clear surface is a frame lost.
                    if (qAlpha(shown.pixel(8, 8)) == 0 && firstFrameAt[k] < 0) {
                        ++blank;
                        continue;
                    }
                    if (firstFrameAt[k] < 0)
                        firstFrameAt[k] = t;
                    ++checked;
                    const int tag = int(std::lround(qGray(shown.pixel(8, 8)) / 8.0)) % 30;
                    const int off = std::min((tag - due + 30) % 30, (due - tag + 30) % 30);
                    offFrames += off > 1 || qAlpha(shown.pixel(8, 8)) == 0;
                }
            }
            QTest::qWait(16);
        }
        playback->teardown();
        state.counters["ticks"] = double(ticks);
        state.counters["checked_surfaces"] = double(checked);
        state.counters["off_frames"] = double(offFrames);
        state.counters["surfaces_without_a_frame_yet"] = double(blank);
        // The last surface's first frame: how long playback showed no picture there (10: never).
        double firstFrame = 0;
        for (double at : firstFrameAt)
            firstFrame = std::max(firstFrame, at < 0 ? 10.0 : at);
        state.counters["first_frame_s"] = firstFrame;
        state.counters["sync_p95_ms"] = percentile(syncMs, 0.95);
        state.counters["sync_max_ms"] = percentile(syncMs, 1.0);
    }
}
BENCHMARK(BM_FourClipsPlaying)->Unit(benchmark::kSecond)->Iterations(1);

double rtimeOf(const QStringList &arguments) {
    QProcess ff;
    ff.setProcessChannelMode(QProcess::MergedChannels);
    ff.start("ffmpeg", QStringList{"-hide_banner", "-benchmark"} + arguments);
    ff.waitForFinished(-1);
    const auto m = QRegularExpression(QStringLiteral("rtime=([0-9.]+)s"))
                       .match(QString::fromUtf8(ff.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// What the decode thread makes of each frame of a movie.
enum class Made { nothing, playerPicture, bgraImage };

// The decode thread's work for one movie: every frame decoded, and made into what `made` says:
// the picture the GPU player hands its surface (as MoviePlayer's decode loop makes it), or a BGRA
// image.
double decodeSeconds(const QString &path, Made made) {
    QElapsedTimer clock;
    clock.start();
    auto decoder = MovieDecoder::open(path.toStdString());
    if (!decoder)
        return 0;
    double pts = 0;
    while (AVFramePtr f = decoder->next(&pts)) {
        if (made == Made::playerPicture)
            benchmark::DoNotOptimize(decoder->picture(std::move(f), true));
        else if (made == Made::bgraImage)
            benchmark::DoNotOptimize(decoder->image(f.get()));
    }
    return clock.nsecsElapsed() / 1e9;
}

void BM_ClipDecoding(benchmark::State &state) {
    const std::vector<QString> paths = fourMovies();
    if (paths.empty()) {
        state.SkipWithError("ffmpeg could not make the movies");
        return;
    }
    for (auto _ : state) {
        double worst = 0;
        for (int k = 0; k < 4; ++k) {
            const QString &p = paths[std::size_t(k)];
            const double ours = decodeSeconds(p, Made::playerPicture);
            const double decodeOnly = decodeSeconds(p, Made::nothing);
            const double withBGRA = decodeSeconds(p, Made::bgraImage);
            const double theirs = rtimeOf({"-i", p, "-f", "null", "-"});
            const std::string clip = "clip" + std::to_string(k) + "_";
            state.counters[clip + "ours_s"] = ours;
            state.counters[clip + "decode_only_s"] = decodeOnly;
            state.counters[clip + "with_bgra_s"] = withBGRA;
            state.counters[clip + "ffmpeg_s"] = theirs;
            state.counters[clip + "ours_over_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
            worst = std::max(worst, theirs > 0 ? ours / theirs : 0);
        }
        state.counters["worst_ours_over_ffmpeg"] = worst;
    }
}
BENCHMARK(BM_ClipDecoding)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
