// A tilted phone card whose yaw changes every frame, drawn at 2 pixels per point through the
// canvas renderer: the flat body stays cached, so each frame is the warp, the projected faces,
// the composition and its shadow. The 95th percentile of 60 frames is reported. Beside it, OpenCV
// warps the same cached body onto the same front quad (the warp alone).
#include "canvas/layout/CardPlacement.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <opencv2/imgproc.hpp>

using namespace pictavo;

namespace {

CanvasDocument phoneCard() {
    // A portrait phone capture on a fixed 1440 x 900 point canvas (2880 x 1800 px at 2x).
    QImage pixels(1170, 2532, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(236, 238, 242));
    QPainter p(&pixels);
    for (int i = 0; i < 60; ++i)
        p.fillRect(QRect(60, 120 + i * 38, 400 + (i * 53) % 640, 20), QColor(40, 90, 200));
    p.end();
    CanvasDocument doc(CapturedImage{pixels, QSizeF(351, 760), false});
    CanvasFraming &f = doc.framing;
    f.bgKind = BGKind::solid;
    f.bgColor = Color::rgba(0.9, 0.92, 0.95);
    f.bgPadding = 60;
    f.bgFrame = FrameStyle::iphone;
    f.bgYaw = 0.5;
    f.bgPitch = 0.1;
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(1440, 900);
    return doc;
}

// Draws into `out` and returns nothing: a copy of an image still being painted would be a deep
// copy of the whole canvas, timed as if the renderer made it. Like the canvas widget, which keeps
// its picture between paints and whose draw starts with an opaque fill of the view, the frame is
// not cleared first.
void drawFrame(const CanvasDocument &doc, RenderCaches &caches, QImage &out) {
    const CanvasViewState view;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    CanvasRenderer r(doc, view, caches, PainterSet::builtIn());
    CanvasRenderer::Options o;
    o.isExporting = false;
    o.magnification = 1;
    o.backingScale = 2;
    r.draw(p, o);
}

void BM_TiltedPhoneYawChanges(benchmark::State &state) {
    CanvasDocument doc = phoneCard();
    RenderCaches caches;
    const QSizeF canvas = doc.layout().canvas;
    QImage out((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    drawFrame(doc, caches, out); // the body is rendered once here
    // Wall time, and the processor time of the whole process (Qt's pooled image threads
    // included), which a machine shared with other work inflates far less.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> ms, cpu;
    int frame = 0;
    for (auto _ : state) {
        doc.framing.bgYaw = 0.3 + 0.01 * (frame++ % 40);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuMs();
        drawFrame(doc, caches, out);
        cpu.push_back(cpuMs() - c0);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    const auto p95 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(v.size() * 0.95))];
    };
    state.counters["p95_ms"] = p95(ms);
    state.counters["p95_cpu_ms"] = p95(cpu);
    state.counters["canvas_px_w"] = out.width();
    state.counters["canvas_px_h"] = out.height();
}
BENCHMARK(BM_TiltedPhoneYawChanges)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_TiltedPhoneWarpPeerOpenCV(benchmark::State &state) {
    CanvasDocument doc = phoneCard();
    RenderCaches caches;
    const QSizeF canvas = doc.layout().canvas;
    QImage out((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    drawFrame(doc, caches, out);
    if (!caches.cachedBodyCG) {
        state.SkipWithError("no cached body");
        return;
    }
    QImage body = caches.cachedBodyCG->body;
    const cv::Mat src(body.height(), body.width(), CV_8UC4, body.bits(), body.bytesPerLine());
    cv::Mat dst(out.height(), out.width(), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const QRectF card = doc.layout().card;
    const auto quad = CardPlacement::cardQuadCanvas(doc.framing, card);
    // Body corners (top-left, top-right, bottom-right, bottom-left) onto the quad's.
    const cv::Point2f from[4] = {{0, 0},
                                 {float(body.width()), 0},
                                 {float(body.width()), float(body.height())},
                                 {0, float(body.height())}};
    const cv::Point2f to[4] = {{float(quad[3].x() * 2), float(quad[3].y() * 2)},
                               {float(quad[2].x() * 2), float(quad[2].y() * 2)},
                               {float(quad[1].x() * 2), float(quad[1].y() * 2)},
                               {float(quad[0].x() * 2), float(quad[0].y() * 2)}};
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    for (auto _ : state) {
        cv::warpPerspective(src, dst, h, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_TiltedPhoneWarpPeerOpenCV)->Unit(benchmark::kMillisecond);

} // namespace
