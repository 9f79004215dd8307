// Full-screen capture cost. Ours: the engine's rectangle capture of the whole screen (shared
// memory read, into a QImage) and the same followed by PNG encoding. The peer: ImageMagick's
// `import -window root`, to raw RGB (its read alone) and to PNG. The screen shows desktop-like
// content (panels, text-like runs, a photo band), published as the root background first.

#include "capture/CaptureEngine.h"
#include "document/payload/CapturedImage.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

using namespace pictavo;

namespace {

// The generator has a fixed seed, so a given screen size yields the same pixels on every run and
// the PNG sizes stay comparable.
QImage desktopLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 242));
    QPainter p(&image);
    std::mt19937 rng(3);
    // Text-like runs fill the upper half only. The inner step adds the run's width and then a gap
    // of 8 to 67 pixels: a run of width 10 at x = 60 ends at 70, so the next starts between 78 and
    // 137.
    for (int y = 80; y < size.height() / 2; y += 22) // text-like runs
        for (int x = 60; x < size.width() - 400; x += 8 + int(rng() % 60)) {
            const int w = 4 + int(rng() % 40);
            p.fillRect(x, y, w, 12, QColor(40, 40, 50));
            x += w;
        }
    // The painter ends before the rows below are written straight into the image's memory.
    p.end();
    // The band needs a screen taller than 600 rows, otherwise the loop does not run. At 1080 rows
    // it covers 640 to 879.
    for (int y = size.height() / 2 + 100; y < size.height() - 200; ++y) { // a photo band
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const unsigned r = rng();
            // One random draw supplies the noise of all three channels from separate bits. Red and
            // green wrap at 256, while blue stays within 120 to 151.
            row[x] =
                qRgb((x / 8 + (r & 15)) & 255, (y / 6 + (r >> 4 & 15)) & 255, 120 + (r >> 8 & 31));
        }
    }
    return image;
}

// Needs a living QGuiApplication, since there is no primary screen without one.
QRectF fullScreen() {
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    return ScreenSpace::toScreen(QRectF(g), Geometry::primaryScreenHeight());
}

void OursToImage(benchmark::State &state) {
    const QRectF r = fullScreen();
    for (auto _ : state) {
        QImage image = CaptureEngine::captureRect(r);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void OursToPng(benchmark::State &state) {
    const QRectF r = fullScreen();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QImage image = CaptureEngine::captureRect(r);
        const CapturedImage captured(image, r.size(), std::nullopt, std::nullopt, false);
        // An encoding that yields nothing counts as 0 bytes, and the counter reports the last
        // iteration's size.
        bytes = captured.data("png").value_or(QByteArray()).size();
    }
    state.counters["pngBytes"] = double(bytes);
}

// Each iteration starts a new process, so its start-up is part of the figure. The "-" after the
// format sends the picture to standard output.
void ImportWindowRoot(benchmark::State &state, const QString &format) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        QProcess p;
        p.start("import", {"-window", "root", "-depth", "8", format + ":-"});
        p.waitForFinished(-1);
        bytes = p.readAllStandardOutput().size();
        // A program that cannot start also ends up here, with empty output. SkipWithError does not
        // leave the loop, hence the break.
        if (bytes == 0) {
            state.SkipWithError("import failed (is ImageMagick installed?)");
            break;
        }
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(OursToImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursToPng)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is needed because the work happens in a child process, whose processor time is not
// this thread's.
BENCHMARK_CAPTURE(ImportWindowRoot, ToRaw, QString("rgb"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ImportWindowRoot, ToPng, QString("png"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_capture needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    // Set before the application object exists, because Qt picks its platform plugin there. The
    // last argument replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->size();
    std::fprintf(stderr, "screen %dx%d\n", size.width(), size.height());
    QTemporaryDir dir;
    const QString wallpaper = dir.filePath("desktop.png");
    desktopLike(size).save(wallpaper);
    // execute waits for the command to finish, so the benchmarks start only after it.
    QProcess::execute("display", {"-window", "root", wallpaper});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
