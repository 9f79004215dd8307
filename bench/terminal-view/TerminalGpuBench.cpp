// Frames of the 200 × 60 screen of the repaint benchmark drawn through OpenGL (Mesa's llvmpipe
// under Xvfb), at scale 1 and 2, four ways:
//   full:   every row rebuilt and the whole frame drawn;
//   redraw: every row from the row cache, the whole frame drawn (what a framebuffer that does
//           not keep its pixels needs);
//   steady: nothing changed, drawn into the framebuffer that holds the last frame, as the view
//           does: only what changed is drawn, here nothing;
//   typing: one row changed per frame (a character written into it), drawn the same way: that
//           row is rebuilt and only its pixel rows are drawn.
// Beside them in the same run, the QPainter repaint of the same screen. Reported: p95 in ms per
// frame (GPU frames wait for the GPU to finish: on llvmpipe that is the CPU rasterising, which is
// what a user waits for before the frame can be shown), the part of it spent building and
// issuing the frame (`encode_p95_ms`), the rows rebuilt and the pixel rows drawn per frame.
// llvmpipe rasterises on LP_NUM_THREADS threads (the cores by default): set it to the cores the
// benchmark may use.
//
//   xvfb-run terminal_gpu_bench [google benchmark flags]
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/ViewStyle.h"
#include "terminal/view/draw/TerminalContentsPainter.h"
#include "terminal/view/gpu/GlTerminalRenderer.h"

#include "BenchScreen.h"

#include <QFontMetricsF>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

using namespace pictavo::term;

namespace {

using bench::cols;
using bench::rows;

// A terminal with the screen, its painter state, and an OpenGL 3.3 core context.
struct Screen {
    explicit Screen(double scale) : scale(scale) {
        ProcessBinding::Setup setup;
        setup.options.cols = cols;
        setup.options.rows = rows;
        setup.parseOffMain = false;
        binding = ProcessBinding::create(setup);
        bench::setUpPainter(painter, scale);
        binding->style().colors().setNativeBackground(painter.nativeBackground);
        binding->style().colors().setNativeForeground(painter.nativeForeground);
        binding->host().stateLock().withLock(
            [&] { binding->terminal().feed(bench::screenBytes()); });
        size = QSizeF(painter.cell().width() * cols, painter.cell().height() * rows);
        drawable = QSize(int(size.width() * scale), int(std::ceil(size.height() * scale)));

        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (context.create() && context.makeCurrent(&surface))
            gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
        if (gl && gl->initializeOpenGLFunctions()) {
            target = std::make_unique<QOpenGLFramebufferObject>(drawable);
            renderer = GlTerminalRenderer::create(*gl, binding->host(), binding->terminal(),
                                                  binding->style().rows(), painter);
        }
    }
    ~Screen() {
        if (gl) {
            context.makeCurrent(&surface);
            renderer.reset();
            target.reset();
            context.doneCurrent();
        }
    }

    double scale;
    std::shared_ptr<ProcessBinding> binding;
    TerminalContentsPainter painter;
    QSizeF size;
    QSize drawable;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core *gl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    std::unique_ptr<GlTerminalRenderer> renderer;
};

double p95(std::vector<double> &samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

enum class FrameKind { full, redraw, steady, typing };

// range(0): scale.
void gpuFrames(benchmark::State &state, FrameKind kind) {
    Screen screen(double(state.range(0)));
    if (!screen.renderer) {
        state.SkipWithError("no OpenGL 3.3 core context (run under Xvfb)");
        return;
    }
    GpuFrameView view;
    view.scale = screen.scale;
    view.viewSize = screen.size;
    view.drawable = screen.drawable;
    // The framebuffer's name for the renderer; the whole-frame kinds name none.
    const bool kept = kind == FrameKind::steady || kind == FrameKind::typing;
    const auto target = kept ? std::optional<std::uint64_t>(0) : std::nullopt;
    screen.target->bind();
    screen.renderer->render(view, target); // atlases filled, the target holds the frame
    std::vector<double> samples, encoded;
    double rebuilt = 0, drawnRows = 0;
    int typed = 0;
    for (auto _ : state) {
        if (kind == FrameKind::full)
            screen.renderer->pass().rowCache().clear();
        if (kind == FrameKind::typing) {
            // A letter written into the middle row, as the shell echoes a typed key.
            const std::string bytes =
                "\x1b[30;" + std::to_string(1 + typed % 150) + "H" + char('a' + typed % 26);
            ++typed;
            screen.binding->host().stateLock().withLock(
                [&] { screen.binding->terminal().feed(bytes); });
        }
        const auto start = std::chrono::steady_clock::now();
        screen.renderer->render(view, target);
        const auto submitted = std::chrono::steady_clock::now();
        screen.gl->glFinish();
        const auto done = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(done - start).count());
        encoded.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
        rebuilt += screen.renderer->stats().rebuilt;
        for (const PixelSpan &span : screen.renderer->lastDrawnSpans())
            drawnRows += span.high - span.low;
    }
    screen.target->release();
    const double frames = double(std::max<std::size_t>(samples.size(), 1));
    state.counters["p95_ms"] = p95(samples);
    // The GUI or render thread's own part of the frame: draw data built and commands issued;
    // the rest of p95_ms is llvmpipe rasterising them.
    state.counters["encode_p95_ms"] = p95(encoded);
    state.counters["rows_rebuilt"] = rebuilt / frames;
    state.counters["pixel_rows_drawn"] = drawnRows / frames;
}
// Each figure at scale 1 and 2, in milliseconds.
void atBothScales(benchmark::internal::Benchmark *b) {
    b->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(gpuFrames, full, FrameKind::full)->Apply(atBothScales);
BENCHMARK_CAPTURE(gpuFrames, redraw, FrameKind::redraw)->Apply(atBothScales);
BENCHMARK_CAPTURE(gpuFrames, steady, FrameKind::steady)->Apply(atBothScales);
BENCHMARK_CAPTURE(gpuFrames, typing, FrameKind::typing)->Apply(atBothScales);

// The peer: the whole screen repainted with QPainter.
void BM_PainterFrame(benchmark::State &state) {
    Screen screen(double(state.range(0)));
    QImage image(screen.drawable, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(screen.scale);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPainter p(&image);
        screen.binding->host().stateLock().withLock([&] {
            screen.painter.drawTerminalContents(
                p, QRectF(QPointF(), screen.size), screen.size,
                ContentsSource::live(screen.binding->terminal(), screen.binding->style().rows()));
        });
        p.end();
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.counters["p95_ms"] = p95(samples);
    state.counters["rows_rebuilt"] = double(rows);
}
BENCHMARK(BM_PainterFrame)->Apply(atBothScales);

} // namespace
