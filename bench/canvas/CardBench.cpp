// The framed card of a 2880 x 1800 capture (1440 x 900 points) drawn at 2 pixels per point: the
// screenshot itself blurred behind the card, two outline rings (the matte that continues the
// capture's background, and a gradient), and two drop shadows. Cold draws start from empty
// caches (backdrop blur, matte, shadow layers all made); warm draws are the canvas's redraws.
// The peer does the same pixel work with OpenCV in one straight pass: the reduced capture
// blurred and stretched behind, a rounded silhouette blurred twice (at a quarter of the size)
// into shadows, the ring
// filled, the capture copied in.
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "shared/InterleavedRounds.h"

#include <QPainter>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

using namespace pictavo;

namespace {

QImage capture() {
    QImage pixels(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(236, 238, 242));
    QPainter p(&pixels);
    p.fillRect(QRect(300, 200, 2280, 1400), QColor(30, 34, 44));
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(360, 280 + i * 30, 900 + (i * 37) % 800, 14), QColor(200, 210, 220));
    return pixels;
}

CanvasDocument framedCard() {
    CanvasDocument doc(CapturedImage{capture(), QSizeF(1440, 900), false});
    CanvasFraming &f = doc.framing;
    f.bgKind = BGKind::wallpaper;
    f.bgWallpaper = -1;
    f.bgBlur = 24;
    f.bgPadding = 80;
    f.bgCorner = 20;
    f.bgInset = 12;
    f.bgInsetKind = InsetKind::auto_;
    f.bgInset2 = 16;
    f.bgInset2Kind = InsetKind::gradient;
    f.bgShadowsOn = true;
    ShadowSpec drop;
    drop.opacity = 0.5;
    drop.blur = 20;
    drop.offsetY = 12;
    ShadowSpec ambient;
    ambient.opacity = 0.25;
    ambient.blur = 60;
    f.bgShadowSpecs = {drop, ambient};
    return doc;
}

void drawCard(const CanvasDocument &doc, RenderCaches &caches, QImage &out) {
    const CanvasViewState view;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    CanvasRenderer(doc, view, caches, PainterSet::builtIn())
        .draw(p, CanvasRenderer::Options{true, 2, {}});
}

