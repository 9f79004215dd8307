// Two costs of screen recording, each beside FFmpeg doing the same work in the same run:
// - recording 1920x1080 at 30 fps for PICTAVO_BENCH_SECONDS (default 60): our capture thread,
//   x264 "veryfast" and the QuickTime muxer, beside `ffmpeg -f x11grab -framerate 30 ... -c:v
//   libx264 -preset veryfast -fps_mode passthrough`; reported: CPU seconds, frames in the movie
//   and dropped frames (%): the 1/30 s slots of the recording that hold no frame; `busy:1` runs
//   four spinning processes beside the recorder (and beside the window's painting alone, whose
//   processor time is subtracted from ours), the machine a recording meets while other work
//   holds the cores;
// - turning a 1280x720 recording of 5 s into a 15 fps GIF of at most 800 pixels, beside
//   ffmpeg's palettegen/paletteuse filters (one palette per frame, as ours); reported: wall time.
// The screen shows a moving desktop-like picture so that the encoders have work to do.
#include "capture/recording/ScreenRecording.h"
#include "platform/MovieWriter.h"
#include "shared/BusyCores.h"
#include "shared/RecordingFigures.h"
#include "video/GIFExporter.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <set>
#include <sys/resource.h>
#include <thread>

using namespace pictavo;
using bench::BusyCores;
using bench::cpuSeconds;
using bench::filledSlots;

namespace {

int benchSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 60;
}

long long frameCount(const QString &file) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "default=nw=1:nk=1", file});
    p.waitForFinished(600000);
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// How many 1/fps slots of the movie hold at least one frame. A grab that comes late and is made
// up for by two grabs in a row puts two frames into one slot: counted once, as a viewer sees it.
// ffprobe prints six decimals, hence the allowance of a thousandth of a slot.

// A full-screen window whose content scrolls every frame.
class MovingDesktop : public QWidget {
public:
    MovingDesktop() {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++tick_;
            update();
        });
        timer->start(16);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 238, 242));
        for (int y = 40; y < height(); y += 22)
            for (int x = (tick_ * 3 + y) % 80; x < width(); x += 70)
                p.fillRect(x, y, 40 + (x * 7 + y) % 24, 12, QColor(40 + y % 120, 60, 90));
    }

private:
    int tick_ = 0;
};

QRect benchArea() {
    return {0, 0, 1920, 1080};
}

void BM_RecordOurs(benchmark::State &state) {
    MovingDesktop desktop;
    QTest::qWait(300);
    QTemporaryDir dir;
    const BusyCores busy(state.range(0) == 1);
    for (auto _ : state) {
        RecordingConfig config;
        config.sourcePixels = benchArea();
        config.outputSize = benchArea().size();
        config.fps = 30;
        config.showCursor = true;
        config.url = dir.filePath("ours.mov").toStdString();
        std::atomic<bool> done{false};
        RecordingEvents events;
        events.finished = [&] { done = true; };
        events.failed = [&](const std::string &) { done = true; };
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        auto stream = ScreenRecording::start(config, events);
        QTest::qWait(benchSeconds() * 1000);
        stream->stop();
        while (!done)
            QTest::qWait(20);
        // The window's own painting is in this process too; measured alone it is subtracted.
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
        const long long frames = frameCount(dir.filePath("ours.mov"));
        const long long withFrames = filledSlots(dir.filePath("ours.mov"), 30);
        state.counters["cpu_s"] = cpu;
        state.counters["frames"] = double(frames);
        state.counters["dropped_pct"] =
            100.0 * std::max(0.0, 1.0 - double(withFrames) / (30.0 * benchSeconds()));
    }
}

void BM_RecordPainterAlone(benchmark::State &state) {
    MovingDesktop desktop;
    const BusyCores busy(state.range(0) == 1);
    for (auto _ : state) {
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        QTest::qWait(benchSeconds() * 1000);
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_SELF) - cpu0;
    }
}

void BM_RecordFfmpegX11grab(benchmark::State &state) {
    MovingDesktop desktop;
    QTest::qWait(300);
    QTemporaryDir dir;
    const BusyCores busy(state.range(0) == 1);
    for (auto _ : state) {
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-f", "x11grab", "-framerate", "30", "-video_size",
                                "1920x1080", "-draw_mouse", "1", "-i",
                                qEnvironmentVariable("DISPLAY") + "+0,0", "-t",
                                QString::number(benchSeconds()), "-c:v", "libx264", "-preset",
                                "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
                                // Only the frames grabbed: by default the muxer's constant
                                // rate repeats a frame for every one the grab missed, and the
                                // frame count would hide the drops.
                                "-fps_mode", "passthrough", dir.filePath("peer.mov")});
        // The events handled here can include ffmpeg's end, after which waitForFinished
        // answers false: ask the state.
        while (ffmpeg.state() != QProcess::NotRunning && !ffmpeg.waitForFinished(50))
            QCoreApplication::processEvents();
        const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
        const long long frames = frameCount(dir.filePath("peer.mov"));
        const long long withFrames = filledSlots(dir.filePath("peer.mov"), 30);
        state.counters["cpu_s"] = cpu;
        state.counters["frames"] = double(frames);
        state.counters["dropped_pct"] =
            100.0 * std::max(0.0, 1.0 - double(withFrames) / (30.0 * benchSeconds()));
    }
}

