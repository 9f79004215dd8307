// The scrolling capture's measuring and stitching on 2560 x 1440 frames, beside OpenCV's
// matchTemplate searching the same band over the same range (goal: no slower), and the selection
// overlay's repaint during a drag on a 3840 x 2160 screen (budget 4 ms at p95).
#include "capture/flows/OverlayWindow.h"
#include "capture/flows/ScrollStitcher.h"
#include "capture/flows/SelectionSession.h"
#include "capture/flows/SelectionView.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <random>

using namespace pictavo;

namespace {

constexpr int benchWidth = 2560, benchHeight = 1440, benchShift = 300;

// Random noise makes neighbouring rows differ, so a wrong shift does not resemble the right one.
// The fixed seed repeats the page on each run.
QImage benchPage(int rows) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> grey(0, 255);
    QImage page(benchWidth, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < benchWidth; ++x) {
            const int v = grey(rng);
            line[x] = qRgb(v, v, v);
        }
    }
    return page;
}

// Built on first use and then shared. Its 1440 + 5 * 300 = 2940 rows are just enough for six
// frames, the last covering rows 1500 to 2939.
const QImage &benchPageImage() {
    static const QImage page = benchPage(benchHeight + 5 * benchShift);
    return page;
}

// The offset must stay within 0 to 1500, since QImage::copy fills whatever lies outside the page
// with blank pixels.
QImage benchFrame(int offset) {
    return benchPageImage().copy(0, offset, benchWidth, benchHeight);
}

// Row y of the second frame is row y + 300 of the first. Both grey conversions happen before the
// loop, so the search alone is timed.
void FindScroll(benchmark::State &state) {
    const auto a = ScrollStitcher::gray(benchFrame(0));
    const auto b = ScrollStitcher::gray(benchFrame(benchShift));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollStitcher::findScroll(a, b, 0));
}

// The same search as the first band: the band's 32 rows over the sampled columns' span, at every
// position above it.
void OpenCVMatchTemplate(benchmark::State &state) {
    const auto a = ScrollStitcher::gray(benchFrame(0));
    const auto b = ScrollStitcher::gray(benchFrame(benchShift));
    // These matrices borrow the grey pixels without copying, so a and b must outlive them. No row
    // stride is passed, which means rows are packed at exactly one byte per column.
    const cv::Mat prev(a.height, a.width, CV_8U, const_cast<std::uint8_t *>(a.pixels.data()));
    const cv::Mat next(b.height, b.width, CV_8U, const_cast<std::uint8_t *>(b.pixels.data()));
    const std::vector<int> columns = ScrollStitcher::sampleColumns(benchWidth);
    const cv::Range span(columns.front(), columns.back() + 1);
    // The band is rows 1384 to 1415 of the first frame. Searching rows 0 to 1415 of the second
    // gives 1385 positions, and the true match lies at 1384 - 300 = 1084. Template and search
    // share the same columns, so the result is one column wide.
    const int t = benchHeight - 56;
    const cv::Mat templ = prev(cv::Range(t, t + 32), span);
    const cv::Mat search = next(cv::Range(0, t + 32), span);
    cv::Mat result;
    for (auto _ : state) {
        cv::matchTemplate(search, templ, result, cv::TM_SQDIFF);
        // With squared differences the best match is the minimum, so the maximum is not requested.
        double minValue = 0;
        cv::Point at;
        cv::minMaxLoc(result, &minValue, nullptr, &at);
        benchmark::DoNotOptimize(at);
    }
}

// The earlier frame is one row away, which on noise makes nearly every pixel differ. Its
// conversion stays outside the loop; the new frame's is timed along with the comparison.
void SettleGrayAndDifference(benchmark::State &state) {
    const QImage frame = benchFrame(0);
    const auto previous = ScrollStitcher::gray(benchFrame(1));
    for (auto _ : state) {
        const auto g = ScrollStitcher::gray(frame);
        benchmark::DoNotOptimize(ScrollStitcher::gridDifference(previous, g));
    }
}

void Compose(benchmark::State &state) {
    // The first slice is a whole frame. Each later one has 320 rows, 20 repeated from above and
    // 300 new: slice 1 holds page rows 1420 to 1739, of which 1440 onward are new. The new rows
    // add up to the 2940 passed to compose.
    std::vector<ScrollStitcher::Slice> slices{{benchFrame(0), benchHeight, 0}};
    for (int i = 1; i <= 5; ++i)
        slices.push_back({benchFrame(i * benchShift)
                              .copy(0, benchHeight - benchShift - 20, benchWidth, benchShift + 20),
                          benchShift, 20});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ScrollStitcher::compose(slices, benchWidth, benchHeight + 5 * benchShift));
}

// A drag across a 3840 x 2160 overlay: each pointer step repaints what the view marks dirty.
void OverlayRepaintDuringDrag(benchmark::State &state) {
    SelectionSession session(SelectionSession::Mode::area, std::nullopt, [](const auto &) {});
    QImage backdrop(3840, 2160, QImage::Format_RGB32);
    backdrop.fill(QColor(90, 120, 160));
    OverlayWindow overlay(&session, QRectF(0, 0, 3840, 2160), backdrop);
    overlay.resize(3840, 2160);
    SelectionView *view = overlay.view();
    view->resize(3840, 2160);
    QImage target(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    // sendEvent delivers the press at once, so the view has it before the first pointer move.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 200), QPointF(200, 200),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        // Over 200 steps the pointer goes from (400, 300) to (599, 499), one point further each
        // way per step, so the repainted area keeps growing.
        const QPointF to(400 + (step % 3000), 300 + (step % 1700));
        ++step;
        QElapsedTimer clock;
        clock.start();
        view->pointerMoved(to);
        // What the view marks dirty for a growing drag: the selection with its border and label.
        QPainter p(&target);
        // QRect includes both corner points: at step 0 the region runs from (199, 199) to (600,
        // 360), which is 402 x 162 pixels.
        view->render(&p, QPoint(), QRegion(QRect(QPoint(199, 199), to.toPoint() + QPoint(200, 60))),
                     QWidget::DrawChildren);
        // Ending the painter before the clock is read keeps its closing work in the sample.
        p.end();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 200 samples the index is 200 * 95 / 100 = 190, the 191st smallest time.
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

} // namespace

BENCHMARK(FindScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVMatchTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(SettleGrayAndDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(Compose)->Unit(benchmark::kMillisecond);
// The fixed count gives each run the same drag path and the same number of samples for the
// percentile.
BENCHMARK(OverlayRepaintDuringDrag)->Unit(benchmark::kMillisecond)->Iterations(200);

// Qt reads this variable when the application object is created, so it has to be set beforehand.
// The offscreen platform lets the widgets render without a display.
const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication = [] { setenv("QT_QPA_PLATFORM", "offscreen", 1); },
});