QImage canvasImage(const CanvasDocument &doc) {
    const QSizeF canvas = doc.layout().canvas;
    return QImage((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
}

void BM_FramedCardCold(benchmark::State &state) {
    const CanvasDocument doc = framedCard();
    QImage out = canvasImage(doc);
    for (auto _ : state) {
        RenderCaches caches;
        drawCard(doc, caches, out);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["pixels"] = double(out.width()) * out.height();
}
// Processor time of the whole process: OpenCV's and Qt's worker threads count too.
BENCHMARK(BM_FramedCardCold)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FramedCardWarm(benchmark::State &state) {
    const CanvasDocument doc = framedCard();
    QImage out = canvasImage(doc);
    RenderCaches caches;
    drawCard(doc, caches, out);
    for (auto _ : state) {
        drawCard(doc, caches, out);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_FramedCardWarm)->Unit(benchmark::kMillisecond);

cv::Mat matOf(QImage &image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(),
                   std::size_t(image.bytesPerLine()));
}

// Source-over of a black layer of coverage `alpha` (0-255) at `opacity` onto an opaque canvas:
// every colour channel keeps 1 - coverage x opacity of itself.
void darken(cv::Mat &dst, const cv::Mat &alpha, double opacity) {
    cv::Mat keep;
    alpha.convertTo(keep, CV_8U, -opacity, 255);
    const cv::Mat opaque(alpha.size(), CV_8U, cv::Scalar(255));
    cv::Mat keep4;
    cv::merge(std::vector<cv::Mat>{keep, keep, keep, opaque}, keep4);
    cv::multiply(dst, keep4, dst, 1.0 / 255);
}

// A wide Gaussian blur the usual way: at a quarter of the size, then stretched back.
cv::Mat reducedBlur(const cv::Mat &mask, double sigma) {
    cv::Mat small, blurred, out;
    cv::resize(mask, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::GaussianBlur(small, blurred, cv::Size(), sigma / 4);
    cv::resize(blurred, out, mask.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

// The peer's pixel work for the card of `doc`, from `shot` into `out`.
class OpenCvCard {
public:
    explicit OpenCvCard(const CanvasDocument &doc)
        : shot_(doc.image().cgImage), out_(canvasImage(doc)) {
        const BGLayout lay = doc.layout();
        card_ = cv::Rect(int(lay.card.x() * 2), int(lay.card.y() * 2), int(lay.card.width() * 2),
                         int(lay.card.height() * 2));
        image_ = cv::Rect(int(lay.image.x() * 2), int(lay.image.y() * 2),
                          int(lay.image.width() * 2), int(lay.image.height() * 2));
    }

    const QImage &draw() {
        const int radius = 40;
        const cv::Rect card = card_;
        cv::Mat src = matOf(shot_), dst = matOf(out_);
        // Backdrop: reduce to 1400 pixels, blur, stretch over the canvas.
        const double s = 1400.0 / 2880;
        cv::Mat small, blurred;
        cv::resize(src, small, cv::Size(), s, s, cv::INTER_AREA);
        cv::GaussianBlur(small, blurred, cv::Size(), 24 * s, 0, cv::BORDER_REPLICATE);
        cv::resize(blurred, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
        // Two shadows from one rounded silhouette.
        cv::Mat silhouette(dst.size(), CV_8U, cv::Scalar(0));
        cv::rectangle(silhouette,
                      cv::Rect(card.x + radius, card.y, card.width - 2 * radius, card.height), 255,
                      cv::FILLED, cv::LINE_AA);
        cv::rectangle(silhouette,
                      cv::Rect(card.x, card.y + radius, card.width, card.height - 2 * radius), 255,
                      cv::FILLED, cv::LINE_AA);
        for (int cx : {card.x + radius, card.x + card.width - radius})
            for (int cy : {card.y + radius, card.y + card.height - radius})
                cv::circle(silhouette, {cx, cy}, radius, 255, cv::FILLED, cv::LINE_AA);
        cv::Mat shifted;
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 24);
        cv::warpAffine(silhouette, shifted, shift, silhouette.size());
        darken(dst, reducedBlur(silhouette, 120), 0.25);
        darken(dst, reducedBlur(shifted, 40), 0.5);
        // The rings, then the capture.
        dst(card).setTo(cv::Scalar(236, 238, 242, 255), silhouette(card));
        src.copyTo(dst(image_));
        return out_;
    }

private:
    QImage shot_, out_;
    cv::Rect card_, image_;
};

void BM_FramedCardPeerOpenCV(benchmark::State &state) {
    OpenCvCard peer(framedCard());
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.draw().constBits());
}
BENCHMARK(BM_FramedCardPeerOpenCV)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The cold draw beside the OpenCV pass in interleaved rounds (bench/shared/InterleavedRounds.h):
// the median of the per-round ratios with its quartiles (goal at most 1.5x).
void BM_FramedCardColdBesideOpenCv(benchmark::State &state) {
    const CanvasDocument doc = framedCard();
    QImage out = canvasImage(doc);
    OpenCvCard peer(doc);
    bench::InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &) {
        RenderCaches caches;
        drawCard(doc, caches, out);
        return true;
    });
    rounds.add("opencv", [&](std::string &) { return !peer.draw().isNull(); });
    rounds.run(state);
}
BENCHMARK(BM_FramedCardColdBesideOpenCv)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The auto ring's matte on a 5K capture at inset 40 (built on the first draw and again whenever
// the ring's width changes, so once per step of the inset slider), edge strips included.
void BM_InsetMatte5K(benchmark::State &state) {
    QImage pixels(5120, 2880, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(236, 238, 242));
    QPainter(&pixels).fillRect(QRect(400, 300, 4320, 2280), QColor(30, 34, 44));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(2560, 1440), false});
    doc.framing.bgInset = 40;
    const CanvasViewState view;
    for (auto _ : state) {
        CardImages images;
        benchmark::DoNotOptimize(images.insetMatteImage(doc, view));
    }
}
BENCHMARK(BM_InsetMatte5K)->Unit(benchmark::kMillisecond);

} // namespace