std::filesystem::path gifBenchMovie(const QTemporaryDir &dir) {
    const std::filesystem::path path = dir.filePath("gif-source.mov").toStdString();
    MovieWriter::Options o;
    o.width = 1280;
    o.height = 720;
    o.fps = 30;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    QImage frame(1280, 720, QImage::Format_RGB32);
    for (int i = 0; i < 150; ++i) {
        frame.fill(QColor(236, 238, 242));
        QPainter p(&frame);
        for (int y = 40; y < 720; y += 22)
            for (int x = (i * 3 + y) % 80; x < 1280; x += 70)
                p.fillRect(x, y, 40 + (x * 7 + y) % 24, 12, QColor(40 + y % 120, 60, 90));
        p.end();
        writer->writeFrame(frame, i, &error);
    }
    writer->finish(&error);
    return path;
}

void BM_GifOurs(benchmark::State &state) {
    QTemporaryDir dir;
    const auto movie = gifBenchMovie(dir);
    const std::filesystem::path gif = dir.filePath("ours.gif").toStdString();
    for (auto _ : state)
        GIFExporter::convert(movie, gif, 15, 800);
    state.counters["bytes"] = double(std::filesystem::file_size(gif));
}

void BM_GifFfmpegPalette(benchmark::State &state) {
    QTemporaryDir dir;
    const auto movie = gifBenchMovie(dir);
    const QString gif = dir.filePath("peer.gif");
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-i", QString::fromStdString(movie.string()), "-vf",
                      "fps=15,scale=800:-1:flags=area,split[a][b];[a]palettegen=stats_mode=single["
                      "p];[b][p]paletteuse=new=1",
                      "-loop", "0", gif});
        ffmpeg.waitForFinished(600000);
    }
    state.counters["bytes"] = double(QFileInfo(gif).size());
}

// Seven seconds of a still terminal whose caret blinks twice a second, recorded at 30 fps: what
// a GIF of a short terminal session mostly holds.
std::filesystem::path stillTerminalMovie(const QTemporaryDir &dir) {
    const std::filesystem::path path = dir.filePath("still-terminal.mov").toStdString();
    MovieWriter::Options o;
    o.width = 1280;
    o.height = 720;
    o.fps = 30;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    QImage screen(1280, 720, QImage::Format_RGB32);
    screen.fill(QColor(30, 30, 36));
    {
        QPainter p(&screen);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(15);
        p.setFont(font);
        for (int line = 0; line < 38; ++line) {
            p.setPen(line % 5 == 0 ? QColor(120, 200, 120) : QColor(220, 220, 220));
            p.drawText(10, 20 + line * 18,
                       QStringLiteral("drwxr-xr-x  2 user user  4096 Dec 15 21:%1 folder-%2  "
                                      "-rw-r--r--  1 user user %3 notes.txt")
                           .arg(10 + line)
                           .arg(line)
                           .arg(1000 + line * 37));
        }
    }
    for (int i = 0; i < 210; ++i) {
        QImage frame = screen;
        if ((i / 15) % 2 == 0)
            QPainter(&frame).fillRect(10, 20 + 38 * 18 - 14, 9, 17, QColor(220, 220, 220));
        writer->writeFrame(frame, i, &error);
    }
    writer->finish(&error);
    return path;
}

void BM_GifStillTerminalOurs(benchmark::State &state) {
    QTemporaryDir dir;
    const auto movie = stillTerminalMovie(dir);
    const std::filesystem::path gif = dir.filePath("ours.gif").toStdString();
    for (auto _ : state)
        GIFExporter::convert(movie, gif, 30, 1280);
    state.counters["bytes"] = double(std::filesystem::file_size(gif));
}

// The same frames as ffmpeg writes them, then gifsicle's strongest optimisation of that file.
void BM_GifStillTerminalGifsicleO3(benchmark::State &state) {
    QTemporaryDir dir;
    const auto movie = stillTerminalMovie(dir);
    const QString plain = dir.filePath("plain.gif"), optimised = dir.filePath("optimised.gif");
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(movie.string()),
                                "-vf", "fps=30", "-loop", "0", plain});
        ffmpeg.waitForFinished(600000);
        QProcess gifsicle;
        gifsicle.start("gifsicle", {"-O3", plain, "-o", optimised});
        gifsicle.waitForFinished(600000);
    }
    state.counters["bytes"] = double(QFileInfo(optimised).size());
}

} // namespace

// Each recorder quiet, then beside the busy processes.
void recordingRuns(benchmark::internal::Benchmark *b) {
    b->ArgName("busy")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}
BENCHMARK(BM_RecordOurs)->Apply(recordingRuns);
BENCHMARK(BM_RecordPainterAlone)->Apply(recordingRuns);
BENCHMARK(BM_RecordFfmpegX11grab)->Apply(recordingRuns);
BENCHMARK(BM_GifOurs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifFfmpegPalette)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifStillTerminalOurs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifStillTerminalGifsicleO3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
